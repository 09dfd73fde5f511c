import { hashKey, useQueryClient, type QueryKey } from "@tanstack/react-query";
import { useCallback, useEffect, useState, useSyncExternalStore } from "react";

// One clock for the window, ticking once a second while anything follows it.
// Every text that changes with time changes in the same task, so the engine
// draws them in one frame: each frame drawn costs far more without a graphics
// card than working out what it shows.
const secondMs = 1_000;
const followers = new Set<() => void>();
let clock: ReturnType<typeof setInterval> | null = null;

/** Runs `work` every `everyMs` (whole seconds) on the window's clock; returns the function that stops it. */
function onWindowClock(everyMs: number, work: () => void): () => void {
  const ticks = Math.max(1, Math.round(everyMs / secondMs));
  let count = 0;
  const follower = () => {
    count = (count + 1) % ticks;
    if (count === 0) work();
  };
  followers.add(follower);
  clock ??= setInterval(() => {
    for (const each of [...followers]) each();
  }, secondMs);
  return () => {
    followers.delete(follower);
    if (followers.size === 0 && clock !== null) {
      clearInterval(clock);
      clock = null;
    }
  };
}

/** The current time, renewed every `everyMs` while `active` (and once when it turns true). */
export function useNow(active: boolean, everyMs = 1_000): number {
  const [now, setNow] = useState(() => Date.now());
  useEffect(() => {
    if (!active) return;
    setNow(Date.now());
    return onWindowClock(everyMs, () => setNow(Date.now()));
  }, [active, everyMs]);
  return now;
}

/**
 * The words `words(since, now)`, worked out again every `everyMs` on the
 * window's clock and at once whenever `since` changes, counting from then. The component draws again
 * only when the words change: each change of text on screen is a redraw of
 * the window, which without a graphics card costs far more than working the
 * words out. `words` is a pure function that keeps its identity.
 */
export function useTickingText(words: (since: number, now: number) => string, since: number, everyMs: number): string {
  const [text, setText] = useState(() => words(since, Date.now()));
  useEffect(() => {
    const renew = () => setText(words(since, Date.now()));
    renew();
    return onWindowClock(everyMs, renew);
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
