import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakeBridge, rejectWith, type FakeAnswer, type FakeBridge } from "../../bridge/testing";
import {
  addToCaseFolder,
  caseFolderVersion,
  chooseCaseFolder,
  getCaseFolder,
  getDriveStatus,
  mimeTypeForFilename,
  openDriveFile,
  readDriveText,
  registerInCaseFolder,
  setCaseFolder,
  writeDriveFile,
} from "./caseFolder";

const root = "/srv/cases/harrow";
const digest = "ab".repeat(32);
const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

let shell: FakeBridge;
beforeEach(() => localStorage.clear());
afterEach(() => shell?.uninstall());

function apiCalls(path: string) {
  return shell.invocations("api_request").filter((call) => String(call.path).endsWith(path));
}

describe("the remembered folder", () => {
  it("stores, clears with null or an empty path, and raises the version each time", () => {
    const before = caseFolderVersion.get();
    setCaseFolder("m1", root);
    expect(getCaseFolder("m1")).toBe(root);
    expect(localStorage.getItem("tb.drive.m1")).toBe(root);
    setCaseFolder("m1", "");
    expect(getCaseFolder("m1")).toBeNull();
    setCaseFolder("m1", root);
    setCaseFolder("m1", null);
    expect(localStorage.getItem("tb.drive.m1")).toBeNull();
    expect(caseFolderVersion.get()).toBe(before + 4);
  });

  it("chooses a folder through the dialog and allows it, but stores nothing", async () => {
    shell = installFakeBridge({ ops: { "dialog.open": root }, commands: { drive_allow: null } });
    expect(await chooseCaseFolder()).toBe(root);
    expect(shell.operations("dialog.open")[0]).toMatchObject({ directory: true, multiple: false });
    expect(shell.invocations("drive_allow")).toEqual([{ root }]);
    expect(getCaseFolder("m1")).toBeNull();
    shell.answerOp("dialog.open", null);
    expect(await chooseCaseFolder()).toBeNull();
    expect(shell.invocations("drive_allow")).toHaveLength(1);
  });

  it("reads a folder no longer allowed as all false and passes other failures on", async () => {
    shell = installFakeBridge({ commands: { drive_status: rejectWith({ status: 0, code: "not_chosen", message: "no" }) } });
    expect(await getDriveStatus(root)).toEqual({ online: false, writable: false, files: 0, bytes: 0 });
    shell.answer("drive_status", rejectWith({ status: 0, code: "drive", message: "broken" }));
    await expect(getDriveStatus(root)).rejects.toMatchObject({ code: "drive" });
  });

  it("reads nothing without a folder and refuses to write", async () => {
    shell = installFakeBridge({ commands: {} });
    expect(await readDriveText("m1", "Evidence/a.txt")).toEqual({ text: "", truncated: false });
    await expect(writeDriveFile("m1", "Drafts/a.json", "{}")).rejects.toMatchObject({
      message: "This case’s folder isn’t set on this computer.",
    });
    expect(shell.calls).toHaveLength(0);
  });
});

describe("adding a file to the case folder", () => {
  const added = { relativePath: "Evidence/Letter (2).PDF", filename: "Letter (2).PDF", size: 12, sha256: digest, inPlace: false };

  it("copies the file, then registers it with the trimmed fields that are not blank", async () => {
    setCaseFolder("m1", root);
    shell = installFakeBridge({ commands: { drive_add: added, api_request: { code: "HAR-0042" } } });
    expect(await addToCaseFolder("m1", "/home/p/Letter.PDF", { custodian: "  Dana  ", source: "   " })).toEqual({
      code: "HAR-0042",
      duplicateOf: null,
    });
    expect(shell.invocations("drive_add")).toEqual([{ root, subfolder: "Evidence", file: "/home/p/Letter.PDF" }]);
    expect(shell.invocations("api_request")[0]).toEqual({
      method: "POST",
      path: "/api/v1/matters/m1/evidence/register",
      body: {
        filename: "Letter (2).PDF",
        size: 12,
        sha256: digest,
        mimeType: "application/pdf",
        relativePath: "Evidence/Letter (2).PDF",
        custodian: "Dana",
      },
    });
  });

  it.each([
    ["an existing item it names", { id: "ev-7", code: "HAR-0007" }, { code: "HAR-0007", duplicateOf: "ev-7" }],
    ["an item the user may not see", null, { code: null, duplicateOf: "screened" }],
  ])("answers a duplicate of %s as a duplicate", async (_, duplicateOf, expected) => {
    setCaseFolder("m1", root);
    shell = installFakeBridge({
      commands: { drive_add: added, api_request: rejectWith({ status: 409, code: "duplicate", message: "dup", duplicateOf }) },
    });
    expect(await addToCaseFolder("m1", "/home/p/Letter.PDF", { custodian: "", source: "" })).toEqual(expected);
  });

  describe("after a lost reply", () => {
    const lost = { status: 0, code: "network", message: "Can't reach Quorva Jyx: error sending request" };
    const registration = { filename: "Letter (2).PDF", size: 12, sha256: digest.toUpperCase(), mimeType: "application/pdf", relativePath: "Evidence/Letter (2).PDF" };
    const row = (id: string, path: string | null, location = "FIRM_DRIVE") => ({ id, code: `HAR-${id}`, location, path });
    const page = (items: unknown[]) => ({ items, nextCursor: null, total: items.length });
    // The register reply is lost; the list and the details answer as given.
    const thrown = (value: unknown) => () => {
      throw value;
    };
    const service = (list: unknown, details: Record<string, unknown> = {}, register: () => unknown = thrown(lost)) => (args: Record<string, unknown>) => {
      const path = String(args.path);
      if (args.method === "POST") return register();
      if (path.includes("/evidence?")) return list;
      const id = decodeURIComponent(path.split("/").at(-1)!);
      return details[id] ?? thrown({ status: 404, code: "not_found", message: "Not found." })();
    };
    const detail = (id: string, sha256: string) => ({ id, code: `HAR-${id}`, sha256, location: "FIRM_DRIVE", path: registration.relativePath });

    it.each<[string, unknown, Record<string, unknown>, object]>([
      ["held at its path with its fingerprint: done", page([row("7", "Evidence/Letter.PDF"), row("9", registration.relativePath)]), { "9": detail("9", digest) }, { value: { code: "HAR-9", duplicateOf: null } }],
      ["nothing at its path: the failure", page([row("7", "Evidence/Letter.PDF"), row("8", registration.relativePath, "SERVICE")]), {}, { error: lost }],
      ["other content at its path: the failure", page([row("9", registration.relativePath)]), { "9": detail("9", "cd".repeat(32)) }, { error: lost }],
      ["a list that can't be read: not known", "<html>sign in</html>", {}, { error: expect.objectContaining({ code: "upload_unknown" }) }],
      ["a detail that can't be read: not known", page([row("9", registration.relativePath)]), { "9": { id: "9" } }, { error: expect.objectContaining({ code: "upload_unknown" }) }],
    ])("%s", async (_name, list, details, outcome) => {
      shell = installFakeBridge({ commands: { api_request: service(list, details) } });
      const settled = await registerInCaseFolder("m1", registration).then(
        (value) => ({ value }),
        (error: unknown) => ({ error }),
      );
      expect(settled).toEqual(outcome);
    });

    it("a retry of one that may have been taken looks first and registers only when it is not there", async () => {
      shell = installFakeBridge({ commands: { api_request: service(page([row("9", registration.relativePath)]), { "9": detail("9", digest) }) } });
      expect(await registerInCaseFolder("m1", registration, true)).toEqual({ code: "HAR-9", duplicateOf: null });
      expect(shell.invocations("api_request").filter((call) => call.method === "POST")).toEqual([]);

      shell.uninstall();
      shell = installFakeBridge({ commands: { api_request: service(page([]), {}, () => ({ code: "HAR-10" })) } });
      expect(await registerInCaseFolder("m1", registration, true)).toEqual({ code: "HAR-10", duplicateOf: null });
      expect(shell.invocations("api_request").filter((call) => call.method === "POST")).toHaveLength(1);
    });
  });

  it("fails before copying anything when no folder is set", async () => {
    shell = installFakeBridge({ commands: {} });
    await expect(addToCaseFolder("m1", "/a.pdf", { custodian: "", source: "" })).rejects.toMatchObject({
      message: "Choose this case’s folder on the firm drive first.",
    });
    expect(shell.calls).toHaveLength(0);
  });

  it.each([
    ["scan.PDF", "application/pdf"],
    ["photo.jpeg", "image/jpeg"],
    ["memo.docx", "application/vnd.openxmlformats-officedocument.wordprocessingml.document"],
    ["call.wav", "audio/wav"],
    ["README", "application/octet-stream"],
    ["archive.tar.gz", "application/octet-stream"],
  ])("types %s as %s", (name, type) => expect(mimeTypeForFilename(name)).toBe(type));
});

describe("opening a firm-drive file", () => {
  const item = { id: "ev 1", path: "Evidence/a.pdf", sha256: digest };
  const online = { online: true, writable: true, files: 3, bytes: 10 };
  const commands = (overrides: Record<string, FakeAnswer> = {}): Record<string, FakeAnswer> => ({
    drive_status: online,
    drive_allow: null,
    drive_fingerprint: digest,
    drive_path: `${root}/Evidence/a.pdf`,
    api_request: {},
    ...overrides,
  });

  it.each<[string, { folder?: boolean; item?: Partial<typeof item>; commands?: Record<string, FakeAnswer> }, string]>([
    ["no folder on this computer", { folder: false }, "no-folder"],
    ["no recorded path", { item: { path: null } as never }, "missing"],
    ["the drive offline", { commands: { drive_status: { ...online, online: false } } }, "offline"],
    ["the folder no longer allowed", { commands: { drive_status: rejectWith({ code: "not_chosen", message: "" }) } }, "offline"],
    ["a path leaving the folder", { item: { path: "../x" }, commands: { drive_fingerprint: rejectWith({ code: "bad_path", message: "" }) } }, "missing"],
    ["the file deleted", { commands: { drive_fingerprint: rejectWith({ code: "missing", message: "" }) } }, "missing"],
    ["an upper-case stored fingerprint", { item: { sha256: digest.toUpperCase() } }, "ok"],
    ["the same bytes", {}, "ok"],
  ])("with %s answers %s", async (_, setup, state) => {
    if (setup.folder !== false) setCaseFolder("m1", root);
    shell = installFakeBridge({ commands: commands(setup.commands) });
    const answer = await openDriveFile("m1", { ...item, ...setup.item });
    expect(answer.state).toBe(state);
    if (state === "ok") expect(answer.url).toBe(`asset://localhost/${encodeURIComponent(`${root}/Evidence/a.pdf`)}`);
    await settle();
    expect(apiCalls("/fingerprint-mismatch")).toHaveLength(0);
  });

  it("reports changed bytes once, without waiting for the report or minding its failure", async () => {
    setCaseFolder("m1", root);
    const found = "cd".repeat(32);
    shell = installFakeBridge({ commands: commands({ drive_fingerprint: found, api_request: () => new Promise(() => {}) }) });
    const answer = await openDriveFile("m1", item);
    expect(answer).toMatchObject({ state: "changed", found });
    expect(answer.url).toContain("asset://localhost/");
    expect(apiCalls("/evidence/ev%201/fingerprint-mismatch")).toEqual([
      { method: "POST", path: "/api/v1/matters/m1/evidence/ev%201/fingerprint-mismatch", body: { found } },
    ]);

    shell.answer("api_request", rejectWith({ status: 500, code: "http", message: "down" }));
    expect((await openDriveFile("m1", item)).state).toBe("changed");
  });

  it("fails the whole check when the shell cannot give the file's path", async () => {
    setCaseFolder("m1", root);
    shell = installFakeBridge({ commands: commands({ drive_path: rejectWith({ code: "drive", message: "gone" }) }) });
    await expect(openDriveFile("m1", item)).rejects.toMatchObject({ code: "drive" });
  });
});
