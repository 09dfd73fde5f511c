import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { noteServiceOutcome } from "../../bridge";
import type { FakeBridge } from "../../bridge/testing";
import type { CaseWindowParts, WindowParts } from "../areas/parts";
import { mergeAreaRegistries, type AreaContext, type ItemViewProps, type ListViewProps } from "../areas/registry";
import { closedMatter, countRows, deferred, demoRoutes, harrow, installDemoShell, renderWindow } from "../testing/windowFixtures";
import { CaseWindow } from "./CaseWindow";
import { readInAllowed, readInRequest } from "./stores";

let shell: FakeBridge;
let contexts: Record<string, AreaContext>;
let frameDrawn = 0;

function FactsList({ ctx }: ListViewProps) {
  contexts.facts = ctx;
  return (
    <div>
      <p>Facts list {ctx.readOnly ? "read-only" : "editable"} {ctx.inspector ? "with inspector" : "without inspector"}</p>
      <button type="button" onClick={() => ctx.openItem("fact", "f1", "Fact 1")}>
        open fact
      </button>
      <button type="button" onClick={() => ctx.quickLook("fact", "f2", "Fact 2")}>
        peek fact
      </button>
      <button type="button" onClick={() => ctx.setStatus("15 facts")}>
        count facts
      </button>
      <button type="button" onClick={() => ctx.openArea("composer")}>
        open composer
      </button>
      <input aria-label="draft" />
    </div>
  );
}

function FactItem({ ctx, id, mode }: ItemViewProps) {
  contexts[`fact:${id}:${mode}`] = ctx;
  return <p>{`Fact ${id} in ${mode}`}</p>;
}

const parts: CaseWindowParts = {
  AskAiPanel: ({ focus, pendingQuestion }) => <aside aria-label="Ask AI">{`panel ${focus?.label ?? "case"} ${pendingQuestion ?? ""}`}</aside>,
  ReadInDialog: ({ document, onClose }) => (
    <div role="dialog" aria-label="Read in">
      {document ? document.title : "choose"}
      <button type="button" onClick={onClose}>
        close read-in
      </button>
    </div>
  ),
  FileDrop: ({ enabled }) => <span data-testid="file-drop">{enabled ? "drop on" : "drop off"}</span>,
  // Drawn by the frame itself, so it counts the frame's draws.
  UploadStatusButton: () => {
    frameDrawn += 1;
    return <button type="button">Uploads</button>;
  },
  // Records whether the session was still there when the pending saves went out.
  flushPendingSaves: async () => {
    signOutsBeforeFlush.push(shell.invocations("auth_sign_out").length);
    await new Promise((resolve) => setTimeout(resolve, 20));
  },
};
const signOutsBeforeFlush: number[] = [];

const windowParts: WindowParts = {
  areas: mergeAreaRegistries({ facts: { List: FactsList, items: { fact: FactItem } } }),
  caseWindow: parts,
};

function open(matterId = harrow.id, routes = demoRoutes()) {
  shell = installDemoShell(routes, {
    commands: { auth_sign_out: null, show_cases: null, open_item: null, open_case: null, print_window: null },
  });
  return renderWindow(<CaseWindow matterId={matterId} />, { parts: windowParts });
}

async function opened(matterId = harrow.id, routes = demoRoutes()) {
  const view = open(matterId, routes);
  await screen.findByTestId("statusbar");
  return view;
}

const menu = (id: string) => act(() => shell.fire("menu", id));
const tabKeys = () => screen.queryAllByRole("tab").map((tab) => tab.getAttribute("data-tab-key"));
const activeKey = () => screen.queryAllByRole("tab").find((tab) => tab.getAttribute("aria-selected") === "true")?.getAttribute("data-tab-key") ?? null;

beforeEach(() => {
  contexts = {};
  vi.spyOn(document, "hasFocus").mockReturnValue(true);
});
afterEach(() => {
  cleanup();
  shell.uninstall();
  localStorage.clear();
  readInRequest.set(null);
  vi.restoreAllMocks();
});

describe("before and without the matter", () => {
  it("shows “Opening…” while the matter loads", async () => {
    const reply = deferred();
    open(harrow.id, demoRoutes({ [`GET /api/v1/matters/${harrow.id}`]: () => reply.promise }));
    expect(screen.getByTestId("case-opening")).toHaveTextContent("Opening…");
    await act(async () => reply.resolve(harrow));
    expect(await screen.findByTestId("statusbar")).toBeInTheDocument();
  });

  it.each([
    [{ status: 401, code: "signed_out", message: "Signed out." }, "Signed out", null],
    [{ status: 404, code: "not_found", message: "Not found." }, "You’re not on this case", null],
    [{ status: 500, code: "http", message: "The server answered 500." }, "Can’t open this case", "The server answered 500."],
  ])("offers only the way back for %j", async (failure, title, detail) => {
    open("m-other", demoRoutes({ "GET /api/v1/matters/m-other": () => Promise.reject(failure) }));
    const alert = await screen.findByRole("alert");
    expect(alert).toHaveTextContent(title);
    if (detail) expect(alert).toHaveTextContent(detail);
    expect(screen.getByTestId("case-window")).toHaveTextContent("Quorva Jyx");
    await userEvent.click(within(alert).getByRole("button", { name: "Cases" }));
    await waitFor(() => expect(shell.operations("window.close")).toHaveLength(1));
    expect(shell.calls.map((call) => call.name).filter((name) => name === "show_cases" || name === "window.close")).toEqual(["show_cases", "window.close"]);
  });
});

describe("the frame", () => {
  it("titles the window with the case and the active tab, and starts on Overview and Evidence", async () => {
    await opened();
    expect(tabKeys()).toEqual(["overview", "evidence"]);
    expect(activeKey()).toBe("overview");
    expect(document.title).toBe("Harrow Freight v. Calder — Overview");
    expect(shell.operations("window.set_title").at(-1)).toEqual({ title: "Harrow Freight v. Calder — Overview" });
    expect(screen.getByRole("button", { name: /Harrow Freight v. Calder/ })).toHaveAttribute("title", "Switch case");
    const overview = screen.getByRole("tabpanel", { name: "Overview" });
    expect(within(overview).getByTestId("area-placeholder")).toHaveTextContent("OverviewPhase 1");
    expect(screen.getByTestId("statusbar")).toHaveTextContent("Connected");
    expect(screen.getByTestId("statusbar")).toHaveTextContent("Lead attorney");
    expect(screen.getByRole("button", { name: "Uploads" })).toBeInTheDocument();
    expect(shell.operations("window.set_badge_count").at(-1)).toEqual({ count: 4 });
  });

  it("shows an area's own view and hands it a context that opens tabs, previews and status text", async () => {
    await opened();
    await userEvent.click(screen.getByRole("button", { name: "Facts" }));
    expect(activeKey()).toBe("facts");
    expect(screen.getByText("Facts list editable with inspector")).toBeInTheDocument();
    await userEvent.click(screen.getByRole("button", { name: "count facts" }));
    expect(screen.getByTestId("tab-status")).toHaveTextContent("15 facts");
    await userEvent.click(screen.getByRole("button", { name: "open fact" }));
    expect(activeKey()).toBe("fact:f1");
    expect(screen.getByText("Fact f1 in tab")).toBeInTheDocument();
    expect(screen.queryByTestId("tab-status")).toBeNull();
    // The facts list stays mounted behind its tab, with its input kept.
    const factsPanel = screen.getByTestId("case-window").querySelector<HTMLElement>('[role="tabpanel"][data-tab-key="facts"]')!;
    expect(factsPanel).not.toBeVisible();
    expect(within(factsPanel).getByRole("textbox", { hidden: true })).toBeInTheDocument();
    expect(contexts.facts.matterId).toBe(harrow.id);
  });

  it("opens the quick look in compact mode, and Space closes it", async () => {
    await opened();
    await userEvent.click(screen.getByRole("button", { name: "Facts" }));
    await userEvent.click(screen.getByRole("button", { name: "peek fact" }));
    const look = screen.getByRole("dialog", { name: "Fact 2" });
    expect(within(look).getByText("Fact f2 in compact")).toBeInTheDocument();
    await userEvent.click(within(look).getByRole("button", { name: "Open in new window" }));
    expect(shell.invocations("open_item")).toEqual([{ matterId: harrow.id, kind: "fact", id: "f2", title: "Fact 2" }]);
    expect(screen.queryByRole("dialog")).toBeNull();
    await userEvent.click(screen.getByRole("button", { name: "peek fact" }));
    await userEvent.keyboard(" ");
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("shows a placeholder naming an item kind no area knows", async () => {
    await opened();
    await userEvent.click(screen.getByRole("button", { name: "Facts" }));
    act(() => contexts.facts.openItem("memo", "x", "Memo X"));
    expect(within(screen.getByRole("tabpanel", { name: "Memo X" })).getByTestId("area-placeholder")).toHaveTextContent("Memo XPhase 2");
  });

  it("turns the status to Offline when a background read of the matter fails, and back", async () => {
    let fail = false;
    const { client } = await opened(
      harrow.id,
      demoRoutes({
        [`GET /api/v1/matters/${harrow.id}`]: () => (fail ? Promise.reject({ status: 0, code: "network", message: "offline" }) : harrow),
      }),
    );
    fail = true;
    await act(() => client.refetchQueries({ queryKey: ["matter", harrow.id] }));
    await waitFor(() => expect(screen.getByTestId("statusbar")).toHaveTextContent("Offline"));
    expect(tabKeys()).toEqual(["overview", "evidence"]);
    fail = false;
    await act(() => client.refetchQueries({ queryKey: ["matter", harrow.id] }));
    await waitFor(() => expect(screen.getByTestId("statusbar")).toHaveTextContent("Connected"));

    // Any request failing for the network turns it, in this window or another, and the next success turns it back.
    act(() => noteServiceOutcome({ status: 0, code: "network", message: "Can't reach Quorva Jyx: error sending request" }));
    expect(screen.getByTestId("statusbar")).toHaveTextContent("Offline");
    act(() => noteServiceOutcome());
    expect(screen.getByTestId("statusbar")).toHaveTextContent("Connected");
  });
});

describe("the status bar's Synced line", () => {
  afterEach(() => vi.useRealTimers());

  it("follows the matter's reads alone: the frame is drawn again only when the matter changes", async () => {
    let name = harrow.name;
    // Faked from the start, since the window's clock is set by the first of its followers (the idle lock).
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"], shouldAdvanceTime: true });
    const { client } = await opened(harrow.id, demoRoutes({ [`GET /api/v1/matters/${harrow.id}`]: () => ({ ...harrow, name }) }));
    await userEvent.click(screen.getByRole("button", { name: "Facts" }));
    const synced = screen.getByTestId("synced");
    const drawn = frameDrawn;
    // The cache tells its followers a moment after a read ends.
    const reread = () => act(async () => {
      await client.refetchQueries({ queryKey: ["matter", harrow.id] });
      await vi.advanceTimersByTimeAsync(10);
    });

    await reread();
    expect(frameDrawn).toBe(drawn);
    expect(synced).toHaveTextContent("Synced 0 s ago");
    act(() => vi.advanceTimersByTime(5_000));
    expect(synced).toHaveTextContent("Synced 5 s ago");
    act(() => vi.advanceTimersByTime(60_000));
    expect(synced).toHaveTextContent("Synced 1 min ago");
    expect(frameDrawn).toBe(drawn);

    name = "Harrow Freight v. Calder (renamed)";
    await reread();
    expect(synced).toHaveTextContent("Synced 0 s ago");
    expect(document.title).toBe("Harrow Freight v. Calder (renamed) — Facts");
    expect(frameDrawn).toBeGreaterThan(drawn);
  });
});

describe("the read-only rule and the capability test", () => {
  it("a closed case shows the banner and gives every view readOnly", async () => {
    await opened(closedMatter.id);
    expect(screen.getByTestId("read-only-banner")).toHaveTextContent("Case closed · read-only");
    await userEvent.click(screen.getByRole("button", { name: "Facts" }));
    expect(screen.getByText(/Facts list read-only/)).toBeInTheDocument();
    expect(screen.getByTestId("file-drop")).toHaveTextContent("drop off");
    menu("file.read_in");
    expect(screen.queryByRole("dialog", { name: "Read in" })).toBeNull();
    act(() => readInRequest.set("choose"));
    expect(readInRequest.get()).toBeNull();
    expect(screen.queryByRole("dialog", { name: "Read in" })).toBeNull();
    expect(readInAllowed.get()).toBe(false);
  });

  it("an open case allows the read-in, from the menu and from a view's request", async () => {
    await opened();
    expect(screen.queryByTestId("read-only-banner")).toBeNull();
    expect(readInAllowed.get()).toBe(true);
    expect(screen.getByTestId("file-drop")).toHaveTextContent("drop on");
    menu("file.read_in");
    expect(screen.getByRole("dialog", { name: "Read in" })).toHaveTextContent("choose");
    await userEvent.click(screen.getByRole("button", { name: "close read-in" }));
    act(() => readInRequest.set({ evidenceId: "e1", title: "Complaint" }));
    expect(screen.getByRole("dialog", { name: "Read in" })).toHaveTextContent("Complaint");
    expect(readInRequest.get()).toBeNull();
  });

  it("opens an area only for a user who holds what it needs", async () => {
    const noComposer = { ...harrow, capabilities: ["evidence.upload"] };
    await opened(harrow.id, demoRoutes({ [`GET /api/v1/matters/${harrow.id}`]: noComposer }));
    await userEvent.click(screen.getByRole("button", { name: "Facts" }));
    await userEvent.click(screen.getByRole("button", { name: "open composer" }));
    expect(tabKeys()).not.toContain("composer");
    expect(screen.queryByRole("button", { name: "Review queue" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Ask AI" })).toBeNull();
    expect(shell.operations("window.set_badge_count").at(-1)).toEqual({ count: null });
  });

  it("opens the composer for a user who may read it", async () => {
    await opened();
    await userEvent.click(screen.getByRole("button", { name: "Facts" }));
    await userEvent.click(screen.getByRole("button", { name: "open composer" }));
    expect(activeKey()).toBe("composer");
  });
});

describe("the menu", () => {
  it("opens an area's tab once and only activates it the second time", async () => {
    await opened();
    menu("case.counts");
    menu("case.evidence");
    menu("case.counts");
    expect(tabKeys()).toEqual(["overview", "evidence", "counts"]);
    expect(activeKey()).toBe("counts");
  });

  it("closes tabs, then the window; cycles tabs with wrap-around", async () => {
    await opened();
    menu("window.prev_tab");
    expect(activeKey()).toBe("evidence");
    menu("window.next_tab");
    expect(activeKey()).toBe("overview");
    menu("file.close_tab");
    expect(tabKeys()).toEqual(["evidence"]);
    menu("file.close_tab");
    expect(screen.getByText("No tabs open")).toBeInTheDocument();
    expect(shell.operations("window.close")).toHaveLength(0);
    menu("file.close_tab");
    await waitFor(() => expect(shell.operations("window.close")).toHaveLength(1));
  });

  it("flips the inspector for every view and ignores commands while another window has the focus", async () => {
    await opened();
    await userEvent.click(screen.getByRole("button", { name: "Facts" }));
    menu("view.inspector");
    expect(screen.getByText(/without inspector/)).toBeInTheDocument();
    vi.spyOn(document, "hasFocus").mockReturnValue(false);
    menu("view.inspector");
    expect(screen.getByText(/without inspector/)).toBeInTheDocument();
  });

  it("opens the audit log in its own window and the Ask AI panel with the active item as focus", async () => {
    await opened();
    menu("window.audit");
    expect(shell.invocations("open_item")).toEqual([{ matterId: harrow.id, kind: "audit", id: "log", title: "Audit Log" }]);
    await userEvent.click(screen.getByRole("button", { name: "Facts" }));
    await userEvent.click(screen.getByRole("button", { name: "open fact" }));
    menu("view.ask_ai");
    expect(screen.getByRole("complementary", { name: "Ask AI" })).toHaveTextContent("panel Fact 1");
    menu("view.ask_ai");
    expect(screen.queryByRole("complementary", { name: "Ask AI" })).toBeNull();
    act(() => contexts["fact:f1:tab"].askAi("What supports it?", { label: "Fact 1 focus", factId: "f1" }));
    expect(screen.getByRole("complementary", { name: "Ask AI" })).toHaveTextContent("panel Fact 1 focus What supports it?");
  });

  it("signs out: pending saves, the shell, the marker, the cases list, then the window closes", async () => {
    localStorage.setItem("tb.backend", "live");
    await opened();
    signOutsBeforeFlush.length = 0;
    menu("file.sign_out");
    await waitFor(() => expect(shell.operations("window.close")).toHaveLength(1));
    expect(localStorage.getItem("tb.backend")).toBeNull();
    const order = shell.calls.map((call) => call.name).filter((name) => ["auth_sign_out", "show_cases", "window.close"].includes(name));
    expect(order).toEqual(["auth_sign_out", "show_cases", "window.close"]);
    expect(signOutsBeforeFlush).toEqual([0]);
  });

  it("reloads the shown data without closing tabs", async () => {
    await opened();
    menu("case.counts");
    const reads = () => shell.invocations("api_request").filter((args) => args.path === `/api/v1/matters/${harrow.id}`).length;
    const before = reads();
    menu("view.reload");
    await waitFor(() => expect(reads()).toBe(before + 1));
    expect(tabKeys()).toEqual(["overview", "evidence", "counts"]);
  });
});

describe("the tab strip, sidebar, search and switcher", () => {
  it("closes with the middle button or the close mark, and a double click opens an item's window", async () => {
    await opened();
    menu("case.counts");
    const evidenceTab = screen.getAllByRole("tab")[1];
    fireEvent.mouseDown(within(evidenceTab).getByRole("button", { name: "Close Evidence" }), { button: 0 });
    expect(tabKeys()).toEqual(["overview", "counts"]);
    expect(activeKey()).toBe("counts");
    fireEvent.mouseDown(screen.getAllByRole("tab")[0], { button: 1 });
    expect(tabKeys()).toEqual(["counts"]);
    await userEvent.click(screen.getByRole("button", { name: /^III/ }));
    const countTab = screen.getAllByRole("tab")[1];
    expect(countTab).toHaveAttribute("data-tab-key", "count:3");
    expect(countTab).toHaveTextContent("Count III · Breach of warranty");
    fireEvent.doubleClick(countTab);
    expect(shell.invocations("open_item")).toEqual([{ matterId: harrow.id, kind: "count", id: "3", title: "Count III · Breach of warranty" }]);
  });

  it("lists the counts under Counts and remembers hiding them", async () => {
    await opened();
    const panel = screen.getByRole("navigation", { name: "Case" });
    await waitFor(() => expect(within(panel).getAllByTitle(/^Count /)).toHaveLength(countRows.length));
    await userEvent.click(within(panel).getByRole("button", { name: "Hide counts" }));
    expect(within(panel).queryAllByTitle(/^Count /)).toHaveLength(0);
    expect(localStorage.getItem("tb.nav.counts")).toBe("closed");
    expect(tabKeys()).toEqual(["overview", "evidence"]);
  });

  it("moves the rail's group with the active tab, and a second press closes the panel", async () => {
    await opened();
    const rail = screen.getByRole("navigation", { name: "Sections" });
    menu("case.evidence");
    expect(screen.getByRole("navigation", { name: "Proof" })).toBeInTheDocument();
    await userEvent.click(within(rail).getByRole("button", { name: "Proof" }));
    expect(screen.queryByRole("navigation", { name: "Proof" })).toBeNull();
    expect(within(rail).getByRole("button", { name: "Proof" })).toHaveAttribute("aria-pressed", "false");
    await userEvent.click(within(rail).getByRole("button", { name: "Discovery" }));
    expect(screen.getByRole("navigation", { name: "Discovery" })).toHaveTextContent("Gaps2");
  });

  it("opens an evidence item from the case search", async () => {
    await opened();
    menu("edit.find");
    const search = screen.getByRole("dialog", { name: "Search this case" });
    await userEvent.type(within(search).getByRole("textbox"), "hfs-0002");
    await userEvent.keyboard("{Enter}");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(activeKey()).toBe("evidence:e2");
    expect(screen.getAllByRole("tab")[2]).toHaveTextContent("HFS-0002");
  });

  it("switches cases, and picking the current one opens nothing", async () => {
    await opened();
    await userEvent.click(screen.getByTitle("Switch case"));
    const switcher = screen.getByRole("dialog", { name: "Switch case" });
    expect(within(switcher).getAllByRole("option")[0]).toHaveAttribute("aria-selected", "true");
    await userEvent.keyboard("{Enter}");
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(shell.invocations("open_case")).toHaveLength(0);
    await userEvent.click(screen.getByTitle("Switch case"));
    await userEvent.keyboard("{ArrowDown}{Enter}");
    expect(shell.invocations("open_case")).toEqual([{ matterId: closedMatter.id, title: closedMatter.name }]);
  });
});
