// The citations among the matter's authorities: one lane per court, the
// decisions left to right by year, an arrow from each citing decision to
// the one it cites.

import { memo, useCallback, useMemo, useRef } from "react";
import type { AreaContext } from "../../shell";
import { useCitationMap } from "./data";
import { layoutMap, mapGeometry, type MapLayout, type PlacedNode } from "./mapLayout";

export interface CitationMapProps {
  ctx: AreaContext;
  filter: string;
  selected: string | null;
  onSelect: (authorityId: string | null) => void;
}

const MapEdge = memo(function MapEdge({ path, on }: { path: string; on: boolean }) {
  return <path d={path} className={on ? "authority-edge on" : "authority-edge"} markerEnd={on ? "url(#authority-arrow-on)" : "url(#authority-arrow)"} />;
});

const MapNodeMark = memo(function MapNodeMark({
  node,
  selected,
  faded,
  onSelect,
  onOpen,
}: {
  node: PlacedNode;
  selected: boolean;
  faded: boolean;
  onSelect: (id: string | null) => void;
  onOpen: (id: string, title: string) => void;
}) {
  const g = mapGeometry;
  const classes = ["authority-node", selected ? "sel" : "", node.key ? "key" : "", node.weight === "persuasive" ? "persuasive" : ""].filter(Boolean).join(" ");
  const titleY = node.labelAbove ? node.y - g.titleAbove : node.y + g.titleBelow;
  const yearY = node.labelAbove ? node.y - g.yearAbove : node.y + g.yearBelow;
  return (
    <g
      className={classes}
      opacity={faded ? 0.3 : undefined}
      data-id={node.id}
      onMouseDown={(event) => {
        event.stopPropagation();
        onSelect(node.id);
      }}
      onDoubleClick={() => onOpen(node.id, node.title)}
    >
      <circle cx={node.x} cy={node.y} r={node.r} />
      <text x={node.x} y={titleY} textAnchor="middle" className="authority-node-title">
        {node.title}
      </text>
      <text x={node.x} y={yearY} textAnchor="middle" className="authority-node-year">
        {node.year ?? ""}
      </text>
    </g>
  );
});

export function CitationMapDrawing({ layout, filter, selected, onSelect, onOpen }: { layout: MapLayout; filter: string; selected: string | null; onSelect: (id: string | null) => void; onOpen: (id: string, title: string) => void }) {
  const g = mapGeometry;
  const needle = filter.trim().toLowerCase();
  return (
    <svg
      // While a node is selected the edges that do not touch it fade (by class, so only the touching ones redraw).
      className={selected === null ? "authority-map-svg" : "authority-map-svg has-sel"}
      viewBox={`0 0 ${g.width} ${layout.height}`}
      role="img"
      aria-label="Citation map"
      onMouseDown={() => onSelect(null)}
    >
      <defs>
        <marker id="authority-arrow" viewBox="0 0 10 10" refX="10" refY="5" markerWidth="7" markerHeight="7" orient="auto-start-reverse">
          <path d="M0,0 L10,5 L0,10 z" className="authority-arrow" />
        </marker>
        <marker id="authority-arrow-on" viewBox="0 0 10 10" refX="10" refY="5" markerWidth="7" markerHeight="7" orient="auto-start-reverse">
          <path d="M0,0 L10,5 L0,10 z" className="authority-arrow on" />
        </marker>
      </defs>
      {layout.lanes.map((lane, index) => {
        const top = g.top + index * g.laneHeight;
        return (
          <g key={lane} className={index % 2 === 0 ? "authority-lane band" : "authority-lane"}>
            <rect x={0} y={top} width={g.width} height={g.laneHeight} />
            <text x={g.laneNameX} y={top + g.laneHeight / 2 + 5} className="authority-lane-name">
              {lane}
            </text>
          </g>
        );
      })}
      {layout.edges.map((edge, index) => (
        <MapEdge key={`${edge.from}-${edge.to}-${index}`} path={edge.path} on={selected !== null && (edge.from === selected || edge.to === selected)} />
      ))}
      {layout.nodes.map((node) => (
        <MapNodeMark
          key={node.id}
          node={node}
          selected={node.id === selected}
          faded={needle !== "" && !node.title.toLowerCase().includes(needle)}
          onSelect={onSelect}
          onOpen={onOpen}
        />
      ))}
    </svg>
  );
}

export function CitationMap({ ctx, filter, selected, onSelect }: CitationMapProps) {
  const map = useCitationMap(ctx.matterId);
  const layout = useMemo(() => (map.data ? layoutMap(map.data) : null), [map.data]);
  // Stable callbacks, so a new selection redraws only the nodes and edges it changes.
  const latest = useRef({ onSelect, ctx });
  latest.current = { onSelect, ctx };
  const select = useCallback((id: string | null) => latest.current.onSelect(id), []);
  const open = useCallback((id: string, title: string) => latest.current.ctx.openItem("authority", id, title), []);
  if (!layout) return <div className="empty">{map.isError ? "Couldn’t load the citation map." : "Loading…"}</div>;
  if (layout.nodes.length === 0) return <div className="empty">No citations to map</div>;
  return (
    <div className="authority-map">
      <CitationMapDrawing layout={layout} filter={filter} selected={selected} onSelect={select} onOpen={open} />
    </div>
  );
}
