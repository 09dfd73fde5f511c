// The case graph's pure model: the layout in four columns, fitting, zooming
// about a point, the pointer gesture that tells a click from a pan, the
// neighbourhood and the dimming. The view only gathers inputs and draws.

import { countText, formatNumber } from "../../shell";
import type { GraphData, GraphEdge, GraphNode } from "./data";

export const NODE_WIDTH = 196;
export const NODE_HEIGHT = 48;
export const COLUMN_STEP = 290;
export const ROW_STEP = 62;
export const MARGIN = 40;
export const MIN_SCALE = 0.3;
export const MAX_SCALE = 3;
export const MAX_FIT_SCALE = 1.2;
export const DRAG_THRESHOLD = 4;
export const ZOOM_STEP = 1.2;

export const graphColumns = [
  { kind: "PERSON", head: "People", tone: "brand", name: "Person" },
  { kind: "EVIDENCE", head: "Evidence", tone: "green", name: "Evidence" },
  { kind: "FACT", head: "Facts", tone: "amber", name: "Fact" },
  { kind: "COUNT", head: "Counts", tone: "violet", name: "Count" },
] as const;

export function columnOf(kind: string): number {
  return graphColumns.findIndex((column) => column.kind === kind);
}

export interface GraphLayout<T extends Placeable = Placeable> {
  pos: Map<string, { x: number; y: number }>;
  /** The placed nodes by id, in the service's order (the last of an id given twice). */
  byId?: Map<string, T>;
  width: number;
  height: number;
  /** Each column's node ids in row order with the y of its first row: what lies in a box is found by row. */
  columns?: { ids: string[]; top: number }[];
}

type Placeable = Pick<GraphNode, "id" | "kind">;

const columnIndex = new Map<string, number>(graphColumns.map((column, index) => [column.kind, index]));

/** Columns in order, each in the service's order and centred against the longest; other kinds are not placed. */
export function layoutCaseGraph<T extends Placeable>(graph: { nodes: readonly T[] }): GraphLayout<T> & { byId: Map<string, T> } {
  const columns: T[][] = graphColumns.map(() => []);
  const byId = new Map<string, T>();
  for (const node of graph.nodes) {
    const index = columnIndex.get(node.kind);
    if (index === undefined) continue;
    columns[index].push(node);
    byId.set(node.id, node);
  }
  const n = Math.max(1, ...columns.map((column) => column.length));
  const pos = new Map<string, { x: number; y: number }>();
  const placed = columns.map((column, i) => {
    const top = ((n - column.length) * ROW_STEP) / 2;
    column.forEach((node, r) => pos.set(node.id, { x: i * COLUMN_STEP, y: top + r * ROW_STEP }));
    return { ids: column.map((node) => node.id), top };
  });
  return { pos, byId, width: (graphColumns.length - 1) * COLUMN_STEP + NODE_WIDTH, height: (n - 1) * ROW_STEP + NODE_HEIGHT, columns: placed };
}

/**
 * A graph as the view draws it: its layout, the nodes it places (in the
 * service's order, and by id), and the links between two of them with the
 * rectangles their curves stay within (see `edgeBounds`). Made in one pass
 * over the nodes and one over the links, which a large matter has tens of
 * thousands of.
 */
export interface PlacedGraph {
  layout: GraphLayout<GraphNode>;
  nodes: GraphNode[];
  byId: Map<string, GraphNode>;
  edges: GraphEdge[];
  bounds: Float64Array;
}

export function placeGraph(graph: GraphData): PlacedGraph {
  const layout = layoutCaseGraph(graph);
  const { pos, byId } = layout;
  const edges: GraphEdge[] = [];
  const bounds = new Float64Array(graph.edges.length * 4);
  for (const edge of graph.edges) {
    const a = pos.get(edge.from);
    const b = a && pos.get(edge.to);
    if (!a || !b) continue;
    const at = edges.length * 4;
    bounds[at] = Math.min(a.x, b.x);
    bounds[at + 1] = Math.max(a.x, b.x) + NODE_WIDTH;
    bounds[at + 2] = Math.min(a.y, b.y);
    bounds[at + 3] = Math.max(a.y, b.y) + NODE_HEIGHT;
    edges.push(edge);
  }
  return { layout, nodes: [...byId.values()], byId, edges, bounds: bounds.subarray(0, edges.length * 4) };
}

export interface Transform {
  x: number;
  y: number;
  k: number;
}

const clamp = (value: number, low: number, high: number) => Math.min(high, Math.max(low, value));

export function fitTransform(layout: Pick<GraphLayout, "width" | "height">, w: number, h: number): Transform {
  const k = clamp(Math.min(w / (layout.width + 2 * MARGIN), h / (layout.height + 2 * MARGIN + 30)), MIN_SCALE, MAX_FIT_SCALE);
  return { k, x: (w - layout.width * k) / 2, y: (h - layout.height * k) / 2 + 12 * k };
}

/**
 * The least scale at which a box's texts can be read: its label (13 px) and
 * sublabel (12 px) come out at 6.5 and 6 px. Below it the boxes are drawn
 * without them, which is also what lets a large graph zoomed out draw fast.
 */
export const LABEL_MIN_SCALE = 0.5;

export function labelsReadable(scale: number): boolean {
  return scale >= LABEL_MIN_SCALE;
}

/** The scale a graph opens at when fitting it whole would draw its labels smaller than this. */
export const OPEN_SCALE = 0.8;

/**
 * The view a graph opens with: fitted whole when its labels can be read
 * comfortably so; else at the largest scale up to `OPEN_SCALE` at which its
 * four columns fit across (never one at which no label is drawn, nor below
 * the fit), placed as the fit places it: centred, so that the middle rows,
 * where the shorter columns stand beside the longest, show. A tall graph
 * fitted whole shows boxes too small to read.
 */
export function openingTransform(layout: Pick<GraphLayout, "width" | "height">, w: number, h: number): Transform {
  const fit = fitTransform(layout, w, h);
  if (fit.k >= OPEN_SCALE) return fit;
  const across = w / (layout.width + 2 * MARGIN);
  const k = Math.max(fit.k, Math.min(OPEN_SCALE, Math.max(LABEL_MIN_SCALE, across)));
  // A view too narrow for the columns at that scale starts at the first one.
  const x = layout.width * k <= w ? (w - layout.width * k) / 2 : MARGIN * k;
  return { k, x, y: (h - layout.height * k) / 2 + 12 * k };
}

export function zoomAbout(t: Transform, cx: number, cy: number, factor: number): Transform {
  const k = clamp(t.k * factor, MIN_SCALE, MAX_SCALE);
  const u = k / t.k;
  return { k, x: cx - (cx - t.x) * u, y: cy - (cy - t.y) * u };
}

/** What a wheel turn does: zoom about the pointer, or pan sideways. */
export function wheelTransform(t: Transform, wheel: { dx: number; dy: number; ctrl: boolean; px: number; py: number }): Transform {
  if (wheel.ctrl || Math.abs(wheel.dy) >= Math.abs(wheel.dx)) {
    return zoomAbout(t, wheel.px, wheel.py, Math.exp(-wheel.dy * (wheel.ctrl ? 0.01 : 0.0018)));
  }
  return { ...t, x: t.x - wheel.dx };
}

// ---------------------------------------------------------------------------
// What is drawn

/** Whether two scales draw alike: equal but for the rounding of the zooms that led to them. */
export function sameScale(a: number, b: number): boolean {
  return Math.abs(a - b) <= 1e-9 * Math.max(Math.abs(a), Math.abs(b));
}

/** A graph of more nodes than this draws only what lies near the viewport: thousands of SVG boxes take seconds to draw. */
export const DRAW_ALL_UP_TO = 400;

export interface Box {
  left: number;
  top: number;
  right: number;
  bottom: number;
}

/**
 * The part of the graph, in its own coordinates, that the viewport of w × h
 * shows under `t`, widened by one viewport on every side so that a pan of up
 * to a screen stays drawn until the drawing catches up.
 */
export function drawnBox(t: Transform, w: number, h: number): Box {
  const left = -t.x / t.k;
  const top = -t.y / t.k;
  const width = w / t.k;
  const height = h / t.k;
  return { left: left - width, top: top - height, right: left + 2 * width, bottom: top + 2 * height };
}

/** The part of the graph, in its own coordinates, that the viewport of w × h shows under `t`. */
export function viewBox(t: Transform, w: number, h: number): Box {
  return { left: -t.x / t.k, top: -t.y / t.k, right: (w - t.x) / t.k, bottom: (h - t.y) / t.k };
}

/**
 * The part to draw after a pan or zoom: the last one while it still holds the
 * whole viewport and is at most twice as wide as a fresh one, so that a drag
 * or a wheel turn moves the drawing without choosing its nodes again; else a
 * fresh one around the viewport. While a wheel turn goes on (`turning`) the
 * last one is kept for as long as it holds the viewport, however far in the
 * turn has zoomed: the part too large for the scale is narrowed once the
 * wheel rests, not in the middle of the turn, which may come back out.
 */
export function keptBox(last: Box | null, t: Transform, w: number, h: number, turning = false): Box {
  const fresh = drawnBox(t, w, h);
  if (!last) return fresh;
  const shown = viewBox(t, w, h);
  const holds = last.left <= shown.left && last.top <= shown.top && last.right >= shown.right && last.bottom >= shown.bottom;
  return holds && (turning || last.right - last.left <= 2 * (fresh.right - fresh.left)) ? last : fresh;
}

export function nodeInBox(at: { x: number; y: number }, box: Box): boolean {
  return at.x + NODE_WIDTH >= box.left && at.x <= box.right && at.y + NODE_HEIGHT >= box.top && at.y <= box.bottom;
}

/**
 * The ids of the nodes that lie in the box (as `nodeInBox` tells), found by
 * row in each column, so that a large graph's frame costs what it draws, not
 * what it holds; column by column, each in row order.
 */
export function nodesInBox(layout: GraphLayout, box: Box): string[] {
  const found: string[] = [];
  if (!layout.columns) {
    for (const [id, at] of layout.pos) if (nodeInBox(at, box)) found.push(id);
    return found;
  }
  layout.columns.forEach(({ ids, top }, i) => {
    const x = i * COLUMN_STEP;
    if (x + NODE_WIDTH < box.left || x > box.right) return;
    const first = Math.max(0, Math.ceil((box.top - NODE_HEIGHT - top) / ROW_STEP));
    const last = Math.min(ids.length - 1, Math.floor((box.bottom - top) / ROW_STEP));
    for (let r = first; r <= last; r++) found.push(ids[r]);
  });
  return found;
}

/** The rectangles the edges' curves stay within (see `edgeInBox`), four numbers an edge, for `edgesInBox`. */
export function edgeBounds(edges: readonly GraphEdge[], pos: GraphLayout["pos"]): Float64Array {
  const bounds = new Float64Array(edges.length * 4);
  edges.forEach((edge, i) => {
    const a = pos.get(edge.from);
    const b = pos.get(edge.to);
    if (!a || !b) {
      bounds.set([Infinity, -Infinity, Infinity, -Infinity], i * 4);
      return;
    }
    bounds[i * 4] = Math.min(a.x, b.x);
    bounds[i * 4 + 1] = Math.max(a.x, b.x) + NODE_WIDTH;
    bounds[i * 4 + 2] = Math.min(a.y, b.y);
    bounds[i * 4 + 3] = Math.max(a.y, b.y) + NODE_HEIGHT;
  });
  return bounds;
}

/** The edges whose curves may cross the box, in their order: one pass over plain numbers, no look-ups. */
export function edgesInBox<T>(edges: readonly T[], bounds: Float64Array, box: Box): T[] {
  const found: T[] = [];
  for (let i = 0; i < edges.length; i++) {
    const at = i * 4;
    if (bounds[at + 1] >= box.left && bounds[at] <= box.right && bounds[at + 3] >= box.top && bounds[at + 2] <= box.bottom) found.push(edges[i]);
  }
  return found;
}

/** Whether an edge's curve may cross the box: it stays within the rectangle between its two ends. */
export function edgeInBox(a: { x: number; y: number }, b: { x: number; y: number }, box: Box): boolean {
  const x1 = Math.min(a.x, b.x);
  const x2 = Math.max(a.x, b.x) + NODE_WIDTH;
  const y1 = Math.min(a.y, b.y);
  const y2 = Math.max(a.y, b.y) + NODE_HEIGHT;
  return x2 >= box.left && x1 <= box.right && y2 >= box.top && y1 <= box.bottom;
}

// ---------------------------------------------------------------------------
// The pointer gesture

export interface Gesture {
  startX: number;
  startY: number;
  origin: Transform;
  node: string | null;
  panning: boolean;
}

export type PointerEvent =
  | { type: "down"; x: number; y: number; node: string | null; transform: Transform }
  | { type: "move"; x: number; y: number }
  | { type: "up" }
  | { type: "cancel" };

export interface PointerState {
  gesture: Gesture | null;
}

/** What the view must do after an event: move the drawing, capture the pointer, change the selection. */
export interface PointerEffect {
  transform?: Transform;
  capture?: boolean;
  /** A node id, or null to clear; absent leaves the selection. */
  select?: string | null;
}

export function pointerReducer(state: PointerState, event: PointerEvent): [PointerState, PointerEffect] {
  const gesture = state.gesture;
  switch (event.type) {
    case "down":
      return [{ gesture: { startX: event.x, startY: event.y, origin: event.transform, node: event.node, panning: false } }, {}];
    case "move": {
      if (!gesture) return [state, {}];
      const dx = event.x - gesture.startX;
      const dy = event.y - gesture.startY;
      if (!gesture.panning && Math.hypot(dx, dy) <= DRAG_THRESHOLD) return [state, {}];
      const effect: PointerEffect = { transform: { ...gesture.origin, x: gesture.origin.x + dx, y: gesture.origin.y + dy } };
      if (!gesture.panning) effect.capture = true;
      return [{ gesture: { ...gesture, panning: true } }, effect];
    }
    case "up":
      if (!gesture) return [state, {}];
      return [{ gesture: null }, gesture.panning ? {} : { select: gesture.node }];
    case "cancel":
      return [{ gesture: null }, {}];
  }
}

// ---------------------------------------------------------------------------
// Neighbourhood, dimming, status

export function neighbourhood(selected: string | null, edges: readonly GraphEdge[]): Set<string> | null {
  if (selected === null) return null;
  const near = new Set([selected]);
  for (const edge of edges) {
    if (edge.from === selected) near.add(edge.to);
    if (edge.to === selected) near.add(edge.from);
  }
  return near;
}

export function filterSet(filter: string, nodes: readonly GraphNode[]): Set<string> | null {
  const needle = filter.trim().toLowerCase();
  if (needle === "") return null;
  return new Set(nodes.filter((n) => n.label.toLowerCase().includes(needle) || (n.sublabel ?? "").toLowerCase().includes(needle)).map((n) => n.id));
}

/** The nodes left bright: the selection's neighbourhood first, else the filter's matches; null when nothing is dimmed. */
export function brightNodes(near: Set<string> | null, matches: Set<string> | null): Set<string> | null {
  return near ?? matches;
}

export function nodeOpacity(bright: Set<string> | null, id: string): number {
  return bright === null || bright.has(id) ? 1 : 0.2;
}

export function edgeOpacity(bright: Set<string> | null, edge: GraphEdge): number {
  return bright === null || (bright.has(edge.from) && bright.has(edge.to)) ? 0.9 : 0.12;
}

/** "<label> · <n> links" counting distinct neighbours, else "<nodes> nodes · <links> links" of the placed graph; "1 link" for one. */
export function graphStatus(placed: { nodes: number; links: number }, selected: GraphNode | null, near: Set<string> | null): string {
  if (selected && near) return `${selected.label} · ${countText(near.size - 1, "link")}`;
  return `${countText(placed.nodes, "node")} · ${countText(placed.links, "link")}`;
}

/** A label cut to n characters: its first n − 1 and "…". */
export function cutText(text: string, n: number): string {
  const chars = Array.from(text);
  return chars.length > n ? `${chars.slice(0, n - 1).join("")}…` : text;
}

/** The room a box leaves its texts: from where they start to a margin short of its right edge. */
export const NODE_TEXT_ROOM = NODE_WIDTH - 14 - 8;

/**
 * A box's text cut to n characters, and shorter where the font's characters
 * would still run past `room` pixels: wide fonts fit fewer than n in a box.
 * `charWidth` gives one character's width in the text's font; without it
 * (nothing to measure with) the text is cut by characters alone.
 */
export function fittedText(text: string, n: number, room: number, charWidth: ((char: string) => number) | null): string {
  const cut = cutText(text, n);
  if (charWidth === null) return cut;
  const chars = Array.from(cut);
  if (chars.reduce((sum, char) => sum + charWidth(char), 0) <= room) return cut;
  const limit = room - charWidth("…");
  let used = 0;
  let keep = 0;
  while (keep < chars.length && used + charWidth(chars[keep]) <= limit) used += charWidth(chars[keep++]);
  return `${chars.slice(0, keep).join("").trimEnd()}…`;
}

type Point = { x: number; y: number };

/** A cubic curve's four points: start, the two control points, end. */
export type Curve = [Point, Point, Point, Point];

/**
 * The link's cubic curve from the right side of the node further left to the
 * left side of the other, both control points at the horizontal midpoint.
 */
export function edgeCurve(a: Point, b: Point): Curve {
  const [left, right] = a.x <= b.x ? [a, b] : [b, a];
  const x1 = left.x + NODE_WIDTH;
  const y1 = left.y + NODE_HEIGHT / 2;
  const x2 = right.x;
  const y2 = right.y + NODE_HEIGHT / 2;
  const mid = (x1 + x2) / 2;
  return [
    { x: x1, y: y1 },
    { x: mid, y: y1 },
    { x: mid, y: y2 },
    { x: x2, y: y2 },
  ];
}

const lerp = (p: Point, q: Point, t: number): Point => ({ x: p.x + (q.x - p.x) * t, y: p.y + (q.y - p.y) * t });

/** The part of a cubic between t0 and t1 (de Casteljau). */
function cubicPart(c: Curve, t0: number, t1: number): Curve {
  const split = (p: Curve, t: number): { head: Curve; tail: Curve } => {
    const ab = lerp(p[0], p[1], t);
    const bc = lerp(p[1], p[2], t);
    const cd = lerp(p[2], p[3], t);
    const abc = lerp(ab, bc, t);
    const bcd = lerp(bc, cd, t);
    const at = lerp(abc, bcd, t);
    return { head: [p[0], ab, abc, at], tail: [at, bcd, cd, p[3]] };
  };
  const head = t1 < 1 ? split(c, t1).head : c;
  return t0 > 0 ? split(head, t0 / t1).tail : head;
}

/** The length of the curve from its start to t (Simpson's rule over its speed). */
function curveLength(c: Curve, t: number): number {
  const speed = (u: number) => {
    const v = 1 - u;
    const dx = 3 * (v * v * (c[1].x - c[0].x) + 2 * v * u * (c[2].x - c[1].x) + u * u * (c[3].x - c[2].x));
    const dy = 3 * (v * v * (c[1].y - c[0].y) + 2 * v * u * (c[2].y - c[1].y) + u * u * (c[3].y - c[2].y));
    return Math.hypot(dx, dy);
  };
  const steps = 256;
  const h = t / steps;
  let sum = speed(0) + speed(t);
  for (let i = 1; i < steps; i++) sum += speed(i * h) * (i % 2 ? 4 : 2);
  return (sum * h) / 3;
}

/** The t at which the curve has covered the share s of its height: it rises as 3t² − 2t³, whose inverse this is. */
function heightToT(s: number): number {
  if (s <= 0) return 0;
  if (s >= 1) return 1;
  return 0.5 - Math.sin(Math.asin(1 - 2 * s) / 3);
}

/**
 * The part of a link's curve within the box's height, with the length of the
 * curve before it when the link is dashed: a link thousands of units tall
 * costs its whole length to stroke (and to dash) however little of it is
 * drawn, so a long link is drawn as the piece that can show, its dashes moved
 * back into their places by the offset. Null when the whole curve lies within
 * the box.
 */
export function edgeSegment(a: Point, b: Point, box: Box, dashed: boolean): { curve: Curve; offset: number } | null {
  const curve = edgeCurve(a, b);
  const [start, , , end] = curve;
  const top = Math.min(start.y, end.y);
  const bottom = Math.max(start.y, end.y);
  if ((top >= box.top && bottom <= box.bottom) || top === bottom) return null;
  const share = (y: number) => (y - start.y) / (end.y - start.y);
  const [t0, t1] = start.y < end.y ? [heightToT(share(box.top)), heightToT(share(box.bottom))] : [heightToT(share(box.bottom)), heightToT(share(box.top))];
  if (t1 <= t0) return null;
  return { curve: cubicPart(curve, t0, t1), offset: dashed && t0 > 0 ? curveLength(curve, t0) : 0 };
}

// ---------------------------------------------------------------------------
// A graph too large to draw

/**
 * The most nodes and links the view draws as one graph. The large matter of
 * 37,000 nodes and 76,000 links draws in well under two seconds; past about
 * twice that, reading, laying out and painting it would hold the window for
 * many seconds and its memory grow by hundreds of megabytes.
 */
export const DRAWABLE_NODES = 80_000;
export const DRAWABLE_LINKS = 160_000;

/** The nodes the columns place and the links between two of them. */
export function placedCounts(placed: PlacedGraph): { nodes: number; links: number } {
  return { nodes: placed.nodes.length, links: placed.edges.length };
}

export function beyondDrawing(counts: { nodes: number; links: number }): boolean {
  return counts.nodes > DRAWABLE_NODES || counts.links > DRAWABLE_LINKS;
}

/**
 * The part of a graph too large to draw that a filter picks: the nodes whose
 * label or sublabel holds the filter text, with every node linked to one of
 * them, and the links between those; in the service's order. Null for a
 * blank filter.
 */
export function filteredGraph(graph: GraphData, filter: string, placeable: { has(id: string): boolean }): GraphData | null {
  const matches = filterSet(filter, graph.nodes.filter((node) => placeable.has(node.id)));
  if (matches === null) return null;
  const kept = new Set(matches);
  for (const edge of graph.edges) {
    if (!placeable.has(edge.from) || !placeable.has(edge.to)) continue;
    if (matches.has(edge.from)) kept.add(edge.to);
    if (matches.has(edge.to)) kept.add(edge.from);
  }
  return { nodes: graph.nodes.filter((node) => kept.has(node.id)), edges: graph.edges.filter((edge) => kept.has(edge.from) && kept.has(edge.to)) };
}

/** What the area says of a graph too large to draw: its size, then how the filter narrows it. */
export function tooLargeText(counts: { nodes: number; links: number }, filtered: { nodes: number; links: number } | null): { title: string; detail: string } {
  const size = `${formatNumber(counts.nodes)} nodes and ${formatNumber(counts.links)} links`;
  if (filtered === null) return { title: `This graph has ${size}, more than can be drawn at once.`, detail: "Filter it to draw the nodes that match, with the nodes they link to." };
  if (filtered.nodes === 0) return { title: "No node matches the filter.", detail: `The whole graph has ${size}, more than can be drawn at once.` };
  return {
    title: `The filter picks ${formatNumber(filtered.nodes)} nodes and ${formatNumber(filtered.links)} links, still more than can be drawn at once.`,
    detail: "Narrow the filter to draw them.",
  };
}
