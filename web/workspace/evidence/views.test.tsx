import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import type { ReactNode } from "react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, rejectWith, type FakeBridge } from "../../bridge/testing";
import type { EvidenceDetail, EvidenceSummary } from "../../model/evidence";
import { toastStore, type AreaContext } from "../../shell";
import type { MenuAction, MenuItem } from "../../shell/kit";
import { giveElementsAViewport } from "../../shell/testing/layout";
import { testAreaContext } from "../../shell/testing/areaContext";
import { setCaseFolder } from "../caseFolder";
import { EvidenceDetails } from "./details";
import { EditEvidenceDialog } from "./editDialog";
import { EvidenceArea, uploadFromFirmDrive } from "./EvidenceArea";
import { evidenceMenu } from "./menu";
import { uploadQueue } from "./uploadQueue";

giveElementsAViewport();

let shell: FakeBridge | undefined;
beforeEach(() => toastStore.set([]));
afterEach(() => {
  cleanup();
  shell?.uninstall();
  shell = undefined;
  uploadQueue.set([]);
  localStorage.clear();
});

const everything = ["evidence.edit", "evidence.flag", "evidence.upload", "privilege.determine", "count.edit", "assistant.panel"];
const context = (over: Partial<AreaContext> & { capabilities?: string[] } = {}) => testAreaContext({ matterId: "m1", capabilities: everything, ...over });

const summary = (over: Partial<EvidenceSummary> = {}): EvidenceSummary => ({
  id: "e1",
  code: "HFS-0001",
  title: "Purchase order",
  custodian: "Ada Park",
  evidenceType: "CORRESPONDENCE",
  privilege: "NON_PRIVILEGED",
  confidentiality: "CONFIDENTIAL",
  productionStatus: "REVIEWED",
  significance: null,
  mimeType: "application/pdf",
  byteSize: 2048,
  pageCount: 3,
  dateCreated: "2022-03-14T00:00:00Z",
  uploadedAt: "2024-01-02T09:00:00Z",
  batesBegin: null,
  batesEnd: null,
  linkCounts: { facts: 0, counts: 0 },
  location: "TAMBERON",
  path: null,
  ...over,
});

const labels = (items: MenuItem[]) =>
  items.map((item) => (item === "sep" ? "—" : `${(item as MenuAction).label}${(item as MenuAction).shortcut ? ` [${(item as MenuAction).shortcut}]` : ""}${(item as MenuAction).disabled ? " (off)" : ""}`));
const handlers = { edit: vi.fn(), setPrivilege: vi.fn(), flag: vi.fn(), reveal: vi.fn(), uploadLater: vi.fn(), readIn: vi.fn(), askAi: vi.fn(), copy: vi.fn() };
const marks = ["Mark Attorney–Client", "Mark Work Product", "Mark Not Privileged"];

describe("the row menu", () => {
  it.each([
    [
      "one PDF in the service, read-in allowed",
      context(),
      [summary()],
      true,
      ["Edit Details…", ...marks, "Flag for Attention", "Read In as a Pleading…", "Ask AI About This [Ctrl+J]", "—", "Copy Code"],
    ],
    ["two rows", context(), [summary(), summary({ id: "e2", code: "HFS-0002" })], true, ["Edit Details… (off)", ...marks, "—", "Copy 2 Codes"]],
    [
      "a firm-drive file without a path",
      context(),
      [summary({ location: "FIRM_DRIVE", path: null })],
      true,
      ["Edit Details…", ...marks, "Flag for Attention", "Show on Firm Drive (off)", "Upload to Quorva Jyx (off)", "Ask AI About This [Ctrl+J]", "—", "Copy Code"],
    ],
    ["a closed case", context({ readOnly: true }), [summary({ location: "FIRM_DRIVE", path: "a/b.pdf" })], true, ["Show on Firm Drive", "Ask AI About This [Ctrl+J]", "—", "Copy Code"]],
    ["a spreadsheet without the read-in", context(), [summary({ mimeType: "text/csv" })], false, ["Edit Details…", ...marks, "Flag for Attention", "Ask AI About This [Ctrl+J]", "—", "Copy Code"]],
  ])("%s", (_, ctx, rows, readIn, expected) => {
    expect(labels(evidenceMenu(ctx, rows, readIn, handlers))).toEqual(expected);
  });

  it.each([
    ["a failing lookup", rejectWith({ status: 0, code: "drive", message: "gone" })],
    ["no path on this computer", "relative/b.pdf"],
  ])("queues no firm-drive upload after %s and says why", async (_, answer) => {
    shell = installFakeBridge({ commands: { drive_path: answer } });
    setCaseFolder("m1", "/cases/m1");
    await uploadFromFirmDrive("m1", { id: "e1", code: "HFS-0001", path: "a/b.pdf" });
    expect(uploadQueue.get()).toEqual([]);
    expect(toastStore.get().map((t) => [t.text, t.tone])).toEqual([["The file isn’t reachable on this computer", "error"]]);
  });

  it("queues the absolute path the shell answers", async () => {
    shell = installFakeBridge({ commands: { drive_path: "/cases/m1/a/b.pdf", api_upload: () => new Promise(() => undefined) } });
    setCaseFolder("m1", "/cases/m1");
    await uploadFromFirmDrive("m1", { id: "e1", code: "HFS-0001", path: "a/b.pdf" });
    expect(uploadQueue.get().map((u) => [u.mode, u.evidenceId, u.file])).toEqual([["upload-later", "e1", "/cases/m1/a/b.pdf"]]);
  });
});

function mount(node: ReactNode) {
  return render(<QueryClientProvider client={new QueryClient({ defaultOptions: { queries: { retry: false } } })}>{node}</QueryClientProvider>);
}

describe("the evidence list", () => {
  it("shows the rows with their status pills, the count in the status line, and the filter's empty text", async () => {
    const rows = [
      summary(),
      summary({ id: "e2", code: "HFS-0002", title: "Board memo", privilege: "ATTORNEY_CLIENT", productionStatus: "PRODUCED" }),
    ];
    shell = installFakeBridge({ commands: { api_request: { items: rows, nextCursor: null, total: 1234 } } });
    const ctx = context();
    mount(<EvidenceArea ctx={ctx} />);
    const board = (await screen.findByText("Board memo")).closest("[role=row]") as HTMLElement;
    expect(within(board).getByText("Attorney–client")).toHaveClass("pill", "red");
    expect(within(board).queryByText("Produced")).toBeNull();
    expect(within(screen.getByText("Purchase order").closest("[role=row]") as HTMLElement).getByText("Reviewed")).toHaveClass("pill");
    expect(ctx.setStatus).toHaveBeenLastCalledWith("1,234 items");
    expect(screen.getByRole("button", { name: /Add files/ })).toBeInTheDocument();

    fireEvent.change(screen.getByPlaceholderText("Filter"), { target: { value: "zzz" } });
    expect(await screen.findByText("No matches")).toBeInTheDocument();
  });

  it("says in the toolbar that it shows only the first rows when the read stops at its cap", async () => {
    // 100 pages of 200, each naming a further one, of a list the service counts as 20,037 items.
    shell = installFakeBridge({
      commands: {
        api_request: ({ path }) => {
          const page = Number(new URLSearchParams(String(path).split("?")[1]).get("cursor") ?? 0);
          const items = Array.from({ length: 200 }, (_, i) => summary({ id: `e${page * 200 + i}`, code: `HFS-${String(page * 200 + i).padStart(5, "0")}` }));
          return { items, nextCursor: String(page + 1), total: 20_037 };
        },
      },
    });
    const ctx = context();
    mount(<EvidenceArea ctx={ctx} />);
    const toolbar = await screen.findByRole("toolbar", { name: "Evidence" });
    await vi.waitFor(() => expect(within(toolbar).getByText(`Showing the first ${(20_000).toLocaleString()} of ${(20_037).toLocaleString()}`)).toHaveClass("n"), { timeout: 10_000 });
    expect(shell.invocations("api_request")).toHaveLength(100);
    expect(ctx.setStatus).toHaveBeenLastCalledWith(`${(20_037).toLocaleString()} items`);
  });

  it("offers neither Add files nor the read-in in a closed case", async () => {
    shell = installFakeBridge({ commands: { api_request: { items: [], nextCursor: null, total: 0 } } });
    mount(<EvidenceArea ctx={context({ readOnly: true })} />);
    expect(await screen.findByText("No evidence yet")).toBeInTheDocument();
    expect(screen.queryByRole("button", { name: /Add files/ })).toBeNull();
    expect(screen.queryByRole("button", { name: "Read In a Pleading" })).toBeNull();
  });
});

describe("the edit sheet", () => {
  const detail = {
    ...summary({ significance: "IMPORTANT", dateCreated: "2022-03-14T10:30:00Z" }),
    description: null,
    authenticationNote: null,
    significanceNote: null,
    version: "7",
  } as unknown as EvidenceDetail;

  it("needs a reason for a critical flag and sends the trimmed values", async () => {
    shell = installFakeBridge({ commands: { api_request: { version: "8" } } });
    const onClose = vi.fn();
    mount(<EditEvidenceDialog d={detail} matterId="m1" canPrivilege={false} onClose={onClose} />);
    const field = (name: string) => screen.getByText(name).closest("label")!.querySelector("input, select, textarea") as HTMLInputElement;
    expect(screen.queryByText("Privilege")).toBeNull();
    fireEvent.change(field("Significance"), { target: { value: "CRITICAL" } });
    expect(screen.getByRole("button", { name: "Save" })).toBeDisabled();
    fireEvent.change(field("Why it matters"), { target: { value: "  Shows the price  " } });
    fireEvent.change(field("Custodian"), { target: { value: "   " } });
    fireEvent.change(field("Title"), { target: { value: "" } });
    fireEvent.click(screen.getByRole("button", { name: "Save" }));
    await vi.waitFor(() => expect(onClose).toHaveBeenCalled());
    expect(shell.invocations("api_request").map(({ method, path, body }) => [method, String(path).split("/e1")[1], body])).toEqual([
      ["PATCH", "", { custodian: null, ifVersion: "7" }],
      ["POST", "/flag", { significance: "CRITICAL", note: "Shows the price" }],
    ]);
  });
});

describe("the details pane", () => {
  const rich = {
    ...summary({ significance: "CRITICAL", batesBegin: "HFS000101", batesEnd: "HFS000104", location: "FIRM_DRIVE", path: "Evidence/po.pdf" }),
    description: "The order as sent.",
    originalFilename: "po.pdf",
    sha256: "0123456789abcdef".repeat(4),
    integrityOk: false,
    source: null,
    dateNote: null,
    significanceNote: "Fixes the price",
    flagged: { by: "Dana", at: "2024-02-01T00:00:00Z" },
    uploadedBy: null,
    family: { parent: null, members: [] },
    links: { facts: [{ id: "f1", code: "F-3", relation: "SUPPORTS", confirmed: false }], counts: [{ id: "c1", number: 2, title: "Fraud" }], people: [] },
    annotations: [{ id: "a1", layer: "PARALEGAL", page: 2, text: "Check", createdAt: "2024-02-02T00:00:00Z", createdBy: null }],
  } as unknown as EvidenceDetail;

  it("shows the values it has, the links and notes, and adds a trimmed note", async () => {
    shell = installFakeBridge({ commands: { api_request: { id: "a2" } } });
    const ctx = context();
    mount(<EvidenceDetails d={rich} ctx={ctx} />);
    const value = (label: string) => screen.getByText(label, { selector: "dt" }).nextElementSibling?.textContent;
    expect(value("Fingerprint")).toBe("Doesn’t match");
    expect(value("Bates")).toBe("HFS000101–HFS000104");
    expect(value("Location")).toBe("Firm drive · Evidence/po.pdf");
    expect(value("Significance")).toBe("Critical");
    expect(value("Flagged")).toMatch(/ · Dana$/);
    expect(screen.queryByText("Source", { selector: "dt" })).toBeNull();
    expect(screen.getByText("Fixes the price")).toBeInTheDocument();
    expect(screen.getByText("unconfirmed")).toBeInTheDocument();
    expect(screen.getByText(/^paralegal · .* · p\. 2$/)).toBeInTheDocument();
    fireEvent.click(screen.getByText("Count 2"));
    expect(ctx.openItem).toHaveBeenCalledWith("count", "2", "Count 2 · Fraud");

    const note = screen.getByPlaceholderText("Add a note");
    expect(screen.getByRole("button", { name: "Add" })).toBeDisabled();
    fireEvent.change(note, { target: { value: "  Ask the client  " } });
    fireEvent.click(screen.getByRole("button", { name: "Add" }));
    await vi.waitFor(() => expect(note).toHaveValue(""));
    expect(shell.invocations("api_request")[0]).toMatchObject({ method: "POST", body: { text: "Ask the client", page: null } });
  });
});
