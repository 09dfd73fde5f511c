import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBridge } from "../../bridge/testing";
import { testAreaContext } from "../../shell/testing/areaContext";
import { demoRoutes, harrow, installDemoShell, renderWindow } from "../../shell/testing/windowFixtures";
import { CaseGraphArea, GraphNodeInspector } from "./CaseGraph";
import { installCanvasRecorder, strokesOn } from "./testing";

let shell: FakeBridge;
let restore: (() => void)[] = [];
beforeEach(() => {
  // The canvas measures 800 × 600, and records what is painted on it.
  restore = [
    installCanvasRecorder(),
    ...[vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockReturnValue(800), vi.spyOn(HTMLElement.prototype, "clientHeight", "get").mockReturnValue(600)].map((spy) => () => spy.mockRestore()),
  ];
});
afterEach(() => {
  cleanup();
  shell.uninstall();
  restore.forEach((each) => each());
});

const node = (id: string, kind: string, label: string, refKind: string, sublabel: string | null = null) => ({ id, kind, label, sublabel, ref: { kind: refKind, id } });
const graph = {
  nodes: [
    node("p1", "PERSON", "Ines Bell", "witness", "Plant manager"),
    node("f1", "FACT", "F-009 Bearings seized", "fact"),
    { ...node("c3", "COUNT", "Count 3", "count"), ref: { kind: "count", id: "3" } },
    node("z", "ROBOT", "Unknown kind", "robot"),
  ],
  edges: [
    { from: "p1", to: "f1", relation: "SUPPORTS", label: "saw it" },
    { from: "f1", to: "p1", relation: "CONTRADICTS", label: null },
    { from: "f1", to: "c3", relation: "SUPPORTS", label: null },
    { from: "f1", to: "gone", relation: "SUPPORTS", label: null },
    { from: "z", to: "f1", relation: "SUPPORTS", label: null },
  ],
};

describe("the case graph", () => {
  it("lists every link of a much linked node in its inspector, the first rows at once and the rest over the next frames", async () => {
    shell = installDemoShell(demoRoutes({}));
    const count = { id: "c1", kind: "COUNT", label: "Count I", sublabel: null, ref: { kind: "count", id: "1" } };
    const facts = Array.from({ length: 130 }, (_, i) => ({ id: `f${i}`, kind: "FACT", label: `Fact ${i}`, sublabel: null, ref: { kind: "fact", id: `f${i}` } }));
    const nodes = new Map([count, ...facts].map((each) => [each.id, each]));
    const edges = facts.map((fact, i) => ({ from: fact.id, to: "c1", kind: i % 10 === 0 ? "CONTRADICTS" : "SUPPORTS", label: null }));
    render(<GraphNodeInspector node={count} nodes={nodes} edges={edges} onSelect={() => {}} onOpen={() => {}} />);
    const rows = () => [...document.querySelectorAll(".link-row .link-label")].map((each) => each.textContent);
    const pills = () => [...document.querySelectorAll(".section-title .pill")].map((each) => each.textContent);
    expect(rows().length).toBeLessThan(130);
    expect(pills()).toEqual(["117", "13"]);
    await waitFor(() => expect(rows()).toHaveLength(130));
    expect(rows()).toEqual([...facts.filter((_, i) => i % 10 !== 0), ...facts.filter((_, i) => i % 10 === 0)].map((fact) => fact.label));
  });

  it("draws the placed nodes, selects with a click and counts neighbours and links apart", async () => {
    let reads = 0;
    shell = installDemoShell(
      demoRoutes({
        [`GET /api/v1/matters/${harrow.id}/graph`]: () => {
          reads += 1;
          return graph;
        },
      }),
    );
    const ctx = testAreaContext({ matterId: harrow.id });
    const { client } = renderWindow(<CaseGraphArea ctx={ctx} />);
    const canvas = await screen.findByRole("region", { name: "Case graph" });
    const links = () => strokesOn(canvas.querySelector("canvas")).map(({ colour, width, opacity, dash }) => [colour, width, opacity, dash.join(" ")]);
    expect(screen.getByText("Count III", { selector: "text" })).toBeInTheDocument();
    expect(screen.getByText("Fact 9", { selector: "text" })).toBeInTheDocument();
    expect(screen.queryByText("Unknown kind")).not.toBeInTheDocument();
    await waitFor(() => expect(ctx.setStatus).toHaveBeenLastCalledWith("3 nodes · 3 links"));
    // The links, in the data's order, painted under the boxes in the theme's colours.
    const [line, brand, red] = ["#cbc8c0", "#22211f", "#a91b28"];
    expect(links()).toEqual([
      [line, 1.4, 0.9, ""],
      [red, 1.8, 0.9, "5 4"],
      [line, 1.4, 0.9, ""],
    ]);

    const fact = screen.getByText("Fact 9", { selector: "text" });
    fireEvent.pointerDown(fact, { button: 0, clientX: 10, clientY: 10 });
    fireEvent.pointerMove(canvas, { clientX: 13, clientY: 10 });
    fireEvent.pointerUp(canvas);
    await waitFor(() => expect(ctx.setStatus).toHaveBeenLastCalledWith("Fact 9 · 2 links"));
    // The drawing dims as a whole; what the selection leaves bright is marked so.
    expect(canvas.querySelector(".chronology-drawing")).toHaveClass("dimming");
    expect([...canvas.querySelectorAll("[data-node].lit")].map((each) => each.getAttribute("data-node")).sort()).toEqual(["c3", "f1", "p1"]);
    expect(links()).toEqual([
      [brand, 2, 0.9, ""],
      [red, 2.4, 0.9, "5 4"],
      [brand, 2, 0.9, ""],
    ]);
    fireEvent.change(screen.getByPlaceholderText("Filter"), { target: { value: "ines" } });
    const inspector = await screen.findByRole("complementary");
    expect(within(inspector).getByText("Links").nextSibling).toHaveTextContent("3");
    expect(within(inspector).getByText("Cuts against", { selector: "span" })).toBeInTheDocument();
    // A link row selects its node, and the inspector turns to it a frame or two later; and back.
    const inspectorLinks = () => within(screen.getByRole("complementary")).getByText("Links").nextSibling;
    fireEvent.click(within(inspector).getAllByText("Ines Bell")[0]);
    await waitFor(() => expect(ctx.setStatus).toHaveBeenLastCalledWith("Ines Bell · 1 link"));
    await waitFor(() => expect(inspectorLinks()).toHaveTextContent("2"));
    fireEvent.click(within(screen.getByRole("complementary")).getAllByText("Fact 9")[0]);
    await waitFor(() => expect(inspectorLinks()).toHaveTextContent("3"));

    fireEvent.keyDown(canvas, { key: "Enter" });
    expect(ctx.openItem).toHaveBeenCalledWith("fact", "f1", "Fact 9");
    fireEvent.keyDown(canvas, { key: "Escape" });
    await waitFor(() => expect(ctx.setStatus).toHaveBeenLastCalledWith("3 nodes · 3 links"));
    // Without the selection the filter decides: one box bright, no link with both ends bright.
    expect([...canvas.querySelectorAll("[data-node].lit")].map((each) => each.getAttribute("data-node"))).toEqual(["p1"]);
    expect(links().map(([, , opacity]) => opacity)).toEqual([0.12, 0.12, 0.12]);
    fireEvent.change(screen.getByPlaceholderText("Filter"), { target: { value: "" } });
    expect(canvas.querySelector(".chronology-drawing")).not.toHaveClass("dimming");
    // A change of theme paints the links again in its colours.
    const theme = document.head.appendChild(document.createElement("style"));
    theme.textContent = `:root[data-theme="dark"] { --line-strong: #3f3c38; }`;
    document.documentElement.setAttribute("data-theme", "dark");
    await waitFor(() => expect(links()[0]).toEqual(["#3f3c38", 1.4, 0.9, ""]));
    document.documentElement.removeAttribute("data-theme");
    theme.remove();

    // An edit elsewhere refetches the graph once, shortly after.
    const before = reads;
    client.setQueryData(["evidence", harrow.id], { items: [] });
    void client.invalidateQueries({ queryKey: ["evidence"] });
    await waitFor(() => expect(reads).toBe(before + 1));
  });

  it("zooms by every step of a wheel turn, and a turn back to where it began lays nothing out again", async () => {
    shell = installDemoShell(demoRoutes({ [`GET /api/v1/matters/${harrow.id}/graph`]: () => graph }));
    renderWindow(<CaseGraphArea ctx={testAreaContext({ matterId: harrow.id })} />);
    const region = await screen.findByRole("region", { name: "Case graph" });
    const scales = () => [...region.querySelectorAll<SVGSVGElement>(".chronology-drawing > svg")].map((band) => `${band.style.transform}|${band.querySelector("g")!.getAttribute("transform")}`);
    await waitFor(() => expect(screen.getByText("70%")).toBeInTheDocument());
    await waitFor(() => expect(scales().every((each) => each.startsWith("|"))).toBe(true));
    const opened = scales();
    // Two steps before the view draws again: both count.
    const turn = (dy: number) => region.dispatchEvent(new WheelEvent("wheel", { deltaY: dy, clientX: 400, clientY: 300, bubbles: true, cancelable: true }));
    act(() => {
      turn(-100);
      turn(-100);
    });
    expect(screen.getByText("100%")).toBeInTheDocument();
    act(() => {
      turn(100);
      turn(100);
    });
    expect(screen.getByText("70%")).toBeInTheDocument();
    // Once the wheel rests the texts stay laid out for the scale they had: the turn ended where it began.
    await new Promise((resolve) => setTimeout(resolve, 400));
    expect(scales()).toEqual(opened);
  });

  it("draws only the part of a large graph near the viewport", async () => {
    const people = Array.from({ length: 1000 }, (_, i) => node(`p${i}`, "PERSON", `Person ${i}`, "witness"));
    const large = { nodes: [...people, node("c1", "COUNT", "Count 1", "count")], edges: people.map((p) => ({ from: p.id, to: "c1", relation: "SUPPORTS", label: null })) };
    shell = installDemoShell(demoRoutes({ [`GET /api/v1/matters/${harrow.id}/graph`]: () => large }));
    {
      const ctx = testAreaContext({ matterId: harrow.id });
      renderWindow(<CaseGraphArea ctx={ctx} />);
      await waitFor(() => expect(ctx.setStatus).toHaveBeenLastCalledWith("1,001 nodes · 1,000 links"));
      const region = await screen.findByRole("region", { name: "Case graph" });
      const drawn = () => [...region.querySelectorAll("[data-node]")].map((each) => each.getAttribute("data-node"));
      const labelled = () => [...region.querySelectorAll("[data-node] text")].map((each) => each.textContent);
      // It opens on the middle of the tall column, beside the count, at a scale whose labels are drawn.
      await waitFor(() => expect(drawn()).toEqual(expect.arrayContaining(["p500", "c1"])));
      expect(drawn()).not.toContain("p0");
      expect(screen.getByText("70%")).toBeInTheDocument();
      expect(labelled()).toEqual(expect.arrayContaining(["Person 500", "Count 1"]));
      // Fitted at 30 %, the middle of the tall column shows: a hundred rows or so, and the count beside them,
      // their labels too small to read and left out.
      fireEvent.keyDown(region, { key: "0" });
      await waitFor(() => expect(drawn()).toContain("c1"));
      expect(screen.getByText("30%")).toBeInTheDocument();
      expect(labelled()).toEqual([]);
      expect(drawn().length).toBeGreaterThan(32);
      expect(drawn().length).toBeLessThan(200);
      expect(drawn()).toEqual(expect.arrayContaining(["p500", "c1"]));
      expect(drawn()).not.toContain("p0");
      // Every link ends at the count on screen, so every curve crosses the view, and is painted as far as the
      // drawn part reaches: three viewports high, not the column's 62,000 units.
      const links = region.querySelector("canvas")!;
      await waitFor(() => expect(strokesOn(links)).toHaveLength(1000));
      expect(parseFloat(links.style.height)).toBeLessThanOrEqual(3 * 600 + 2);

      // A zoom lays the bands of rows out again one a frame, a CSS scale making up the difference meanwhile.
      const bands = () => [...region.querySelectorAll<SVGSVGElement>(".chronology-drawing > svg")];
      const stale = () => bands().filter((band) => band.style.transform !== "").length;
      fireEvent.keyDown(region, { key: "=" });
      expect(bands().length).toBeGreaterThan(3);
      expect(stale()).toBeGreaterThan(2);
      await waitFor(() => expect(stale()).toBe(0));
      expect(new Set(bands().map((band) => band.querySelector("g")!.getAttribute("transform")))).toEqual(new Set([`scale(${0.3 * 1.2})`]));
    }
  });

  it("says when a graph is too large to draw, and draws the part its filter picks", async () => {
    const people = Array.from({ length: 80_001 }, (_, i) => node(`p${i}`, "PERSON", `Person ${i}`, "witness"));
    shell = installDemoShell(demoRoutes({ [`GET /api/v1/matters/${harrow.id}/graph`]: () => ({ nodes: people, edges: [] }) }));
    const ctx = testAreaContext({ matterId: harrow.id });
    renderWindow(<CaseGraphArea ctx={ctx} />);
    const notice = (await screen.findByText("This graph has 80,001 nodes and 0 links, more than can be drawn at once.")).closest("[role=status]") as HTMLElement;
    expect(screen.queryByRole("region", { name: "Case graph" })).toBeNull();
    expect(ctx.setStatus).toHaveBeenLastCalledWith("80,001 nodes · 0 links");
    fireEvent.click(within(notice).getByRole("button", { name: "Filter the Graph" }));
    const field = screen.getByPlaceholderText("Filter");
    expect(field).toHaveFocus();
    // "Person 4242" and "Person 42420" to "Person 42429".
    fireEvent.change(field, { target: { value: "person 4242" } });
    const region = await screen.findByRole("region", { name: "Case graph" });
    await waitFor(() => expect(region.querySelectorAll("[data-node]")).toHaveLength(11));
    expect(ctx.setStatus).toHaveBeenLastCalledWith("80,001 nodes · 0 links");
    fireEvent.change(field, { target: { value: "person" } });
    expect(await screen.findByText("The filter picks 80,001 nodes and 0 links, still more than can be drawn at once.")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: "Filter the Graph" })).toBeNull();
  });
});
