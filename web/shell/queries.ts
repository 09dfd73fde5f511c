// The queries the shell's windows share with the areas, under the keys every
// module of a window uses for them. Replies are decoded with the data model, so
// whoever reads a key gets the same shape. Areas import these rather than
// reading the same keys their own way.

import { queryOptions, useQueryClient, type FetchQueryOptions } from "@tanstack/react-query";
import { apiGet, liveClient, matterPath } from "../bridge";
import { read } from "../model";
import { readReply } from "./replies";
import { CountList } from "../model/claims";
import { EvidenceSummary } from "../model/evidence";
import { MatterDetail, MatterSummary } from "../model/matters";
import { Me } from "../model/meta";
import { FirmChoiceList } from "../model/newMatter";

/** The case window reads its matter again this often. */
export const matterRefetchMs = 30_000;

export const meQuery = queryOptions({
  queryKey: ["me"],
  queryFn: async () => read(Me, await liveClient.me()),
});

export const mattersQuery = queryOptions({
  queryKey: ["matters"],
  queryFn: async () => (await liveClient.matters()).map((row) => read(MatterSummary, row)),
});

export function matterQuery(matterId: string) {
  return queryOptions({
    queryKey: ["matter", matterId],
    queryFn: async () => read(MatterDetail, await liveClient.matter(matterId)),
  });
}

/** The mark set as a read of the whole evidence list starts. */
export const evidenceReadMark = "evidence-list-read";

/** Every evidence row of the matter (up to the API client's cap), for the list, the case search and the read-in. */
export function evidenceListQuery(matterId: string) {
  return queryOptions({
    queryKey: ["evidence", matterId],
    queryFn: () => {
      // Where the evidence list's open is measured from.
      performance.mark(evidenceReadMark);
      return liveClient.evidence(matterId, { decode: (row) => read(EvidenceSummary, row) });
    },
  });
}

/** The matter's counts; the sidebar lists each one's number and title. */
export function countsQuery(matterId: string) {
  return queryOptions({
    queryKey: ["claims", "counts", matterId],
    queryFn: async () => readReply(CountList, await apiGet(matterPath(matterId, "/counts"))),
  });
}

/** The firms the user belongs to, each saying whether the user may open cases in it. */
export const firmsQuery = queryOptions({
  queryKey: ["firms"],
  queryFn: async () => readReply(FirmChoiceList, await apiGet("/api/v1/firms")).items,
});

/** The options of any query, whatever its data. */
export type ReadAheadOptions = FetchQueryOptions<any, any, any, any>;

/**
 * Starts a view's first read as soon as its place in the window renders, while
 * the view's own chunk still loads: the view's query, mounted later under the
 * same key, takes the read in flight instead of starting its own after its
 * first commit. A key the cache already holds in any state is left alone, so
 * cached data is refreshed by the view as before.
 */
export function useReadAhead(options: ReadAheadOptions | null): void {
  const client = useQueryClient();
  if (options !== null && client.getQueryState(options.queryKey) === undefined) void client.prefetchQuery(options);
}
