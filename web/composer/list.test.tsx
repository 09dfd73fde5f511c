import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { toastStore, type AreaContext } from "../shell";
import { undoLast, type MenuAction, type MenuItem } from "../shell/kit";
import { testAreaContext } from "../shell/testing/areaContext";
import { giveElementsAViewport } from "../shell/testing/layout";
import { harrow } from "../shell/testing/windowFixtures";
import { setCaseFolder } from "../workspace/caseFolder";
import { editedSinceMade, makeComposerActions } from "./actions";
import { composerDecoders } from "./calls";
import { ComposerInspector, ComposerList, documentMenu } from "./ComposerList";
import { NewDocumentDialog } from "./dialogs";
import { documentReply, installComposerShell, metaReply, type ComposerShell, type ServiceCall } from "./testing";

giveElementsAViewport();

const m = harrow.id;
const base = `/api/v1/matters/${m}/composer`;
const mine = { userId: "u1", name: "Dana Okafor", until: "2026-03-02T10:30:00Z", mine: true };
const theirs = { userId: "u2", name: "Priya Natarajan", until: "2026-03-02T10:30:00Z", mine: false };

const documents = [
  metaReply({ id: "d1", title: "Motion to compel", status: "DRAFT", updatedAt: "2026-03-01T10:00:00Z", words: 1200 }),
  metaReply({ id: "d2", title: "Complaint", docType: "complaint", status: "APPROVED", lock: theirs, formatKey: "sdoh", updatedAt: "2026-03-03T10:00:00Z" }),
  metaReply({ id: "d3", title: "Drive memo", docType: "discovery-requests", location: "FIRM_DRIVE", path: "Composer/d3.json", lock: mine, updatedAt: "2026-03-02T10:00:00Z" }),
];
const formats = { items: [{ key: "federal", label: "Federal district court", system: "federal", level: "trial", status: "verified", state: null, firmId: null, match: [] }, { key: "sdoh", label: "S.D. Ohio", system: "federal", level: "trial", status: "verified", state: "OH", firmId: null, match: ["southern district of ohio"], sourceNote: "Read from S.D. Ohio Civ. R. 5.1." }, { key: "oh-state", label: "Ohio common pleas", system: "state", level: "trial", status: "unverified", state: "OH", firmId: null, match: ["court of common pleas"] }] };
const filesSettings = (composerDraftLocation: string) => ({ allowFirmDrive: true, defaultFileLocation: "TAMBERON", composerDraftLocation, aiOnLocalFiles: false, fingerprintCheck: "WARN", shareLabel: null });

let shell: ComposerShell | null = null;
let draftSetting = "TAMBERON";
let list: unknown[] = documents;
let matter: Record<string, unknown> = harrow;
let madeRevision = 1;

function respond(call: ServiceCall): unknown {
  const path = call.path;
  if (call.method === "GET" && path === base) return { items: list, nextCursor: null, total: list.length };
  if (path === `${base}/formats`) return formats;
  if (path.endsWith("/versions")) return { items: [{ id: "v1", number: 1, reason: "manual", label: "Sent to client", createdAt: "2026-02-01T00:00:00Z", createdBy: null }, { id: "v2", number: 2, reason: "auto", label: null, createdAt: "2026-02-02T00:00:00Z", createdBy: null }], nextCursor: null, total: 2 };
  if (path.endsWith("/files-settings")) return filesSettings(draftSetting);
  if (path === `/api/v1/matters/${m}`) return matter;
  if (call.method === "POST" && path === base) return metaReply({ id: "d9", title: "New motion", revision: 1 });
  if (call.method === "POST" && path.endsWith("/duplicate")) return metaReply({ id: "d10", title: "Copy", revision: 1 });
  if (call.method === "GET" && /\/d(9|10)$/.test(path)) return documentReply({ id: path.split("/").pop(), title: "New motion", revision: madeRevision });
  if (call.method === "PATCH") return metaReply({ id: path.split("/").pop(), status: (call.body as { status: string }).status });
  if (call.method === "DELETE") return { ok: true };
  throw { status: 404, code: "not_found", message: "Not found." };
}

beforeEach(() => {
  draftSetting = "TAMBERON";
  list = documents;
  matter = harrow;
  shell = installComposerShell(respond, { matterId: m, folder: false });
});
afterEach(() => {
  cleanup();
  shell?.shell.uninstall();
  localStorage.clear();
});

const context = (over: Partial<AreaContext> & { capabilities?: readonly string[] } = {}) => testAreaContext({ capabilities: ["composer.read", "composer.edit"], ...over });

function mount(node: ReactNode) {
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  return render(<QueryClientProvider client={client}>{node}</QueryClientProvider>);
}

const labels = (items: MenuItem[]) => items.map((item) => (item === "sep" ? "—" : (item as MenuAction).label + ((item as MenuAction).disabled ? " (off)" : "")));
const meta = (index: number) => composerDecoders.documentMeta(documents[index]);
const handlers = { duplicate: vi.fn(), changeStatus: vi.fn(), remove: vi.fn() };

describe("the row menu", () => {
  it.each([
    ["a draft of the service", {}, [0], ["Open in Tab", "—", "Duplicate", "Change Status…", "—", "Delete…"]],
    ["an approved document another holds", {}, [1], ["Open in Tab", "—", "Duplicate", "Change Status… (off)", "—", "Delete… (off)"]],
    ["a firm-drive document", {}, [2], ["Open in Tab", "—", "Change Status…", "—", "Delete…"]],
    ["two rows", {}, [0, 2], []],
    ["a read-only case", { readOnly: true }, [0], ["Open in Tab"]],
    ["a reader", { capabilities: ["composer.read"] }, [0], ["Open in Tab"]],
  ])("for %s", (_name, over, indexes, expected) => {
    expect(labels(documentMenu(context(over), indexes.map(meta), handlers))).toEqual(expected);
  });
});

describe("the list", () => {
  it("shows type, status, format, lock holder and words, newest first, and the count", async () => {
    const ctx = context();
    mount(<ComposerList ctx={ctx} />);
    await waitFor(() => expect(screen.getAllByRole("row")).toHaveLength(4));
    await waitFor(() => expect(within(screen.getAllByRole("row")[1]).getAllByRole("gridcell")[3]).toHaveTextContent("S.D. Ohio"));
    const cells = (row: HTMLElement) => within(row).getAllByRole("gridcell").map((cell) => cell.textContent);
    const shown = screen.getAllByRole("row").slice(1).map(cells);
    expect(shown).toEqual([
      ["Complaint", "Complaint", "Approved", "S.D. Ohio", expect.any(String), "Priya Natarajan", "12"],
      ["Drive memo", "discovery-requests", "Draft", "Federal district court", expect.any(String), "You", "12"],
      ["Motion to compel", "Motion", "Draft", "Federal district court", expect.any(String), "", "1,200"],
    ]);
    expect(ctx.setStatus).toHaveBeenLastCalledWith("3 documents");
    expect(screen.getByText("No selection")).toBeInTheDocument();
  });

  it("filters by lock holder and status label, and lets go of rows it hides", async () => {
    const ctx = context();
    mount(<ComposerList ctx={ctx} />);
    const row = (await screen.findByText("Motion to compel")).closest('[role="row"]')!;
    fireEvent.mouseDown(row, { button: 0 });
    await waitFor(() => expect(ctx.setStatus).toHaveBeenLastCalledWith("1 selected"));
    fireEvent.change(screen.getByRole("textbox", { name: "Filter" }), { target: { value: "priya" } });
    await waitFor(() => expect(ctx.setStatus).toHaveBeenLastCalledWith("3 documents"));
    expect(screen.queryByText("Motion to compel")).toBeNull();
    expect(screen.getAllByRole("row")).toHaveLength(2);
    fireEvent.change(screen.getByRole("textbox", { name: "Filter" }), { target: { value: "approved" } });
    expect(screen.getAllByRole("row")).toHaveLength(2);
  });

  it("says so when the case has no documents, and offers no New Document read-only", async () => {
    list = [];
    mount(<ComposerList ctx={context({ readOnly: true })} />);
    expect(await screen.findByText("No documents yet")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: /New Document/ })).toBeNull();
  });

  it("asks before deleting and deletes on confirmation", async () => {
    mount(<ComposerList ctx={context()} />);
    fireEvent.mouseDown((await screen.findByText("Motion to compel")).closest('[role="row"]')!, { button: 0 });
    fireEvent.click(await screen.findByRole("button", { name: "Delete" }));
    const sheet = await screen.findByRole("dialog", { name: "Delete Motion to compel?" });
    expect(sheet).toHaveTextContent("All deleted");
    fireEvent.click(within(sheet).getByRole("button", { name: "Delete" }));
    await waitFor(() => expect(shell!.requests.some((call) => call.method === "DELETE" && call.path === `${base}/d1`)).toBe(true));
  });
});

describe("the inspector", () => {
  const inspect = (index: number, over = {}) => mount(<ComposerInspector ctx={context(over)} document={meta(index)} formatLabel="S.D. Ohio" actions={makeComposerActions(m, () => {})} onDelete={vi.fn()} />);

  it("shows an editable status, the service location and the versions", async () => {
    inspect(0);
    expect(screen.getByRole("combobox", { name: "Status" })).toHaveValue("DRAFT");
    expect(screen.getByText("Quorva Jyx")).toBeInTheDocument();
    expect(await screen.findByText("Sent to client")).toBeInTheDocument();
    expect(screen.getByText("Autosave")).toBeInTheDocument();
    expect(screen.getByRole("button", { name: "Duplicate" })).toBeInTheDocument();
  });

  it("shows a plain pill for an approved document and no delete while another holds it", () => {
    inspect(1);
    expect(screen.queryByRole("combobox", { name: "Status" })).toBeNull();
    expect(screen.getByText("Approved")).toHaveClass("pill", "green");
    expect(screen.getByRole("button", { name: "Delete" })).toBeDisabled();
    expect(screen.getByText("Priya Natarajan")).toBeInTheDocument();
  });

  it("shows the firm-drive path and offers no duplicate", () => {
    inspect(2);
    expect(screen.getByText("Composer/d3.json")).toHaveClass("mono");
    expect(screen.queryByRole("button", { name: "Duplicate" })).toBeNull();
    expect(screen.getByText("You")).toBeInTheDocument();
  });
});

describe("actions", () => {
  it("undoes a status change by setting the former status, and a create by deleting the new document", async () => {
    const actions = makeComposerActions(m, () => {});
    expect(await actions.status(meta(0), "CLIENT_REVIEW")).toBe(true);
    await act(() => undoLast());
    const patches = shell!.requests.filter((call) => call.method === "PATCH").map((call) => call.body);
    expect(patches).toEqual([{ status: "CLIENT_REVIEW" }, { status: "DRAFT" }]);
    const created = await actions.create({ templateKey: "motion", title: "", formatKey: "federal" });
    expect(created?.id).toBe("d9");
    await act(() => undoLast());
    expect(shell!.requests.at(-1)).toMatchObject({ method: "DELETE", path: `${base}/d9` });
  });

  it.each([
    ["a created", (actions: ReturnType<typeof makeComposerActions>) => actions.create({ templateKey: "motion", title: "", formatKey: "federal" })],
    ["a duplicated", (actions: ReturnType<typeof makeComposerActions>) => actions.duplicate(meta(0))],
  ])("refuses to undo %s paper that was saved into since, with a message, and deletes nothing", async (_, make) => {
    const actions = makeComposerActions(m, () => {});
    await make(actions);
    madeRevision = 2;
    toastStore.set([]);
    await act(() => undoLast());
    expect(shell!.requests.some((call) => call.method === "DELETE")).toBe(false);
    expect(toastStore.get().map((toast) => toast.text)).toContain(editedSinceMade("New motion"));
    madeRevision = 1;
  });
});

const templateRadio = (key: string) => document.querySelector<HTMLInputElement>(`input[name="template"][value="${key}"]`)!;

describe("New Document", () => {
  const open = (onCreated = vi.fn()) => {
    mount(<NewDocumentDialog matterId={m} actions={makeComposerActions(m, () => {})} onCreated={onCreated} onClose={vi.fn()} />);
    return onCreated;
  };

  it("offers a litigation matter 19 templates in five groups and creates in the proposed format", async () => {
    matter = { ...harrow, court: "United States District Court for the Southern District of Ohio" };
    const onCreated = open();
    await waitFor(() => expect(screen.getAllByRole("radio")).toHaveLength(19));
    expect(Array.from(document.querySelectorAll("legend")).map((legend) => legend.textContent)).toEqual(["Pleadings", "Motions and briefs", "Evidence", "Discovery", "Other"]);
    expect(screen.getByRole("button", { name: "Create" })).toBeDisabled();
    await waitFor(() => expect(screen.getByRole("combobox", { name: "Court format" })).toHaveValue("sdoh"));
    expect(screen.getByRole("img", { name: "Read from S.D. Ohio Civ. R. 5.1." })).toBeInTheDocument();
    expect(screen.getByRole("checkbox", { name: "All courts" })).not.toBeChecked();
    fireEvent.click(templateRadio("motion"));
    expect(screen.getByPlaceholderText("Motion")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "Create" }));
    await waitFor(() => expect(onCreated).toHaveBeenCalledWith(expect.objectContaining({ id: "d9" })));
    expect(shell!.requests.find((call) => call.method === "POST")?.body).toEqual({ templateKey: "motion", title: "", formatKey: "sdoh" });
  });

  it("with ASK and no case folder holds Create on the firm drive until a folder is chosen", async () => {
    draftSetting = "ASK";
    shell!.shell.answerOp("dialog.open", "/srv/cases/harrow");
    shell!.shell.answer("drive_allow", null);
    open();
    await waitFor(() => expect(screen.getAllByRole("radio").length).toBeGreaterThan(19));
    fireEvent.click(templateRadio("motion"));
    const quorva = await screen.findByRole("radio", { name: "Quorva Jyx" });
    expect(quorva).toBeChecked();
    expect(screen.getByRole("button", { name: "Create" })).toBeEnabled();
    fireEvent.click(screen.getByRole("radio", { name: "Firm drive" }));
    expect(screen.getByRole("button", { name: "Create" })).toBeDisabled();
    fireEvent.click(screen.getByRole("button", { name: "Choose case folder…" }));
    await waitFor(() => expect(screen.getByRole("button", { name: "Create" })).toBeEnabled());
    expect(screen.queryByRole("button", { name: "Choose case folder…" })).toBeNull();
    setCaseFolder(m, null);
  });
});
