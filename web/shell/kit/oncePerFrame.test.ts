import { afterEach, expect, it, vi } from "vitest";
import { oncePerFrame } from "./oncePerFrame";

afterEach(() => vi.useRealTimers());

it("hands over the last value of each frame once, and nothing after a cancel", () => {
  vi.useFakeTimers({ toFake: ["requestAnimationFrame", "cancelAnimationFrame"] });
  const seen: number[] = [];
  const later = oncePerFrame<number>((value) => seen.push(value));
  later.push(1);
  later.push(2);
  later.push(3);
  vi.advanceTimersToNextFrame();
  later.push(4);
  vi.advanceTimersToNextFrame();
  later.push(5);
  later.cancel();
  vi.advanceTimersToNextFrame();
  expect(seen).toEqual([3, 4]);
});
