import { afterEach, describe, expect, it } from "vitest";
import {
  addComment,
  confirmLostSave,
  composerDecoders,
  composerExportPath,
  createComposerDocument,
  createVersion,
  decideComposerAi,
  deepSearch,
  documentPath,
  exportFileName,
  openComposerDocument,
  restoreVersion,
  runComposerAi,
  saveComposerDocument,
  sameJson,
  updateComposerDocument,
} from "./calls";
import type { ComposerDoc } from "./document";
import { draftPath, draftVersionPath, rememberDraftPath, sha256Hex } from "./drafts";
import { documentReply, installComposerShell, metaReply, sampleContent, type ComposerShell, type ServiceCall } from "./testing";

const base = "/api/v1/matters/m1/composer";
const edited: ComposerDoc = { type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text: "Edited words here" }] }] };
const draftText = JSON.stringify({ type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text: "From the drive" }] }] });

let current: ComposerShell | null = null;
afterEach(() => {
  current?.shell.uninstall();
  current = null;
  localStorage.clear();
});

function install(respond: (call: ServiceCall) => unknown, options?: { folder?: boolean }) {
  current = installComposerShell(respond, options);
  return current;
}

const driveDocument = (fields: Record<string, unknown> = {}, meta: Record<string, unknown> = {}) =>
  documentReply({ location: "FIRM_DRIVE", path: null, ...meta }, fields);

describe("readers", () => {
  it("writes the revision as the current version id and lists what it received", () => {
    expect(composerDecoders.documentMeta(metaReply({ revision: 17 })).currentVersionId).toBe("17");
    const list = composerDecoders.documentList({ items: [metaReply(), metaReply({ id: "d2" }), metaReply({ id: "d3" })], nextCursor: "x", total: 99 });
    expect(list).toMatchObject({ total: 3, nextCursor: null });
    expect(composerDecoders.version({ id: "v1", number: 1, reason: "manual", label: null, createdAt: "2026-01-01T00:00:00Z", createdBy: null }).createdBy).toBe("—");
  });

  it("refuses service content with unknown nodes rather than half-loading it", () => {
    expect(() => composerDecoders.document(documentReply({}, { content: { type: "doc", content: [{ type: "mystery" }] } }))).toThrow(/Can’t open this document/);
  });
});

describe("writes", () => {
  it("cuts the AI command's texts and sends a missing instruction as null", async () => {
    const shell = install(() => ({ ok: true }));
    await runComposerAi("m1", "d1", { command: "rewrite", paragraph: "p".repeat(9000), section: "s".repeat(400), blockId: "b".repeat(150) });
    expect(shell.requests[0]).toEqual({
      method: "POST",
      path: `${base}/d1/ai`,
      body: { command: "rewrite", instruction: null, section: "s".repeat(300), paragraph: "p".repeat(8000), selection: "", blockId: "b".repeat(100) },
    });
  });

  it.each([
    ["a 9-character override after trimming", "  123456789  ", { decision: "accept" }],
    ["a 10-character override", "1234567890", { decision: "accept", override: "1234567890" }],
    ["a long override, cut", "x".repeat(1200), { decision: "accept", override: "x".repeat(1000) }],
  ])("decides an AI action with %s", async (_name, override, body) => {
    const shell = install(() => null);
    await decideComposerAi("m1", "d1", "act/1", "accept", override);
    expect(shell.requests[0]).toEqual({ method: "POST", path: `${base}/d1/ai/act%2F1`, body });
  });

  it("sends a comment's quote cut to 2,000 and missing fields as null", async () => {
    const shell = install(() => ({ id: "c9" }));
    expect(await addComment("m1", "d1", { body: "Check this", quote: "q".repeat(2500) })).toEqual({ id: "c9" });
    expect(shell.requests[0].body).toEqual({ body: "Check this", blockId: null, quote: "q".repeat(2000), parentId: null });
  });

  it("passes deep search's reply on as the service sent it", async () => {
    const reply = { results: [{ id: "r1" }], missing: "the lease" };
    install(() => reply);
    expect(await deepSearch("m1", "d1", "  lease terms  ")).toEqual(reply);
    expect(current!.requests[0].body).toEqual({ query: "lease terms" });
  });

  it("patches only the given fields", async () => {
    const shell = install(() => metaReply({ status: "CLIENT_REVIEW" }));
    await updateComposerDocument("m1", "d1", { status: "CLIENT_REVIEW" });
    expect(shell.requests[0]).toEqual({ method: "PATCH", path: `${base}/d1`, body: { status: "CLIENT_REVIEW" } });
  });
});

describe("export names and paths", () => {
  it.each([
    ["Motion: Compel", "Motion Compel.docx"],
    ["Reyes’s  reply", "Reyess reply.docx"],
    ["Café brief", "Caf brief.docx"],
    ["?!:", "Document.docx"],
    ["a".repeat(120), "a".repeat(80) + ".docx"],
  ])("%s gives %s", (title, name) => {
    expect(exportFileName(title, "docx")).toBe(name);
  });

  it("adds final=1 only for the final copy", () => {
    expect(composerExportPath("m 1", "d/1", "pdf", true)).toBe("/api/v1/matters/m%201/composer/d%2F1/export?as=pdf&final=1");
    expect(composerExportPath("m1", "d1", "docx", false)).toBe(`${base}/d1/export?as=docx`);
    expect(documentPath("m1", "d1", "/lock")).toBe(`${base}/d1/lock`);
  });
});

describe("opening a firm-drive document", () => {
  it("shows the draft's text over the service's", async () => {
    const shell = install(() => driveDocument());
    shell.files.set("Composer/d1.json", draftText);
    const opened = await openComposerDocument("m1", "d1");
    expect(opened.content).toEqual(JSON.parse(draftText));
    expect(shell.log).toEqual([`GET ${base}/d1`]);
  });

  it("writes the service's content to a missing draft first, at the service's path when it gives one", async () => {
    const shell = install(() => driveDocument({}, { path: "Composer/custom.json" }));
    const opened = await openComposerDocument("m1", "d1");
    expect(opened.content).toEqual(sampleContent);
    expect(shell.files.get("Composer/custom.json")).toBe(JSON.stringify(sampleContent));
  });

  it.each([
    ["no case folder on this computer", { folder: false }, {}, "", { code: "drive", message: "This draft is on the firm drive, which this computer can’t reach." }],
    ["no draft and no service content", {}, { content: null }, "", { status: 404, code: "not_found", message: "This draft isn’t in the case folder on this computer." }],
    ["an empty draft and no service content", {}, { content: null }, "  ", { status: 404, code: "not_found" }],
    ["a draft that is not JSON", {}, {}, "{not json", { code: "bad_document" }],
    ["a draft of unknown nodes", {}, {}, JSON.stringify({ type: "doc", content: [{ type: "widget" }] }), { code: "bad_document" }],
  ])("fails with %s", async (_name, options, fields, draft, expected) => {
    const shell = install(() => driveDocument(fields), options);
    if (draft !== "") shell.files.set("Composer/d1.json", draft);
    await expect(openComposerDocument("m1", "d1")).rejects.toMatchObject(expected);
    expect(shell.files.get("Composer/d1.json") ?? "").toBe(draft);
  });

  it("refuses a service path that leaves the case folder", async () => {
    install(() => driveDocument({}, { path: "../other/secret.json" }));
    await expect(openComposerDocument("m1", "d1")).rejects.toMatchObject({ message: "That path is outside the case folder." });
  });
});

describe("creating", () => {
  const settings = (composerDraftLocation: string) => ({
    allowFirmDrive: true,
    defaultFileLocation: "TAMBERON",
    composerDraftLocation,
    aiOnLocalFiles: false,
    fingerprintCheck: "WARN",
    shareLabel: null,
  });

  it("creates on the firm drive when the settings say so, then writes the first content", async () => {
    const shell = install((call) => {
      if (call.path.endsWith("/files-settings")) return settings("FIRM_DRIVE");
      if (call.method === "POST") return metaReply({ id: "d7", location: "FIRM_DRIVE" });
      return driveDocument({}, { id: "d7" });
    });
    const meta = await createComposerDocument("m1", { templateKey: "motion", title: "  Motion  ", formatKey: "federal" });
    expect(meta.id).toBe("d7");
    expect(shell.requests[1].body).toEqual({ templateKey: "motion", title: "Motion", formatKey: "federal", location: "FIRM_DRIVE" });
    expect(shell.log.slice(2)).toEqual([`GET ${base}/d7`, "write Composer/d7.json"]);
  });

  it("sends no location for the service's own store, also when the settings can't be read", async () => {
    const shell = install((call) => {
      if (call.path.endsWith("/files-settings")) throw { status: 500, code: "http", message: "down" };
      return metaReply();
    });
    await createComposerDocument("m1", { templateKey: "brief", title: "", formatKey: "federal" });
    expect(shell.requests[1].body).toEqual({ templateKey: "brief", title: "", formatKey: "federal" });
  });

  it("fails at once for the firm drive without a case folder", async () => {
    const shell = install(() => metaReply(), { folder: false });
    await expect(createComposerDocument("m1", { templateKey: "brief", title: "", formatKey: "federal", location: "FIRM_DRIVE" })).rejects.toEqual({
      status: 0,
      code: "drive",
      message: "Choose this case’s folder on the firm drive first.",
    });
    expect(shell.requests).toEqual([]);
  });
});

describe("saving a firm-drive document", () => {
  const saved = { versionId: "5", savedAt: "2026-03-02T10:05:00Z", words: 3 };

  it("writes the draft first, then sends the fingerprint and words of that very text", async () => {
    const shell = install(() => saved);
    rememberDraftPath("d1", draftPath("d1"));
    shell.files.set("Composer/d1.json", draftText);
    expect(await saveComposerDocument("m1", "d1", "4", edited)).toEqual(saved);
    const text = JSON.stringify(edited);
    expect(shell.requests[0].body).toEqual({ baseVersionId: "4", location: "FIRM_DRIVE", contentSha256: await sha256Hex(text), words: 3 });
    expect(shell.log).toEqual(["write Composer/d1.json", `PUT ${base}/d1`]);
    expect(shell.files.get("Composer/d1.json")).toBe(text);
  });

  it.each([
    ["stale", { status: 409, code: "stale", message: "Refused." }],
    ["locked", { status: 423, code: "locked", message: "Refused." }],
    ["unreachable", { status: 0, code: "network", message: "The service didn’t answer." }],
  ])("keeps the typed text in the draft when the service answers %s, so reopening shows it", async (_, refusal) => {
    const shell = install((call) => {
      if (call.method === "PUT") throw refusal;
      return driveDocument({ content: null });
    });
    rememberDraftPath("d1", draftPath("d1"));
    shell.files.set("Composer/d1.json", draftText);
    await expect(saveComposerDocument("m1", "d1", "4", edited)).rejects.toMatchObject({ code: refusal.code });
    expect(shell.files.get("Composer/d1.json")).toBe(JSON.stringify(edited));
    expect((await openComposerDocument("m1", "d1")).content).toEqual(edited);
  });

  it("sends nothing when the text can't be written", async () => {
    const shell = install(() => saved);
    rememberDraftPath("d1", draftPath("d1"));
    shell.failWrite("Composer/d1.json", { status: 0, code: "io", message: "The disk is full." });
    await expect(saveComposerDocument("m1", "d1", "4", edited)).rejects.toMatchObject({ message: "The disk is full." });
    expect(shell.requests).toEqual([]);
  });

  it("sends a service document's content itself", async () => {
    const shell = install(() => saved);
    await saveComposerDocument("m1", "d2", "4", edited);
    expect(shell.requests[0].body).toEqual({ baseVersionId: "4", content: edited });
    expect(shell.log).toEqual([`PUT ${base}/d2`]);
  });
});

describe("confirming a save whose reply was lost", () => {
  const older: ComposerDoc = { type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text: "Edited" }] }] };

  it.each<[string, Record<string, unknown>, Record<string, unknown>, boolean, string | null]>([
    ["the service holds the text sent, one revision on", { revision: 5 }, { content: edited }, false, "5"],
    ["the service holds the text sent with its members in another order", { revision: 5 }, { content: { content: edited.content, type: "doc" } }, false, "5"],
    ["another copy's text is held", { revision: 5 }, { content: sampleContent }, false, null],
    ["the revision moved on by two", { revision: 6 }, { content: edited }, false, null],
    ["the revision never moved", { revision: 4 }, { content: edited }, false, null],
    ["a firm-drive save under our lock with the words sent", { revision: 5, words: 3, location: "FIRM_DRIVE", lock: { userId: "u1", name: "Dana Reyes", until: "2026-03-02T11:00:00Z", mine: true } }, { content: null }, true, "5"],
    ["a firm-drive save under another's lock", { revision: 5, words: 3, location: "FIRM_DRIVE", lock: { userId: "u2", name: "Ray Moss", until: "2026-03-02T11:00:00Z", mine: false } }, { content: null }, true, null],
    ["a firm-drive save of other words", { revision: 5, words: 9, location: "FIRM_DRIVE", lock: { userId: "u1", name: "Dana Reyes", until: "2026-03-02T11:00:00Z", mine: true } }, { content: null }, true, null],
  ])("when %s", async (_, meta, fields, drive, adopted) => {
    install(() => documentReply({ updatedAt: "2026-03-02T10:07:00Z", ...meta }, fields));
    if (drive) rememberDraftPath("d1", draftPath("d1"));
    const confirmed = await confirmLostSave("m1", "d1", "4", [older, edited]);
    expect(confirmed?.reply.versionId ?? null).toBe(adopted);
    if (adopted !== null) expect(confirmed).toMatchObject({ content: edited, reply: { savedAt: "2026-03-02T10:07:00Z" } });
  });

  it("compares members regardless of their order", () => {
    expect(sameJson({ a: 1, b: [1, { c: 2, d: null }] }, { b: [1, { d: null, c: 2 }], a: 1 })).toBe(true);
    expect(sameJson({ a: 1 }, { a: 1, b: 2 })).toBe(false);
    expect(sameJson([1, 2], { 0: 1, 1: 2 })).toBe(false);
  });
});

describe("versions of a firm-drive document", () => {
  const version = { id: "v3", number: 3, reason: "manual", label: "Sent to client", createdAt: "2026-03-02T10:00:00Z", createdBy: "Dana Reyes" };

  it("copies the draft next to it as the version's file, and none when the draft is missing", async () => {
    const shell = install(() => version);
    rememberDraftPath("d1", draftPath("d1"));
    shell.files.set("Composer/d1.json", draftText);
    await createVersion("m1", "d1", "Sent to client");
    expect(shell.files.get(draftVersionPath("d1", "v3"))).toBe(draftText);
    shell.files.clear();
    await createVersion("m1", "d1", null);
    expect(shell.files.size).toBe(0);
  });

  it("restores from the version's file, telling the service its fingerprint", async () => {
    const shell = install(() => ({ versionId: "6", content: null }));
    rememberDraftPath("d1", draftPath("d1"));
    shell.files.set("Composer/d1/versions/v3.json", draftText);
    const restored = await restoreVersion("m1", "d1", "v3");
    expect(restored).toEqual({ versionId: "6", content: JSON.parse(draftText) });
    expect(shell.requests[0].body).toEqual({ location: "FIRM_DRIVE", contentSha256: await sha256Hex(draftText) });
    expect(shell.files.get("Composer/d1.json")).toBe(draftText);
  });

  it("fails a restore whose file is missing before asking the service", async () => {
    const shell = install(() => ({ versionId: "6", content: null }));
    rememberDraftPath("d1", draftPath("d1"));
    await expect(restoreVersion("m1", "d1", "v3")).rejects.toEqual({ status: 404, code: "not_found", message: "That version’s text isn’t in the case folder." });
    expect(shell.requests).toEqual([]);
  });

  it("writes the version's text over the draft before asking the service", async () => {
    const shell = install(() => ({ versionId: "6", content: null }));
    rememberDraftPath("d1", draftPath("d1"));
    shell.files.set("Composer/d1/versions/v3.json", draftText);
    await restoreVersion("m1", "d1", "v3");
    expect(shell.log).toEqual(["write Composer/d1.json", `POST ${base}/d1/versions/v3/restore`]);
  });
});

