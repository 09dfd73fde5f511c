import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { notifyIfUnfocused } from "../../bridge/notify";
import { installFakeBridge, rejectWith, type FakeBridge } from "../../bridge/testing";
import { canAdd, initialLocation } from "./addEvidence";
import { enqueueUploadLater, enqueueUploads, resetUploadsForTest, retryUpload, uploadFailureState, uploadQueue } from "./uploadQueue";
import { uploadSummary } from "./uploads";

vi.mock("../../bridge/notify", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../../bridge/notify")>()),
  notifyIfUnfocused: vi.fn(async () => {}),
}));

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));
const fields = { custodian: "Dana", source: "" };

let shell: FakeBridge;
// Each api_upload waits until the test answers it.
let pending: Map<string, { resolve: (value: unknown) => void; reject: (value: unknown) => void }>;
const notify = vi.mocked(notifyIfUnfocused);

beforeEach(() => {
  resetUploadsForTest();
  pending = new Map();
  shell = installFakeBridge({
    commands: {
      api_upload: (args) => new Promise((resolve, reject) => pending.set(String(args.file), { resolve, reject })),
    },
  });
  notify.mockClear();
});
afterEach(() => shell.uninstall());

const states = () => uploadQueue.get().map((item) => item.state);

describe("the upload queue", () => {
  it("runs two at a time, shows the shell's progress, and ends with one notification of the added files", async () => {
    enqueueUploads("m1", ["/in/a.pdf", "/in/b.pdf", "/in/c.pdf"], fields);
    await settle();
    expect(states()).toEqual(["hashing", "hashing", "queued"]);
    const [a, b, c] = uploadQueue.get();
    expect(a.id).toMatch(/^up-\d+-\d+$/);
    expect(shell.invocations("api_upload")[0]).toEqual({ id: a.id, matterId: "m1", file: "/in/a.pdf", fields: { custodian: "Dana", source: null } });

    shell.fire("upload", { id: a.id, stage: "sending", sent: 10, total: 40 });
    shell.fire("upload", { id: "up-other-window", stage: "sending", sent: 1, total: 1 });
    expect(uploadQueue.get()[0]).toMatchObject({ state: "sending", sent: 10, total: 40 });
    shell.fire("upload", { id: a.id, stage: "done", sent: 40, total: 40 });
    expect(states()[0]).toBe("finishing");
    expect(uploadSummary(uploadQueue.get())).toMatchObject({ label: "Uploading 1 of 3", progress: 100 });

    pending.get("/in/a.pdf")!.resolve({ id: "ev-9", code: "HFS-0040", title: "a", duplicateOf: null, reReadAs: null });
    await settle();
    expect(states()).toEqual(["done", "hashing", "hashing"]);
    // A duplicate of an item the user may not see: the shell names neither its id nor its code.
    pending.get("/in/b.pdf")!.resolve({ code: null, duplicateOf: null });
    await settle();
    expect(uploadQueue.get()[1]).toMatchObject({ state: "duplicate", code: undefined });
    expect(notify).not.toHaveBeenCalled();
    pending.get("/in/c.pdf")!.resolve({ code: "HFS-0007", duplicateOf: "ev-7" });
    await settle();
    expect(states()).toEqual(["done", "duplicate", "duplicate"]);
    expect(uploadQueue.get()[2].code).toBe("HFS-0007");
    expect(notify).toHaveBeenCalledTimes(1);
    expect(notify).toHaveBeenCalledWith("Uploads finished", "1 file added to evidence", "upload");
    expect(uploadSummary(uploadQueue.get())).toEqual({ label: "3 added", alert: false, progress: null });
    expect([b.id, c.id]).toEqual(uploadQueue.get().slice(1).map((item) => item.id));
  });

  it("keeps a failed item with its message, retries it under the same id, and drops finished rows at the next add", async () => {
    enqueueUploads("m1", ["/in/a.pdf", "/in/gone.pdf"], fields);
    await settle();
    pending.get("/in/gone.pdf")!.reject({ status: 0, code: "missing", message: "The file is gone." });
    pending.get("/in/a.pdf")!.resolve({ id: "ev-9", code: "HFS-0040" });
    await settle();
    expect(uploadQueue.get()[1]).toMatchObject({ state: "failed", error: "The file is gone." });
    expect(uploadSummary(uploadQueue.get())).toMatchObject({ label: "1 upload failed", alert: true });

    const failedId = uploadQueue.get()[1].id;
    retryUpload(failedId);
    await settle();
    expect(shell.invocations("api_upload").at(-1)!.id).toBe(failedId);
    pending.get("/in/gone.pdf")!.reject("broken pipe");
    await settle();
    expect(uploadQueue.get()[1].error).toBe("Upload failed. broken pipe");

    enqueueUploads("m1", ["/in/new.pdf"], fields);
    expect(uploadQueue.get().map((item) => item.name)).toEqual(["gone.pdf", "new.pdf"]);
  });

  it("keeps an upload whose outcome is unknown apart from a failure, and checking again finds the item", async () => {
    const unknown = { status: 0, code: "upload_unknown", message: "The service may have added this file, but its answer was lost." };
    enqueueUploads("m1", ["/in/a.pdf"], fields);
    await settle();
    pending.get("/in/a.pdf")!.reject(unknown);
    await settle();
    expect(uploadQueue.get()[0]).toMatchObject({ state: "unknown", error: unknown.message });
    expect(uploadSummary(uploadQueue.get())).toMatchObject({ label: "1 upload to check", alert: true });
    retryUpload(uploadQueue.get()[0].id);
    await settle();
    // The service holds it: a new opening is refused as a duplicate naming the item.
    pending.get("/in/a.pdf")!.resolve({ code: "HFS-0040", duplicateOf: "ev-40" });
    await settle();
    expect(uploadQueue.get()[0]).toMatchObject({ state: "duplicate", code: "HFS-0040" });
  });

  it.each([
    [{ status: 0, code: "upload_unknown", message: "" }, "unknown"],
    // A lost reply reaches the queue only once it was read back as not held.
    [{ status: 0, code: "network", message: "" }, "failed"],
    [{ status: 422, code: "invalid", message: "" }, "failed"],
  ] as const)("a transfer failing with %j is %s", (failure, state) => {
    expect(uploadFailureState(failure)).toBe(state);
  });

  it("uploads a firm-drive item into the service once while it is on its way, and again once it failed", async () => {
    enqueueUploadLater("m1", "ev-39", "HFS-0039", "/srv/case/Evidence/scan.pdf");
    enqueueUploadLater("m1", "ev-39", "HFS-0039", "/srv/case/Evidence/scan.pdf");
    await settle();
    expect(shell.invocations("api_upload")).toEqual([
      { id: uploadQueue.get()[0].id, matterId: "m1", file: "/srv/case/Evidence/scan.pdf", fields: { custodian: null, source: null } },
    ]);
    pending.get("/srv/case/Evidence/scan.pdf")!.reject({ status: 0, code: "network", message: "Dropped." });
    await settle();
    enqueueUploadLater("m1", "ev-39", "HFS-0039", "/srv/case/Evidence/scan.pdf");
    await settle();
    expect(shell.invocations("api_upload")).toHaveLength(2);
  });

  it("adds into the case folder without the shell's upload", async () => {
    localStorage.setItem("tb.drive.m1", "/srv/case");
    shell.answer("drive_add", { relativePath: "Evidence/a.pdf", filename: "a.pdf", size: 3, sha256: "ab".repeat(32) });
    shell.answer("api_request", rejectWith({ status: 409, code: "duplicate", message: "dup", duplicateOf: null }));
    enqueueUploads("m1", ["/in/a.pdf"], fields, "drive");
    await settle();
    await settle();
    expect(uploadQueue.get()[0]).toMatchObject({ state: "duplicate", code: undefined });
    expect(shell.invocations("api_upload")).toHaveLength(0);
    localStorage.clear();
  });

  it("keeps a registration whose outcome can't be read as unknown, and Check again looks before it registers the same copy", async () => {
    localStorage.setItem("tb.drive.m1", "/srv/case");
    shell.answer("drive_add", { relativePath: "Evidence/a.pdf", filename: "a.pdf", size: 3, sha256: "ab".repeat(32) });
    let reachable = false;
    shell.answer("api_request", (args) => {
      if (!reachable) throw { status: 0, code: "network", message: "Can't reach Quorva Jyx: error sending request" };
      if (args.method === "POST") return { code: "HFS-0041" };
      return String(args.path).includes("/evidence?")
        ? { items: [{ id: "ev-41", code: "HFS-0041", location: "FIRM_DRIVE", path: "Evidence/a.pdf" }], nextCursor: null, total: 1 }
        : { id: "ev-41", code: "HFS-0041", sha256: "ab".repeat(32) };
    });
    enqueueUploads("m1", ["/in/a.pdf"], fields, "drive");
    await vi.waitFor(() => expect(uploadQueue.get()[0].state).toBe("unknown"));
    expect(uploadQueue.get()[0].error).toBe("Couldn’t tell whether the file was added to evidence. Check again to find out.");

    reachable = true;
    retryUpload(uploadQueue.get()[0].id);
    await vi.waitFor(() => expect(uploadQueue.get()[0]).toMatchObject({ state: "done", code: "HFS-0041" }));
    expect(shell.invocations("drive_add")).toHaveLength(1);
    expect(shell.invocations("api_request").filter((call) => call.method === "POST")).toHaveLength(1);
    localStorage.clear();
  });
});

describe("where added files go", () => {
  const settings = (allowFirmDrive: boolean, defaultFileLocation: "FIRM_DRIVE" | "TAMBERON" | "ASK") =>
    ({ allowFirmDrive, defaultFileLocation }) as never;

  it.each([
    ["settings still loading", undefined, "TAMBERON"],
    ["no firm drive", settings(false, "FIRM_DRIVE"), "TAMBERON"],
    ["the firm drive by default", settings(true, "FIRM_DRIVE"), "FIRM_DRIVE"],
    ["the service by default", settings(true, "TAMBERON"), "TAMBERON"],
    ["asking", settings(true, "ASK"), null],
  ])("starts with %s at %s", (_, value, expected) => expect(initialLocation(value)).toBe(expected));

  it.each([
    [null, "/srv/case", false],
    ["TAMBERON", null, true],
    ["FIRM_DRIVE", null, false],
    ["FIRM_DRIVE", "/srv/case", true],
  ] as const)("with %s and folder %s, Add is enabled: %s", (location, folder, expected) => expect(canAdd(location, folder)).toBe(expected));
});
