// A stand-in for the 2D canvas in page tests (happy-dom has none): every
// canvas records the strokes painted on it, and a canvas drawn onto another
// hands its strokes on, so a test reads what a shown canvas holds.

import { vi } from "vitest";

export interface RecordedStroke {
  colour: string;
  width: number;
  opacity: number;
  dash: number[];
  dashOffset: number;
  from: { x: number; y: number };
  to: { x: number; y: number };
}

class RecordingContext {
  strokeStyle = "#000";
  lineWidth = 1;
  globalAlpha = 1;
  lineDashOffset = 0;
  lineCap = "butt";
  lineJoin = "miter";
  strokes: RecordedStroke[] = [];
  private dash: number[] = [];
  private from = { x: 0, y: 0 };
  private to = { x: 0, y: 0 };

  setTransform() {}
  beginPath() {}
  clearRect() {
    this.strokes = [];
  }
  setLineDash(dash: number[]) {
    this.dash = [...dash];
  }
  moveTo(x: number, y: number) {
    this.from = { x, y };
  }
  bezierCurveTo(_x1: number, _y1: number, _x2: number, _y2: number, x: number, y: number) {
    this.to = { x, y };
  }
  stroke() {
    this.strokes.push({ colour: this.strokeStyle, width: this.lineWidth, opacity: this.globalAlpha, dash: this.dash, dashOffset: this.lineDashOffset, from: this.from, to: this.to });
  }
  drawImage(source: HTMLCanvasElement) {
    this.strokes.push(...(contexts.get(source)?.strokes ?? []));
  }
}

const contexts = new WeakMap<HTMLCanvasElement, RecordingContext>();

/** Gives every canvas a recording 2D context until the returned function is called. */
export function installCanvasRecorder(): () => void {
  const spy = vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (this: HTMLCanvasElement) {
    let context = contexts.get(this);
    if (!context) contexts.set(this, (context = new RecordingContext()));
    return context as unknown as CanvasRenderingContext2D;
  } as unknown as HTMLCanvasElement["getContext"]);
  return () => spy.mockRestore();
}

/** The strokes a canvas shows now. */
export function strokesOn(canvas: Element | null): RecordedStroke[] {
  return (canvas && contexts.get(canvas as HTMLCanvasElement)?.strokes) ?? [];
}
