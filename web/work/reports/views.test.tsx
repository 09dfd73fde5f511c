import { cleanup, fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { FakeBridge } from "../../bridge/testing";
import { toastStore } from "../../shell";
import { testAreaContext } from "../../shell/testing/areaContext";
import { giveElementsAViewport } from "../../shell/testing/layout";
import { demoRoutes, harrow, installDemoShell, renderWindow } from "../../shell/testing/windowFixtures";
import { AuditLog } from "./AuditLog";
import { auditCutText } from "./data";
import { ExportCaseDialog, folderBusyText } from "./ExportCaseDialog";
import { ReportItem } from "./ReportItem";
import { ReportsDialog } from "./ReportsDialog";

giveElementsAViewport();

let shell: FakeBridge;
afterEach(() => {
  cleanup();
  shell?.uninstall();
});

const base = `/api/v1/matters/${harrow.id}`;
const capabilities = ["fact.edit", "evidence.edit", "evidence.download", "audit.read", "disclosure.export", "transaction.edit"];
const matter = { ...harrow, capabilities };
const hostile = '<img src=x onerror="window.__ran=1">';

describe("the reports sheet", () => {
  it("offers a contracts matter its four reports and opens the chosen one from the keyboard", async () => {
    shell = installDemoShell(demoRoutes({ [`GET ${base}`]: { ...matter, practiceArea: "COMMERCIAL_CONTRACTS" } }));
    const ctx = testAreaContext({ capabilities });
    const onClose = vi.fn();
    renderWindow(<ReportsDialog ctx={ctx} onClose={onClose} />);
    await waitFor(() => expect(screen.getAllByRole("option")).toHaveLength(4));
    const list = screen.getByRole("listbox", { name: "Reports" });
    expect(document.activeElement).toBe(list);
    for (const key of ["ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown", "ArrowUp"]) fireEvent.keyDown(list, { key });
    fireEvent.keyDown(list, { key: "Enter" });
    expect(ctx.openWindow).toHaveBeenCalledWith("report", "collection-status", "Discovery collection status");
    expect(onClose).toHaveBeenCalled();
  });
  it("walks the reports with the arrow keys in the order they stand on screen, group by group", async () => {
    shell = installDemoShell(demoRoutes({ [`GET ${base}`]: matter }));
    const ctx = testAreaContext({ capabilities });
    renderWindow(<ReportsDialog ctx={ctx} onClose={vi.fn()} />);
    await waitFor(() => expect(screen.getAllByRole("option").length).toBeGreaterThan(5));
    const onScreen = screen.getAllByRole("option").map((option) => option.textContent);
    const list = screen.getByRole("listbox", { name: "Reports" });
    const walked = [screen.getByRole("option", { selected: true }).textContent];
    for (let step = 1; step < onScreen.length; step += 1) {
      fireEvent.keyDown(list, { key: "ArrowDown" });
      walked.push(screen.getByRole("option", { selected: true }).textContent);
    }
    expect(walked).toEqual(onScreen);
    expect(onScreen.indexOf("Production log")).toBeLessThan(onScreen.indexOf("Witness directory"));
  });
  it("says so when the role runs none", async () => {
    shell = installDemoShell(demoRoutes({ [`GET ${base}`]: matter }));
    renderWindow(<ReportsDialog ctx={testAreaContext()} onClose={vi.fn()} />);
    expect(await screen.findByText("No reports for your role")).toBeTruthy();
  });
});

const report = {
  slug: "privilege-log",
  title: "Privilege log",
  blurb: "Withheld documents.",
  capability: "evidence.edit",
  workProduct: true,
  tables: [
    { caption: "Withheld", columns: ["Code", "Basis"], rows: [["HFS-0023", hostile], ["HFS-0024"], ["HFS-0025", "Work product", "extra"]] },
    { caption: "Redacted", columns: ["Code"], rows: [] },
  ],
};

describe("a report", () => {
  it("shows its pages with cells as text, the empty line, and zoom stopping at 200 %", async () => {
    shell = installDemoShell(demoRoutes({ [`GET ${base}`]: matter, [`GET ${base}/reports/privilege-log`]: report }));
    renderWindow(<ReportItem ctx={testAreaContext({ capabilities })} id="privilege-log" mode="window" />);
    const pages = await screen.findByTestId("report-pages");
    expect(pages.textContent).toContain(hostile);
    expect(pages.querySelector("img")).toBeNull();
    expect(pages.textContent).toContain("No records in this category.");
    expect(pages.textContent).toContain("Attorney work product — do not produce.");
    expect(pages.textContent).toMatch(/Page 1 of 1/);
    expect([...pages.querySelectorAll("tbody tr")].map((row) => row.children.length)).toEqual([2, 2, 2]);
    for (let i = 0; i < 12; i++) fireEvent.click(screen.getByRole("button", { name: "Zoom in" }));
    expect(screen.getByLabelText("Zoom").textContent).toBe("200 %");
    expect((screen.getByRole("button", { name: "Zoom in" }) as HTMLButtonElement).disabled).toBe(true);
  });
  it.each([
    ["an unknown slug", "no-such-report", {}, "No such report"],
    ["a report the role can't run", "privilege-log", { [`GET ${base}`]: { ...matter, capabilities: ["fact.edit"] } }, "Your role can’t run this report"],
    ["a report the case doesn't have", "production-log", {}, "Not available for this case"],
  ])("shows %s", async (_name, slug, routes, text) => {
    shell = installDemoShell(demoRoutes({ [`GET ${base}`]: matter, ...routes }));
    renderWindow(<ReportItem ctx={testAreaContext({ capabilities })} id={slug} mode="tab" />);
    expect(await screen.findByText(text)).toBeTruthy();
  });
});

describe("the export sheet", () => {
  it("keeps Export off without a folder or without parts", async () => {
    shell = installDemoShell(
      demoRoutes({ [`GET ${base}`]: matter, [`GET ${base}/export`]: { documents: 0, bytes: 0, parts: [], firmDrive: { count: 2 } } }),
    );
    renderWindow(<ExportCaseDialog ctx={testAreaContext({ capabilities })} onClose={vi.fn()} />);
    expect(await screen.findByText("2 on the firm drive, not uploaded")).toBeTruthy();
    expect(screen.getByPlaceholderText("No folder chosen")).toBeTruthy();
    expect((screen.getByRole("button", { name: "Export" }) as HTMLButtonElement).disabled).toBe(true);
  });
});

describe("a running export", () => {
  const plan = {
    documents: 3,
    bytes: 3000,
    parts: [1, 2, 3].map((part) => ({ part, first: `EX-00${part}`, last: `EX-00${part}`, documents: 1, bytes: 1000 })),
    firmDrive: { count: 0 },
  };

  async function startExport() {
    const saves: { resolve: () => void; reject: (failure: unknown) => void }[] = [];
    shell = installDemoShell(demoRoutes({ [`GET ${base}`]: matter, [`GET ${base}/export`]: plan }), {
      commands: {
        api_save_file: (args) => (args.cancel === true ? null : new Promise<void>((resolve, reject) => saves.push({ resolve, reject }))),
      },
      ops: { "dialog.open": "/home/dana/exports" },
    });
    const onClose = vi.fn();
    renderWindow(<ExportCaseDialog ctx={testAreaContext({ capabilities })} onClose={onClose} />);
    fireEvent.click(await screen.findByRole("button", { name: "Choose Folder…" }));
    await waitFor(() => expect((screen.getByRole("button", { name: "Export" }) as HTMLButtonElement).disabled).toBe(false));
    fireEvent.click(screen.getByRole("button", { name: "Export" }));
    return { saves, onClose };
  }

  it("shows which part is on its way", async () => {
    const { saves, onClose } = await startExport();
    expect(await screen.findByRole("button", { name: "Part 1 of 3…" })).toBeTruthy();
    saves[0].resolve();
    expect(await screen.findByRole("button", { name: "Part 2 of 3…" })).toBeTruthy();
    saves[1].resolve();
    await screen.findByRole("button", { name: "Part 3 of 3…" });
    saves[2].resolve();
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    const runs = new Set(shell.invocations("api_save_file").map((args) => args.run));
    expect(runs.size).toBe(1);
  });

  it("stops the whole run on Cancel, says so, and lets no second export into the folder start meanwhile", async () => {
    const { saves, onClose } = await startExport();
    await screen.findByRole("button", { name: "Part 1 of 3…" });
    saves[0].resolve();
    await screen.findByRole("button", { name: "Part 2 of 3…" });
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    await waitFor(() => expect(onClose).toHaveBeenCalled());
    const [first, second, stop] = shell.invocations("api_save_file");
    expect(stop).toEqual({ run: first.run, cancel: true });
    expect(second.run).toBe(first.run);
    expect(toastStore.get().map((toast) => toast.text)).toContain("Export cancelled");

    // A sheet opened again finds the folder busy until the part on its way has stopped.
    cleanup();
    renderWindow(<ExportCaseDialog ctx={testAreaContext({ capabilities })} onClose={vi.fn()} />);
    fireEvent.click(await screen.findByRole("button", { name: "Choose Folder…" }));
    expect(await screen.findByText(folderBusyText)).toBeTruthy();
    expect((screen.getByRole("button", { name: "Export" }) as HTMLButtonElement).disabled).toBe(true);
    saves[1].reject({ status: 0, code: "cancelled", message: "The download was cancelled." });
    await waitFor(() => expect((screen.getByRole("button", { name: "Export" }) as HTMLButtonElement).disabled).toBe(false));
    expect(toastStore.get().some((toast) => toast.tone === "error")).toBe(false);
    expect(shell.invocations("api_save_file")).toHaveLength(3);
  });
});

describe("the audit log", () => {
  it("shows a failed read in the grid's place", async () => {
    shell = installDemoShell(
      demoRoutes({
        [`GET ${base}`]: matter,
        [`GET ${base}/audit`]: () => {
          throw { status: 500, code: "internal", message: "The log is unavailable." };
        },
      }),
    );
    renderWindow(<AuditLog ctx={testAreaContext({ capabilities })} id="log" mode="window" />);
    expect(await screen.findByText("The log is unavailable.")).toBeTruthy();
    expect(screen.queryByText("No events match")).toBeNull();
  });

  it("says when it stops at its limit, and only then", async () => {
    let counter = 0;
    const pageOf = (size: number, nextCursor: string | null) => ({
      items: Array.from({ length: size }, () => {
        counter += 1;
        return { id: `a${counter}`, at: "2026-12-01T09:00:00Z", actorId: "u1", actorLabel: "Dana Okafor", action: "fact.edit", entityType: "fact", entityId: "f1", channel: "desktop", ip: null, previousValue: null, newValue: null };
      }),
      nextCursor,
      total: nextCursor === null ? size : 6000,
    });
    shell = installDemoShell(demoRoutes({ [`GET ${base}`]: matter, [`GET ${base}/audit`]: () => pageOf(200, "more") }));
    renderWindow(<AuditLog ctx={testAreaContext({ capabilities })} id="log" mode="window" />);
    expect(await screen.findByText(auditCutText, {}, { timeout: 4000 })).toBeTruthy();
    expect(auditCutText).toContain("5,000");
    cleanup();
    shell.uninstall();
    shell = installDemoShell(demoRoutes({ [`GET ${base}`]: matter, [`GET ${base}/audit`]: () => pageOf(3, null) }));
    renderWindow(<AuditLog ctx={testAreaContext({ capabilities })} id="log" mode="window" />);
    await waitFor(() => expect(screen.getAllByRole("row").length).toBeGreaterThan(1));
    expect(screen.queryByText(auditCutText)).toBeNull();
  });
});
