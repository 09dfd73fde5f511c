// Which item a link opens: the kind and the id as that kind's item view reads
// them. A count's view (and the sidebar, which opens it by the tab key
// "count:<number>") reads the count's number, not the record's id; every other
// kind reads its record's id. Links take their target from here, so a link
// from any view opens the same tab as the sidebar.

import type { AreaContext } from "./registry";

export interface ItemTarget {
  kind: string;
  id: string;
}

/** The kinds whose item view reads the record's id. */
export type ItemKindById =
  | "evidence"
  | "fact"
  | "issue"
  | "contradiction"
  | "witness"
  | "person"
  | "affidavit"
  | "transaction"
  | "damage"
  | "request"
  | "disclosure"
  | "production"
  | "pleading"
  | "timeEntry"
  | "document";

export function itemTarget(kind: "count", record: { number: number }): ItemTarget;
export function itemTarget(kind: ItemKindById, record: { id: string }): ItemTarget;
export function itemTarget(kind: string, record: { number?: number; id?: string }): ItemTarget {
  return { kind, id: kind === "count" ? String(record.number) : String(record.id) };
}

/** Opens the target as a tab, in a window of its own or in the quick look. */
export function openTarget(ctx: Pick<AreaContext, "openItem" | "openWindow" | "quickLook">, target: ItemTarget, title: string, how: "tab" | "window" | "look" = "tab"): void {
  if (how === "window") ctx.openWindow(target.kind, target.id, title);
  else if (how === "look") ctx.quickLook(target.kind, target.id, title);
  else ctx.openItem(target.kind, target.id, title);
}
