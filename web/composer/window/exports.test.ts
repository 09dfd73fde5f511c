import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, rejectWith, type FakeBridge } from "../../bridge/testing";
import { toastStore } from "../../shell";
import { exportEntries, runExport, type ExportKind } from "./exports";

let shell: FakeBridge;
let dest: string | null;

beforeEach(() => {
  dest = "/home/dana/Motion.pdf";
  shell = installFakeBridge({
    commands: { api_save_file: null, save_bytes_file: null },
    ops: { "dialog.save": () => dest },
  });
});
afterEach(() => {
  shell.uninstall();
  toastStore.set([]);
});

const toasts = () => toastStore.get().map((toast) => [toast.text, toast.tone]);
const meta = { location: "TAMBERON" as const, title: "Motion: to compel", status: "DRAFT" as const };

function run(kind: ExportKind, over: Partial<Parameters<typeof runExport>[0]> = {}) {
  const steps: string[] = [];
  const done = runExport({
    matterId: "m1",
    documentId: "d1",
    meta,
    kind,
    flush: async () => void steps.push("flush"),
    refresh: () => void steps.push("refresh"),
    ...over,
  });
  return { steps, done };
}

describe("exports", () => {
  it("offers the service's files, the filing package only when ready or filed, and a firm-drive document only the local Word file", () => {
    expect(exportEntries(meta, false).map((entry) => entry.label)).toEqual(["Word (.docx)", "Word, Changes Accepted", "PDF"]);
    expect(exportEntries({ ...meta, status: "READY_FOR_FILING" }, false).map((entry) => [entry.label, !!entry.separated]).at(-1)).toEqual(["Filing Package (.zip)", true]);
    expect(exportEntries({ location: "FIRM_DRIVE", status: "FILED" }, true).map((entry) => entry.label)).toEqual(["Word (.docx)"]);
    expect(exportEntries({ location: "FIRM_DRIVE", status: "DRAFT" }, false)).toEqual([]);
  });

  it.each([
    ["pdf", "/api/v1/matters/m1/composer/d1/export?as=pdf", "Motion to compel.pdf", "Exported PDF"],
    ["docx-final", "/api/v1/matters/m1/composer/d1/export?as=docx&final=1", "Motion to compel.docx", "Exported Word"],
    ["filing-package", "/api/v1/matters/m1/composer/d1/filing-package", "Motion to compel.zip", "Saved filing package"],
  ] as const)("saves first, then has the shell fetch %s into the chosen file", async (kind, path, name, toast) => {
    const { steps, done } = run(kind);
    await expect(done).resolves.toBe(true);
    expect(steps[0]).toBe("flush");
    expect(shell.operations("dialog.save")[0]).toMatchObject({ defaultPath: name });
    expect(shell.invocations("api_save_file")[0]).toEqual({ path, dest });
    expect(toasts()).toEqual([[toast, "info"]]);
  });

  it("toasts a failed download, the filing package's too, and a cancelled dialog does nothing more", async () => {
    shell.answer("api_save_file", rejectWith({ status: 500, code: "http", message: "The server answered 500." }));
    await expect(run("filing-package").done).resolves.toBe(false);
    await expect(run("pdf").done).resolves.toBe(false);
    expect(toasts()).toEqual([
      ["The server answered 500.", "error"],
      ["The server answered 500.", "error"],
    ]);
    toastStore.set([]);
    dest = null;
    const { steps, done } = run("docx");
    await expect(done).resolves.toBe(false);
    expect(steps).toEqual(["flush", "refresh"]);
    expect(toasts()).toEqual([]);
  });

  it("makes a firm-drive document's Word file on this computer and saves its bytes", async () => {
    const makeDocx = vi.fn(async () => new Uint8Array([80, 75]));
    const { steps, done } = run("docx", { meta: { location: "FIRM_DRIVE", title: "Declaration" }, makeDocx });
    await expect(done).resolves.toBe(true);
    expect(shell.invocations("save_bytes_file")[0]).toEqual({ dest, bytes: [80, 75] });
    expect(steps).toEqual(["flush", "refresh"]);
    expect(toasts()).toEqual([["Exported Word", "info"]]);
  });
});
