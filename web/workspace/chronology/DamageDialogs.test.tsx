import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { FakeBridge } from "../../bridge/testing";
import { toastStore } from "../../shell";
import { undoLast, undoStack } from "../../shell/kit";
import { demoRoutes, harrow, installDemoShell, renderWindow } from "../../shell/testing/windowFixtures";
import { useDamageActions } from "./damageActions";
import { AddDamageDialog, DamageInputsDialog, EditDamageDialog } from "./DamageDialogs";
import { damageMenu } from "./damageModel";
import { damageView, type DamageLine } from "./data";

let shell: FakeBridge;
afterEach(() => {
  cleanup();
  shell.uninstall();
});

const base = `/api/v1/matters/${harrow.id}`;
const raw = {
  id: "d1",
  code: "DMG-001",
  category: "OTHER",
  theory: "Unpaid invoice",
  formula: "[Invoice amount] − [Payments received]",
  amountClaimed: "800.00",
  currency: "USD",
  version: "4",
  counts: [],
  evidence: [],
  witnesses: [],
  inputs: [
    { ordinal: 1, label: "Invoice amount", value: "1,250.00", unit: "USD", evidence: null, note: null },
    { ordinal: 2, label: "Payments received", value: "400", unit: "USD", evidence: null, note: null },
    { ordinal: 3, label: "Credit", value: "50", unit: "USD", evidence: null, note: null },
  ],
};

// Writes answered with the line at the next version; `fail` names the ones refused.
function recordingRoutes(paths: string[], fail: Record<string, unknown> = {}) {
  let version = 4;
  const answer = (key: string) => () => {
    if (fail[key]) throw fail[key];
    version += 1;
    // A new input gets ordinal 7 from the service, whatever was asked.
    const inputs = key.startsWith("POST") && key.endsWith("/inputs") ? [...raw.inputs, { ordinal: 7, label: "Late fee", value: "25", unit: "USD", evidence: null, note: null }] : raw.inputs;
    return { ...raw, inputs, version: String(version) };
  };
  const routes: Record<string, unknown> = { [`GET ${base}/damages`]: { items: [raw], total: 1 } };
  for (const path of paths) routes[path] = answer(path);
  return routes;
}

// Every write the window sent, as "METHOD path body".
const writes = () =>
  shell
    .invocations("api_request")
    .filter((args) => args.method !== "GET")
    .map((args) => `${String(args.method)} ${String(args.path)} ${JSON.stringify(args.body ?? {})}`);

function Harness({ line, dialog }: { line: DamageLine; dialog: "inputs" | "edit" | "add" }) {
  const actions = useDamageActions(harrow.id);
  const close = () => document.body.setAttribute("data-closed", "yes");
  if (dialog === "inputs") return <DamageInputsDialog line={line} actions={actions} onClose={close} />;
  if (dialog === "edit") return <EditDamageDialog line={line} counts={[1, 2, 3]} actions={actions} onClose={close} />;
  return <AddDamageDialog counts={[1, 3, 2]} actions={actions} onClose={close} />;
}

const field = (name: string) => screen.getByRole("textbox", { name }) as HTMLInputElement;
const type = (name: string, value: string) => fireEvent.change(field(name), { target: { value } });
const submit = (label: string) => screen.getByRole("button", { name: label });

describe("the damage inputs dialog", () => {
  it("recomputes the figure as rows change, saves in order, and undoes in the opposite order with the service's ordinal", async () => {
    const routes = recordingRoutes([`DELETE ${base}/damages/d1/inputs/3`, `PATCH ${base}/damages/d1/inputs/2`, `POST ${base}/damages/d1/inputs`, `PATCH ${base}/damages/d1`, `DELETE ${base}/damages/d1/inputs/7`]);
    shell = installDemoShell(demoRoutes(routes as never));
    document.body.removeAttribute("data-closed");
    renderWindow(<Harness line={damageView(raw)} dialog="inputs" />);
    const before = undoStack.get().length;

    expect(screen.getByTestId("inputs-figure")).toHaveTextContent("$850.00");
    const box = screen.getByRole("checkbox", { name: "Set claimed amount to $850.00" });
    expect(box).not.toBeChecked();

    fireEvent.click(screen.getByRole("button", { name: "Remove Credit" }));
    type("Value 2", "n/a");
    expect(screen.getByTestId("inputs-figure")).toHaveTextContent("—");
    expect(screen.getByTestId("inputs-figure")).toHaveAttribute("title", "“Payments received” is not a number.");
    type("Value 2", "300");
    expect(screen.getByTestId("inputs-figure")).toHaveTextContent("$950.00");

    fireEvent.click(screen.getByRole("button", { name: "Add Input" }));
    expect(submit("Save")).toBeDisabled();
    type("Input 3", " Late fee ");
    type("Value 3", "25");
    fireEvent.click(screen.getByRole("checkbox", { name: "Set claimed amount to $950.00" }));
    fireEvent.click(submit("Save"));

    await waitFor(() => expect(document.body).toHaveAttribute("data-closed", "yes"));
    expect(writes()).toEqual([
      `DELETE ${base}/damages/d1/inputs/3 {}`,
      `PATCH ${base}/damages/d1/inputs/2 {"value":"300"}`,
      `POST ${base}/damages/d1/inputs {"label":"Late fee","value":"25","unit":"USD","evidenceCode":null,"note":null,"ordinal":4}`,
      `PATCH ${base}/damages/d1 {"amountClaimed":"950.00","ifVersion":"7"}`,
    ]);
    expect(undoStack.get().length).toBe(before + 1);

    const saved = writes().length;
    // Undo walks the history only while no text field has the focus.
    (document.activeElement as HTMLElement | null)?.blur();
    await undoLast();
    expect(writes().slice(saved)).toEqual([
      `DELETE ${base}/damages/d1/inputs/7 {}`,
      `PATCH ${base}/damages/d1/inputs/2 {"value":"400"}`,
      `POST ${base}/damages/d1/inputs {"label":"Credit","value":"50","unit":"USD","evidenceCode":null,"note":null,"ordinal":3}`,
      `PATCH ${base}/damages/d1 {"amountClaimed":"800.00","ifVersion":"11"}`,
    ]);
  });

  it("stops at the first refused request, keeps the dialog and what was typed, and offers no undo", async () => {
    const refused = { status: 422, code: "invalid", message: "That value is too long." };
    const routes = recordingRoutes([`DELETE ${base}/damages/d1/inputs/3`, `PATCH ${base}/damages/d1/inputs/2`, `POST ${base}/damages/d1/inputs`], {
      [`PATCH ${base}/damages/d1/inputs/2`]: refused,
    });
    shell = installDemoShell(demoRoutes(routes as never));
    document.body.removeAttribute("data-closed");
    renderWindow(<Harness line={damageView(raw)} dialog="inputs" />);
    const before = undoStack.get().length;

    fireEvent.click(screen.getByRole("button", { name: "Remove Credit" }));
    type("Value 2", "300");
    fireEvent.click(screen.getByRole("button", { name: "Add Input" }));
    type("Input 3", "Late fee");
    type("Value 3", "25");
    fireEvent.click(submit("Save"));

    await waitFor(() => expect(toastStore.get().map((t) => [t.text, t.tone])).toContainEqual(["That value is too long.", "error"]));
    expect(writes().map((c) => c.split(" {")[0])).toEqual([`DELETE ${base}/damages/d1/inputs/3`, `PATCH ${base}/damages/d1/inputs/2`]);
    expect(document.body).not.toHaveAttribute("data-closed");
    expect(field("Value 2").value).toBe("300");
    expect(undoStack.get().length).toBe(before);
  });
});

describe("the add and edit dialogs", () => {
  it("adds a line only with an item, its counts ascending and blank notes as null", async () => {
    const routes = recordingRoutes([`POST ${base}/damages`]);
    shell = installDemoShell(demoRoutes(routes as never));
    renderWindow(<Harness line={damageView(raw)} dialog="add" />);
    expect(submit("Add")).toBeDisabled();
    fireEvent.change(screen.getByRole("textbox", { name: /^Item/ }), { target: { value: "  Cover premium " } });
    fireEvent.click(screen.getByRole("checkbox", { name: "Count III" }));
    fireEvent.click(screen.getByRole("checkbox", { name: "Count I" }));
    fireEvent.click(submit("Add"));
    await waitFor(() => expect(writes()).toHaveLength(1));
    expect(JSON.parse(writes()[0].slice(writes()[0].indexOf("{")))).toEqual({ category: "OTHER", theory: "Cover premium", claimantText: null, countNumbers: [1, 3], expertNeeded: false, notes: null });
  });

  it("refuses a bad amount, sends only what changed, and offers no claimed amount without inputs", async () => {
    const routes = recordingRoutes([`PATCH ${base}/damages/d1`]);
    shell = installDemoShell(demoRoutes(routes as never));
    renderWindow(<Harness line={damageView({ ...raw, inputs: [], amountClaimed: null, calculation: "Per the invoice" })} dialog="edit" />);
    expect(screen.getByText("Record the inputs behind a figure first.")).toBeInTheDocument();
    expect(screen.queryByRole("textbox", { name: /Claimed amount/ })).toBeNull();

    const low = within(screen.getByText("Range low").closest("label")!).getByRole("textbox");
    fireEvent.change(low, { target: { value: "12.345" } });
    expect(submit("Save")).toBeDisabled();
    expect(low.closest(".chronology-bad")).not.toBeNull();
    fireEvent.change(low, { target: { value: "$1,200" } });
    fireEvent.click(submit("Save"));
    await waitFor(() => expect(writes()).toEqual([`PATCH ${base}/damages/d1 {"amountMin":"1200.00","ifVersion":"4"}`]));
  });
});

describe("the damages menu", () => {
  const context = (rights: { canEdit: boolean; canApprove: boolean; approveRight: boolean }) => ({
    ...rights,
    canAsk: true,
    canDelete: (lines: readonly DamageLine[]) => lines.every((l) => (l.attorneyApproved ? rights.approveRight : rights.canEdit)),
    edit: () => {},
    editInputs: () => {},
    approve: () => {},
    ask: () => {},
    copy: () => {},
    remove: () => {},
  });
  const labels = (items: ReturnType<typeof damageMenu>) => items.map((item) => (item === "sep" ? "—" : item.label));
  const plain = damageView(raw);
  const approved = damageView({ ...raw, id: "d2", attorneyApproved: true });

  it.each([
    ["an editor on one line", context({ canEdit: true, canApprove: false, approveRight: false }), [plain], ["Edit Item…", "Edit Inputs…", "Ask AI About This", "—", "Copy", "—", "Delete Item…"]],
    ["an approver on an approved line", context({ canEdit: true, canApprove: true, approveRight: true }), [approved], ["Edit Item…", "Edit Inputs…", "Withdraw Approval", "Ask AI About This", "—", "Copy", "—", "Delete Item…"]],
    ["an editor without approval over a selection holding an approved line", context({ canEdit: true, canApprove: false, approveRight: false }), [plain, approved], ["Copy"]],
    ["an editor over two plain lines", context({ canEdit: true, canApprove: false, approveRight: false }), [plain, { ...plain, id: "d3" }], ["Copy", "—", "Delete 2 Items…"]],
  ])("offers %s what they may do", (_, ctx, selection, expected) => {
    expect(labels(damageMenu(ctx, selection))).toEqual(expected);
  });
});
