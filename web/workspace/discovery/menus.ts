// The context menus of the discovery grids, as plain functions of the
// context and the selection, so what each offers is testable without
// drawing. Handlers are what the items call.

import type { AreaContext } from "../../shell";
import type { MenuItem } from "../../shell/kit";
import type { DisclosureSummary } from "./disclosures";
import type { GapStatus, GapView } from "./gaps";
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
