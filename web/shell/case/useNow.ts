import { hashKey, useQueryClient, type QueryKey } from "@tanstack/react-query";
import { useCallback, useEffect, useState, useSyncExternalStore } from "react";

// One clock for the window, on a grid of whole seconds from its start. Every
// text that changes with time changes in the same task, so the engine draws
// them in one frame: each frame drawn costs far more without a graphics card
// than working out what it shows. The clock wakes only at the seconds when a
// follower is due (every 5 s when only the Synced line follows it), since each
// wake of an idle page costs the engine's timers too.
const secondMs = 1_000;

interface Follower {
  ticks: number;
  /** The grid second at which it next runs. */
  due: number;
  work: () => void;
}

const followers = new Set<Follower>();
let origin = 0;
let wake: ReturnType<typeof setTimeout> | null = null;
let wakeAt = Infinity;

const gridSecond = (at: number) => Math.floor((at - origin) / secondMs);

function schedule(): void {
  let next = Infinity;
  for (const each of followers) next = Math.min(next, each.due);
  if (next === wakeAt) return;
  if (wake !== null) clearTimeout(wake);
  wake = null;
  wakeAt = next;
  if (next === Infinity) return;
  wake = setTimeout(tick, Math.max(0, origin + next * secondMs - Date.now()));
}

function tick(): void {
  wake = null;
  wakeAt = Infinity;
  // A late wake runs what was due meanwhile, each follower once.
  const now = gridSecond(Date.now());
  for (const each of [...followers]) {
    if (!followers.has(each) || each.due > now) continue;
    each.due = now + each.ticks;
    each.work();
  }
  schedule();
}

/** Runs `work` every `everyMs` (whole seconds) on the window's clock; returns the function that stops it. */
function onWindowClock(everyMs: number, work: () => void): () => void {
  const ticks = Math.max(1, Math.round(everyMs / secondMs));
  if (followers.size === 0) origin = Date.now();
  const follower: Follower = { ticks, due: gridSecond(Date.now()) + ticks, work };
  followers.add(follower);
  schedule();
  return () => {
    followers.delete(follower);
    schedule();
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
 *
 * `waiting`, when given (keeping its identity), tells whether a new `since` is
 * on its way, such as a read whose answer renews the words anyway: a tick
 * then leaves them as they are, so that the window draws once for both, but
 * never two ticks in a row, so that a slow answer holds the words back by one
 * tick at most.
 */
export function useTickingText(
  words: (since: number, now: number) => string,
  since: number,
  everyMs: number,
  waiting?: () => boolean,
): string {
  const [text, setText] = useState(() => words(since, Date.now()));
  useEffect(() => {
    const renew = () => setText(words(since, Date.now()));
    renew();
    let held = false;
    return onWindowClock(everyMs, () => {
      held = !held && waiting !== undefined && waiting();
      if (!held) renew();
    });
  }, [words, since, everyMs, waiting]);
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
