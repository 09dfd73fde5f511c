// Writes that run once at a time. A button, menu item, shortcut or checkbox
// that changes the case hands its write to `runOnce` under a key naming what
// it changes ("time:<matter>", "production:<set>"); while a write of that key
// runs, a second press is ignored, so a double-click in one frame stores one
// entry, not two. The key is held from the press, before React has drawn the
// control disabled; `useWriteRunning` gives views the flag to draw that.

import { createStore, useStore } from "../store";

const running = createStore<ReadonlySet<string>>(new Set());

function setRunning(key: string, on: boolean): void {
  running.set((keys) => {
    const next = new Set(keys);
    if (on) next.add(key);
    else next.delete(key);
    return next;
  });
}

/** True while a write of this key runs in this window. */
export function isWriteRunning(key: string): boolean {
  return running.get().has(key);
}

/**
 * Runs the write unless one of the same key is still running; a write that
 * is ignored answers false at once and sends nothing.
 */
export async function runOnce<T>(key: string, write: () => Promise<T>): Promise<T | false> {
  if (isWriteRunning(key)) return false;
  setRunning(key, true);
  try {
    return await write();
  } finally {
    setRunning(key, false);
  }
}

/** The same write, guarded: for the action objects of an area. */
export function onceAtATime<A extends unknown[], T>(key: string, write: (...args: A) => Promise<T>): (...args: A) => Promise<T | false> {
  return (...args) => runOnce(key, () => write(...args));
}

/** Renders again when a write of this key starts or ends. */
export function useWriteRunning(key: string): boolean {
  return useStore(running).has(key);
}

type Write = (...args: never[]) => Promise<unknown>;

/** The same actions, each answering false as well: a write ignored while another ran. */
export type Guarded<T extends { [K in keyof T]: Write }> = {
  [K in keyof T]: (...args: Parameters<T[K]>) => Promise<Awaited<ReturnType<T[K]>> | false>;
};

/** Each write of an area's action object guarded under one key: one of them runs at a time. */
export function onceEach<T extends { [K in keyof T]: Write }>(key: string, actions: T): Guarded<T> {
  const guarded: Record<string, Write> = {};
  for (const [name, write] of Object.entries<Write>(actions)) guarded[name] = onceAtATime(key, write);
  return guarded as Guarded<T>;
}
