import { describe, expect, it } from "vitest";
import type { GraphEdge, GraphNode } from "./data";
import {
  brightNodes,
  cutText,
  fittedText,
  drawnBox,
  edgeInBox,
  keptBox,
  edgeOpacity,
  filterSet,
  filteredGraph,
  fitTransform,
  graphStatus,
  labelsReadable,
  openingTransform,
  placeGraph,
  placedCounts,
  tooLargeText,
  layoutCaseGraph,
  neighbourhood,
  nodeInBox,
  nodesInBox,
  edgeBounds,
  edgesInBox,
  nodeOpacity,
  pointerReducer,
  zoomAbout,
  type PointerEvent,
  type PointerState,
  edgeSegment,
  NODE_HEIGHT,
  NODE_WIDTH,
} from "./graphModel";

const node = (id: string, kind: string, label = id, sublabel: string | null = null): GraphNode => ({ id, kind, label, sublabel, ref: { kind: "x", id } });
const edge = (from: string, to: string, kind = "SUPPORTS"): GraphEdge => ({ from, to, kind, label: null });
const many = (prefix: string, kind: string, n: number) => Array.from({ length: n }, (_, i) => node(`${prefix}${i}`, kind));

describe("layout", () => {
  it("places 5 people, 3 evidence items, 7 facts and 1 count", () => {
    const layout = layoutCaseGraph({ nodes: [...many("c", "COUNT", 1), ...many("p", "PERSON", 5), ...many("f", "FACT", 7), ...many("e", "EVIDENCE", 3), node("x", "ROBOT")] });
    expect(layout.pos.get("c0")).toEqual({ x: 870, y: 186 });
    expect(["e0", "e1", "e2"].map((id) => layout.pos.get(id)?.y)).toEqual([124, 186, 248]);
    expect(layout.pos.get("p0")).toEqual({ x: 0, y: 62 });
    expect(layout.pos.get("f6")).toEqual({ x: 580, y: 372 });
    expect(layout.pos.has("x")).toBe(false);
    expect([layout.width, layout.height]).toEqual([1066, 420]);
  });

  it("fits one person at no more than 120 % and a narrow view at 30 %", () => {
    const one = layoutCaseGraph({ nodes: [node("p", "PERSON")] });
    expect([one.width, one.height]).toEqual([1066, 48]);
    expect(fitTransform(one, 4000, 3000).k).toBe(1.2);
    const t = fitTransform(one, 300, 600);
    expect(t.k).toBe(0.3);
    expect(t.x).toBeCloseTo((300 - 1066 * 0.3) / 2);
  });

  it.each([
    // A graph that fits at a readable scale opens fitted.
    ["a small graph in a large view", 16, 2000, 1200, { k: 1200 / (15 * 62 + 48 + 110), fitted: true }],
    // The demo case fits at 54 %: it opens at the largest scale up to 80 % at which its columns fit across.
    ["the demo case", 24, 850, 900, { k: 850 / 1146, fitted: false }],
    ["a tall graph in a wide view", 20_000, 2000, 900, { k: 0.8, fitted: false }],
    // Where even that is too small to read, the labels' least scale; a narrow view scrolls across.
    ["a tall graph in a narrow view", 20_000, 400, 900, { k: 0.5, fitted: false }],
  ])("opens %s at a scale whose labels can be read", (_, rows, w, h, expected) => {
    const layout = layoutCaseGraph({ nodes: many("f", "FACT", rows) });
    const t = openingTransform(layout, w, h);
    expect(t.k).toBeCloseTo(expected.k);
    expect(labelsReadable(t.k)).toBe(true);
    if (expected.fitted) expect(t).toEqual(fitTransform(layout, w, h));
    // Placed as the fit places it: the drawing's middle at the view's, the column heads' room kept.
    else expect(t.y + (layout.height * t.k) / 2).toBeCloseTo(h / 2 + 12 * t.k);
    // Across, the columns are centred when they fit and start at the margin when they do not.
    expect(t.x).toBeCloseTo(layout.width * t.k <= w ? (w - layout.width * t.k) / 2 : 40 * t.k);
  });

  it("draws labels from half size up", () => {
    expect([0.3, 0.49, 0.5, 1].map(labelsReadable)).toEqual([false, false, true, true]);
  });

  it("zooms about a point within 30 % and 300 %", () => {
    const t = { x: 100, y: 50, k: 1 };
    const zoomed = zoomAbout(t, 400, 300, 2);
    // The point under (400, 300) stays put.
    expect((400 - zoomed.x) / zoomed.k).toBeCloseTo((400 - t.x) / t.k);
    expect(zoomAbout({ x: 0, y: 0, k: 0.3 }, 0, 0, 1 / 1.2).k).toBe(0.3);
    expect(zoomAbout({ x: 0, y: 0, k: 2.9 }, 0, 0, 1.2).k).toBe(3);
  });
});

describe("what a large graph draws", () => {
  // A viewport of 1000 × 600 at half size, showing the graph from (200, 100) to (2200, 1300).
  const box = drawnBox({ x: -100, y: -50, k: 0.5 }, 1000, 600);

  it("widens the shown part by one viewport on each side", () => {
    expect(box).toEqual({ left: -1800, top: -1100, right: 4200, bottom: 2500 });
  });

  it.each([
    ["inside", { x: 0, y: 0 }, true],
    ["overlapping the top edge", { x: 0, y: -1100 - 47 }, true],
    ["just above", { x: 0, y: -1100 - 49 }, false],
    ["just below", { x: 0, y: 2501 }, false],
    ["just right", { x: 4201, y: 0 }, false],
  ])("a node %s", (_, at, drawn) => {
    expect(nodeInBox(at, box)).toBe(drawn);
  });

  it("keeps the drawn part while the viewport stays in it, and draws afresh once it leaves or the drawing grows too coarse", () => {
    const t = { x: -100, y: -50, k: 0.5 };
    const first = keptBox(null, t, 1000, 600);
    expect(first).toEqual(box);
    // A pan of most of a screen and a zoom step out keep it; a pan of two screens does not.
    expect(keptBox(first, { ...t, x: t.x - 900 }, 1000, 600)).toBe(first);
    expect(keptBox(first, zoomAbout(t, 500, 300, 1 / 1.2), 1000, 600)).toBe(first);
    expect(keptBox(first, { ...t, x: t.x - 2100 }, 1000, 600)).toEqual(drawnBox({ ...t, x: t.x - 2100 }, 1000, 600));
    // Zoomed in threefold, the old part would draw nine times what is needed.
    const closer = zoomAbout(t, 500, 300, 3);
    expect(keptBox(first, closer, 1000, 600)).toEqual(drawnBox(closer, 1000, 600));
    // In the middle of a wheel turn it stays for as long as it holds the viewport.
    expect(keptBox(first, closer, 1000, 600, true)).toBe(first);
    const away = { ...closer, x: closer.x - 6000 };
    expect(keptBox(first, away, 1000, 600, true)).toEqual(drawnBox(away, 1000, 600));
  });

  describe("found by row as a scan of every node and edge finds them", () => {
    // Columns of 40, 3, 101 and 2 nodes: centred ones start between rows.
    const kinds: [string, number][] = [["PERSON", 40], ["EVIDENCE", 3], ["FACT", 101], ["COUNT", 2]];
    const nodes = kinds.flatMap(([kind, n]) => Array.from({ length: n }, (_, i) => ({ id: `${kind}${i}`, kind })));
    const layout = layoutCaseGraph({ nodes });
    const edges = nodes.filter((_, i) => i % 3 === 0).map((each, i) => ({ from: each.id, to: nodes[(i * 37) % nodes.length].id, kind: "SUPPORTS", label: null }));
    edges.push({ from: "PERSON0", to: "gone", kind: "SUPPORTS", label: null });
    const bounds = edgeBounds(edges, layout.pos);
    it.each([
      ["the whole graph", { left: -50, top: -50, right: 2000, bottom: 7000 }],
      ["rows cut at their middles", { left: 0, top: 1000 + 24, right: 1066, bottom: 2000 + 10 }],
      ["a box touching a row's top and another's bottom", { left: 0, top: 62 * 10 + 48, right: 300, bottom: 62 * 20 }],
      ["the third column alone", { left: 500, top: 3000, right: 700, bottom: 3300 }],
      ["between two columns", { left: 200, top: 0, right: 280, bottom: 6000 }],
      ["above the graph", { left: 0, top: -900, right: 1066, bottom: -100 }],
      ["below the graph", { left: 0, top: 7000, right: 1066, bottom: 9000 }],
    ])("%s", (_, box) => {
      const scanned = nodes.filter((each) => nodeInBox(layout.pos.get(each.id)!, box)).map((each) => each.id);
      expect(nodesInBox(layout, box)).toEqual(scanned);
      const crossing = edges.filter((e) => layout.pos.has(e.to) && edgeInBox(layout.pos.get(e.from)!, layout.pos.get(e.to)!, box));
      expect(edgesInBox(edges, bounds, box)).toEqual(crossing);
    });
  });

  it("draws an edge whose ends both lie off screen when its curve crosses it", () => {
    expect(edgeInBox({ x: 0, y: -5000 }, { x: 290, y: 9000 }, box)).toBe(true);
    expect(edgeInBox({ x: 0, y: 3000 }, { x: 290, y: 9000 }, box)).toBe(false);
    expect(edgeInBox({ x: 4300, y: 0 }, { x: 4590, y: 0 }, box)).toBe(false);
  });
});

describe("pointer", () => {
  const run = (events: PointerEvent[]) => {
    let state: PointerState = { gesture: null };
    return events.map((event) => {
      const [next, effect] = pointerReducer(state, event);
      state = next;
      return effect;
    });
  };
  const down: PointerEvent = { type: "down", x: 10, y: 10, node: "n1", transform: { x: 0, y: 0, k: 1 } };

  it("selects the node after a 3 px movement", () => {
    expect(run([down, { type: "move", x: 13, y: 10 }, { type: "up" }])).toEqual([{}, {}, { select: "n1" }]);
  });

  it("pans after a 5 px movement and selects nothing", () => {
    const effects = run([down, { type: "move", x: 15, y: 10 }, { type: "move", x: 20, y: 12 }, { type: "up" }]);
    expect(effects[1]).toEqual({ transform: { x: 5, y: 0, k: 1 }, capture: true });
    expect(effects[2]).toEqual({ transform: { x: 10, y: 2, k: 1 } });
    expect(effects[3]).toEqual({});
  });

  it("clears on the background and does nothing when cancelled", () => {
    expect(run([{ ...down, node: null }, { type: "up" }])[1]).toEqual({ select: null });
    expect(run([down, { type: "cancel" }, { type: "up" }])).toEqual([{}, {}, {}]);
  });
});

describe("dimming and status", () => {
  const nodes = [node("a", "PERSON", "Bell"), node("b", "FACT", "Fact 1", "Bell signed"), node("c", "COUNT", "Count I")];
  const edges = [edge("a", "b"), edge("b", "a", "CONTRADICTS"), edge("a", "c"), edge("a", "missing")];

  it("lets the selection decide before the filter", () => {
    const matches = filterSet("bell", nodes);
    expect([...(matches ?? [])]).toEqual(["a", "b"]);
    const bright = brightNodes(neighbourhood("c", edges), matches);
    expect(nodes.map((n) => nodeOpacity(bright, n.id))).toEqual([1, 0.2, 1]);
    const byFilter = brightNodes(neighbourhood(null, edges), matches);
    expect(nodes.map((n) => nodeOpacity(byFilter, n.id))).toEqual([1, 1, 0.2]);
    expect(edgeOpacity(byFilter, edges[2])).toBe(0.12);
    expect(nodeOpacity(brightNodes(null, filterSet("  ", nodes)), "c")).toBe(1);
  });

  it("counts distinct neighbours in the status", () => {
    const placed = placedCounts(placeGraph({ nodes, edges }));
    expect(graphStatus(placed, nodes[1], neighbourhood("b", edges))).toBe("Fact 1 · 1 link");
    expect(graphStatus(placed, null, null)).toBe("3 nodes · 3 links");
  });

  it("cuts labels by characters", () => {
    expect(cutText("HFS-0001 Master Supply Agreement", 24)).toBe("HFS-0001 Master Supply …");
    expect(Array.from(cutText("🙂".repeat(30), 24))).toHaveLength(24);
  });

  // Each character 7 px wide, "W" 14: a box of 70 px takes ten narrow ones.
  const width = (char: string) => (char === "W" ? 14 : 7);
  it.each([
    ["a text that fits stays whole", "short", 28, "short"],
    ["a text past its characters is cut as before when that fits", "abcdefghij", 6, "abcde…"],
    ["wide characters cut it sooner", "WWWWWWWW", 28, "WWWW…"],
    ["a cut before a space drops the space", "abcdefgh jkl", 28, "abcdefgh…"],
    ["exactly the room fits", "abcdefghij", 28, "abcdefghij"],
  ])("fits a box's text: %s", (_, text, n, fitted) => {
    expect(fittedText(text, n, 70, width)).toBe(fitted);
  });

  it("cuts by characters alone where nothing measures", () => {
    expect(fittedText("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 24, 70, null)).toBe(cutText("WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW", 24));
  });
});

describe("the drawn piece of a long link", () => {
  // A point of the whole curve and its length up to t, from a fine polyline.
  const along = (a: { x: number; y: number }, b: { x: number; y: number }, t: number) => {
    const [x1, y1, x2, y2] = [a.x + NODE_WIDTH, a.y + NODE_HEIGHT / 2, b.x, b.y + NODE_HEIGHT / 2];
    const mid = (x1 + x2) / 2;
    const at = (u: number) => {
      const v = 1 - u;
      return { x: v * v * v * x1 + 3 * v * v * u * mid + 3 * v * u * u * mid + u * u * u * x2, y: v * v * v * y1 + 3 * v * v * u * y1 + 3 * v * u * u * y2 + u * u * u * y2 };
    };
    let length = 0;
    for (let i = 0; i < 20000; i++) {
      const [p, q] = [at((t * i) / 20000), at((t * (i + 1)) / 20000)];
      length += Math.hypot(q.x - p.x, q.y - p.y);
    }
    return { point: at(t), length };
  };

  it.each([
    ["falls through the box", { x: 290, y: 0 }, { x: 580, y: 40000 }, { left: -1000, top: 10000, right: 2000, bottom: 12000 }],
    ["rises through the box", { x: 290, y: 40000 }, { x: 580, y: 0 }, { left: -1000, top: 10000, right: 2000, bottom: 12000 }],
    ["starts inside the box", { x: 290, y: 11000 }, { x: 580, y: 40000 }, { left: -1000, top: 10000, right: 2000, bottom: 12000 }],
  ])("a link that %s is cut to the box, its dashes kept in place by the length cut off", (_, a, b, box) => {
    const piece = edgeSegment(a, b, box, true)!;
    const [{ x: sx, y: sy }, , , { x: ex, y: ey }] = piece.curve;
    expect(Math.max(sy, ey)).toBeLessThanOrEqual(box.bottom + 1e-6);
    expect(Math.min(sy, ey)).toBeGreaterThanOrEqual(Math.min(box.top, a.y + NODE_HEIGHT / 2) - 1e-6);
    // The piece starts on the whole curve, as far along it as the offset says.
    let low = 0;
    let high = 1;
    for (let i = 0; i < 60; i++) {
      const t = (low + high) / 2;
      if (along(a, b, t).point.x < sx) low = t;
      else high = t;
    }
    const start = along(a, b, low);
    expect(start.point.y).toBeCloseTo(sy, 3);
    expect(piece.offset).toBeCloseTo(start.length, 1);
    expect(sx).toBeLessThan(ex);
  });

  it("leaves a link within the box, or level, as it is", () => {
    const box = { left: -1000, top: -100, right: 2000, bottom: 500 };
    expect(edgeSegment({ x: 0, y: 0 }, { x: 290, y: 400 }, box, true)).toBeNull();
    expect(edgeSegment({ x: 0, y: 9000 }, { x: 290, y: 9000 }, box, true)).toBeNull();
  });
});

describe("a graph too large to draw", () => {
  const nodes = [node("p1", "PERSON", "Ines Bell"), node("p2", "PERSON", "Tom Keefe"), node("f1", "FACT", "Fact 1", "Bell signed"), node("f2", "FACT", "Fact 2"), node("c1", "COUNT", "Count I"), node("x", "ROBOT", "Bell robot")];
  const edges = [edge("p1", "f1"), edge("f1", "c1"), edge("p2", "f2"), edge("f2", "c1"), edge("x", "f1"), edge("f1", "gone")];
  const graph = { nodes, edges };

  it("places and counts only what the columns place, with the bounds of the links it keeps", () => {
    const placed = placeGraph(graph);
    expect(placed.nodes.map((n) => n.id)).toEqual(["p1", "p2", "f1", "f2", "c1"]);
    expect(placed.byId.get("f1")).toBe(nodes[2]);
    expect(placed.edges).toEqual(edges.slice(0, 4));
    expect([...placed.bounds]).toEqual([...edgeBounds(edges.slice(0, 4), placed.layout.pos)]);
    expect(placedCounts(placed)).toEqual({ nodes: 5, links: 4 });
  });

  it("draws what the filter picks with the nodes linked to it, and the links between them", () => {
    const placeable = placeGraph(graph).layout.pos;
    const picked = filteredGraph(graph, "  BELL ", placeable)!;
    expect(picked.nodes.map((n) => n.id)).toEqual(["p1", "f1", "c1"]);
    expect(picked.edges).toEqual([edges[0], edges[1]]);
    expect(filteredGraph(graph, " ", placeable)).toBeNull();
  });

  it.each([
    ["without a filter", null, "This graph has 90,000 nodes and 200,000 links, more than can be drawn at once.", "Filter it to draw the nodes that match, with the nodes they link to."],
    ["with a filter that picks nothing", { nodes: 0, links: 0 }, "No node matches the filter.", "The whole graph has 90,000 nodes and 200,000 links, more than can be drawn at once."],
    ["with a filter that picks too much", { nodes: 85_000, links: 9 }, "The filter picks 85,000 nodes and 9 links, still more than can be drawn at once.", "Narrow the filter to draw them."],
  ])("says so %s", (_, filtered, title, detail) => {
    expect(tooLargeText({ nodes: 90_000, links: 200_000 }, filtered)).toEqual({ title, detail });
  });
});
