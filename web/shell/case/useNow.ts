import { hashKey, useQueryClient, type QueryKey } from "@tanstack/react-query";
import { useCallback, useEffect, useState, useSyncExternalStore } from "react";

/** The current time, renewed every `everyMs` while `active` (and once when it turns true). */
export function useNow(active: boolean, everyMs = 1_000): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!active) return;
    setNow(Date.now());
    const timer = setInterval(() => setNow(Date.now()), everyMs);
    return () => clearInterval(timer);
  }, [active, everyMs]);
  return now;
}

/**
 * The words `words(since, now)`, worked out again every `everyMs` and at once
 * whenever `since` changes, counting from then. The component draws again
 * only when the words change: each change of text on screen is a redraw of
 * the window, which without a graphics card costs far more than working the
 * words out. `words` is a pure function that keeps its identity.
 */
export function useTickingText(words: (since: number, now: number) => string, since: number, everyMs: number): string {
  const [text, setText] = useState(() => words(since, Date.now()));
  useEffect(() => {
    const renew = () => setText(words(since, Date.now()));
    renew();
    const timer = setInterval(renew, everyMs);
    return () => clearInterval(timer);
  }, [words, since, everyMs]);
  return text;
}

/**
 * When the query of `queryKey` last got its data (0 before it has any),
 * followed on its own, so that a component showing it is the only one drawn
 * again by a read that brings the same data.
 */
export function useFetchedAt(queryKey: QueryKey): number {
  const client = useQueryClient();
  const hash = hashKey(queryKey);
  const subscribe = useCallback(
    (changed: () => void) =>
      client.getQueryCache().subscribe((event) => {
        if (event.query.queryHash === hash) changed();
      }),
    [client, hash],
  );
  return useSyncExternalStore(subscribe, () => client.getQueryCache().get(hash)?.state.dataUpdatedAt ?? 0);
}
