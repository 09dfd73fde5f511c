// The evidence list and one item's detail, cached under the keys every view
// of the matter shares.

import { keepPreviousData, queryOptions, useQuery } from "@tanstack/react-query";
import { liveClient } from "../../bridge";
import { read } from "../../model";
import { EvidenceDetail } from "../../model/evidence";
import { evidenceListQuery } from "../../shell";

/** The whole list, read by the shell's own query so there is one reader of its key. */
export function useEvidenceList(matterId: string) {
  return useQuery(evidenceListQuery(matterId));
}

export function evidenceItemQuery(matterId: string, evidenceId: string) {
  return queryOptions({
    queryKey: ["evidence-item", matterId, evidenceId],
    queryFn: async () => read(EvidenceDetail, await liveClient.evidenceItem(matterId, evidenceId)),
  });
}

/** One item's detail; while the id changes the previous detail stays until the next arrives. */
export function useEvidenceItem(matterId: string, evidenceId: string | null) {
  return useQuery({
    ...evidenceItemQuery(matterId, evidenceId ?? ""),
    enabled: evidenceId !== null && evidenceId !== "",
    placeholderData: keepPreviousData,
  });
}

/** The status of a failed read (0 when it carries none). */
export function failureStatus(error: unknown): number {
  const status = (error as { status?: unknown } | null)?.status;
  return typeof status === "number" ? status : 0;
}
