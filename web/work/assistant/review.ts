// The review queue's data: the suggestions waiting for a person, and the
// decisions on them, each undone by reopening.

import { useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { apiGet, apiSend, matterPath } from "../../bridge";
import { readReply } from "../../shell";
import { SuggestionPage, type Suggestion } from "../../model/assistant";
import { matchesFilter, performUndoable, runOnce } from "../../shell/kit";
import { agentEntry } from "./client";

export function useReviewQueue(matterId: string) {
  return useQuery({
    queryKey: ["review", matterId],
    queryFn: async () => readReply(SuggestionPage, await apiGet(matterPath(matterId, "/suggestions?status=PENDING"))),
  });
}

export type Decision = "accept" | "reject";

export function decideSuggestion(matterId: string, suggestion: { id: string }, decision: Decision): Promise<unknown> {
  return apiSend("POST", matterPath(matterId, `/suggestions/${encodeURIComponent(suggestion.id)}/${decision}`), {});
}

export function reopenSuggestion(matterId: string, suggestion: { id: string }): Promise<unknown> {
  return apiSend("POST", matterPath(matterId, `/suggestions/${encodeURIComponent(suggestion.id)}/reopen`), {});
}

const keptKeys = new Set(["review", "matter", "me", "matters"]);

/**
 * An accepted suggestion may change any area's data: the queue, the matter and
 * every other query of the window but the user and the list of cases go stale.
 * Keys are compared by their first element, not by text prefixes.
 */
export function refreshesAfterDecision(queryKey: readonly unknown[]): boolean {
  return !keptKeys.has(String(queryKey[0]));
}

export function refreshAfterDecision(client: QueryClient, matterId: string): void {
  void client.invalidateQueries({ queryKey: ["review", matterId] });
  void client.invalidateQueries({ queryKey: ["matter", matterId] });
  void client.invalidateQueries({ predicate: (query) => refreshesAfterDecision(query.queryKey) });
}

export function decisionLabel(suggestions: readonly { title: string }[], decision: Decision): string {
  const verb = decision === "accept" ? "Accepted" : "Rejected";
  return suggestions.length === 1 ? `${verb} “${suggestions[0].title}”` : `${verb} ${suggestions.length} suggestions`;
}

/** One undoable action over several suggestions, all sent at once; one decision at a time, a second press does nothing. */
export function useDecideSuggestions(matterId: string) {
  const client = useQueryClient();
  return (suggestions: readonly Suggestion[], decision: Decision) =>
    runOnce(`review:${matterId}`, () =>
      performUndoable({
        label: decisionLabel(suggestions, decision),
        run: () => settleAll(client, matterId, suggestions.map((s) => () => decideSuggestion(matterId, s, decision))),
        undo: () => settleAll(client, matterId, suggestions.map((s) => () => reopenSuggestion(matterId, s))),
        refresh: () => refreshAfterDecision(client, matterId),
      }),
    );
}

/**
 * Runs every request at once; when any fails the whole fails, but the queue is
 * refreshed first when some succeeded, so decided suggestions don't stay listed.
 */
async function settleAll(client: QueryClient, matterId: string, requests: readonly (() => Promise<unknown>)[]): Promise<void> {
  const results = await Promise.allSettled(requests.map((request) => request()));
  const failure = results.find((result): result is PromiseRejectedResult => result.status === "rejected");
  if (!failure) return;
  if (results.some((result) => result.status === "fulfilled")) refreshAfterDecision(client, matterId);
  throw failure.reason;
}

/** "TIMELINE_EVENT" reads "Timeline event". */
export function kindLabel(kind: string): string {
  return kind.charAt(0) + kind.slice(1).toLowerCase().replace(/_/g, " ");
}

/** "Timeline agent" is "From: Timeline"; an unlisted agent reads like a kind. */
export function agentLabel(agent: string): string {
  const entry = agentEntry(agent);
  return entry ? entry.label.replace(/ agent$/, "") : kindLabel(agent);
}

/** The filter looks at what the row shows: the title, the kind and agent labels, the rationale. */
export function suggestionMatches(filter: string, suggestion: Suggestion): boolean {
  return matchesFilter(filter, suggestion.title, kindLabel(suggestion.kind), agentLabel(suggestion.agent), suggestion.rationale);
}

/** The document a suggestion is about: its evidence item, else its first cited evidence. */
export function sourceDocument(suggestion: Pick<Suggestion, "evidenceId" | "citations">): { id: string; label: string } | null {
  const cited = suggestion.citations.find((citation) => citation.kind === "EVIDENCE");
  if (suggestion.evidenceId) return { id: suggestion.evidenceId, label: cited?.label ?? "Document" };
  return cited ? { id: cited.id, label: cited.label } : null;
}

export const citationItemKinds: Readonly<Record<string, string>> = {
  EVIDENCE: "evidence",
  FACT: "fact",
  PERSON: "witness",
  COUNT: "count",
  CONTRADICTION: "contradiction",
  PLEADING: "pleading",
};
