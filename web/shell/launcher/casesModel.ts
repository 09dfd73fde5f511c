// The cases list's rules: filter, order, the selected row and its keys, and
// which columns show. Pure.

import { sortOpenFirst } from "../chrome/searchModel";

export interface CaseRow {
  id: string;
  name: string;
  caption: string;
  caseNumber: string | null;
  court: string | null;
  closedAt: string | null;
  role: string;
  firm: { id: string; name: string };
}

/** Trimmed and lower-cased; a matter passes when "<name> <number> <caption> <firm>" holds it. */
export function filterCases<R extends CaseRow>(rows: readonly R[], filter: string): R[] {
  const needle = filter.trim().toLowerCase();
  if (needle === "") return [...rows];
  return rows.filter((row) => `${row.name} ${row.caseNumber ?? ""} ${row.caption} ${row.firm.name}`.toLowerCase().includes(needle));
}

/** Filtered, then open before closed, each by name. */
export function visibleCases<R extends CaseRow>(rows: readonly R[], filter: string): R[] {
  return sortOpenFirst(filterCases(rows, filter));
}

/** The selected row: the chosen one, or the first visible row when none was chosen. */
export function effectiveSelection(visible: readonly CaseRow[], selected: string | null): string | null {
  if (selected !== null) return selected;
  return visible[0]?.id ?? null;
}

/** Arrow Down and Up: one row, the ends stay; a hidden selection goes to the first visible row. */
export function stepSelection(visible: readonly CaseRow[], selected: string | null, step: 1 | -1): string | null {
  if (visible.length === 0) return selected;
  const index = visible.findIndex((row) => row.id === selected);
  if (index < 0) return visible[0].id;
  return visible[Math.min(visible.length - 1, Math.max(0, index + step))].id;
}

/** What Enter and "Open" open: the selected matter when it is visible, else nothing. */
export function openTarget<R extends CaseRow>(visible: readonly R[], selected: string | null): R | null {
  return visible.find((row) => row.id === selected) ?? null;
}

/** The distinct firm names of the matters, in order of first appearance. */
export function firmNames(rows: readonly CaseRow[]): string[] {
  return [...new Set(rows.map((row) => row.firm.name))];
}

/** The fourth column: "Firm" when the matters belong to more than one firm, else "Court". */
export function fourthColumn(rows: readonly CaseRow[]): "Firm" | "Court" {
  return new Set(rows.map((row) => row.firm.id)).size > 1 ? "Firm" : "Court";
}
