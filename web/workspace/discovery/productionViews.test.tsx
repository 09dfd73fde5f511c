import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, rejectWith, type FakeBridge } from "../../bridge/testing";
import type { AreaContext, ItemMode } from "../../shell";
import type { MenuAction, MenuItem } from "../../shell/kit";
import { testAreaContext } from "../../shell/testing/areaContext";
import { matrixMenu, productionDocumentMenu, productionRights } from "./menus";
import type { MatrixRowView } from "./pleadings";
import { paragraphRights, PleadingItem } from "./PleadingItem";
import { PleadingsArea } from "./PleadingsArea";
import { noticeCharacters, ProductionItem } from "./ProductionItem";
import { batesFailedSentence, batesLoadingSentence } from "./productionDialogs";
import type { ProductionItemView } from "./productions";

const context = (over: Partial<AreaContext> = {}): AreaContext => testAreaContext({ matterId: "m", can: () => true, ...over });
const labels = (items: MenuItem[]) => items.map((item) => (item === "sep" ? "—" : (item as MenuAction).label));
const doc = (id: string, more: Partial<ProductionItemView> = {}) => ({ id, withheld: false, batesBegin: null, batesEnd: null, ...more }) as ProductionItemView;
const on = { withhold: vi.fn(), release: vi.fn(), remove: vi.fn(), copy: vi.fn() };
const openSet = { producedAt: null };

describe("production rights and the documents menu", () => {
  it.each([
    ["an open set", {}, openSet, "tab", { change: true, approve: true, exportLog: true }],
    ["a produced set", {}, { producedAt: "2024-01-01T00:00:00Z" }, "tab", { change: false, approve: true, exportLog: true }],
    ["a closed case", { readOnly: true }, openSet, "window", { change: false, approve: false, exportLog: true }],
    ["compact", {}, openSet, "compact", { change: false, approve: false, exportLog: false }],
  ] as const)("%s", (_, over, set, mode, expected) => {
    expect(productionRights(context(over), set, mode as ItemMode)).toEqual(expected);
  });

  const change = productionRights(context(), openSet, "tab");
  const readOnly = productionRights(context({ readOnly: true }), openSet, "tab");
  it.each([
    ["one plain document", change, [doc("a")], ["Withhold…", "Remove from Set", "—", "Copy Bates Range"]],
    ["one withheld document", change, [doc("a", { withheld: true })], ["Stop Withholding", "Remove from Set", "—", "Copy Bates Range"]],
    ["a stamped document", change, [doc("a", { batesBegin: "X1" })], ["—", "Copy Bates Range"]],
    ["two, one stamped", change, [doc("a"), doc("b", { batesBegin: "X1" })], ["Remove from Set", "—", "Copy 2 Bates Ranges"]],
    ["three unstamped", change, [doc("a"), doc("b"), doc("c")], ["Remove 3 from Set", "—", "Copy 3 Bates Ranges"]],
    ["read-only", readOnly, [doc("a")], ["Copy Bates Range"]],
  ])("%s", (_, rights, selected, expected) => {
    expect(labels(productionDocumentMenu(rights, selected, on))).toEqual(expected);
  });

  it("removes only the unstamped documents and copies the ranges one per line", () => {
    const chosen = [doc("a"), doc("b", { batesBegin: "X1", batesEnd: "X4" })];
    const items = productionDocumentMenu(change, chosen, on) as MenuAction[];
    items.find((item) => item.label === "Remove from Set")!.onSelect();
    items.find((item) => item.label === "Copy 2 Bates Ranges")!.onSelect();
    expect(on.remove).toHaveBeenCalledWith([chosen[0]]);
    expect(on.copy).toHaveBeenCalledWith("Not stamped\nX1–X4");
  });

  it("offers the four readings from the matrix only when they may be recorded", () => {
    const rows = [{ id: "p1" }, { id: "p2" }] as MatrixRowView[];
    expect(labels(matrixMenu(true, rows, vi.fn()))).toEqual(["Record Admit for 2", "Record Deny for 2", "Record Partial for 2", "Record Lack knowledge for 2"]);
    expect(labels(matrixMenu(true, rows.slice(0, 1), vi.fn()))).toEqual(["Record Admit", "Record Deny", "Record Partial", "Record Lack knowledge"]);
    expect(matrixMenu(false, rows, vi.fn())).toEqual([]);
  });
});

describe("the production item", () => {
  let shell: FakeBridge | undefined;
  afterEach(() => {
    cleanup();
    shell?.uninstall();
  });
  const mount = (node: React.ReactNode) =>
    render(<QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>{node}</QueryClientProvider>);
  const item = (id: string, more: Record<string, unknown> = {}) => ({
    id,
    evidenceId: `ev_${id}`,
    code: `HFS-${id}`,
    description: `Document ${id}`,
    privilege: "NON_PRIVILEGED",
    custodian: null,
    dateCreated: null,
    type: "EMAIL",
    pages: 1,
    batesBegin: null,
    batesEnd: null,
    withheld: false,
    ...more,
  });
  const detail = (items: unknown[]) => ({
    id: "p1",
    name: "Second production",
    recipient: null,
    producedAt: null,
    batesBegin: null,
    batesEnd: null,
    documents: items.length,
    pages: items.length,
    withheld: 0,
    notes: null,
    items,
    privilegeLog: [],
  });
  const serve = (reply: unknown) =>
    installFakeBridge({
      commands: {
        api_request: (args) => {
          const path = String((args as { path: string }).path);
          return path.endsWith("/productions") ? { items: [], total: 0 } : reply;
        },
      },
    });

  it("shows Opening… until the set arrives, then Not found for a 404", async () => {
    shell = installFakeBridge({ commands: { api_request: () => new Promise(() => undefined) } });
    const { unmount } = mount(<ProductionItem ctx={context()} id="p1" mode="tab" />);
    expect(screen.getByRole("status")).toHaveTextContent("Opening…");
    unmount();
    shell.uninstall();
    shell = installFakeBridge({ commands: { api_request: rejectWith({ status: 404, code: "not_found", message: "No such set." }) } });
    mount(<ProductionItem ctx={context()} id="p1" mode="tab" />);
    expect(await screen.findByText("Not found")).toBeInTheDocument();
  });

  it("reads Exporting production… while the archive downloads, and Export production again once saved", async () => {
    let finish: (() => void) | undefined;
    shell = installFakeBridge({
      commands: {
        api_request: (args) =>
          String((args as { path: string }).path).endsWith("/productions") ? { items: [], total: 0 } : { ...detail([item("1")]), producedAt: "2024-01-01T00:00:00Z" },
        api_save_file: () => new Promise<void>((resolve) => (finish = resolve)),
      },
      ops: { "dialog.save": "/tmp/out/Second production.zip" },
    });
    mount(<ProductionItem ctx={context()} id="p1" mode="tab" />);
    fireEvent.click(await screen.findByRole("button", { name: "Export production" }));
    expect(await screen.findByRole("button", { name: "Exporting production…" })).toBeDisabled();
    await waitFor(() => expect(finish).toBeDefined());
    finish!();
    expect(await screen.findByRole("button", { name: "Export production" })).toBeEnabled();
  });

  it("keeps Assign Bates and Mark produced disabled while a privileged document would go out", async () => {
    shell = serve(detail([item("1"), item("2", { privilege: "POTENTIALLY_PRIVILEGED" })]));
    mount(<ProductionItem ctx={context()} id="p1" mode="tab" />);
    const assign = await screen.findByRole("button", { name: "Assign Bates" });
    expect(assign).toBeDisabled();
    expect(screen.getByRole("button", { name: "Mark produced" })).toBeDisabled();
    expect(screen.getByRole("note")).toHaveTextContent("Not determined non-privileged: HFS-2.");
  });

  it("cuts a notice naming thousands of documents after a whole code, its tooltip and the buttons' keeping the whole text", async () => {
    const items = Array.from({ length: 1000 }, (_, n) => item(String(n + 1), { privilege: "POTENTIALLY_PRIVILEGED" }));
    shell = serve(detail(items));
    mount(<ProductionItem ctx={context()} id="p1" mode="tab" />);
    const assign = await screen.findByRole("button", { name: "Assign Bates" });
    const note = screen.getByRole("note");
    const whole = `Not determined non-privileged: ${items.map((one) => one.code).join(", ")}.`;
    expect(note.title).toBe(whole);
    expect(assign.title).toBe(whole);
    const shown = note.textContent!;
    expect(shown.length).toBeLessThanOrEqual(noticeCharacters + 3);
    expect(shown.endsWith(", …")).toBe(true);
    expect(whole.startsWith(shown.slice(0, -1))).toBe(true);
  });

  it("proposes no numbering until the matter's sets have loaded, and says so when they can't be read", async () => {
    const first = { ...detail([]), id: "p0", name: "First", batesBegin: "HFS000001", batesEnd: "HFS000040", producedAt: "2026-01-05T00:00:00Z" };
    const cases: [string, () => unknown, (dialog: HTMLElement) => void][] = [
      [
        "failed",
        () => {
          throw { status: 503, code: "unavailable", message: "Down." };
        },
        (dialog) => expect(within(dialog).getByRole("alert")).toHaveTextContent(batesFailedSentence)],
      ["loaded", () => ({ items: [first], total: 1 }), (dialog) => expect(within(dialog).getByDisplayValue("41")).toBeInTheDocument()],
    ];
    for (const [, list, check] of cases) {
      let release: (answer: () => unknown) => void = () => undefined;
      const listed = new Promise<() => unknown>((resolve) => (release = resolve));
      shell = installFakeBridge({
        commands: { api_request: (args) => (String((args as { path: string }).path).endsWith("/productions") ? listed.then((answer) => answer()) : detail([item("1")])) },
      });
      const { unmount } = mount(<ProductionItem ctx={context()} id="p1" mode="tab" />);
      fireEvent.click(await screen.findByRole("button", { name: "Assign Bates" }));
      const dialog = await screen.findByRole("dialog");
      expect(within(dialog).getByRole("status")).toHaveTextContent(batesLoadingSentence);
      expect(within(dialog).getByRole("button", { name: "Assign" })).toBeDisabled();
      release(list);
      await waitFor(() => check(screen.getByRole("dialog")));
      unmount();
      shell.uninstall();
    }
  });

  it("shows no buttons in compact mode", async () => {
    shell = serve(detail([item("1")]));
    mount(<ProductionItem ctx={context()} id="p1" mode="compact" />);
    await screen.findByRole("toolbar", { name: "Second production" });
    expect(screen.queryByRole("button", { name: "Assign Bates" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Export log" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Add documents" })).toBeNull();
  });
});

describe("the pleading item", () => {
  afterEach(() => cleanup());

  it("shows Opening… until the pleading arrives", () => {
    const shell = installFakeBridge({ commands: { api_request: () => new Promise(() => undefined) } });
    render(
      <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
        <PleadingItem ctx={context()} id="plead_1" mode="tab" />
      </QueryClientProvider>,
    );
    expect(screen.getByRole("status")).toHaveTextContent("Opening…");
    shell.uninstall();
  });

  const answer = { id: "a", label: "Answer" };
  const count = [{ id: "2", label: "Count 2" }];
  it.each([
    ["an allegation with an answer", {}, { type: "ALLEGATION", counts: [] }, answer, { respond: true, linkCounts: true, linkFacts: true }],
    ["an allegation without an answer", {}, { type: "ALLEGATION", counts: [] }, null, { respond: false, linkCounts: true, linkFacts: true }],
    ["a motion's paragraph", {}, { type: null, counts: [] }, answer, { respond: false, linkCounts: false, linkFacts: false }],
    ["a motion's paragraph with a count", {}, { type: null, counts: count }, answer, { respond: false, linkCounts: true, linkFacts: false }],
    ["a closed case", { readOnly: true }, { type: "ALLEGATION", counts: count }, answer, { respond: false, linkCounts: false, linkFacts: false }],
    ["facts only", { can: (c: string) => c === "fact.edit" }, { type: "ALLEGATION", counts: [] }, answer, { respond: false, linkCounts: false, linkFacts: true }],
  ] as const)("paragraph rights: %s", (_, over, paragraph, answerRef, expected) => {
    expect(paragraphRights(context(over), paragraph as never, answerRef)).toEqual(expected);
  });
});

describe("the pleadings area", () => {
  afterEach(() => cleanup());
  const ref = (id: string, label: string) => ({ id, label });
  const summary = (id: string, kind: string, respondsTo: { id: string; label: string } | null) => ({
    id, title: `${kind} title`, kind, filedAt: null, court: null, docketNo: null, paragraphs: 0, respondsTo, evidenceId: null,
  });
  const responseRow = (allegation: string, kind: string) => ({
    answer: ref("a", "Answer"), complaint: ref("c", "Complaint"), allegation: { id: allegation, number: allegation.slice(1), text: `Allegation ${allegation}` },
    response: null, kind, confirmed: true, note: null,
  });
  const replies: Record<string, unknown> = {
    "/pleadings": { items: [summary("c", "COMPLAINT", null), summary("a", "ANSWER", ref("c", "Complaint"))], total: 2 },
    "/pleadings/responses": { items: [responseRow("p1", "DENIED"), responseRow("p2", "DENIED"), responseRow("p3", "ADMITTED"), responseRow("p4", "NOT_ANSWERED")], total: 4, defenses: [] },
    "/pleadings/matrix": { items: [], total: 0, paragraphsWithoutFacts: 0 },
    "/pleadings/c": { ...summary("c", "COMPLAINT", null), notes: null, paragraphList: [] },
  };

  it("counts the responses per kind in the choice and sets it back when the tab changes", async () => {
    const shell = installFakeBridge({
      commands: { api_request: (args) => replies[String((args as { path: string }).path).replace("/api/v1/matters/m", "")] ?? { items: [], total: 0 } },
    });
    render(
      <QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>
        <PleadingsArea ctx={context()} />
      </QueryClientProvider>,
    );
    fireEvent.click(await screen.findByRole("tab", { name: /Responses/ }));
    const choice = (await screen.findByRole("combobox", { name: "Response" })) as HTMLSelectElement;
    expect([...choice.options].map((option) => option.text)).toEqual(["All responses", "Admit (1)", "Deny (2)"]);
    fireEvent.change(choice, { target: { value: "DENIED" } });
    expect(choice.value).toBe("DENIED");
    fireEvent.click(screen.getByRole("tab", { name: /Matrix/ }));
    expect((screen.getByRole("combobox", { name: "Response" }) as HTMLSelectElement).value).toBe("all");
    shell.uninstall();
  });
});
