// One rule keeps every view of a case true after a change: when the web
// service accepts a write, every query of the window that reads the written
// matter is marked stale (the shown ones read again at once), and the other
// windows are told to do the same. A matter's queries are found by their key,
// which holds the matter id, so an area added later is covered without
// naming its keys here. A write outside any matter (the account, a device, a
// firm) may change anything the window shows, so it marks every query stale.
// What the service cannot change is left alone: the firm drive's folders and
// files are read from this computer.

import type { QueryClient, QueryKey } from "@tanstack/react-query";
import { emit, listen, watchApiWrites, type ApiWrite } from "../bridge";

const matterPrefix = "/api/v1/matters/";

/** The matter a request path writes to, or null for a path outside every matter. */
export function matterOfPath(path: string): string | null {
  if (!path.startsWith(matterPrefix)) return null;
  const segment = path.slice(matterPrefix.length).split(/[/?#]/, 1)[0];
  if (segment === "") return null;
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

const localReads = new Set(["drive-open", "drive-text", "drive-status"]);

/** Whether a query with this key may show what a write to `matterId` (null: outside every matter) changed. */
export function readsWrittenRecords(queryKey: QueryKey, matterId: string | null): boolean {
  if (typeof queryKey[0] === "string" && localReads.has(queryKey[0])) return false;
  if (matterId === null) return true;
  // The case lists show each case's name, standing and badges.
  if (queryKey[0] === "matters") return true;
  return queryKey.includes(matterId);
}

/**
 * Marks stale every query the write can have changed; the shown ones read
 * again. `since` is when the write was answered: a query whose answer came
 * later holds the change already (and a read sent as a POST through the
 * writing call does not set itself off again).
 */
export function refreshAfterWrite(client: QueryClient, matterId: string | null, since: number = Number.POSITIVE_INFINITY): Promise<void> {
  return client.invalidateQueries({
    predicate: (query) => query.state.dataUpdatedAt < since && readsWrittenRecords(query.queryKey, matterId),
  });
}

function newPageId(): string {
  return `page-${Date.now().toString(36)}-${Math.random().toString(36).slice(2)}`;
}

/**
 * Keeps the window's queries fresh after every write, made here or in another
 * window. The writes answered before the window next gets to run are told
 * once per matter. Returns the function that stops it.
 */
export function keepQueriesFresh(client: QueryClient, pageId: string = newPageId()): () => void {
  const pending = new Map<string | null, number>();
  let timer: ReturnType<typeof setTimeout> | null = null;
  const flush = () => {
    timer = null;
    const writes = [...pending];
    pending.clear();
    for (const [matterId, since] of writes) {
      void refreshAfterWrite(client, matterId, since);
      // A window that misses the news shows old figures until its next read; nothing else breaks.
      emit("matters-changed", { matterId, from: pageId }).catch(() => {});
    }
  };
  const stopWatching = watchApiWrites((write: ApiWrite) => {
    const matterId = matterOfPath(write.path);
    pending.set(matterId, Math.min(pending.get(matterId) ?? write.at, write.at));
    // After the writer's own promise chain has run, so that a query which
    // wrote while reading has its answer by then.
    timer ??= setTimeout(flush, 0);
  });
  const stopListening = listen("matters-changed", (change) => {
    // A window that created a case says so without a payload; the case lists read again on their own.
    if (change === null || change.from === pageId) return;
    void refreshAfterWrite(client, change.matterId);
  });
  return () => {
    if (timer !== null) clearTimeout(timer);
    stopWatching();
    stopListening();
  };
}
