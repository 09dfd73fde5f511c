import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { onWindowClock } from "./windowClock";
import { recordWakes } from "./testing/clock";

describe("a loose follower of the window's clock", () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] }));
  afterEach(() => vi.useRealTimers());

  it("runs at the wakes of the others when they come first, and alone at its own period", () => {
    const started = Date.now();
    const runs: Record<string, number[]> = { strict: [], loose: [] };
    const { woken, stop } = recordWakes(started);
    const at = (name: string) => () => runs[name].push(Date.now() - started);

    const stopStrict = onWindowClock(5_000, at("strict"));
    vi.advanceTimersByTime(2_000);
    const stopLoose = onWindowClock(5_000, at("loose"), { loose: true });
    vi.advanceTimersByTime(13_000);
    // Due at 7 s, it ran at 5 s with the other, and from then on beside it: one wake each time.
    expect(runs.strict).toEqual([5_000, 10_000, 15_000]);
    expect(runs.loose).toEqual([5_000, 10_000, 15_000]);
    expect(woken).toEqual([5_000, 10_000, 15_000]);

    stopStrict();
    vi.advanceTimersByTime(10_000);
    expect(runs.loose).toEqual([5_000, 10_000, 15_000, 20_000, 25_000]);
    stopLoose();
    expect(vi.getTimerCount()).toBe(0);
    stop();
  });
});
