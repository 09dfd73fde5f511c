// A long view drawn a stretch a frame: laying out and drawing hundreds of
// entries (or tens of kilobytes of text) in one frame holds the window well
// over 100 ms, while the same drawn over a few frames keeps each one short.

import { useEffect, useState } from "react";

export interface StretchSizes {
  /** How much the first frame draws, in the view's own measure (characters, rows). */
  first: number;
  /** How much each frame after it draws. */
  perFrame: number;
}

/**
 * How many of a view's pieces are drawn, given where each one starts (in
 * order, in the measure of `sizes`): those starting within the first frame's
 * stretch, and those within the next stretch in each frame after, until all
 * are. A new `source` starts again from its first frame; `onGrow` is told
 * after each frame that drew more.
 */
export function useDrawnInStretches(source: unknown, starts: readonly number[], sizes: StretchSizes, onGrow?: () => void): { drawn: number; all: boolean } {
  const [frames, setFrames] = useState({ source, count: 1 });
  const count = frames.source === source ? frames.count : 1;
  const budget = sizes.first + (count - 1) * sizes.perFrame;
  let drawn = 0;
  while (drawn < starts.length && starts[drawn] < budget) drawn++;
  const all = drawn === starts.length;
  useEffect(() => {
    if (count > 1) onGrow?.();
    if (all) return;
    const frame = requestAnimationFrame(() => setFrames({ source, count: count + 1 }));
    return () => cancelAnimationFrame(frame);
  }, [source, count, all, onGrow]);
  return { drawn, all };
}
