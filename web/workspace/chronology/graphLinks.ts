// The case graph's links, painted into one canvas under the boxes. Thousands
// of SVG paths were stroked again on every repaint of a pan or a wheel turn;
// the canvas is painted once for the drawn part and scale, and moves with the
// drawing's CSS transform as a picture.

import type { GraphEdge } from "./data";
import { edgeCurve, edgeInBox, edgeSegment, type Box, type Curve, type GraphLayout } from "./graphModel";

type Point = { x: number; y: number };

/** The theme's colours a link is stroked in (CSS colours). */
export interface LinkColours {
  line: string;
  brand: string;
  red: string;
}

/** A link as it is painted: its ends, whether it touches the selection, and its opacity (dimmed or not). */
export interface PaintedLink {
  edge: GraphEdge;
  from: Point;
  to: Point;
  selected: boolean;
  opacity: number;
}

/** How the selection and the filter make a link look, when they do; else each link's own `selected` and `opacity`. */
export type LinkLook = (edge: GraphEdge) => { selected: boolean; opacity: number };

/**
 * How a link is stroked: normal links 1.4 wide in the strong-line colour,
 * links that cut against red, 1.8 wide and dashed 5 on, 4 off; a link that
 * touches the selection brand and 2 wide (red and 2.4 when it cuts against).
 */
export function linkStroke(edge: GraphEdge, selected: boolean): { colour: keyof LinkColours; width: number; dashed: boolean } {
  const against = edge.kind === "CONTRADICTS";
  return { colour: against ? "red" : selected ? "brand" : "line", width: selected ? (against ? 2.4 : 2) : against ? 1.8 : 1.4, dashed: against };
}

export const LINK_DASH = [5, 4];

/** Where the canvas lies in the drawing, in its CSS pixels at the drawn scale: whole pixels around the box. */
export interface CanvasPlace {
  left: number;
  top: number;
  width: number;
  height: number;
}

/** Links run between the nodes' sides, so none reaches outside the graph by more than half a stroke. */
const STROKE_ROOM = 3;

/** The canvas for the drawn part of the graph at the scale, or null when nothing of the graph is in the part. */
export function canvasPlace(box: Box, layout: Pick<GraphLayout, "width" | "height">, scale: number): CanvasPlace | null {
  const left = Math.floor(Math.max(box.left, -STROKE_ROOM) * scale);
  const top = Math.floor(Math.max(box.top, -STROKE_ROOM) * scale);
  const right = Math.ceil(Math.min(box.right, layout.width + STROKE_ROOM) * scale);
  const bottom = Math.ceil(Math.min(box.bottom, layout.height + STROKE_ROOM) * scale);
  return right > left && bottom > top ? { left, top, width: right - left, height: bottom - top } : null;
}

/** What the painting uses of a 2D context. */
export type LinkContext = Pick<
  CanvasRenderingContext2D,
  "setTransform" | "clearRect" | "beginPath" | "moveTo" | "bezierCurveTo" | "stroke" | "setLineDash" | "lineDashOffset" | "lineWidth" | "strokeStyle" | "globalAlpha" | "lineCap" | "lineJoin"
>;

/** Clears the canvas and sets it to draw graph units at the scale, at the place. */
function startPainting(ctx: LinkContext, place: CanvasPlace, scale: number, ratio: number): void {
  ctx.setTransform(1, 0, 0, 1, 0, 0);
  ctx.clearRect(0, 0, place.width * ratio, place.height * ratio);
  ctx.setTransform(scale * ratio, 0, 0, scale * ratio, -place.left * ratio, -place.top * ratio);
  ctx.lineCap = "butt";
  ctx.lineJoin = "miter";
}

/**
 * Strokes the links from `first` on, in their order, each alone (faint links
 * that overlap darken one another as separate paths do), a long one as the
 * piece of its curve within the box; stops after the deadline (checked every
 * eight links, so that a slice of long links overruns its budget by little)
 * and answers where it stopped.
 */
function strokeLinks(ctx: LinkContext, links: readonly PaintedLink[], first: number, box: Box, colours: LinkColours, deadline: number, lookOf?: LinkLook): number {
  // The context's settings change only between links that differ: a colour set is parsed again, a dash copied.
  let colour = "";
  let width = -1;
  let alpha = -1;
  let dashed: boolean | null = null;
  for (let i = first; i < links.length; i++) {
    if ((i - first) % 8 === 7 && performance.now() > deadline) return i;
    const link = links[i];
    if (!edgeInBox(link.from, link.to, box)) continue;
    const { selected, opacity } = lookOf ? lookOf(link.edge) : link;
    const look = linkStroke(link.edge, selected);
    const piece = edgeSegment(link.from, link.to, box, look.dashed);
    const curve: Curve = piece?.curve ?? edgeCurve(link.from, link.to);
    if (colours[look.colour] !== colour) ctx.strokeStyle = colour = colours[look.colour];
    if (look.width !== width) ctx.lineWidth = width = look.width;
    if (opacity !== alpha) ctx.globalAlpha = alpha = opacity;
    if (look.dashed !== dashed) ctx.setLineDash((dashed = look.dashed) ? LINK_DASH : []);
    if (look.dashed) ctx.lineDashOffset = piece?.offset ?? 0;
    ctx.beginPath();
    ctx.moveTo(curve[0].x, curve[0].y);
    ctx.bezierCurveTo(curve[1].x, curve[1].y, curve[2].x, curve[2].y, curve[3].x, curve[3].y);
    ctx.stroke();
  }
  return links.length;
}

/** The theme's colours, from its tokens on the root. */
function themeColours(document: Document): LinkColours {
  const style = getComputedStyle(document.documentElement);
  const read = (name: string, otherwise: string) => style.getPropertyValue(name).trim() || otherwise;
  return { line: read("--line-strong", "#cbc8c0"), brand: read("--brand", "#22211f"), red: read("--red", "#a91b28") };
}

/** Device pixels per CSS pixel. */
export function pixelRatio(): number {
  return typeof window.devicePixelRatio === "number" && window.devicePixelRatio > 0 ? window.devicePixelRatio : 1;
}

/** The most pixels a painting of the links may have; a larger one is painted coarser. */
const MOST_PIXELS = 12_000_000;

/**
 * A painting of up to this many links is made whole in the frame that asks
 * for it; a larger one starts in the next frame (the one that asks has boxes
 * to lay out) and takes a slice of each frame.
 */
const AT_ONCE = 500;
const SLICE_MS = 10;

/** Whether the view lies within the box and is smaller than it. */
function within(view: Box, box: Box): boolean {
  const inside = view.left >= box.left && view.top >= box.top && view.right <= box.right && view.bottom <= box.bottom;
  return inside && (view.right - view.left) * (view.bottom - view.top) < (box.right - box.left) * (box.bottom - box.top);
}

/**
 * The links' canvas of one drawing. A painting is made on a canvas aside and
 * shown once whole: a small one at once, with the boxes it joins, a large one
 * a slice a frame, so that no frame waits for thousands of links. Until then
 * the last painting stays shown, fitted to the drawing's present scale. A
 * large painting of a part wider than the viewport paints what the viewport
 * shows first: the long links of a much linked node cross the whole part,
 * and each costs what it covers.
 */
export class LinkCanvas {
  private readonly aside: HTMLCanvasElement;
  private shown: { place: CanvasPlace; scale: number } | null = null;
  private job: { links: readonly PaintedLink[]; look?: LinkLook; box: Box; place: CanvasPlace; scale: number; ratio: number; colours: LinkColours; ctx: LinkContext; next: number; then: Box | null } | null = null;
  private frame = 0;
  private repainted = false;
  private last: { links: readonly PaintedLink[]; look?: LinkLook; box: Box | null; layout: Pick<GraphLayout, "width" | "height">; drawnScale: number; scale: number; view?: Box | null } | null = null;

  constructor(private readonly canvas: HTMLCanvasElement) {
    this.aside = canvas.ownerDocument.createElement("canvas");
  }

  /**
   * Paints the links of the box for the screen's scale (nothing without a
   * box: the viewport not measured yet), shown in a drawing that is drawn at
   * `drawnScale`: in the middle of a wheel turn the two differ. `look`, when
   * given, tells how each link looks in place of its own fields; `view`, the
   * part of the box the viewport shows.
   */
  paint(links: readonly PaintedLink[], box: Box | null, layout: Pick<GraphLayout, "width" | "height">, drawnScale: number, screenScale: number, look?: LinkLook, view?: Box | null): void {
    this.last = { links, look, box, layout, drawnScale, scale: screenScale, view };
    this.stop();
    const first = box && view && links.length > AT_ONCE && within(view, box) ? view : box;
    this.begin(first, first === box ? null : box);
  }

  /** Starts the painting of the last links for the part, and of `then` once it is shown. */
  private begin(box: Box | null, then: Box | null): void {
    if (!this.last) return;
    const { links, look, layout, drawnScale, scale: screenScale } = this.last;
    let scale = screenScale;
    let place = box ? canvasPlace(box, layout, scale) : null;
    if (place && place.width * place.height > MOST_PIXELS) {
      scale *= Math.sqrt(MOST_PIXELS / (place.width * place.height));
      place = canvasPlace(box!, layout, scale);
    }
    if (!box || !place) {
      this.clear(drawnScale);
      return;
    }
    const ratio = pixelRatio();
    const width = Math.round(place.width * ratio);
    const height = Math.round(place.height * ratio);
    if (this.aside.width !== width) this.aside.width = width;
    if (this.aside.height !== height) this.aside.height = height;
    // Unaccelerated on purpose: without a graphics card an accelerated canvas is drawn by a software GL and
    // composited as a layer of its own, which forces the boxes above it into another, as large as the graph.
    const ctx = this.aside.getContext("2d", { willReadFrequently: true });
    if (!ctx) return;
    startPainting(ctx, place, scale, ratio);
    this.job = { links, look, box, place, scale, ratio, colours: themeColours(this.canvas.ownerDocument), ctx, next: 0, then };
    if (links.length <= AT_ONCE) {
      this.work(Infinity);
      return;
    }
    this.next();
    // What is still shown follows the drawing's scale meanwhile.
    this.fit(drawnScale);
  }

  /** Paints the last links again, in the theme's colours of now. */
  repaint(): void {
    if (this.last) this.paint(this.last.links, this.last.box, this.last.layout, this.last.drawnScale, this.last.scale, this.last.look, this.last.view);
  }

  stop(): void {
    if (this.frame) cancelAnimationFrame(this.frame);
    this.frame = 0;
    this.job = null;
  }

  private work(budget: number): void {
    const job = this.job;
    if (!job) return;
    job.next = strokeLinks(job.ctx, job.links, job.next, job.box, job.colours, performance.now() + budget, job.look);
    if (job.next < job.links.length) {
      this.next();
      return;
    }
    this.job = null;
    const shown = this.canvas.getContext("2d", { willReadFrequently: true });
    if (this.canvas.width !== this.aside.width) this.canvas.width = this.aside.width;
    if (this.canvas.height !== this.aside.height) this.canvas.height = this.aside.height;
    if (shown) {
      shown.clearRect(0, 0, this.canvas.width, this.canvas.height);
      shown.drawImage(this.aside, 0, 0);
    }
    // The canvas aside holds megabytes: let them go until the next painting.
    this.aside.width = 0;
    this.aside.height = 0;
    this.shown = { place: job.place, scale: job.scale };
    this.fit(this.last?.drawnScale ?? job.scale);
    // WebKit leaves a canvas in the drawing's layer as it was shown when only its pixels change (a large
    // graph's links then stayed blank until something else moved); a change of its style has it drawn again.
    this.repainted = !this.repainted;
    this.canvas.style.outline = this.repainted ? "1px solid transparent" : "2px solid transparent";
    if (job.then) this.begin(job.then, null);
  }

  private next(): void {
    this.frame = requestAnimationFrame(() => {
      this.frame = 0;
      this.work(SLICE_MS);
    });
  }

  private clear(drawnScale: number): void {
    this.shown = null;
    this.canvas.width = 0;
    this.canvas.height = 0;
    this.fit(drawnScale);
  }

  /** Places what is shown in the drawing drawn at `drawnScale` (stretched, until painted again for it). */
  private fit(drawnScale: number): void {
    const style = this.canvas.style;
    const place = this.shown?.place ?? { left: 0, top: 0, width: 0, height: 0 };
    const stretch = this.shown ? drawnScale / this.shown.scale : 1;
    style.left = `${place.left * stretch}px`;
    style.top = `${place.top * stretch}px`;
    style.width = `${place.width * stretch}px`;
    style.height = `${place.height * stretch}px`;
  }
}

/**
 * Calls back when the colour theme may have changed: the root's `data-theme`
 * or, with no choice made, the system's scheme. Returns the function that
 * stops.
 */
export function watchTheme(changed: () => void): () => void {
  const observer = typeof MutationObserver === "function" ? new MutationObserver(changed) : null;
  observer?.observe(document.documentElement, { attributes: true, attributeFilter: ["data-theme"] });
  const scheme = typeof window.matchMedia === "function" ? window.matchMedia("(prefers-color-scheme: dark)") : null;
  scheme?.addEventListener?.("change", changed);
  return () => {
    observer?.disconnect();
    scheme?.removeEventListener?.("change", changed);
  };
}
