import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { afterEach, describe, expect, it } from "vitest";
import type { FakeBridge } from "../../bridge/testing";
import { toastStore } from "../../shell";
import { redoLast, redoStack, undoLast, undoStack } from "../../shell/kit";
import { giveElementsAViewport } from "../../shell/testing/layout";
import { closedMatter, deferred, demoRoutes, harrow, installDemoShell, me, renderWindow, summary } from "../../shell/testing/windowFixtures";
import { FirmPane } from "./FirmPane";

giveElementsAViewport();

const manager = { ...harrow, capabilities: [...harrow.capabilities, "firm.manage", "user.manage", "matter.manage"] };
const firmPath = `/api/v1/matters/${harrow.id}/firm`;
const screensPath = `/api/v1/matters/${harrow.id}/screens`;

const people = [
  { id: "u1", name: "Dana Okafor", email: "dana@wexley.example", role: "ADMINISTRATOR", status: "ACTIVE", mfaEnabled: true, lastActiveAt: "2026-03-01T10:00:00Z" },
  { id: "u2", name: "Sam Ito", email: "sam@wexley.example", role: "PARALEGAL", status: "INVITED", mfaEnabled: false, lastActiveAt: null },
  { id: "u3", name: "Ezra Quill", email: "ezra@experts.example", role: "EXPERT", status: "ACTIVE", mfaEnabled: false, lastActiveAt: null },
];

let shell: FakeBridge;
let firm: { id: string; name: string; address: string | null; phone: string | null };
let screens: Record<string, unknown>[];
let nextScreen: number;

function install(matter = manager, extra: Record<string, unknown> = {}) {
  firm = { id: "f1", name: "Wexley & Rook LLP", address: "12 Front Street\nWilmington", phone: null };
  screens = [];
  nextScreen = 1;
  shell = installDemoShell(
    demoRoutes({
      [`GET /api/v1/matters/${harrow.id}`]: matter,
      [`GET ${firmPath}`]: () => firm,
      [`PATCH ${firmPath}`]: ({ body }: Record<string, unknown>) => (firm = { ...firm, ...(body as object) }),
      [`GET ${firmPath}/people`]: { items: people, total: people.length },
      [`POST ${firmPath}/people`]: ({ body }: Record<string, unknown>) => ({ ...people[1], ...(body as object), id: "u9" }),
      [`PATCH ${firmPath}/people/u2`]: ({ body }: Record<string, unknown>) => ({ ...people[1], ...(body as object) }),
      [`DELETE ${firmPath}/people/u3`]: { ok: true },
      [`GET ${screensPath}`]: () => ({ items: screens, total: screens.length }),
      [`POST ${screensPath}`]: ({ body }: Record<string, unknown>) => {
        const made = { id: `s${nextScreen++}`, userName: "Sam Ito", documentCode: null, documentTitle: null, evidenceId: null, confidentiality: null, setBy: "Dana Okafor", setOn: "2026-03-02T09:00:00Z", ...(body as object) };
        screens.push(made);
        return made;
      },
      [`DELETE ${screensPath}/s1`]: () => void screens.splice(0, 1),
      [`DELETE ${screensPath}/s2`]: () => void screens.splice(0, 1),
      ...extra,
    }),
  );
}

const sent = (method: string) => shell.invocations("api_request").filter((call) => call.method === method);
const toastTexts = () => toastStore.get().map((toast) => toast.text);
const row = (name: string) => screen.getByText(name).closest("[role=row]") as HTMLElement;
const sheet = () => screen.getByRole("dialog");

afterEach(() => {
  cleanup();
  shell.uninstall();
  toastStore.set([]);
  undoStack.set([]);
  redoStack.set([]);
});

describe("the case the Firm pane works on", () => {
  it("is the first open case, says when there is none, and takes a given case even when closed", async () => {
    install();
    renderWindow(<FirmPane focusMatter={null} />);
    expect(await screen.findByText(`Ethical walls · ${harrow.name}`)).toBeInTheDocument();
    cleanup();
    shell.uninstall();

    install(manager, { "GET /api/v1/matters": { matters: [summary(closedMatter)] } });
    renderWindow(<FirmPane focusMatter={null} />);
    expect(await screen.findByText("No open cases")).toBeInTheDocument();
    cleanup();

    renderWindow(<FirmPane focusMatter={closedMatter.id} />);
    expect(await screen.findByText(`Ethical walls · ${closedMatter.name}`)).toBeInTheDocument();
  });

  it("shows every section as set by an administrator, without actions, to a user lacking the capabilities", async () => {
    install(harrow);
    renderWindow(<FirmPane focusMatter={harrow.id} />);
    await screen.findByText("Sam Ito");
    expect(screen.getAllByText("Set by an administrator")).toHaveLength(3);
    expect(screen.queryByRole("button")).toBeNull();
    await userEvent.pointer({ keys: "[MouseRight]", target: row("Sam Ito") });
    expect(screen.queryByRole("menuitem")).toBeNull();
  });
});

describe("the firm's details", () => {
  it("closes without a request when nothing changed, sends only the address, and Undo sends the old address", async () => {
    install();
    renderWindow(<FirmPane focusMatter={harrow.id} />);
    fireEvent.click(await screen.findByRole("button", { name: "Edit…" }));
    fireEvent.submit(sheet());
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(sent("PATCH")).toEqual([]);

    fireEvent.click(screen.getByRole("button", { name: "Edit…" }));
    fireEvent.change(within(sheet()).getByRole("textbox", { name: /Address/ }), { target: { value: " 1 Market St " } });
    fireEvent.submit(sheet());
    await waitFor(() => expect(screen.queryByRole("dialog")).toBeNull());
    expect(await screen.findByText("1 Market St")).toBeInTheDocument();
    await act(() => undoLast());
    expect(sent("PATCH").map((call) => call.body)).toEqual([{ address: "1 Market St" }, { address: "12 Front Street\nWilmington" }]);
    expect(toastTexts()).toEqual(["Changed firm details", "Undid changed firm details"]);
  });

  it("keeps the sheet and its input when the service refuses", async () => {
    install(manager, { [`PATCH ${firmPath}`]: () => Promise.reject({ status: 409, code: "conflict", message: "Someone else changed the firm's details." }) });
    renderWindow(<FirmPane focusMatter={harrow.id} />);
    fireEvent.click(await screen.findByRole("button", { name: "Edit…" }));
    const name = within(sheet()).getByRole("textbox", { name: "Name" });
    fireEvent.change(name, { target: { value: "Rook LLP" } });
    fireEvent.change(name, { target: { value: "  " } });
    expect(within(sheet()).getByRole("button", { name: "Save" })).toBeDisabled();
    fireEvent.change(name, { target: { value: "Rook LLP" } });
    fireEvent.submit(sheet());
    await waitFor(() => expect(toastTexts()).toEqual(["Someone else changed the firm's details."]));
    expect(within(sheet()).getByRole("textbox", { name: "Name" })).toHaveValue("Rook LLP");
  });
});

describe("people and roles", () => {
  it("invites with the address trimmed and in lower case, once it has a dot after the @", async () => {
    install();
    renderWindow(<FirmPane focusMatter={harrow.id} />);
    fireEvent.click(await screen.findByRole("button", { name: "Invite person…" }));
    const send = within(sheet()).getByRole("button", { name: "Send invitation" });
    fireEvent.change(within(sheet()).getByRole("textbox", { name: "Name" }), { target: { value: " Lee Park " } });
    fireEvent.change(within(sheet()).getByRole("textbox", { name: "Email" }), { target: { value: " Lee.Park@Wexley" } });
    expect(send).toBeDisabled();
    fireEvent.change(within(sheet()).getByRole("textbox", { name: "Email" }), { target: { value: " Lee.Park@Wexley.Example " } });
    fireEvent.click(send);
    await waitFor(() => expect(toastTexts()).toEqual(["Invited Lee Park"]));
    expect(sent("POST").map((call) => call.body)).toEqual([{ name: "Lee Park", email: "lee.park@wexley.example", role: "ATTORNEY" }]);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("offers no deactivation on one's own row, nor on any row until the user is known, no role change for an expert, and deactivates after asking", async () => {
    const signedIn = deferred();
    install(manager, { "GET /api/v1/me": () => signedIn.promise });
    const user = userEvent.setup();
    renderWindow(<FirmPane focusMatter={harrow.id} />);
    await screen.findByText("Ezra Quill");
    const menuLabels = () => within(screen.getByRole("menu")).getAllByRole("menuitem").map((item) => item.querySelector(".label")?.textContent);

    await user.pointer({ keys: "[MouseRight]", target: row("Dana Okafor") });
    expect(menuLabels()).toEqual(["Open", "Change Role on This Case…"]);
    await user.keyboard("{Escape}");
    await act(async () => signedIn.resolve(me));

    await user.pointer({ keys: "[MouseRight]", target: row("Dana Okafor") });
    expect(menuLabels()).toEqual(["Open", "Change Role on This Case…"]);
    await user.keyboard("{Escape}");
    await user.pointer({ keys: "[MouseRight]", target: row("Ezra Quill") });
    expect(menuLabels()).toEqual(["Open", "Deactivate Account…"]);
    await user.keyboard("{Escape}");
    await user.dblClick(row("Ezra Quill"));
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(screen.queryByRole("button", { name: "Change role on this case…" })).toBeNull();
    expect(within(row("Sam Ito")).getByText("Invited")).toHaveClass("pill amber");
    expect(within(row("Ezra Quill")).getByText("Expert")).toBeInTheDocument();

    await user.pointer({ keys: "[MouseRight]", target: row("Ezra Quill") });
    await user.click(screen.getByText("Deactivate Account…"));
    expect(sheet()).toHaveAccessibleName("Deactivate Ezra Quill?");
    fireEvent.submit(sheet());
    await waitFor(() => expect(toastTexts()).toEqual(["Deactivated Ezra Quill"]));
    expect(sent("DELETE").map((call) => [call.path, call.body])).toEqual([[`${firmPath}/people/u3`, null]]);
  });

  it("sends a role change even when the role stays, and says so", async () => {
    install();
    const user = userEvent.setup();
    renderWindow(<FirmPane focusMatter={harrow.id} />);
    await user.click(await screen.findByText("Sam Ito"));
    await user.click(screen.getByRole("button", { name: "Change role on this case…" }));
    expect(sheet()).toHaveAccessibleName("Sam Ito: role on this case");
    fireEvent.submit(sheet());
    await waitFor(() => expect(toastTexts()).toEqual(["Made Sam Ito paralegal on this case"]));
    expect(sent("PATCH").map((call) => [call.path, call.body])).toEqual([[`${firmPath}/people/u2`, { role: "PARALEGAL" }]]);
  });
});

describe("ethical walls", () => {
  it("shows a level as an amber pill, and an unknown or public level as a dash", async () => {
    install();
    screens.push(
      { id: "a", userId: "u2", userName: "Sam Ito", evidenceId: null, documentCode: null, documentTitle: null, confidentiality: "AEO", reason: "r", setBy: null, setOn: "2026-01-01T00:00:00Z" },
      { id: "b", userId: "u3", userName: "Ezra Quill", evidenceId: null, documentCode: null, documentTitle: null, confidentiality: "PUBLIC", reason: "r", setBy: null, setOn: "2026-01-01T00:00:00Z" },
    );
    renderWindow(<FirmPane focusMatter={harrow.id} />);
    expect(await screen.findByText("Attorneys’ eyes only")).toHaveClass("pill amber");
    const walls = within(screen.getByRole("grid", { name: "Ethical walls" }));
    expect(within(walls.getByText("Ezra Quill").closest("[role=row]") as HTMLElement).getAllByRole("gridcell")[1]).toHaveTextContent("—");
  });

  it("sets a wall on a level; Undo lifts it, Redo sets a new one, and a further Undo lifts that one", async () => {
    install();
    const user = userEvent.setup();
    renderWindow(<FirmPane focusMatter={harrow.id} />);
    await user.click(await screen.findByRole("button", { name: "Screen someone…" }));
    const select = (name: string | RegExp, value: string) => fireEvent.change(within(sheet()).getByRole("combobox", { name }), { target: { value } });
    select("Who is screened", "u2");
    select("Document", "e2");
    select(/^Screen from/, "level");
    select("Level", "HIGHLY_CONFIDENTIAL");
    fireEvent.change(within(sheet()).getByRole("textbox", { name: /Reason/ }), { target: { value: " Opposing counsel's cousin " } });
    fireEvent.submit(sheet());
    // The sheet's own level choice reads the same until it closes: look for the wall's row.
    await waitFor(() => expect(screen.getByRole("grid", { name: "Ethical walls" })).toHaveTextContent("Highly confidential"));
    expect(sent("POST").map((call) => call.body)).toEqual([{ userId: "u2", confidentiality: "HIGHLY_CONFIDENTIAL", reason: "Opposing counsel's cousin" }]);

    await act(() => undoLast());
    await act(() => redoLast());
    await act(() => undoLast());
    expect(sent("POST")).toHaveLength(2);
    expect(sent("DELETE").map((call) => call.path)).toEqual([`${screensPath}/s1`, `${screensPath}/s2`]);
    expect(toastTexts().slice(-3)).toEqual(["Undid set an ethical wall", "Redid set an ethical wall", "Undid set an ethical wall"]);
  });

  it("lifts the selected wall after asking, naming what it kept the person from", async () => {
    install();
    screens.push({ id: "s1", userId: "u2", userName: "Sam Ito", evidenceId: "e2", documentCode: "HFS-0002", documentTitle: "Inspection report", confidentiality: null, reason: "r", setBy: "Dana Okafor", setOn: "2026-01-01T00:00:00Z" });
    const user = userEvent.setup();
    renderWindow(<FirmPane focusMatter={harrow.id} />);
    await user.click(await screen.findByText("Inspection report"));
    await user.click(screen.getByRole("button", { name: "Lift…" }));
    expect(sheet()).toHaveAccessibleName("Lift the wall on Sam Ito?");
    expect(sheet()).toHaveTextContent("HFS-0002 Inspection report");
    fireEvent.submit(sheet());
    await waitFor(() => expect(toastTexts()).toEqual(["Lifted an ethical wall"]));
    expect(await screen.findByText("No walls")).toBeInTheDocument();
  });
});
