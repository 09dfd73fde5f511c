// The context menus of the discovery grids, as plain functions of the
// context and the selection, so what each offers is testable without
// drawing. Handlers are what the items call.

import type { AreaContext, ItemMode } from "../../shell";
import type { MenuItem } from "../../shell/kit";
import type { DisclosureSummary } from "./disclosures";
import type { GapStatus, GapView } from "./gaps";
import { responseOrder, responseTable, type MatrixRowView, type ResponseKind } from "./pleadings";
import { batesRangeText, isOpenProduction, isStamped, type ProductionItemView, type ProductionRow } from "./productions";
import type { RequestSetRow } from "./requests";
import { canEdit } from "./shared";

type MenuContext = Pick<AreaContext, "can" | "readOnly">;

export interface GapMenuHandlers {
  setStatus(gaps: GapView[], status: GapStatus): void;
  edit(gap: GapView): void;
  remove(gap: GapView): void;
  askAi(gap: GapView): void;
  copy(gaps: GapView[]): void;
}

export function gapMenu(ctx: MenuContext, selected: readonly GapView[], on: GapMenuHandlers): MenuItem[] {
  const items: MenuItem[] = [];
  const having = (...statuses: GapStatus[]) => selected.filter((gap) => statuses.includes(gap.status));
  const several = (verb: string, count: number) => (count > 1 ? `${verb} ${count}` : verb);
  if (canEdit(ctx, "gap.edit")) {
    const active = having("OPEN", "IN_PROGRESS");
    const open = having("OPEN");
    const closed = having("RESOLVED", "WONT_FIX");
    if (active.length > 0) {
      items.push({ label: active.length > 1 ? `Mark ${active.length} Resolved` : "Mark Resolved", onSelect: () => on.setStatus(active, "RESOLVED") });
    }
    if (open.length > 0) items.push({ label: "Mark In Progress", onSelect: () => on.setStatus(open, "IN_PROGRESS") });
    if (active.length > 0) items.push({ label: "Close Without Fixing", onSelect: () => on.setStatus(active, "WONT_FIX") });
    if (closed.length > 0) items.push({ label: several("Reopen", closed.length), onSelect: () => on.setStatus(closed, "OPEN") });
    items.push({ label: "Edit Gap…", disabled: selected.length !== 1, onSelect: () => on.edit(selected[0]) });
    items.push({ label: "Remove Gap…", danger: true, disabled: selected.length !== 1, onSelect: () => on.remove(selected[0]) });
    items.push("sep");
  }
  if (ctx.can("assistant.panel") && selected.length === 1) {
    items.push({ label: "Ask AI About This", onSelect: () => on.askAi(selected[0]) }, "sep");
  }
  items.push({ label: selected.length > 1 ? `Copy ${selected.length} Gaps` : "Copy Gap", onSelect: () => on.copy([...selected]) });
  return items;
}

export interface RequestMenuHandlers {
  markAnswered(set: RequestSetRow): void;
  edit(set: RequestSetRow): void;
}

export function requestSetMenu(ctx: MenuContext, selected: readonly RequestSetRow[], on: RequestMenuHandlers): MenuItem[] {
  if (!canEdit(ctx, "composer.edit") || selected.length !== 1) return [];
  const [set] = selected;
  const items: MenuItem[] = [];
  if (set.respondedAt === null) items.push({ label: "Mark Answered", onSelect: () => on.markAnswered(set) });
  items.push({ label: "Edit Set…", onSelect: () => on.edit(set) });
  return items;
}

/** Export stays offered on a closed case: it changes nothing. */
export function disclosureMenu(ctx: MenuContext, selected: readonly DisclosureSummary[], exportOne: (row: DisclosureSummary) => void): MenuItem[] {
  if (selected.length !== 1 || !ctx.can("disclosure.export")) return [];
  return [{ label: "Export…", onSelect: () => exportOne(selected[0]) }];
}

export interface ProductionRights {
  /** Add, withhold, release and remove documents: only while the set is open. */
  change: boolean;
  /** Number and record as produced. */
  approve: boolean;
  exportLog: boolean;
}

/** None of them in compact mode. */
export function productionRights(ctx: MenuContext, set: Pick<ProductionRow, "producedAt">, mode: ItemMode): ProductionRights {
  if (mode === "compact") return { change: false, approve: false, exportLog: false };
  return {
    change: canEdit(ctx, "evidence.edit") && isOpenProduction(set),
    approve: canEdit(ctx, "production.approve"),
    exportLog: ctx.can("disclosure.export"),
  };
}

export interface ProductionMenuHandlers {
  withhold(item: ProductionItemView): void;
  release(item: ProductionItemView): void;
  remove(items: ProductionItemView[]): void;
  copy(text: string): void;
}

export function productionDocumentMenu(rights: ProductionRights, selected: readonly ProductionItemView[], on: ProductionMenuHandlers): MenuItem[] {
  const items: MenuItem[] = [];
  const single = selected.length === 1 ? selected[0] : null;
  if (rights.change) {
    if (single && !single.withheld && !isStamped(single)) items.push({ label: "Withhold…", onSelect: () => on.withhold(single) });
    if (single && single.withheld) items.push({ label: "Stop Withholding", onSelect: () => on.release(single) });
    const unstamped = selected.filter((item) => !isStamped(item));
    if (unstamped.length > 0) {
      items.push({ label: unstamped.length > 1 ? `Remove ${unstamped.length} from Set` : "Remove from Set", danger: true, onSelect: () => on.remove(unstamped) });
    }
    items.push("sep");
  }
  items.push({
    label: selected.length > 1 ? `Copy ${selected.length} Bates Ranges` : "Copy Bates Range",
    onSelect: () => on.copy(selected.map((item) => batesRangeText(item)).join("\n")),
  });
  return items;
}

/** The four readings counsel records from the matrix, " for <n>" when several rows are chosen. */
export function matrixMenu(canRecord: boolean, selected: readonly MatrixRowView[], record: (rows: MatrixRowView[], kind: ResponseKind) => void): MenuItem[] {
  if (!canRecord || selected.length === 0) return [];
  const suffix = selected.length > 1 ? ` for ${selected.length}` : "";
  return responseOrder
    .filter((kind) => ["ADMITTED", "DENIED", "PARTIAL", "LACKS_KNOWLEDGE"].includes(kind))
    .map((kind) => ({ label: `Record ${responseTable[kind].label}${suffix}`, onSelect: () => record([...selected], kind) }));
}
