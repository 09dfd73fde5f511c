import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { GraphEdge } from "./data";
import { canvasPlace, LinkCanvas, type PaintedLink } from "./graphLinks";
import { installCanvasRecorder, strokesOn } from "./testing";

const link = (i: number, kind = "SUPPORTS"): PaintedLink => ({
  edge: { from: `a${i}`, to: `b${i}`, kind, label: null } as GraphEdge,
  from: { x: 0, y: i * 62 },
  to: { x: 290, y: i * 62 },
  selected: false,
  opacity: 0.9,
});
const layout = { width: 1066, height: 62_000 };

describe("the links' canvas", () => {
  let frames: FrameRequestCallback[] = [];
  let restore: () => void;
  beforeEach(() => {
    restore = installCanvasRecorder();
    frames = [];
    vi.stubGlobal("requestAnimationFrame", (callback: FrameRequestCallback) => frames.push(callback));
    vi.stubGlobal("cancelAnimationFrame", () => (frames = []));
  });
  afterEach(() => {
    restore();
    vi.unstubAllGlobals();
    vi.restoreAllMocks();
  });
  const runFrames = () => {
    let count = 0;
    while (frames.length > 0) {
      frames.shift()!(0);
      count++;
    }
    return count;
  };

  it("places itself in whole pixels over the drawn part, within the graph", () => {
    expect(canvasPlace({ left: -500, top: 1000.4, right: 3000, bottom: 2000 }, layout, 0.5)).toEqual({ left: -2, top: 500, width: 537, height: 500 });
    expect(canvasPlace({ left: -500, top: 70_000, right: 3000, bottom: 80_000 }, layout, 0.5)).toBeNull();
  });

  it("paints a small part at once, and a large one over several frames, shown only once whole", () => {
    // Every look at the clock finds 10 ms gone: a slice strokes a few dozen links.
    let now = 0;
    vi.spyOn(performance, "now").mockImplementation(() => (now += 10));
    const canvas = document.createElement("canvas");
    const painter = new LinkCanvas(canvas);
    const box = { left: -100, top: -100, right: 1200, bottom: 62_000 };
    const few = [link(0), link(1, "CONTRADICTS")];
    painter.paint(few, box, layout, 0.5, 0.5);
    expect(strokesOn(canvas)).toHaveLength(2);
    expect(frames).toHaveLength(0);

    const many = Array.from({ length: 600 }, (_, i) => link(i));
    painter.paint(many, box, layout, 0.5, 0.5);
    // Until the whole painting is done the last stays, at its place.
    expect(strokesOn(canvas)).toHaveLength(2);
    const before = canvas.style.height;
    expect(runFrames()).toBeGreaterThan(2);
    expect(strokesOn(canvas).map((each) => each.from.y)).toEqual(many.map((each) => each.from.y + 24));
    expect(canvas.style.height).toBe(before);

    // A painting given up for a newer one never shows.
    painter.paint(many, box, layout, 0.5, 0.5);
    painter.paint(few, box, layout, 0.5, 0.5);
    runFrames();
    expect(strokesOn(canvas)).toHaveLength(2);
  });

  it("paints the links the viewport shows first, then the whole part", () => {
    let now = 0;
    vi.spyOn(performance, "now").mockImplementation(() => (now += 10));
    const canvas = document.createElement("canvas");
    const painter = new LinkCanvas(canvas);
    const box = { left: -100, top: -100, right: 1200, bottom: 62_000 };
    const view = { left: 0, top: 6200, right: 1066, bottom: 12_400 };
    const many = Array.from({ length: 600 }, (_, i) => link(i));
    painter.paint(many, box, layout, 0.5, 0.5, undefined, view);
    const shown = [strokesOn(canvas).length];
    while (frames.length > 0) {
      frames.shift()!(0);
      if (strokesOn(canvas).length !== shown.at(-1)) shown.push(strokesOn(canvas).length);
    }
    // Nothing at first; rows 100 to 200, which cross the view; then the whole part.
    expect(shown).toEqual([0, 101, 600]);
    expect(strokesOn(canvas).map((each) => each.from.y)).toEqual(many.map((each) => each.from.y + 24));
  });

  it("follows the drawing's scale while it waits, and paints a huge part coarser", () => {
    let now = 0;
    vi.spyOn(performance, "now").mockImplementation(() => (now += 10));
    const canvas = document.createElement("canvas");
    const painter = new LinkCanvas(canvas);
    const box = { left: 0, top: 0, right: 1066, bottom: 6000 };
    painter.paint([link(0)], box, layout, 1, 1);
    expect([canvas.style.width, canvas.style.height]).toEqual(["1066px", "6000px"]);
    // The drawing is laid out at twice the scale while the links are still being painted for it.
    painter.paint(
      Array.from({ length: 600 }, (_, i) => link(i)),
      box,
      layout,
      2,
      2,
    );
    expect([canvas.style.width, canvas.style.height]).toEqual(["2132px", "12000px"]);
    runFrames();
    // 2132 × 12000 pixels is more than a painting may hold (12 million): it is painted coarser, shown as large.
    expect(canvas.width * canvas.height).toBeLessThan(12_100_000);
    expect(parseFloat(canvas.style.width)).toBeCloseTo(2132, -1);
  });
});
