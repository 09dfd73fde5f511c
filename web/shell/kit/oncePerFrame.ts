// Values that arrive faster than the screen draws (a stream's drafts, a
// reading's findings) are drawn once a frame: only the last one of a frame
// counts, so the view renders at most once between two paints.

export interface FrameLatest<T> {
  /** Keeps `value`; the frame's callback receives the last value kept before it. */
  push(value: T): void;
  /** Drops a value not yet handed over (before a final value is set directly). */
  cancel(): void;
}

export function oncePerFrame<T>(apply: (value: T) => void): FrameLatest<T> {
  let frame: number | null = null;
  let latest: T;
  return {
    push(value) {
      latest = value;
      if (frame !== null) return;
      frame = requestAnimationFrame(() => {
        frame = null;
        apply(latest);
      });
    },
    cancel() {
      if (frame !== null) cancelAnimationFrame(frame);
      frame = null;
    },
  };
}
