// The cached claims queries of a window, all under "claims" with the matter id
// third, so that one invalidation refreshes every claims view of the matter.

import { keepPreviousData, queryOptions, useQuery } from "@tanstack/react-query";
import { countsQuery, evidenceListQuery } from "../../shell";
import { claimsLiveApi } from "./api";
import { toCountSummary } from "./mappers";

export const claimsKeys = {
  counts: (m: string) => ["claims", "counts", m] as const,
  count: (m: string, n: string) => ["claims", "count", m, n] as const,
  elements: (m: string) => ["claims", "elements", m] as const,
  facts: (m: string) => ["claims", "facts", m] as const,
  fact: (m: string, id: string) => ["claims", "fact", m, id] as const,
  issues: (m: string) => ["claims", "issues", m] as const,
  issue: (m: string, id: string) => ["claims", "issue", m, id] as const,
  contradictions: (m: string) => ["claims", "contradictions", m] as const,
  contradiction: (m: string, id: string) => ["claims", "contradiction", m, id] as const,
  peoplePick: (m: string) => ["claims", "people-pick", m] as const,
};

/** True for every claims query of the matter. */
export function isClaimsKeyOf(matterId: string, key: readonly unknown[]): boolean {
  return key[0] === "claims" && key[2] === matterId;
}

/**
 * The matter's counts. The case window's sidebar reads the same key through
 * the shell's query, so the cache holds the data model's list and this hook
 * maps it for the claims views.
 */
export function useCounts(m: string) {
  return useQuery({
    ...countsQuery(m),
    select: (list) => ({ items: list.items.map(toCountSummary), total: list.total }),
  });
}

export function useCount(m: string, n: string) {
  return useQuery({
    queryKey: claimsKeys.count(m, n),
    queryFn: () => claimsLiveApi.count(m, n),
    enabled: n !== "",
    placeholderData: keepPreviousData,
  });
}

export function useElements(m: string) {
  return useQuery({ queryKey: claimsKeys.elements(m), queryFn: () => claimsLiveApi.elements(m) });
}

export function factsQuery(m: string) {
  return queryOptions({ queryKey: claimsKeys.facts(m), queryFn: () => claimsLiveApi.facts(m) });
}

export function useFacts(m: string) {
  return useQuery(factsQuery(m));
}

export function useFact(m: string, id: string) {
  return useQuery({
    queryKey: claimsKeys.fact(m, id),
    queryFn: () => claimsLiveApi.fact(m, id),
    enabled: id !== "",
    placeholderData: keepPreviousData,
  });
}

export function useIssues(m: string) {
  return useQuery({ queryKey: claimsKeys.issues(m), queryFn: () => claimsLiveApi.issues(m) });
}

export function useIssue(m: string, id: string) {
  return useQuery({
    queryKey: claimsKeys.issue(m, id),
    queryFn: () => claimsLiveApi.issue(m, id),
    enabled: id !== "",
    placeholderData: keepPreviousData,
  });
}

export function useContradictions(m: string) {
  return useQuery({ queryKey: claimsKeys.contradictions(m), queryFn: () => claimsLiveApi.contradictions(m) });
}

export function useContradiction(m: string, id: string) {
  return useQuery({
    queryKey: claimsKeys.contradiction(m, id),
    queryFn: () => claimsLiveApi.contradiction(m, id),
    enabled: id !== "",
    placeholderData: keepPreviousData,
  });
}

/**
 * The case's evidence for pickers: the window's one read of the list, not a
 * second one of its own. Opening a picker does not read the 100 pages again;
 * the window's own views keep the list fresh.
 */
export function useEvidencePick(m: string, enabled = true) {
  return useQuery({ ...evidenceListQuery(m), select: (page) => page.items, enabled, refetchOnMount: false });
}

export function usePeoplePick(m: string, enabled = true) {
  return useQuery({ queryKey: claimsKeys.peoplePick(m), queryFn: () => claimsLiveApi.peoplePick(m), enabled });
}

/** An error value's status, or 0. */
export function failureStatus(error: unknown): number {
  return typeof error === "object" && error !== null && typeof (error as { status?: unknown }).status === "number"
    ? (error as { status: number }).status
    : 0;
}
