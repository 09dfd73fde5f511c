// The citations among the matter's authorities: one lane per court, the
// decisions left to right by year, an arrow from each citing decision to
// the one it cites.

import { useMemo } from "react";
import type { AreaContext } from "../../shell";
import { useCitationMap } from "./data";
import { layoutMap, mapGeometry, type MapLayout } from "./mapLayout";

export interface CitationMapProps {
  ctx: AreaContext;
  filter: string;
  selected: string | null;
  onSelect: (authorityId: string | null) => void;
}

export function CitationMapDrawing({ layout, filter, selected, onSelect, onOpen }: { layout: MapLayout; filter: string; selected: string | null; onSelect: (id: string | null) => void; onOpen: (id: string, title: string) => void }) {
  const g = mapGeometry;
  const needle = filter.trim().toLowerCase();
  return (
    <svg
      className="authority-map-svg"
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
      {layout.edges.map((edge, index) => {
        const on = selected !== null && (edge.from === selected || edge.to === selected);
        const faded = selected !== null && !on;
        return (
          <path
            key={`${edge.from}-${edge.to}-${index}`}
            d={edge.path}
            className={on ? "authority-edge on" : "authority-edge"}
            markerEnd={on ? "url(#authority-arrow-on)" : "url(#authority-arrow)"}
            opacity={faded ? 0.45 : undefined}
          />
        );
      })}
      {layout.nodes.map((node) => {
        const isSelected = node.id === selected;
        const faded = needle !== "" && !node.title.toLowerCase().includes(needle);
        const classes = ["authority-node", isSelected ? "sel" : "", node.key ? "key" : "", node.weight === "persuasive" ? "persuasive" : ""].filter(Boolean).join(" ");
        const titleY = node.labelAbove ? node.y - g.titleAbove : node.y + g.titleBelow;
        const yearY = node.labelAbove ? node.y - g.yearAbove : node.y + g.yearBelow;
        return (
          <g
            key={node.id}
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
            <text x={node.x} y={node.labelAbove ? yearY : titleY} textAnchor="middle" className={node.labelAbove ? "authority-node-year" : "authority-node-title"}>
              {node.labelAbove ? (node.year ?? "") : node.title}
            </text>
            <text x={node.x} y={node.labelAbove ? titleY : yearY} textAnchor="middle" className={node.labelAbove ? "authority-node-title" : "authority-node-year"}>
              {node.labelAbove ? node.title : (node.year ?? "")}
            </text>
          </g>
        );
      })}
    </svg>
  );
}

export function CitationMap({ ctx, filter, selected, onSelect }: CitationMapProps) {
  const map = useCitationMap(ctx.matterId);
  const layout = useMemo(() => (map.data ? layoutMap(map.data) : null), [map.data]);
  if (!layout) return <div className="empty">{map.isError ? "Couldn’t load the citation map." : "Loading…"}</div>;
  if (layout.nodes.length === 0) return <div className="empty">No citations to map</div>;
  return (
    <div className="authority-map">
      <CitationMapDrawing layout={layout} filter={filter} selected={selected} onSelect={onSelect} onOpen={(id, title) => ctx.openItem("authority", id, title)} />
    </div>
  );
}
