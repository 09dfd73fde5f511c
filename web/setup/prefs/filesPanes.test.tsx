import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { rejectWith, type FakeBridge } from "../../bridge/testing";
import { toastStore } from "../../shell";
import { giveElementsAViewport } from "../../shell/testing/layout";
import { closedMatter, deferred, demoRoutes, harrow, installDemoShell, renderWindow, summary } from "../../shell/testing/windowFixtures";
import { caseFolderKey } from "../../workspace/caseFolder";
import { AiUsagePane } from "./AiUsagePane";
import { ConnectionsPane, integrationsPollMs } from "./ConnectionsPane";
import { FilesPane } from "./FilesPane";

giveElementsAViewport();

const manager = { ...harrow, capabilities: [...harrow.capabilities, "firm.manage"] };
const westmarch = { ...harrow, id: "m-west", name: "Westmarch Holdings v. Peel" };
const settingsPath = `/api/v1/matters/${harrow.id}/files-settings`;

let shell: FakeBridge;
let settings: Record<string, unknown>;

function install(matter = manager, routes: Record<string, unknown> = {}, commands: Record<string, unknown> = {}) {
  settings = { allowFirmDrive: true, defaultFileLocation: "ASK", composerDraftLocation: "FIRM_DRIVE", aiOnLocalFiles: false, fingerprintCheck: "OPEN", shareLabel: null };
  shell = installDemoShell(
    demoRoutes({
      "GET /api/v1/matters": { matters: [summary(harrow), summary(closedMatter), summary(westmarch)] },
      [`GET /api/v1/matters/${harrow.id}`]: matter,
      [`GET ${settingsPath}`]: () => settings,
      [`PATCH ${settingsPath}`]: ({ body }: Record<string, unknown>) => (settings = { ...settings, ...(body as object) }),
      ...routes,
    }),
    { commands: { open_web: null, drive_allow: null, drive_status: { online: true, writable: true, files: 3, bytes: 2_500_000 }, ...commands } },
  );
}

const sent = (method: string) => shell.invocations("api_request").filter((call) => call.method === method);
const toastTexts = () => toastStore.get().map((toast) => `${toast.tone}:${toast.text}`);
const card = (matterId: string) => within(screen.getByTestId("files-pane").querySelector(`[data-matter-id="${matterId}"]`) as HTMLElement);

afterEach(() => {
  cleanup();
  shell.uninstall();
  toastStore.set([]);
  localStorage.clear();
  vi.useRealTimers();
});

describe("the Files pane", () => {
  it("lists the open cases' folders, highlights the given case, and chooses and clears a folder", async () => {
    install(manager, {}, {});
    shell.answerOp("dialog.open", "/srv/firm/Westmarch");
    localStorage.setItem(caseFolderKey(harrow.id), "/srv/firm/Harrow");
    renderWindow(<FilesPane focusMatter={westmarch.id} />);
    await waitFor(() => expect(card(harrow.id).getByText("Online · 2.4 MB")).toHaveClass("pill green"));
    expect(screen.getAllByTestId("case-folder").map((row) => row.dataset.matterId)).toEqual([harrow.id, westmarch.id]);
    expect(screen.getByTestId("files-pane").querySelector(".prefs-case.hl")).toHaveAttribute("data-matter-id", westmarch.id);
    expect(card(westmarch.id).getByText("Not set on this computer")).toBeInTheDocument();

    fireEvent.click(card(westmarch.id).getByRole("button", { name: "Choose…" }));
    expect(await card(westmarch.id).findByText("/srv/firm/Westmarch")).toHaveAttribute("title", "/srv/firm/Westmarch");
    expect(shell.invocations("drive_allow")).toEqual([{ root: "/srv/firm/Westmarch" }]);
    await waitFor(() => expect(card(westmarch.id).getByText(/^Online/)).toBeInTheDocument());

    fireEvent.click(card(harrow.id).getByRole("button", { name: "Clear" }));
    expect(card(harrow.id).getByText("Not set on this computer")).toBeInTheDocument();
    expect(card(harrow.id).queryByText(/^Online/)).toBeNull();
    expect(card(harrow.id).queryByRole("button", { name: "Clear" })).toBeNull();
    expect(localStorage.getItem(caseFolderKey(harrow.id))).toBeNull();
  });

  it("stores nothing and says nothing when the shell refuses the folder, and shows an offline folder", async () => {
    install(manager, {}, { drive_allow: rejectWith({ status: 0, code: "forbidden", message: "Not allowed." }), drive_status: { online: false, writable: false, files: 0, bytes: 0 } });
    shell.answerOp("dialog.open", "/etc");
    localStorage.setItem(caseFolderKey(westmarch.id), "/srv/firm/Westmarch");
    renderWindow(<FilesPane focusMatter={null} />);
    await screen.findAllByTestId("case-folder");
    expect(await card(westmarch.id).findByText("Offline")).toHaveClass("pill red");
    fireEvent.click(card(harrow.id).getByRole("button", { name: "Choose…" }));
    await waitFor(() => expect(shell.invocations("drive_allow")).toHaveLength(1));
    expect(localStorage.getItem(caseFolderKey(harrow.id))).toBeNull();
    expect(card(harrow.id).getByText("Not set on this computer")).toBeInTheDocument();
    expect(toastStore.get()).toEqual([]);
  });

  it("sends the one field that changed, keeps the reply, and shows the stored values after a refusal", async () => {
    install();
    renderWindow(<FilesPane focusMatter={null} />);
    fireEvent.click(await screen.findByRole("radio", { name: "Firm drive", checked: false }));
    await waitFor(() => expect(toastTexts()).toEqual(["info:Saved for the firm"]));
    expect(sent("PATCH").map((call) => call.body)).toEqual([{ defaultFileLocation: "FIRM_DRIVE" }]);
    const newFiles = within(screen.getByRole("radiogroup", { name: "New files go to" }));
    await waitFor(() => expect(newFiles.getByRole("radio", { name: "Firm drive" })).toBeChecked());

    shell.answer("api_request", () => Promise.reject({ status: 403, code: "forbidden", message: "Only the firm's administrators change this." }));
    fireEvent.click(screen.getByRole("switch", { name: "AI can read firm-drive files" }));
    await waitFor(() => expect(toastTexts()).toContain("error:Only the firm's administrators change this."));
    expect(screen.getByRole("switch", { name: "AI can read firm-drive files" })).toHaveAttribute("aria-checked", "false");
  });

  it("sends one change for a switch pressed twice while it is saved, with every row disabled until the service answers", async () => {
    const saving = deferred<unknown>();
    install(manager, { [`PATCH ${settingsPath}`]: ({ body }: Record<string, unknown>) => saving.promise.then(() => (settings = { ...settings, ...(body as object) })) });
    renderWindow(<FilesPane focusMatter={null} />);
    const ai = await screen.findByRole("switch", { name: "AI can read firm-drive files" });
    act(() => {
      ai.click();
      ai.click();
    });
    expect(ai).toBeDisabled();
    expect(screen.getByRole("switch", { name: "Keep files on the firm drive" })).toBeDisabled();
    expect(within(screen.getByRole("radiogroup", { name: "New files go to" })).getByRole("radio", { name: "Firm drive" })).toBeDisabled();
    await act(async () => saving.resolve(undefined));
    await waitFor(() => expect(ai).toHaveAttribute("aria-checked", "true"));
    expect(ai).toBeEnabled();
    expect(sent("PATCH").map((call) => call.body)).toEqual([{ aiOnLocalFiles: true }]);
    expect(toastTexts()).toEqual(["info:Saved for the firm"]);
  });

  it("with the firm drive off leaves its three settings disabled but showing what is stored", async () => {
    install();
    settings = { ...settings, allowFirmDrive: false, aiOnLocalFiles: true };
    renderWindow(<FilesPane focusMatter={null} />);
    const ai = await screen.findByRole("switch", { name: "AI can read firm-drive files" });
    expect(ai).toBeDisabled();
    expect(ai).toHaveAttribute("aria-checked", "true");
    for (const name of ["New files go to", "Composer drafts save to"]) {
      const radios = within(screen.getByRole("radiogroup", { name })).getAllByRole("radio");
      expect(radios.every((radio) => (radio as HTMLInputElement).disabled)).toBe(true);
    }
    expect(within(screen.getByRole("radiogroup", { name: "Composer drafts save to" })).getByRole("radio", { name: "Firm drive" })).toBeChecked();
    expect(screen.getByRole("switch", { name: "Keep files on the firm drive" })).toBeEnabled();
    expect(screen.queryByText("Set by an administrator")).toBeNull();
  });

  it("to a user without firm.manage shows the pill, disables the rows, and lets the select keep no new choice", async () => {
    install(harrow);
    renderWindow(<FilesPane focusMatter={null} />);
    expect(await screen.findByText("Set by an administrator")).toHaveClass("pill slate");
    expect(screen.getByRole("switch", { name: "Keep files on the firm drive" })).toBeDisabled();
    const select = within(screen.getByRole("group", { name: "Check fingerprints" })).getByRole("combobox");
    expect(select).toBeEnabled();
    fireEvent.change(select, { target: { value: "DAILY" } });
    expect(select).toHaveValue("OPEN");
    expect(sent("PATCH")).toEqual([]);
  });
});

describe("the AI pane", () => {
  it("shows the period to its last day and each person's share, a zero total reading as none", async () => {
    install(manager, {
      [`GET /api/v1/matters/${harrow.id}/firm/ai-usage`]: {
        periodStart: "2026-10-01T00:00:00Z",
        periodEnd: "2026-11-01T00:00:00Z",
        byPerson: [
          { userId: "u2", name: "Sam Ito", tokens: 500 },
          { userId: "u1", name: "Dana Okafor", tokens: 1500 },
          { userId: null, name: "Agents", tokens: 0 },
        ],
      },
    });
    settings = { ...settings, aiOnLocalFiles: true };
    renderWindow(<AiUsagePane focusMatter={null} />);
    expect(await screen.findByText("Oct 1, 2026 – Oct 31, 2026")).toBeInTheDocument();
    const rows = screen.getAllByRole("row").slice(1).map((row) => within(row).getAllByRole("gridcell").map((cell) => cell.textContent));
    expect(rows).toEqual([
      ["Dana Okafor", "2K", "75%"],
      ["Sam Ito", "500", "25%"],
      ["Agents", "0", "0%"],
    ]);
    expect(await screen.findByText("On · Files")).toBeInTheDocument();
    expect(screen.getByRole("switch", { name: "AI can read firm-drive files" })).toBeDisabled();
    fireEvent.click(screen.getByRole("button", { name: "Usage on the web…" }));
    expect(shell.invocations("open_web")).toEqual([{ path: "/usage" }]);
  });

  it("shows no period and an empty list when the use can't be read", async () => {
    install(manager, {
      [`GET /api/v1/matters/${harrow.id}/firm/ai-usage`]: () => Promise.reject({ status: 500, code: "server", message: "Down." }),
    });
    renderWindow(<AiUsagePane focusMatter={null} />);
    expect(await screen.findByText("No AI use this period")).toBeInTheDocument();
    expect(screen.queryByText("Period")).toBeNull();
  });
});

describe("the Connections pane", () => {
  const integrations = [
    { key: "mail", name: "Mail", status: "CONNECTED", account: "dana@wexley.example", lastSyncAt: null, webPath: "/settings/integrations/mail", available: true },
    { key: "mycase", name: "MyCase", status: "CONNECTED", account: null, lastSyncAt: null, webPath: "/settings/integrations/mycase", available: false },
    { key: "lexbridge", name: "LexBridge", status: "SYNCING", account: null, lastSyncAt: null, webPath: "/settings/integrations/lexbridge", available: true },
    { key: "clio", name: "Clio", status: "NOT_CONNECTED", account: null, lastSyncAt: null, webPath: "/x?y=1", available: true },
  ];
  const reads = () => shell.invocations("api_request").filter((call) => call.path === "/api/v1/integrations").length;

  it("draws each integration by its key and status as sent, and opens its page", async () => {
    install(manager, { "GET /api/v1/integrations": { items: integrations, total: 4 } });
    renderWindow(<ConnectionsPane />);
    await screen.findByText("LexBridge");
    const cards = screen.getAllByTestId("integration").map((row) => [
      row.querySelector("[data-icon]")?.getAttribute("data-icon"),
      row.querySelector(".pill")?.textContent,
      within(row).getByRole("button").textContent,
      (within(row).getByRole("button") as HTMLButtonElement).disabled,
      row.querySelector("[role=img]")?.getAttribute("aria-label") ?? null,
    ]);
    expect(cards).toEqual([
      ["mail", "Connected", "Manage…", false, "Your own mailbox. Each person connects their own."],
      ["link", "Not available yet", "Manage…", true, "For firms on MyCase Advanced, with the firm’s own keys from MyCase support."],
      ["link", "SYNCING", "Manage…", false, null],
      ["link", "Not connected", "Connect…", false, "Time, emails, deadlines and documents kept in step with linked Clio matters."],
    ]);
    fireEvent.click(within(screen.getAllByTestId("integration")[3]).getByRole("button"));
    expect(shell.invocations("open_web")).toEqual([{ path: "/x?y=1" }]);
  });

  it("reads again every 20 s while in view, not while hidden, and at once on coming back", async () => {
    vi.useFakeTimers({ shouldAdvanceTime: true });
    install(manager, { "GET /api/v1/integrations": { items: integrations, total: 4 } });
    let visibility: DocumentVisibilityState = "visible";
    vi.spyOn(document, "visibilityState", "get").mockImplementation(() => visibility);
    renderWindow(<ConnectionsPane />);
    await screen.findByText("Mail");
    expect(reads()).toBe(1);
    await act(() => vi.advanceTimersByTimeAsync(integrationsPollMs));
    expect(reads()).toBe(2);

    visibility = "hidden";
    act(() => void document.dispatchEvent(new Event("visibilitychange")));
    await act(() => vi.advanceTimersByTimeAsync(integrationsPollMs * 3));
    expect(reads()).toBe(2);

    visibility = "visible";
    act(() => void document.dispatchEvent(new Event("visibilitychange")));
    await waitFor(() => expect(reads()).toBe(3));
    await act(() => vi.advanceTimersByTimeAsync(integrationsPollMs));
    expect(reads()).toBe(4);
  });

  it("says when the connections can't be read", async () => {
    install(manager, { "GET /api/v1/integrations": () => Promise.reject({ status: 500, code: "server", message: "Down." }) });
    renderWindow(<ConnectionsPane />);
    expect(await screen.findByText("Couldn’t read connections")).toBeInTheDocument();
  });
});
