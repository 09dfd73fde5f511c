// A tiny observable value that views of one window share without the query
// cache. No equality check: every `set` notifies, and a component using the
// store renders again after every `set`, even when the value is the same object.

import { useSyncExternalStore } from "react";

export interface Store<T> {
  get(): T;
  /** A value, or a function of the current value giving the next one. */
  set(next: T | ((current: T) => T)): void;
  /** Adds a listener; returns the function that removes it. */
  subscribe(listener: () => void): () => void;
}

// How many times each store was set; React compares this, not the value, so a
// `set` with the same object still renders.
const versions = new WeakMap<Store<unknown>, () => number>();

export function createStore<T>(initial: T): Store<T> {
  let value = initial;
  let version = 0;
  const listeners = new Set<{ listener: () => void }>();
  const store: Store<T> = {
    get: () => value,
    set(next) {
      value = typeof next === "function" ? (next as (current: T) => T)(value) : next;
      version += 1;
      for (const entry of [...listeners]) entry.listener();
    },
    subscribe(listener) {
      // One entry per subscription, so subscribing a function twice calls it twice.
      const entry = { listener };
      listeners.add(entry);
      return () => void listeners.delete(entry);
    },
  };
  versions.set(store as Store<unknown>, () => version);
  return store;
}

/** The store's current value; the component renders again after every `set`. */
export function useStore<T>(store: Store<T>): T {
  const version = versions.get(store as Store<unknown>) ?? (() => 0);
  useSyncExternalStore(store.subscribe, version, version);
  return store.get();
}
