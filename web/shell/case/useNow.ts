import { hashKey, useQueryClient, type QueryKey } from "@tanstack/react-query";
import { useEffect, useLayoutEffect, useMemo, useRef, useState, type RefObject } from "react";
import { onWindowClock } from "../windowClock";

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

/** A value read at any time, with the means to hear when it may have changed. */
export interface Followed<T> {
  read: () => T;
  /** Calls `changed` whenever the value may have changed; returns the function that stops it. */
  follow: (changed: () => void) => () => void;
}

/**
 * Shows the words `words(since, now)` in the element of the returned ref,
 * worked out again every `everyMs` on the window's clock and at once whenever
 * `since` changes, counting the ticks from then. The words are written into
 * the page straight, never through a render, and only when they change: a
 * window at rest then runs no rendering library at all between its ticks, and
 * each change of text on screen, a redraw that without a graphics card costs
 * far more than working the words out, happens only when the words differ.
 * React leaves the element's content to this hook: it renders it empty.
 * `words` is a pure function and `since` an object, each keeping its identity.
 *
 * `waiting`, when given (keeping its identity), tells whether a new `since` is
 * on its way, such as a read whose answer renews the words anyway: a tick
 * then leaves them as they are, so that the window draws once for both, but
 * never two ticks in a row, so that a slow answer holds the words back by one
 * tick at most.
 */
export function useTickingWords<E extends HTMLElement>(
  words: (since: number, now: number) => string,
  since: Followed<number>,
  everyMs: number,
  waiting?: () => boolean,
): RefObject<E | null> {
  const element = useRef<E>(null);
  // Before the first paint, so the words never show empty.
  useLayoutEffect(() => {
    const shown = element.current?.appendChild(document.createTextNode(""));
    if (!shown) return;
    let at = since.read();
    const renew = () => {
      const text = words(at, Date.now());
      if (shown.data !== text) shown.data = text;
    };
    let stopClock = () => {};
    const start = () => {
      stopClock();
      renew();
      let held = false;
      stopClock = onWindowClock(everyMs, () => {
        held = !held && waiting !== undefined && waiting();
        if (!held) renew();
      });
    };
    start();
    const stopFollowing = since.follow(() => {
      const next = since.read();
      if (next === at) return;
      at = next;
      start();
    });
    return () => {
      stopFollowing();
      stopClock();
      shown.remove();
    };
  }, [words, since, everyMs, waiting]);
  return element;
}

/**
 * When the query of `queryKey` last got its data (0 before it has any),
 * followed on its own without a render, so that a read that brings the same
 * data draws nothing but the words that show its time.
 */
export function useFetchedAt(queryKey: QueryKey): Followed<number> {
  const client = useQueryClient();
  const hash = hashKey(queryKey);
  return useMemo(
    () => ({
      read: () => client.getQueryCache().get(hash)?.state.dataUpdatedAt ?? 0,
      follow: (changed: () => void) =>
        client.getQueryCache().subscribe((event) => {
          if (event.query.queryHash === hash) changed();
        }),
    }),
    [client, hash],
  );
}
