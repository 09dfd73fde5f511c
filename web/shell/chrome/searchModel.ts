// The rows of the case switcher and of the case search. Pure.

import type { NavigationArea } from "../navigation";

export interface SwitcherMatter {
  id: string;
  name: string;
  caption?: string | null;
  caseNumber?: string | null;
  court?: string | null;
  closedAt?: string | null;
  role: string;
}

const collator = new Intl.Collator();

function norm(text: string): string {
  return text.trim().toLowerCase();
}

/** Open cases before closed ones, each group by name in the locale's order. */
export function sortOpenFirst<M extends { name: string; closedAt?: string | null }>(matters: readonly M[]): M[] {
  return [...matters].sort((a, b) => Number(Boolean(a.closedAt)) - Number(Boolean(b.closedAt)) || collator.compare(a.name, b.name));
}

/** The switcher's rows: matters whose name, caption, case number or court holds the filter. */
export function switcherRows<M extends SwitcherMatter>(matters: readonly M[], filter: string): M[] {
  const needle = norm(filter);
  const kept = needle === "" ? matters : matters.filter((matter) =>
    [matter.name, matter.caption, matter.caseNumber, matter.court].some((field) => typeof field === "string" && field.toLowerCase().includes(needle)),
  );
  return sortOpenFirst(kept);
}

export interface SearchEvidence {
  id: string;
  code: string;
  title: string;
}

export type SearchResult<E extends SearchEvidence = SearchEvidence, M extends SwitcherMatter = SwitcherMatter> =
  | { kind: "area"; key: string; area: NavigationArea }
  | { kind: "evidence"; key: string; evidence: E }
  | { kind: "case"; key: string; matter: M };

export interface SearchGroup<E extends SearchEvidence, M extends SwitcherMatter> {
  title: "Go to" | "Evidence" | "Cases";
  results: SearchResult<E, M>[];
}

export const searchLimits = { areasEmpty: 8, areasTyped: 6, evidence: 8, cases: 5 } as const;

/** The case search's groups in order; a group without results is left out. */
export function searchGroups<E extends SearchEvidence, M extends SwitcherMatter>(
  query: string,
  input: { areas: readonly NavigationArea[]; evidence: readonly E[]; matters: readonly M[]; currentMatterId: string },
): SearchGroup<E, M>[] {
  const needle = norm(query);
  const matches = (text: string) => text.toLowerCase().includes(needle);
  const groups: SearchGroup<E, M>[] = [];
  const areas = input.areas
    .filter((area) => matches(area.label))
    .slice(0, needle === "" ? searchLimits.areasEmpty : searchLimits.areasTyped)
    .map((area): SearchResult<E, M> => ({ kind: "area", key: `area:${area.id}`, area }));
  if (areas.length > 0) groups.push({ title: "Go to", results: areas });
  if (needle === "") return groups;
  const evidence = input.evidence
    .filter((row) => matches(`${row.code} ${row.title}`))
    .slice(0, searchLimits.evidence)
    .map((row): SearchResult<E, M> => ({ kind: "evidence", key: `evidence:${row.id}`, evidence: row }));
  if (evidence.length > 0) groups.push({ title: "Evidence", results: evidence });
  const cases = input.matters
    .filter((matter) => matter.id !== input.currentMatterId && matches(`${matter.name} ${matter.caseNumber ?? ""}`))
    .slice(0, searchLimits.cases)
    .map((matter): SearchResult<E, M> => ({ kind: "case", key: `case:${matter.id}`, matter }));
  if (cases.length > 0) groups.push({ title: "Cases", results: cases });
  return groups;
}

/** The highlighted row after an arrow key: one step, stopping at the ends. */
export function stepHighlight(index: number, count: number, step: 1 | -1): number {
  if (count === 0) return 0;
  return Math.min(count - 1, Math.max(0, index + step));
}
