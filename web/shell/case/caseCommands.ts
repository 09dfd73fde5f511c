// What the case window does with each menu command. The window supplies its
// own actions; everything the table needs to decide sits in it.

import { closeWindow, errorMessage, printWindow, themeMenuIds, type MenuCommands } from "../../bridge";
import { redoLast, undoLast } from "../kit/undo";
import { setTheme } from "../theme";
import { showToast } from "../toasts";
import { menuAreaIds } from "./caseModel";

/** The case window as its menu commands see it. */
export interface CaseWindowActions {
  can(capability: string): boolean;
  readonly readInOk: boolean;
  readonly hasActiveTab: boolean;
  openArea(area: string): void;
  openSearch(): void;
  showSheet(sheet: "reports" | "export"): void;
  openReadIn(): void;
  openWindow(kind: string, id: string, title: string): void;
  toggleAskAi(): void;
  closeActiveTab(): void;
  signOut(): void;
  toggleNavigator(): void;
  toggleInspector(): void;
  reload(): void;
  cycleTabs(step: 1 | -1): void;
}

const close = () => void closeWindow().catch(() => {});
const print = () => void printWindow().catch((failure) => showToast(errorMessage(failure, "Printing didn’t start."), { tone: "error" }));

export const caseMenuCommands: MenuCommands<CaseWindowActions> = {
  ...Object.fromEntries(Object.entries(menuAreaIds).map(([id, area]) => [id, (w: CaseWindowActions) => w.openArea(area)])),
  "edit.find": (w) => w.openSearch(),
  "file.reports": (w) => w.showSheet("reports"),
  "file.export_case": (w) => w.showSheet("export"),
  "file.read_in": (w) => {
    if (w.readInOk) w.openReadIn();
  },
  "file.print": print,
  "window.audit": (w) => w.openWindow("audit", "log", "Audit Log"),
  "edit.undo": () => undoLast(),
  "edit.redo": () => redoLast(),
  "view.ask_ai": (w) => {
    if (w.can("assistant.panel")) w.toggleAskAi();
  },
  "file.close_tab": (w) => (w.hasActiveTab ? w.closeActiveTab() : close()),
  "file.close_window": close,
  "file.sign_out": (w) => w.signOut(),
  "view.navigator": (w) => w.toggleNavigator(),
  "view.inspector": (w) => w.toggleInspector(),
  "view.reload": (w) => w.reload(),
  ...Object.fromEntries(Object.entries(themeMenuIds).map(([id, theme]) => [id, () => setTheme(theme)])),
  "window.next_tab": (w) => w.cycleTabs(1),
  "window.prev_tab": (w) => w.cycleTabs(-1),
};
