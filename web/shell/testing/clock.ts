// The times, counted from `started`, at which the page's timers fire: how
// often a window wakes. For tests under fake timers; never imported by the
// application. `stop` puts setTimeout back.

import { vi } from "vitest";

export function recordWakes(started: number): { woken: number[]; stop: () => void } {
  const woken: number[] = [];
  const realSetTimeout = globalThis.setTimeout;
  const spy = vi.spyOn(globalThis, "setTimeout").mockImplementation(((work: () => void, ms?: number) =>
    realSetTimeout(() => {
      woken.push(Date.now() - started);
      work();
    }, ms)) as typeof setTimeout);
  return { woken, stop: () => spy.mockRestore() };
}
