// The window's one query cache. A failed read is tried once more; a result is
// fresh for 15 seconds. Every request goes through the shell, so the browser's
// own online flag means nothing and must never hold a request back.
//
// Reads that failed for the network are read again by the cache itself, not
// by each view's "Try Again": as soon as the service is reached again (any
// window's request succeeding), and when a view is shown again. While the
// program is offline the window asks the service for its metadata every few
// seconds, so that the way back is noticed without anyone pressing anything.

import { QueryClient, type Query } from "@tanstack/react-query";
import { useSyncExternalStore } from "react";
import { apiMeta, connection, isNetworkFailure, watchConnection, type Connection } from "../bridge";

export const queryStaleMs = 15_000;
/** How often an offline window asks whether the service is back. */
export const offlineProbeMs = 5_000;

export function createQueryClient(): QueryClient {
  return new QueryClient({
    defaultOptions: {
      queries: { retry: 1, staleTime: queryStaleMs, networkMode: "always" },
      // Without this a write would wait for an "online" event that may never come.
      mutations: { networkMode: "always" },
    },
  });
}

export const queryClient = createQueryClient();

function failedForNetwork(query: Query): boolean {
  return query.state.status === "error" && query.state.fetchStatus === "idle" && isNetworkFailure(query.state.error);
}

/** Reads again every query that a view shows and that failed for the network. */
export function readAgainFailedForNetwork(client: QueryClient = queryClient): Promise<void> {
  return client.refetchQueries({ type: "active", predicate: failedForNetwork }).catch(() => undefined);
}

/**
 * Follows the connection for the window's cache: back online, the reads that
 * failed for the network go again; offline, the service is asked every
 * `offlineProbeMs` until it answers. Returns the function that stops it.
 */
export function followConnection(client: QueryClient = queryClient, probe: () => Promise<unknown> = apiMeta): () => void {
  let timer: ReturnType<typeof setInterval> | null = null;
  const stopProbing = () => {
    if (timer !== null) clearInterval(timer);
    timer = null;
  };
  const follow = (state: "online" | "offline") => {
    if (state === "online") {
      stopProbing();
      // Back from an outage: what failed is read again, and what was read
      // before it (writes whose replies were lost among the changes) too.
      void readAgainFailedForNetwork(client);
      void client.invalidateQueries({ predicate: (query) => !failedForNetwork(query) }).catch(() => undefined);
    } else if (timer === null) {
      timer = setInterval(() => void probe().catch(() => undefined), offlineProbeMs);
    }
  };
  const stopWatching = watchConnection(follow);
  if (connection() === "offline") follow("offline");
  return () => {
    stopProbing();
    stopWatching();
  };
}

/** Whether the service was reached by the last requests of any window. */
export function useConnection(): Connection {
  return useSyncExternalStore(watchConnection, connection);
}
