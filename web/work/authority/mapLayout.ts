// The citation map's drawing: courts as lanes, decisions placed left to right
// by year, curved edges from the citing decision to the cited one.

import type { CitationMapData, MapNode } from "./data";

export const mapGeometry = {
  width: 1000,
  laneHeight: 140,
  top: 10,
  left: 110,
  right: 70,
  /** Space below the last lane. */
  bottom: 20,
  /** From the left margin to the first node. */
  inset: 20,
  spread: 0.96,
  radius: 9,
  bigRadius: 11,
  startGap: 10,
  endGap: 12,
  sameLaneBend: 0.4,
  otherLaneBend: 0.1,
  bend: 0.18,
  titleAbove: 18,
  titleBelow: 28,
  yearAbove: 34,
  yearBelow: 44,
  laneNameX: 14,
} as const;

/** Lanes in this order come first; the rest follow in the order the map first names them. "—" is a node without a court. */
export const leadingCourts: readonly string[] = ["Colo.", "Colo. App."];
export const noCourt = "—";

export interface PlacedNode extends MapNode {
  x: number;
  y: number;
  lane: number;
  r: number;
  labelAbove: boolean;
  /** Controlling in the lead court: drawn larger and filled. */
  key: boolean;
}

export interface PlacedEdge {
  from: string;
  to: string;
  path: string;
}

export interface MapLayout {
  lanes: string[];
  nodes: PlacedNode[];
  edges: PlacedEdge[];
  height: number;
}

export function laneOrder(nodes: readonly MapNode[]): string[] {
  const seen: string[] = [];
  for (const node of nodes) {
    const court = node.court ?? noCourt;
    if (!seen.includes(court)) seen.push(court);
  }
  const leading = leadingCourts.filter((court) => seen.includes(court));
  return [...leading, ...seen.filter((court) => !leadingCourts.includes(court))];
}

const round = (value: number) => Math.round(value * 100) / 100;

export function layoutMap(map: CitationMapData): MapLayout {
  const g = mapGeometry;
  const lanes = laneOrder(map.nodes);
  const ordered = [...map.nodes].sort((a, b) => (a.year ?? 0) - (b.year ?? 0) || a.title.localeCompare(b.title));
  const step = (g.width - g.left - g.right) / Math.max(1, ordered.length - 1);
  const perLane = new Map<number, number>();
  const nodes = ordered.map((node, index): PlacedNode => {
    const lane = lanes.indexOf(node.court ?? noCourt);
    const inLane = perLane.get(lane) ?? 0;
    perLane.set(lane, inLane + 1);
    const key = node.weight === "controlling" && node.court === leadingCourts[0];
    return {
      ...node,
      x: g.left + g.inset + index * step * g.spread,
      y: g.top + lane * g.laneHeight + g.laneHeight / 2,
      lane,
      r: key ? g.bigRadius : g.radius,
      labelAbove: inLane % 2 === 1,
      key,
    };
  });
  const byId = new Map(nodes.map((node) => [node.id, node]));
  const edges: PlacedEdge[] = [];
  for (const edge of map.edges) {
    const a = byId.get(edge.from);
    const b = byId.get(edge.to);
    if (!a || !b || a === b) continue;
    const dx = b.x - a.x;
    const dy = b.y - a.y;
    const length = Math.hypot(dx, dy) || 1;
    const ux = dx / length;
    const uy = dy / length;
    const sx = a.x + ux * g.startGap;
    const sy = a.y + uy * g.startGap;
    const ex = b.x - ux * g.endGap;
    const ey = b.y - uy * g.endGap;
    const k = a.lane === b.lane ? g.sameLaneBend : g.otherLaneBend;
    const cx = (sx + ex) / 2 - dy * g.bend;
    const cy = (sy + ey) / 2 + dx * g.bend * k;
    edges.push({ from: edge.from, to: edge.to, path: `M${round(sx)},${round(sy)} Q${round(cx)},${round(cy)} ${round(ex)},${round(ey)}` });
  }
  return { lanes, nodes, edges, height: g.top + lanes.length * g.laneHeight + g.bottom };
}
