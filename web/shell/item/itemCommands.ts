// What an item window does with each menu command; every other id does
// nothing here.

import { closeWindow, themeMenuIds, type MenuCommands } from "../../bridge";
import { redoLast, undoLast } from "../kit/undo";
import { setTheme } from "../theme";

/** The item window as its menu commands see it. */
export interface ItemWindowActions {
  toggleInspector(): void;
}

const close = () => void closeWindow().catch(() => {});

export const itemMenuCommands: MenuCommands<ItemWindowActions> = {
  "file.close_tab": close,
  "file.close_window": close,
  "view.inspector": (w) => w.toggleInspector(),
  "edit.undo": () => undoLast(),
  "edit.redo": () => redoLast(),
  ...Object.fromEntries(Object.entries(themeMenuIds).map(([id, theme]) => [id, () => setTheme(theme)])),
};
