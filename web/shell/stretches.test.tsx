import { renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { useDrawnInStretches } from "./stretches";

describe("drawing in stretches", () => {
  const sizes = { first: 10, perFrame: 20 };

  it("draws the first stretch, one more a frame, and starts again for a new source", async () => {
    const grew = vi.fn();
    const first = [0, 5, 9, 10, 29, 30, 49, 50];
    const { result, rerender } = renderHook(({ starts }) => useDrawnInStretches(starts, starts, sizes, grew), { initialProps: { starts: first } });
    expect(result.current).toEqual({ drawn: 3, all: false });
    await waitFor(() => expect(result.current).toEqual({ drawn: 8, all: true }));
    // Frames 2 to 4 drew 5, 7 and 8 (a piece starting on a stretch's end waits for the next); the first is no growth.
    expect(grew).toHaveBeenCalledTimes(3);
    rerender({ starts: [0, 12] });
    expect(result.current).toEqual({ drawn: 1, all: false });
    await waitFor(() => expect(result.current).toEqual({ drawn: 2, all: true }));
  });

  it("has all of an empty view at once", () => {
    const { result } = renderHook(() => useDrawnInStretches("none", [], sizes));
    expect(result.current).toEqual({ drawn: 0, all: true });
  });
});
