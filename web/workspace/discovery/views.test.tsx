import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../bridge/testing";
import type { AreaContext } from "../../shell";
import { testAreaContext } from "../../shell/testing/areaContext";
import type { MenuAction, MenuItem } from "../../shell/kit";
import { DisclosureItem } from "./DisclosureItem";
import { GapInspector } from "./GapsArea";
import type { GapActions, GapView } from "./gaps";
import { disclosureMenu, gapMenu, requestSetMenu } from "./menus";
import { RequestSetItem } from "./RequestSetItem";
import type { RequestSetRow } from "./requests";

const context = (over: Partial<AreaContext> = {}): AreaContext => testAreaContext({ matterId: "m", can: () => true, ...over });

const labels = (items: MenuItem[]) => items.map((item) => (item === "sep" ? "—" : (item as MenuAction).label + ((item as MenuAction).disabled ? " (off)" : "")));

const gap = (id: string, status: GapView["status"]) => ({ id, title: `Gap ${id}`, status }) as GapView;
const noop = { setStatus: vi.fn(), edit: vi.fn(), remove: vi.fn(), askAi: vi.fn(), copy: vi.fn() };

describe("menus", () => {
  it.each([
    ["two open and one resolved", {}, [gap("a", "OPEN"), gap("b", "OPEN"), gap("c", "RESOLVED")], ["Mark 2 Resolved", "Mark In Progress", "Close Without Fixing", "Reopen", "Edit Gap… (off)", "Remove Gap… (off)", "—", "Copy 3 Gaps"]],
    ["one in progress", {}, [gap("a", "IN_PROGRESS")], ["Mark Resolved", "Close Without Fixing", "Edit Gap…", "Remove Gap…", "—", "Ask AI About This", "—", "Copy Gap"]],
    ["read-only", { readOnly: true }, [gap("a", "OPEN")], ["Ask AI About This", "—", "Copy Gap"]],
  ])("gaps: %s", (_, over, selected, expected) => {
    expect(labels(gapMenu(context(over), selected, noop))).toEqual(expected);
  });

  it("offers set items only with the right and one set, and export even read-only", () => {
    const open = { id: "r", respondedAt: null } as RequestSetRow;
    const on = { markAnswered: vi.fn(), edit: vi.fn() };
    expect(labels(requestSetMenu(context(), [open], on))).toEqual(["Mark Answered", "Edit Set…"]);
    expect(labels(requestSetMenu(context(), [{ ...open, respondedAt: "2024-01-02" }], on))).toEqual(["Edit Set…"]);
    expect(requestSetMenu(context({ readOnly: true }), [open], on)).toEqual([]);
    expect(requestSetMenu(context(), [open, { ...open, id: "s" }], on)).toEqual([]);
    const row = { id: "draft" } as never;
    expect(labels(disclosureMenu(context({ readOnly: true }), [row], vi.fn()))).toEqual(["Export…"]);
    expect(disclosureMenu(context({ can: (c) => c !== "disclosure.export" }), [row], vi.fn())).toEqual([]);
  });
});

describe("item views", () => {
  let shell: FakeBridge | undefined;
  afterEach(() => shell?.uninstall());
  const mount = (node: React.ReactNode) =>
    render(<QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>{node}</QueryClientProvider>);

  it("shows Opening… until the set arrives", () => {
    shell = installFakeBridge({ commands: { api_request: () => new Promise(() => undefined) } });
    mount(<RequestSetItem ctx={context()} id="req_1" mode="tab" />);
    expect(screen.getByRole("status")).toHaveTextContent("Opening…");
  });

  it("shows Not found for a disclosure other than the draft", async () => {
    shell = installFakeBridge({ commands: { api_request: () => ({}) } });
    mount(<DisclosureItem ctx={context()} id="other" mode="tab" />);
    expect(await screen.findByText("Not found")).toBeInTheDocument();
    expect(shell.invocations("api_request")).toEqual([]);
  });
});

describe("the gap inspector's links", () => {
  afterEach(() => cleanup());
  const full = (count: GapView["count"]): GapView => ({
    ...gap("g1", "OPEN"),
    kind: "MISSING_EVIDENCE",
    description: "",
    suggestedAction: null,
    severity: "HIGH",
    aiGenerated: false,
    assignee: null,
    createdAt: "2026-03-01T00:00:00Z",
    count,
    element: null,
    fact: null,
    person: null,
  });
  it("opens a count by its number, the sidebar's tab, and offers no link when the label names none", () => {
    const ctx = context();
    const actions = {} as GapActions;
    const { unmount } = render(<GapInspector ctx={ctx} gap={full({ id: "cnt_hfs_02", label: "Count 2 · Fraud" })} actions={actions} onEdit={vi.fn()} />);
    fireEvent.click(screen.getByText("Count 2 · Fraud"));
    expect(ctx.openItem).toHaveBeenCalledWith("count", "2", "Count 2 · Fraud");
    unmount();
    render(<GapInspector ctx={ctx} gap={full({ id: "cnt_hfs_02", label: "Fraud" })} actions={actions} onEdit={vi.fn()} />);
    expect(screen.queryByText("Fraud")).toBeNull();
  });
});
