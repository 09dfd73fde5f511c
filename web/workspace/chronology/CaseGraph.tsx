// The case graph area: people, evidence, facts and counts in four columns,
// joined by the links between them; pan, zoom, filter and select a box to
// light up its neighbourhood. The boxes are SVG, the links a canvas painted
// under them; dragging moves the drawing's CSS transform only, and a wheel
// turn scales it too until the wheel rests.

import { FileText, Gavel, ListChecks, Maximize, Network, User, ZoomIn, ZoomOut } from "lucide-react";
import { memo, useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState, type ReactNode } from "react";
import type { ListViewProps } from "../../shell";
import { AreaToolbar, EmptyInspector, Inspector, InspectorHead, InspectorSection, KeyValueList, LinkRow } from "../../shell/kit";
import { useDrawnInStretches, type StretchSizes } from "../../shell/stretches";
import { useCaseGraph, type GraphEdge, type GraphNode } from "./data";
import {
  beyondDrawing,
  brightNodes,
  columnOf,
  fittedText,
  DRAW_ALL_UP_TO,
  edgesInBox,
  edgeOpacity,
  filteredGraph,
  filterSet,
  fitTransform,
  graphColumns,
  graphStatus,
  keptBox,
  labelsReadable,
  neighbourhood,
  nodesInBox,
  nodeOpacity,
  openingTransform,
  placeGraph,
  placedCounts,
  tooLargeText,
  viewBox,
  NODE_HEIGHT,
  NODE_TEXT_ROOM,
  NODE_WIDTH,
  COLUMN_STEP,
  ROW_STEP,
  pointerReducer,
  sameScale,
  wheelTransform,
  zoomAbout,
  ZOOM_STEP,
  type Box,
  type PointerState,
  type Transform,
  type GraphLayout,
} from "./graphModel";
import { LinkCanvas, pixelRatio, watchTheme, type LinkLook, type PaintedLink } from "./graphLinks";

const kindIcons: Record<string, ReactNode> = {
  PERSON: <User className="i" />,
  EVIDENCE: <FileText className="i" />,
  FACT: <ListChecks className="i" />,
  COUNT: <Gavel className="i" />,
};

function kindName(kind: string): string {
  return graphColumns.find((column) => column.kind === kind)?.name ?? kind;
}

type Point = { x: number; y: number };

type CharWidth = (char: string) => number;

const charWidths = new Map<string, CharWidth | null>();

/** One character's width in `font`, each measured once; null where there is nothing to measure with. */
function charWidthIn(font: string): CharWidth | null {
  let width = charWidths.get(font);
  if (width === undefined) {
    const context = document.createElement("canvas").getContext("2d");
    if (typeof context?.measureText !== "function") width = null;
    else {
      context.font = font;
      const known = new Map<string, number>();
      width = (char) => {
        let measured = known.get(char);
        if (measured === undefined) known.set(char, (measured = context.measureText(char).width));
        return measured;
      };
    }
    charWidths.set(font, width);
  }
  return width;
}

let boxFonts: { label: string; mono: string; sub: string } | null = null;

/** The fonts of a box's texts as its stylesheet draws them. */
function boxFont(text: "label" | "mono" | "sub"): string {
  if (boxFonts === null) {
    const sans = getComputedStyle(document.body).fontFamily;
    const mono = getComputedStyle(document.documentElement).getPropertyValue("--mono").trim() || "monospace";
    boxFonts = { label: `600 13px ${sans}`, mono: `600 12.5px ${mono}`, sub: `12px ${sans}` };
  }
  return boxFonts[text];
}

const boxText = (text: string, n: number, font: "label" | "mono" | "sub") => fittedText(text, n, NODE_TEXT_ROOM, charWidthIn(boxFont(font)));

/** One box; dimmed through the drawing's class unless `lit`, as links are. */
const GraphNodeBox = memo(function GraphNodeBox({ node, at, selected, lit, labels, onOpen }: { node: GraphNode; at: Point; selected: boolean; lit: boolean; labels: boolean; onOpen: (node: GraphNode) => void }) {
  const tone = graphColumns[columnOf(node.kind)].tone;
  return (
    <g data-node={node.id} className={lit ? "lit" : undefined} transform={`translate(${at.x},${at.y})`} onDoubleClick={() => onOpen(node)}>
      <title>{node.sublabel ? `${node.label} · ${node.sublabel}` : node.label}</title>
      <rect width={NODE_WIDTH} height={NODE_HEIGHT} rx={7} className={selected ? "chronology-node sel" : "chronology-node"} />
      <rect x={0} y={6} width={4} height={36} rx={2} className={`chronology-bar ${tone}`} />
      {/* Texts too small to read are left out, and cost no layout. */}
      {labels ? (
        <text x={14} y={19} className={node.kind === "EVIDENCE" ? "chronology-node-label mono" : "chronology-node-label"}>
          {boxText(node.label, 24, node.kind === "EVIDENCE" ? "mono" : "label")}
        </text>
      ) : null}
      {labels && node.sublabel ? (
        <text x={14} y={36} className="chronology-node-sub">
          {boxText(node.sublabel, 28, "sub")}
        </text>
      ) : null}
    </g>
  );
});

/** How many rows of boxes are laid out as one piece when the scale changes. */
const BAND_ROWS = 24;

function bandOf(at: Point): number {
  return Math.floor(at.y / (BAND_ROWS * ROW_STEP));
}

/**
 * One band of rows: an SVG of its own whose texts are laid out for the scale
 * `laidOut`, a CSS scale making up the difference to the drawing's. Laying a
 * few hundred texts out for a new scale takes longer than a frame, so a
 * change of scale lays the bands out again one a frame, nearest first.
 */
const GraphBand = memo(function GraphBand({ laidOut, drawnScale, width, height, children }: { laidOut: number; drawnScale: number; width: number; height: number; children: ReactNode }) {
  return (
    <svg width={width} height={height} style={laidOut === drawnScale ? undefined : { transform: `scale(${drawnScale / laidOut})` }}>
      <g transform={`scale(${laidOut})`}>{children}</g>
    </svg>
  );
});

/** How many of a node's link rows its inspector lays out in one frame. */
const linkRowStretches: StretchSizes = { first: 20, perFrame: 20 };

/** Link rows are drawn in runs of this many, each drawn once: a frame that adds rows draws only those. */
const LINK_CHUNK = 20;

type InspectedLink = { edge: GraphEdge; other: GraphNode };

/** About how high a link row is, for a run of rows out of view, which is neither laid out nor painted. */
const LINK_ROW_HEIGHT = 30;

/**
 * The link rows from `from` up to `to` of one section, as one run: WebKit
 * otherwise lays every row drawn so far out again each time rows are added
 * (some 25 µs a row, 200 ms a frame at 8,000 links).
 */
const GraphLinkRows = memo(function GraphLinkRows({ links, from, to, onSelect }: { links: readonly InspectedLink[]; from: number; to: number; onSelect: (id: string) => void }) {
  return (
    <div className="chronology-link-run" style={{ containIntrinsicBlockSize: `auto ${(to - from) * LINK_ROW_HEIGHT}px` }}>
      {links.slice(from, to).map(({ edge, other }, index) => (
        <LinkRow key={`${other.id}-${from + index}`} icon={kindIcons[other.kind]} label={other.label} detail={edge.label ?? other.sublabel} onClick={() => onSelect(other.id)} />
      ))}
    </div>
  );
});

export function GraphNodeInspector({ node, nodes, edges, onSelect, onOpen }: { node: GraphNode; nodes: Map<string, GraphNode>; edges: readonly GraphEdge[]; onSelect: (id: string) => void; onOpen: () => void }) {
  // Gathered once for the node: its rows are laid out over many frames, each of which draws it again.
  const { links, against, sections, rows } = useMemo(() => {
    const links = edges
      .filter((e) => (e.from === node.id || e.to === node.id) && nodes.has(e.from === node.id ? e.to : e.from))
      .map((e) => ({ edge: e, other: nodes.get(e.from === node.id ? e.to : e.from)! }))
      .sort((a, b) => columnOf(a.other.kind) - columnOf(b.other.kind));
    const against = links.filter((l) => l.edge.kind === "CONTRADICTS");
    const sections: [string, typeof links][] = [
      ["Supports", links.filter((l) => l.edge.kind === "SUPPORTS" || l.edge.kind === "CORROBORATES")],
      ["Context", links.filter((l) => l.edge.kind === "CONTEXT")],
      ["Cuts against", against],
    ];
    return { links, against, sections, rows: links.map((_, index) => index) };
  }, [node, nodes, edges]);
  // A node with hundreds of links lays its rows out over a few frames, the first of them at once.
  const { drawn } = useDrawnInStretches(node.id, rows, linkRowStretches);
  let room = drawn;
  const laidOut = sections.map(([title, rows]) => {
    const shown = Math.min(rows.length, Math.max(0, room));
    room -= shown;
    return { title, count: rows.length, rows, drawn: shown };
  });
  return (
    <Inspector>
      <InspectorHead icon={kindIcons[node.kind]} title={node.label} sub={node.sublabel ?? kindName(node.kind)} />
      <KeyValueList rows={[["Kind", kindName(node.kind)], ["Links", links.length], ["Cuts against", against.length > 0 ? against.length : null]]} />
      <div className="chronology-actions">
        <button type="button" className="btn secondary" onClick={onOpen}>
          Open
        </button>
      </div>
      {laidOut.map(({ title, count, rows, drawn }) =>
        count > 0 ? (
          <InspectorSection key={title} title={title} count={count}>
            {Array.from({ length: Math.ceil(drawn / LINK_CHUNK) }, (_, chunk) => (
              <GraphLinkRows key={chunk} links={rows} from={chunk * LINK_CHUNK} to={Math.min(drawn, (chunk + 1) * LINK_CHUNK)} onSelect={onSelect} />
            ))}
          </InspectorSection>
        ) : null,
      )}
    </Inspector>
  );
}

/**
 * The drawing's translation as a CSS transform of the whole drawing, with the
 * scale in the SVG groups of its bands: WebKit lays every text of an SVG out
 * again when an SVG transform above it changes (which made each frame of a
 * pan cost hundreds of milliseconds), while a CSS transform only repaints.
 * Texts are laid out for their group's scale, so at rest the scale stays
 * there; during a wheel turn the CSS transform makes up the difference to
 * `drawnScale`.
 */
function placement(t: Transform, drawnScale: number): string {
  // On whole device pixels, so that the links' canvas shows its pixels as painted, not resampled.
  const ratio = pixelRatio();
  const at = `translate(${Math.round(t.x * ratio) / ratio}px, ${Math.round(t.y * ratio) / ratio}px)`;
  return t.k === drawnScale ? at : `${at} scale(${t.k / drawnScale})`;
}

/** In place of a graph too large to draw: how large it is, and the filter that draws a part of it. */
function TooLargeNotice({ text, onFilter }: { text: { title: string; detail: string }; onFilter?: () => void }) {
  return (
    <div className="chronology-graph empty chronology-too-large" role="status">
      <Network className="i" aria-hidden />
      <div className="t">{text.title}</div>
      <div className="muted">{text.detail}</div>
      {onFilter ? (
        <button type="button" className="btn secondary" onClick={onFilter}>
          Filter the Graph
        </button>
      ) : null}
    </div>
  );
}

/** How long the wheel rests before the texts are laid out, and the links painted, for the new scale. */
const WHEEL_REST_MS = 200;

const noLayout: GraphLayout = { pos: new Map(), width: 0, height: 0 };
const noNodes = new Map<string, GraphNode>();
const noPlaced: GraphNode[] = [];
const noEdges: GraphEdge[] = [];
const noBounds = new Float64Array(0);

export function CaseGraphArea({ ctx }: ListViewProps) {
  const graph = useCaseGraph(ctx.matterId);
  const data = graph.data;
  const [filter, setFilter] = useState("");
  // A graph too large to draw draws what its filter picks, when that is small enough; else it says so.
  const whole = useMemo(() => (data ? placeGraph(data) : null), [data]);
  const counts = useMemo(() => (whole ? placedCounts(whole) : null), [whole]);
  const tooLarge = counts !== null && beyondDrawing(counts);
  const pickFilter = tooLarge ? filter : "";
  const picked = useMemo(() => (data && whole && tooLarge ? filteredGraph(data, pickFilter, whole.layout.pos) : null), [data, whole, tooLarge, pickFilter]);
  const pickedPlacement = useMemo(() => (picked ? placeGraph(picked) : null), [picked]);
  const pickedCounts = useMemo(() => (pickedPlacement ? placedCounts(pickedPlacement) : null), [pickedPlacement]);
  const shown = !whole ? undefined : !tooLarge ? whole : pickedPlacement && pickedCounts && pickedCounts.nodes > 0 && !beyondDrawing(pickedCounts) ? pickedPlacement : undefined;
  const areaRef = useRef<HTMLDivElement>(null);
  const [selected, setSelected] = useState<string | null>(null);
  const [transform, setTransform] = useState<Transform>({ x: 0, y: 0, k: 1 });
  const [size, setSize] = useState({ w: 0, h: 0 });
  const measured = useRef(size);
  const canvasRef = useRef<HTMLDivElement>(null);
  const drawingRef = useRef<HTMLDivElement>(null);
  const linksRef = useRef<HTMLCanvasElement>(null);
  const pointer = useRef<PointerState>({ gesture: null });
  // What the view was opened for: once for the graph, or each filtered part of one too large to draw.
  const openedFor = useRef<unknown>(null);
  const latest = useRef(transform);
  latest.current = transform;
  // The scale the texts are laid out for while a wheel turn zooms; null when it follows the transform.
  const [wheelScale, setWheelScale] = useState<number | null>(null);
  const drawnScale = wheelScale ?? transform.k;
  const drawn = useRef(drawnScale);
  drawn.current = drawnScale;
  const wheelRest = useRef<ReturnType<typeof setTimeout> | null>(null);
  useEffect(() => () => void (wheelRest.current && clearTimeout(wheelRest.current)), []);

  // Placing 37,000 nodes in their columns takes a few milliseconds, far less than handing them to a worker and back.
  const layout = shown?.layout ?? noLayout;
  const current = shown !== undefined;
  const byId = shown?.byId ?? noNodes;
  const edges = shown?.edges ?? noEdges;
  const near = useMemo(() => neighbourhood(selected, edges), [selected, edges]);
  const placed = shown?.nodes ?? noPlaced;
  const matches = useMemo(() => filterSet(filter, placed), [filter, placed]);
  const bright = brightNodes(near, matches);
  const selectedNode = selected ? (byId.get(selected) ?? null) : null;
  // The inspector turns to a selection in the frame after the one that draws it: that frame dims every box
  // already, and narrowing the drawing for the inspector, or gathering a much linked node's links and putting
  // away the rows of the node inspected before, in the same frame made it several times as long.
  const [inspected, setInspected] = useState<string | null>(null);
  useEffect(() => {
    if (selected === null) return setInspected(null);
    if (inspected === selected) return;
    // Two frames on: a frame's callbacks run before it is drawn, so one frame on would still hold that frame.
    let frame = requestAnimationFrame(() => (frame = requestAnimationFrame(() => setInspected(selected))));
    return () => cancelAnimationFrame(frame);
  }, [selected, inspected]);
  const inspectedNode = inspected ? (byId.get(inspected) ?? null) : null;
  // The canvas (and what listens on it) exists once there is something laid out to draw.
  const canvasShown = shown !== undefined && layout !== noLayout && byId.size > 0;

  useLayoutEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas) return;
    // A hidden tab measures 0: the drawing keeps the last shown size rather than starting over.
    const measure = () => {
      if (canvas.clientWidth === 0 || canvas.clientHeight === 0) return;
      measured.current = { w: canvas.clientWidth, h: canvas.clientHeight };
      setSize(measured.current);
    };
    measure();
    const observer = typeof ResizeObserver === "function" ? new ResizeObserver(measure) : null;
    observer?.observe(canvas);
    return () => observer?.disconnect();
  }, [canvasShown]);

  // Opened once both the viewport (a hidden tab measures 0) and the first data are known: at a scale whose
  // labels can be read, which a tall graph fitted whole is not. In the same pass as the first measuring, so that
  // a large graph's first frame is not drawn twice.
  const openKey = tooLarge ? shown?.nodes : "graph";
  useLayoutEffect(() => {
    const { w, h } = measured.current;
    if (openedFor.current === openKey || !shown || !current || w === 0 || h === 0) return;
    openedFor.current = openKey;
    setTransform(openingTransform(layout, w, h));
  }, [openKey, shown, current, layout, size]);

  useEffect(() => {
    if (!data || !counts) return;
    if (tooLarge && !(selectedNode && near)) ctx.setStatus(graphStatus(counts, null, null));
    else if (shown) ctx.setStatus(graphStatus(placedCounts(shown), selectedNode, near));
  }, [ctx, data, counts, tooLarge, shown, selectedNode, near]);

  // A large graph draws the boxes that lie near the viewport (nothing before it is measured); the links' canvas
  // covers that part of any graph.
  const culled = placed.length > DRAW_ALL_UP_TO;
  const lastBox = useRef<Box | null>(null);
  const box = size.w > 0 ? keptBox(lastBox.current, transform, size.w, size.h, wheelScale !== null) : null;
  lastBox.current = box;
  const drawnNodes = useMemo(
    () => (!culled ? placed : box ? nodesInBox(layout, box).flatMap((id) => byId.get(id) ?? []) : []),
    [culled, placed, byId, layout, box?.left, box?.top, box?.right, box?.bottom],
  );
  const bounds = shown?.bounds ?? noBounds;
  const drawnEdges = useMemo(() => (box ? edgesInBox(edges, bounds, box) : []), [edges, bounds, box?.left, box?.top, box?.right, box?.bottom]);

  useEffect(() => {
    const canvas = canvasRef.current;
    if (!canvas) return;
    const onWheel = (event: WheelEvent) => {
      event.preventDefault();
      const box = canvas.getBoundingClientRect();
      const next = wheelTransform(latest.current, { dx: event.deltaX, dy: event.deltaY, ctrl: event.ctrlKey || event.metaKey, px: event.clientX - box.left, py: event.clientY - box.top });
      // Laying the texts out for a new scale costs a long frame (each text is measured again in the font for
      // it), so the whole turn keeps the scale they have and lays them out once, when the wheel rests.
      setWheelScale((frozen) => frozen ?? drawn.current);
      if (wheelRest.current) clearTimeout(wheelRest.current);
      wheelRest.current = setTimeout(() => {
        wheelRest.current = null;
        // A turn that comes back to the scale it began at (in and out again) keeps that scale exactly: a
        // difference in the last bits of it would lay every text out again and paint every link again for
        // nothing to see.
        const frozen = drawn.current;
        if (sameScale(latest.current.k, frozen)) setTransform((t) => ({ ...t, k: frozen }));
        setWheelScale(null);
      }, WHEEL_REST_MS);
      // The next event of the turn may come before the view is drawn again: it zooms from this one, not from the
      // transform drawn last, or the turn would lose its steps.
      latest.current = next;
      setTransform(next);
    };
    canvas.addEventListener("wheel", onWheel, { passive: false });
    return () => canvas.removeEventListener("wheel", onWheel);
  }, [canvasShown]);

  const open = (node: GraphNode) => ctx.openItem(node.ref.kind, node.ref.id, node.label);
  const zoom = (factor: number) => setTransform((t) => zoomAbout(t, size.w / 2, size.h / 2, factor));
  const fit = () => setTransform(fitTransform(layout, size.w, size.h));

  // Drawn once per change of what is drawn: a pan or wheel turn then moves the drawing's transform alone, and a
  // selection redraws only the boxes whose look it changes (and paints the links again).
  const opener = useRef(open);
  opener.current = open;
  const openNode = useCallback((node: GraphNode) => opener.current(node), []);
  // The links as the canvas paints them, in the data's order; made again only when the drawn part changes. How
  // the selection and the filter make each look is asked while painting, so a click on a box does not go over
  // tens of thousands of long links before its frame.
  const linkDrawing = useMemo(
    (): PaintedLink[] => drawnEdges.map((edge) => ({ edge, from: layout.pos.get(edge.from)!, to: layout.pos.get(edge.to)!, selected: false, opacity: edgeOpacity(null, edge) })),
    [drawnEdges, layout],
  );
  const linkLook = useMemo(
    (): LinkLook | undefined =>
      selected === null && bright === null ? undefined : (edge) => ({ selected: selected !== null && (edge.from === selected || edge.to === selected), opacity: edgeOpacity(bright, edge) }),
    [selected, bright],
  );
  // Painted with the boxes they join (a large part over the next few frames), and again when the theme changes.
  const painter = useRef<LinkCanvas | null>(null);
  useLayoutEffect(() => {
    const canvas = linksRef.current;
    if (!canvas) return;
    const made = new LinkCanvas(canvas);
    painter.current = made;
    const unwatch = watchTheme(() => made.repaint());
    return () => {
      unwatch();
      made.stop();
      painter.current = null;
    };
  }, [canvasShown]);
  useLayoutEffect(
    () => painter.current?.paint(linkDrawing, box, layout, drawnScale, latest.current.k, linkLook, size.w > 0 ? viewBox(latest.current, size.w, size.h) : null),
    [canvasShown, linkDrawing, linkLook, layout, drawnScale, box?.left, box?.top, box?.right, box?.bottom],
  );
  // A dimmed node fades through the inherited fill and stroke opacity of its parts, not the element's opacity,
  // which WebKit paints through a layer of its own for each node. The column heads go with the band above the
  // first row.
  const labels = labelsReadable(drawnScale);
  const bandDrawing = useMemo(() => {
    const bands = new Map<number, ReactNode[]>([
      [
        -1,
        graphColumns.map((column, index) => (
          <text key={column.kind} x={index * COLUMN_STEP} y={-18} className="chronology-graph-head">
            {column.head}
          </text>
        )),
      ],
    ]);
    for (const node of drawnNodes) {
      const at = layout.pos.get(node.id)!;
      const band = bandOf(at);
      if (!bands.has(band)) bands.set(band, []);
      bands.get(band)!.push(<GraphNodeBox key={node.id} node={node} at={at} selected={node.id === selected} lit={bright !== null && nodeOpacity(bright, node.id) === 1} labels={labels} onOpen={openNode} />);
    }
    return bands;
  }, [drawnNodes, layout, selected, bright, labels, openNode]);
  // The scale each drawn band's texts are laid out for: a band drawn anew is laid out for the drawing's scale.
  const laidOut = useRef(new Map<number, number>());
  for (const band of bandDrawing.keys()) if (!laidOut.current.has(band)) laidOut.current.set(band, drawnScale);
  for (const band of laidOut.current.keys()) if (!bandDrawing.has(band)) laidOut.current.delete(band);
  const [, relaid] = useState(0);
  useEffect(() => {
    // A wheel turn keeps every band as it is laid out until it rests.
    if (wheelScale !== null) return;
    const t = latest.current;
    const middle = (size.h / 2 - t.y) / t.k;
    const distance = (band: number) => Math.abs((band + 0.5) * BAND_ROWS * ROW_STEP - middle);
    const stale = [...laidOut.current].filter(([, scale]) => scale !== drawnScale).map(([band]) => band);
    if (stale.length === 0) return;
    const nearest = stale.reduce((best, band) => (distance(band) < distance(best) ? band : best));
    const frame = requestAnimationFrame(() => {
      laidOut.current.set(nearest, drawnScale);
      relaid((count) => count + 1);
    });
    return () => cancelAnimationFrame(frame);
  });

  const feed = (event: Parameters<typeof pointerReducer>[1], target?: Element, pointerId?: number) => {
    const [next, effect] = pointerReducer(pointer.current, event);
    pointer.current = next;
    if (effect.capture && target && pointerId !== undefined) target.setPointerCapture?.(pointerId);
    if (effect.transform) {
      // Only the drawing's transform moves while dragging; the state catches up at the end.
      latest.current = effect.transform;
      if (drawingRef.current) drawingRef.current.style.transform = placement(effect.transform, drawn.current);
    }
    if (effect.select !== undefined) setSelected(effect.select);
    if (event.type === "up" || event.type === "cancel") setTransform(latest.current);
  };

  return (
    <div ref={areaRef} className="main chronology-area">
      <AreaToolbar title="Case graph" count={counts ? (tooLarge ? counts.nodes : byId.size) : undefined} filter={filter} onFilter={setFilter} inspector={ctx.inspector} onToggleInspector={ctx.toggleInspector}>
        <button type="button" className="icon-btn" aria-label="Zoom out" title="Zoom Out" onClick={() => zoom(1 / ZOOM_STEP)}>
          <ZoomOut className="i" aria-hidden />
        </button>
        <span className="chronology-zoom">{Math.round(transform.k * 100)}%</span>
        <button type="button" className="icon-btn" aria-label="Zoom in" title="Zoom In" onClick={() => zoom(ZOOM_STEP)}>
          <ZoomIn className="i" aria-hidden />
        </button>
        <button type="button" className="icon-btn" aria-label="Fit" title="Fit to Window" onClick={fit}>
          <Maximize className="i" aria-hidden />
        </button>
      </AreaToolbar>
      <div className="split">
        {data && counts && tooLarge && !shown ? (
          <TooLargeNotice
            text={tooLargeText(counts, pickedCounts)}
            onFilter={pickedCounts ? undefined : () => areaRef.current?.querySelector<HTMLInputElement>(".toolbar input[placeholder=Filter]")?.focus()}
          />
        ) : !data || layout === noLayout ? (
          <div className="chronology-graph empty">{graph.isPending || data ? "Loading…" : "Nothing linked yet"}</div>
        ) : byId.size === 0 ? (
          <div className="chronology-graph empty">
            <Network className="i" aria-hidden />
            <span>Nothing linked yet</span>
          </div>
        ) : (
          <div className="chronology-graph-pane">
            <div
              ref={canvasRef}
              className="chronology-graph"
              role="region"
              aria-label="Case graph"
              tabIndex={0}
              onKeyDown={(event) => {
                const keys: Record<string, () => void> = {
                  Escape: () => setSelected(null),
                  Enter: () => selectedNode && open(selectedNode),
                  "=": () => zoom(ZOOM_STEP),
                  "+": () => zoom(ZOOM_STEP),
                  "-": () => zoom(1 / ZOOM_STEP),
                  "0": fit,
                };
                if (!keys[event.key]) return;
                event.preventDefault();
                keys[event.key]();
              }}
              onPointerDown={(event) => {
                if (event.button !== 0) return;
                canvasRef.current?.focus();
                const hit = (event.target as Element).closest?.("[data-node]")?.getAttribute("data-node") ?? null;
                feed({ type: "down", x: event.clientX, y: event.clientY, node: hit, transform: latest.current });
              }}
              onPointerMove={(event) => feed({ type: "move", x: event.clientX, y: event.clientY }, event.currentTarget, event.pointerId)}
              onPointerUp={() => feed({ type: "up" })}
              onPointerCancel={() => feed({ type: "cancel" })}
            >
              <div ref={drawingRef} role="img" aria-label="Case graph" className={bright ? "chronology-drawing dimming" : "chronology-drawing"} style={{ transform: placement(transform, drawnScale) }}>
                <canvas ref={linksRef} className="chronology-links" aria-hidden="true" />
                {[...bandDrawing].map(([band, drawing]) => (
                  <GraphBand key={band} laidOut={laidOut.current.get(band) ?? drawnScale} drawnScale={drawnScale} width={layout.width} height={layout.height}>
                    {drawing}
                  </GraphBand>
                ))}
              </div>
            </div>
            {/* Below the drawing, not over it, so that it never hides a box. */}
            <div className="chronology-legend">
              {graphColumns.map((column) => (
                <span key={column.kind}>
                  <i className={`chronology-square ${column.tone}`} /> {column.name}
                </span>
              ))}
              <span>
                <i className="chronology-line" /> Supports
              </span>
              <span>
                <i className="chronology-line against" /> Cuts against
              </span>
            </div>
          </div>
        )}
        {ctx.inspector && inspectedNode ? (
          <GraphNodeInspector key={inspectedNode.id} node={inspectedNode} nodes={byId} edges={edges} onSelect={setSelected} onOpen={() => open(inspectedNode)} />
        ) : (
          <EmptyInspector />
        )}
      </div>
    </div>
  );
}
