import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { FakeBridge } from "../../bridge/testing";
import type { AreaContext } from "../../shell";
import { toastStore } from "../../shell";
import { giveElementsAViewport } from "../../shell/testing/layout";
import { testAreaContext } from "../../shell/testing/areaContext";
import AuthorityBrowser from "./AuthorityBrowser";
import AuthorityReader from "./AuthorityReader";
import { AskAboutCaseDialog, FolderDialog, SaveToFolderDialog } from "./dialogs";
import { PropositionBoard } from "./PropositionBoard";
import ResearchFolder from "./ResearchFolder";
import { authorityService, wireDetail, wireFolder, wireItem, wireSummary, type Request } from "./testing";

giveElementsAViewport();

let shell: FakeBridge | null = null;
let requests: Request[] = [];

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  shell?.uninstall();
  shell = null;
  toastStore.set([]);
});

const everything = ["authority.read", "fact.edit", "assistant.panel", "ai.query"];

function show(routes: Record<string, unknown>, view: (ctx: AreaContext) => ReactNode, ctx: AreaContext = testAreaContext({ capabilities: everything, inspector: false })) {
  const service = authorityService(routes);
  shell = service.shell;
  requests = service.requests;
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  render(<QueryClientProvider client={client}>{view(ctx)}</QueryClientProvider>);
  return ctx;
}

const rowTitles = () =>
  screen
    .getAllByRole("row")
    .slice(1)
    .map((row) => within(row).getAllByRole("gridcell")[0].textContent);

const browserRoutes = {
  "GET /authority": {
    items: [
      wireSummary({ id: "a-old", title: "Older v. Case", decidedAt: "2001-01-01T00:00:00Z", citation: null }),
      wireSummary({ id: "a-new", title: "Newer v. Case", decidedAt: "2020-01-01T00:00:00Z", citation: "2020 CO 1 (Colo. 2020)" }),
    ],
    total: 2,
  },
  "GET /authority/search": { items: [{ ...wireSummary({ id: "a-hit", title: "Hit v. Case" }), relevance: 80, excerpt: "«hit»", reasons: [], paragraph: 1 }], total: 1, page: 1, pageSize: 10 },
  "GET /authority/folders": { items: [], total: 0 },
  "GET /authority/propositions": { items: [], total: 0 },
  "GET /authority/map": { nodes: [], edges: [] },
};

describe("the browser", () => {
  it("sends the search 250 ms after the last keystroke, never for a search cleared sooner, and lists by Decided again when cleared", async () => {
    show(browserRoutes, (ctx) => <AuthorityBrowser ctx={ctx} />);
    await waitFor(() => expect(rowTitles()).toEqual(["Newer v. Case", "Older v. Case"]));
    const searches = () => requests.filter((r) => r.path.includes("/authority/search"));

    vi.useFakeTimers();
    const field = screen.getByRole("textbox", { name: "Search authority" });
    fireEvent.change(field, { target: { value: "hol" } });
    await act(() => vi.advanceTimersByTimeAsync(200));
    fireEvent.click(screen.getByRole("button", { name: "Clear search" }));
    await act(() => vi.advanceTimersByTimeAsync(400));
    expect(searches()).toHaveLength(0);

    fireEvent.change(field, { target: { value: "  hit  " } });
    await act(() => vi.advanceTimersByTimeAsync(249));
    expect(searches()).toHaveLength(0);
    await act(() => vi.advanceTimersByTimeAsync(10));
    expect(searches()).toHaveLength(1);
    for (let i = 0; i < 10 && rowTitles()[0] !== "Hit v. Case"; i++) await act(() => vi.advanceTimersByTimeAsync(20));
    vi.useRealTimers();
    expect(rowTitles()).toEqual(["Hit v. Case"]);
    expect(new URL(searches()[0].path, "http://x").searchParams.get("q")).toBe("hit");

    fireEvent.click(screen.getByRole("button", { name: "Clear search" }));
    await waitFor(() => expect(rowTitles()).toEqual(["Newer v. Case", "Older v. Case"]));
  });

  it("copies one line per selected row, a row without a citation ending with “, ”", async () => {
    const writeText = vi.fn(() => Promise.resolve());
    Object.defineProperty(navigator, "clipboard", { value: { writeText }, configurable: true });
    show(browserRoutes, (ctx) => <AuthorityBrowser ctx={ctx} />);
    await waitFor(() => expect(rowTitles()).toHaveLength(2));
    const [first, second] = screen.getAllByRole("row").slice(1);
    fireEvent.mouseDown(first);
    fireEvent.mouseDown(second, { ctrlKey: true });
    fireEvent.contextMenu(second);
    fireEvent.click(screen.getByRole("menuitem", { name: /Copy 2 Citations/ }));
    expect(writeText).toHaveBeenCalledWith("Newer v. Case, 2020 CO 1 (Colo. 2020)\nOlder v. Case, ");
  });
});

const readerRoutes = (detail: Record<string, unknown>) => ({ "GET /authority/auth-1": detail, "GET /authority/folders": { items: [wireFolder()], total: 1 } });

describe("the reader", () => {
  it("shows a paragraph's markup as text and its star pages as markers", async () => {
    const detail = wireDetail({ opinions: [{ id: "op-1", kind: "010combined", author: null, perCuriam: true, paragraphs: [{ t: "<b>bold</b> & <img src=x onerror=alert(1)>", p: [[0, "12"]] }] }] });
    show(readerRoutes(detail), (ctx) => <AuthorityReader ctx={ctx} id="auth-1" mode="tab" />);
    const paragraph = await screen.findByText(/<b>bold<\/b>/);
    expect(paragraph.closest("p")?.querySelector("b, img")).toBeNull();
    expect(screen.getByTitle("Page 12 begins here").textContent).toBe("*12");
    expect(screen.getAllByText("Opinion (per curiam)").length).toBeGreaterThan(0);
  });

  it("finds whole paragraphs with wrap-around, and a new opinion starts the count again", async () => {
    const detail = wireDetail({
      opinions: [
        { id: "op-1", kind: "020lead", author: "Márquez", perCuriam: false, paragraphs: [{ t: "A warranty (express)." }, { t: "No match." }, { t: "Another WARRANTY (express)." }] },
        { id: "op-2", kind: "040dissent", author: "Hart", perCuriam: false, paragraphs: [{ t: "I dissent on the warranty (express)." }] },
      ],
    });
    show(readerRoutes(detail), (ctx) => <AuthorityReader ctx={ctx} id="auth-1" mode="tab" />);
    const find = await screen.findByRole("textbox", { name: "Find in opinion" });
    fireEvent.change(find, { target: { value: "(EXPRESS)" } });
    expect(screen.getByText("1 of 2")).toBeTruthy();
    fireEvent.keyDown(find, { key: "Enter" });
    fireEvent.keyDown(find, { key: "Enter" });
    expect(screen.getByText("2 of 2")).toBeTruthy();
    fireEvent.keyDown(find, { key: "Enter" });
    expect(screen.getByText("1 of 2")).toBeTruthy();
    fireEvent.keyDown(find, { key: "Enter", shiftKey: true });
    expect(screen.getByText("2 of 2")).toBeTruthy();

    fireEvent.click(screen.getByRole("tab", { name: "Dissent · Hart" }));
    expect(screen.getByText("1 of 1")).toBeTruthy();
    fireEvent.change(find, { target: { value: "nowhere" } });
    expect(screen.getByText("Not found")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Next match" }) as HTMLButtonElement).disabled).toBe(true);
  });

  function select(node: Node, start: number, end: number) {
    const range = document.createRange();
    range.setStart(node, start);
    range.setEnd(node, end);
    const selection = window.getSelection()!;
    selection.removeAllRanges();
    selection.addRange(range);
  }

  async function release() {
    fireEvent.mouseUp(document.querySelector(".authority-page-scroll")!);
    await act(() => new Promise((resolve) => setTimeout(resolve, 5)));
  }

  it("offers to save a selection of three characters or more that starts in a paragraph", async () => {
    show(readerRoutes(wireDetail()), (ctx) => <AuthorityReader ctx={ctx} id="auth-1" mode="tab" />);
    const text = (await screen.findByText(/A certificate of confor/)).firstChild!;

    select(text, 0, 2);
    await release();
    expect(screen.queryByRole("button", { name: "Save passage to folder…" })).toBeNull();

    select(screen.getByText(/Ada Hollis/).firstChild!, 0, 8);
    await release();
    expect(screen.queryByRole("button", { name: "Save passage to folder…" })).toBeNull();

    select(text, 2, 13);
    await release();
    fireEvent.click(screen.getByRole("button", { name: "Save passage to folder…" }));
    expect(await screen.findByRole("dialog", { name: "Save Passage to Folder" })).toBeTruthy();
    expect(screen.getByText("Passage · 402")).toBeTruthy();
    expect(window.getSelection()?.toString()).toBe("");
  });
});

describe("dialogs", () => {
  it("asks the assistant the question with the decision's title in brackets and as the focus", () => {
    const ctx = testAreaContext();
    const onClose = vi.fn();
    show({}, () => <AskAboutCaseDialog ctx={ctx} decision={{ title: "Hollis v. Brandt" }} onClose={onClose} />, ctx);
    fireEvent.click(screen.getByRole("button", { name: "Ask" }));
    expect(ctx.askAi).toHaveBeenCalledWith("What did the court decide, and why? (Hollis v. Brandt)", { label: "Hollis v. Brandt" });
    expect(onClose).toHaveBeenCalled();
  });

  it("shows a failed folders read instead of staying busy", async () => {
    show({ "GET /authority/folders": () => { throw { status: 500, code: "http", message: "The folders are down." }; } }, (ctx) => (
      <SaveToFolderDialog ctx={ctx} decision={{ id: "auth-1", title: "Hollis" }} onClose={vi.fn()} />
    ));
    expect(await screen.findByText("The folders are down.")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Save" }) as HTMLButtonElement).disabled).toBe(true);
    expect((screen.getByRole("button", { name: "Cancel" }) as HTMLButtonElement).disabled).toBe(false);
  });

  it("offers no “Visible to” for a folder shared with the client, and needs a name", () => {
    show({}, (ctx) => <FolderDialog ctx={ctx} folder={decodeFolder({ visibility: "CLIENT_SHARED" })} onClose={vi.fn()} />);
    expect(screen.queryByText("Visible to")).toBeNull();
    fireEvent.change(screen.getByRole("textbox"), { target: { value: "   " } });
    expect((screen.getByRole("button", { name: "Save" }) as HTMLButtonElement).disabled).toBe(true);
  });
});

function decodeFolder(overrides: Record<string, unknown>) {
  const folder = wireFolder(overrides);
  return { ...folder, visibility: folder.visibility as "CLIENT_SHARED" };
}

describe("the propositions board", () => {
  it("tallies every proposition, shows Background only when it has links, and “None linked” for an empty group", async () => {
    const link = (id: string, relation: string) => ({ id, authorityId: `a-${id}`, title: `Case ${id}`, citation: null, relation, pinCite: null, weight: null, aiSuggested: false, verified: true });
    const proposition = (id: string, standing: string, links: unknown[]) => ({ id, text: `Proposition ${id} text`, issue: null, place: null, standing, source: null, links });
    show(
      {
        "GET /authority/propositions": {
          items: [proposition("p1", "SUPPORTED", [link("l1", "SUPPORTS"), link("l2", "BACKGROUND")]), proposition("p2", "NEEDS_AUTHORITY", [])],
          total: 2,
        },
      },
      (ctx) => <PropositionBoard ctx={ctx} filter="p2" selected={null} onSelect={vi.fn()} editable />,
    );
    expect(await screen.findByText("1 needs authority")).toBeTruthy();
    expect(screen.getByText("1 supported")).toBeTruthy();
    const panel = screen.getByRole("region", { name: "Proposition p2 text" });
    expect(within(panel).queryByRole("group", { name: "Background" })).toBeNull();
    expect(within(panel).getAllByText("None linked")).toHaveLength(2);
    expect(screen.queryByText("Proposition p1 text")).toBeNull();
  });
});


describe("a research folder", () => {
  it("opens only items with a decision, and removes the chosen ones at once without asking", async () => {
    const ctx = testAreaContext({ capabilities: everything, inspector: false });
    show(
      {
        "GET /authority/folders/fold-1": { ...wireFolder({ itemCount: 2 }), items: [wireItem(), wireItem({ id: "fi-2", kind: "NOTE", authorityId: null, title: null, citation: null, note: "Ask the client" })] },
        "GET /authority": { items: [], total: 0 },
        "DELETE /authority/folders/fold-1/items/fi-1": { ok: true },
        "DELETE /authority/folders/fold-1/items/fi-2": { ok: true },
      },
      () => <ResearchFolder ctx={ctx} id="fold-1" mode="tab" />,
      ctx,
    );
    await waitFor(() => expect(rowTitles()).toHaveLength(2));
    expect(ctx.setStatus).toHaveBeenLastCalledWith("2 items");
    const rows = screen.getAllByRole("row").slice(1);
    const note = rows.find((row) => row.textContent?.includes("Ask the client"))!;
    const decision = rows.find((row) => row.textContent?.includes("Hollis"))!;
    fireEvent.doubleClick(note);
    expect(ctx.openItem).not.toHaveBeenCalled();
    fireEvent.doubleClick(decision);
    expect(ctx.openItem).toHaveBeenCalledWith("authority", "auth-1", "Hollis v. Brandt Tooling Co.");

    fireEvent.mouseDown(note);
    fireEvent.mouseDown(decision, { ctrlKey: true });
    fireEvent.contextMenu(decision);
    fireEvent.click(screen.getByRole("menuitem", { name: /Remove 2 from Folder/ }));
    expect(screen.queryByRole("dialog")).toBeNull();
    await waitFor(() => expect(requests.filter((r) => r.method === "DELETE")).toHaveLength(2));
    await waitFor(() => expect(toastStore.get().at(-1)?.text).toBe("Removed 2 items from “Warranty and notice”"));
  });
});
