import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, rejectWith, type FakeBridge } from "../../bridge/testing";
import { toastStore } from "../../shell";
import { redoLast, redoStack, undoLast, undoStack } from "../../shell/kit";
import { makeDiscoveryPerformer } from "./perform";
import {
  batesPreview,
  batesRangeText,
  commitBlockers,
  logPrivilege,
  matchCodes,
  nextBatesLive,
  noReasonSentence,
  parseCodes,
  privilegeBlocker,
  privilegeLogCsv,
  productionActions,
  vaultIndex,
  type LogEntry,
  type ProductionDetail,
  type ProductionItemView,
} from "./productions";
import { exportPrivilegeLog, exportProduction } from "./productionExport";

const item = (id: string, more: Partial<ProductionItemView> = {}): ProductionItemView => ({
  id,
  batesBegin: null,
  batesEnd: null,
  code: `HFS-${id}`,
  privilege: "NON_PRIVILEGED",
  pages: 2,
  description: `Document ${id}`,
  custodian: null,
  date: "2023-01-05T00:00:00Z",
  type: "EMAIL",
  evidenceId: `ev_${id}`,
  withheld: false,
  ...more,
});
const entry = (evidenceId: string, bates: string, description: string): LogEntry => ({
  id: `pl_${evidenceId}`,
  bates,
  code: evidenceId.toUpperCase(),
  date: "2023-02-01T00:00:00Z",
  author: "",
  recipients: "",
  privilege: "ATTORNEY_CLIENT",
  description,
  evidenceId,
});
const production = (items: ProductionItemView[], privilegeLog: LogEntry[] = []): ProductionDetail => ({
  id: "p1",
  name: "Second production",
  recipient: null,
  producedAt: null,
  batesBegin: null,
  batesEnd: null,
  documents: items.length,
  pages: 0,
  withheld: items.filter((one) => one.withheld).length,
  direction: "PRODUCED",
  producedBy: null,
  notes: null,
  items,
  privilegeLog,
});

describe("Bates numbering", () => {
  const set = (batesBegin: string | null, batesEnd: string | null) => ({ batesBegin, batesEnd });
  it.each([
    ["no numbered text", [set(null, null), set("NONE", "")], { prefix: "", width: 6, start: 1 }],
    ["after ABC-000120", [set("ABC-000001", "ABC-000120")], { prefix: "ABC-", width: 6, start: 121 }],
    ["a tie keeps the first met", [set("A-0050", null), set("B-000050", null)], { prefix: "A-", width: 4, start: 51 }],
    ["two prefixes: the greatest number wins", [set("HFS000001", "HFS000041"), set(" CB000412 ", null)], { prefix: "CB", width: 6, start: 413 }],
  ])("%s", (_, sets, expected) => {
    expect(nextBatesLive(sets)).toEqual(expected);
  });

  it.each([
    [null, null, "Not stamped"],
    ["A1", null, "A1"],
    ["A1", "A1", "A1"],
    ["A1", "A9", "A1–A9"],
  ])("range text of %s to %s", (batesBegin, batesEnd, expected) => {
    expect(batesRangeText({ batesBegin, batesEnd })).toBe(expected);
  });

  const three = [item("1", { pages: 3 }), item("2", { pages: null }), item("3", { withheld: true }), item("4", { batesBegin: "X1", pages: 9 })];
  it.each([
    ["counts only unstamped, unwithheld pages", three, { prefix: "ABC-", width: 4, start: 7 }, { documents: 2, pages: 3, range: "ABC-0007–ABC-0009", valid: true }],
    ["an overflowing width is not cut", [item("1", { pages: 2 })], { prefix: "", width: 2, start: 99 }, { documents: 1, pages: 2, range: "99–100", valid: true }],
    ["no pages shows the first number alone", [item("1", { pages: 0 })], { prefix: "P", width: 3, start: 5 }, { documents: 1, pages: 0, range: "P005", valid: true }],
    ["nothing to stamp", [item("3", { withheld: true })], { prefix: "", width: 6, start: 1 }, { documents: 0, pages: 0, range: "000001", valid: false }],
    ["Digits 0", three, { prefix: "", width: 0, start: 1 }, { documents: 2, pages: 3, range: null, valid: false }],
    ["Digits 13", three, { prefix: "", width: 13, start: 1 }, { documents: 2, pages: 3, range: null, valid: false }],
    ["Digits 12", [item("1", { pages: 1 })], { prefix: "", width: 12, start: 1 }, { documents: 1, pages: 1, range: "000000000001", valid: true }],
    ["Start 0", three, { prefix: "", width: 6, start: 0 }, { documents: 2, pages: 3, range: null, valid: false }],
  ])("preview: %s", (_, items, numbering, expected) => {
    expect(batesPreview(production(items), numbering)).toEqual(expected);
  });
});

describe("the privilege log", () => {
  it.each([
    ["all determined and reasoned", [item("1"), item("2", { withheld: true, privilege: "ATTORNEY_CLIENT" })], [entry("ev_2", "", "Advice")], null],
    [
      "a privileged document not withheld, by its code",
      [item("1", { privilege: "POTENTIALLY_PRIVILEGED" }), item("2", { privilege: "ATTORNEY_REVIEW_REQUIRED", code: "" , batesBegin: "B7" })],
      [],
      "Not determined non-privileged: HFS-1, B7. Record the determination, or withhold with a reason.",
    ],
    ["two entries without a reason", [item("1")], [entry("ev_2", "", " "), entry("ev_3", "", "")], "2 withheld documents with no reason recorded."],
    ["one entry without a reason", [item("1")], [entry("ev_2", "", "")], "1 withheld document with no reason recorded."],
  ])("blocker: %s", (_, items, log, expected) => {
    expect(privilegeBlocker(production(items, log))).toBe(expected);
  });

  it.each([
    ["nothing undetermined", [item("1"), item("2", { withheld: true, privilege: "ATTORNEY_CLIENT" })], { stamp: null, produce: null }],
    [
      "undetermined documents, one already stamped",
      [item("1", { privilege: "POTENTIALLY_PRIVILEGED", batesBegin: "B1" }), item("2"), item("3", { privilege: "ATTORNEY_CLIENT" }), item("4", { privilege: "ATTORNEY_CLIENT", withheld: true })],
      { stamp: "Not determined non-privileged: HFS-3.", produce: "Not determined non-privileged: HFS-1, HFS-3." },
    ],
    ["only a stamped one undetermined", [item("1", { privilege: "POTENTIALLY_PRIVILEGED", batesBegin: "B1" })], { stamp: null, produce: "Not determined non-privileged: HFS-1." }],
  ])("stamp and produce blockers: %s", (_, items, expected) => {
    expect(commitBlockers(production(items))).toEqual(expected);
  });

  it("reads ATTORNEY_WORK_PRODUCT as work product and an unknown value as needing review", () => {
    expect([logPrivilege("ATTORNEY_WORK_PRODUCT"), logPrivilege("SOMETHING_NEW")]).toEqual(["WORK_PRODUCT", "ATTORNEY_REVIEW_REQUIRED"]);
  });

  it("writes the log sorted by Bates in numeric order, names a withheld document by its code, with the formula guard", () => {
    const log = [
      entry("a", "ABC-10", "Advice on the claim"),
      { ...entry("hfs-0003", "", "Draft, with notes"), privilege: "WORK_PRODUCT" as const, date: "" },
      entry("b", "ABC-2", "=HYPERLINK(\"x\")"),
    ];
    expect(privilegeLogCsv(production([], log))).toBe(
      [
        "Bates,Evidence code,Date,Author,Recipients,Privilege,Description",
        "ABC-2,B,2023-02-01,,,Attorney–client,\"'=HYPERLINK(\"\"x\"\")\"",
        "ABC-10,A,2023-02-01,,,Attorney–client,Advice on the claim",
        ",HFS-0003,,,,Work product,\"Draft, with notes\"",
        "",
      ].join("\n"),
    );
  });
});

describe("the add dialog's codes", () => {
  const index = vaultIndex([
    { id: "ev_1", code: "HFS-0001", title: "Supply agreement" },
    { id: "ev_2", code: "HFS-0002", title: "Invoice" },
    { id: "ev_3", code: "HFS-0003", title: "Email" },
  ]);
  it("splits, upper-cases and drops repeats; skips held documents silently and reports missing ones", () => {
    const codes = parseCodes(" hfs-0001, HFS-0002;\n\thfs-0001  HFS-9999,, hfs-0003 ");
    expect(codes).toEqual(["HFS-0001", "HFS-0002", "HFS-9999", "HFS-0003"]);
    expect(matchCodes(codes, index, new Set(["ev_2"]))).toEqual([
      { code: "HFS-0001", found: { id: "ev_1", code: "HFS-0001", title: "Supply agreement" } },
      { code: "HFS-9999", found: null },
      { code: "HFS-0003", found: { id: "ev_3", code: "HFS-0003", title: "Email" } },
    ]);
    expect(parseCodes(" ,;\n ")).toEqual([]);
  });
});

describe("production actions", () => {
  let shell: FakeBridge;
  let answer: (call: { method: string; path: string; body: unknown }) => unknown;
  beforeEach(() => {
    undoStack.set([]);
    redoStack.set([]);
    toastStore.set([]);
    answer = () => ({ ok: true });
    fresh = production([]);
    shell = installFakeBridge({ commands: { api_request: (args) => answer(args as never) }, ops: { "dialog.save": null } });
  });
  afterEach(() => shell.uninstall());

  const sent = () => shell.invocations("api_request").map(({ method, path, body }) => [method, String(path).replace("/api/v1/matters/m/productions/p1", ""), body]);
  const toasts = () => toastStore.get().map((toast) => toast.text);
  // The set as the service holds it when a final act checks it.
  let fresh = production([]);
  const actions = () => productionActions("m", makeDiscoveryPerformer(vi.fn()), async () => fresh);
  const reply = (items: { id: string; evidenceId: string }[]) => ({ items });

  it("adds documents against a whole-set reply; undo deletes only the new ones, redo its own", async () => {
    const set = production([item("1")]);
    let next = 7;
    answer = ({ method }) => (method === "POST" ? reply([{ id: "1", evidenceId: "ev_1" }, { id: `i${next}`, evidenceId: "ev_5" }, { id: "stray", evidenceId: "ev_other" }]) : { ok: true });
    expect(await actions().addDocuments(set, ["ev_5"])).toBe(true);
    expect(toasts()).toContain("Added 1 document to Second production");
    await undoLast();
    next = 8;
    await redoLast();
    await undoLast();
    expect(sent()).toEqual([
      ["POST", "/items", { evidenceIds: ["ev_5"] }],
      ["DELETE", "/items/i7", {}],
      ["POST", "/items", { evidenceIds: ["ev_5"] }],
      ["DELETE", "/items/i8", {}],
    ]);
  });

  it("removes a withheld and a plain document; undo adds both again and withholds the one with its former reason", async () => {
    const set = production([item("1"), item("2", { withheld: true })], [entry("ev_2", "", "Advice of counsel")]);
    answer = ({ method }) => (method === "POST" ? reply([{ id: "n1", evidenceId: "ev_1" }, { id: "n2", evidenceId: "ev_2" }]) : { ok: true });
    await actions().removeDocuments(set, set.items);
    expect(toasts()).toContain("Removed 2 documents from Second production");
    await undoLast();
    await redoLast();
    expect(sent()).toEqual([
      ["DELETE", "/items/1", {}],
      ["DELETE", "/items/2", {}],
      ["POST", "/items", { evidenceIds: ["ev_1", "ev_2"] }],
      ["PATCH", "/items/n2", { withheld: true, logReason: "Advice of counsel" }],
      ["DELETE", "/items/n1", {}],
      ["DELETE", "/items/n2", {}],
    ]);
  });

  it("refuses to undo the removal of a withheld document whose entry has no reason, before any request", async () => {
    const set = production([item("2", { withheld: true, code: "" })], [entry("ev_2", "", "")]);
    await actions().removeDocuments(set, set.items);
    expect(toasts()).toContain("Removed a document from Second production");
    shell.calls.length = 0;
    await undoLast();
    expect(sent()).toEqual([]);
    expect(toasts()).toContain(noReasonSentence);
  });

  it("releases a document; undo withholds it again with the log's reason", async () => {
    const set = production([item("2", { withheld: true })], [entry("ev_2", "", "Work product of counsel")]);
    await actions().release(set, set.items[0]);
    await undoLast();
    expect(toasts()).toContain("No longer withholding HFS-2");
    expect(sent()).toEqual([
      ["PATCH", "/items/2", { withheld: false }],
      ["PATCH", "/items/2", { withheld: true, logReason: "Work product of counsel" }],
    ]);
  });

  it("stamps once, toasting the first number, and a 409 reads with the reload sentence", async () => {
    answer = () => {
      throw { status: 409, code: "conflict", message: "HFS000041 is already stamped in this matter." };
    };
    expect(await actions().stamp(production([]), { prefix: "HFS", width: 6, start: 41 })).toBe(false);
    expect(toasts()).toContain("HFS000041 is already stamped in this matter. The case has been reloaded to show where it stands.");
    answer = () => ({ ok: true });
    expect(await actions().stamp(production([]), { prefix: "HFS", width: 6, start: 42 })).toBe(true);
    expect(toasts()).toContain("Stamped Second production from HFS000042");
    expect(undoStack.get()).toEqual([]);
  });

  describe("after a lost reply", () => {
    const numbering = { prefix: "HFS", width: 6, start: 41 };
    const stamped = production([item("1", { batesBegin: "HFS000041", batesEnd: "HFS000042" })]);
    const produced = { ...production([item("1")]), producedAt: "2026-03-02T00:00:00Z" };
    const lostReply = { status: 0, code: "network", message: "Can't reach Quorva Jyx: error sending request for url (x)" };
    type Act = "stamp" | "produce";
    const run = (act: Act) => (act === "stamp" ? actions().stamp(production([item("1")]), numbering) : actions().produce(production([item("1")]), "2026-03-02"));

    it.each<[string, Act, ProductionDetail, boolean, string]>([
      ["a stamp the service holds is done", "stamp", stamped, true, "Stamped Second production from HFS000041"],
      ["a stamp it does not hold is the failure", "stamp", production([item("1")]), false, lostReply.message],
      ["a production the service recorded is done", "produce", produced, true, "Recorded Second production as produced"],
      ["a production it did not record is the failure", "produce", production([item("1")]), false, lostReply.message],
    ])("%s", async (_name, act, afterwards, done, toast) => {
      fresh = production([item("1")]);
      answer = ({ method }) => {
        if (method !== "POST") return { ok: true };
        fresh = afterwards;
        throw lostReply;
      };
      expect(await run(act)).toBe(done);
      expect(toasts()).toContain(toast);
    });

    it("a retry after a read-back that failed too finds the act done and sends nothing again", async () => {
      fresh = production([item("1")]);
      let reachable = true;
      const read = async () => {
        if (!reachable) throw lostReply;
        return fresh;
      };
      const withRead = () => productionActions("m", makeDiscoveryPerformer(vi.fn()), read);
      answer = () => {
        fresh = stamped;
        reachable = false;
        throw lostReply;
      };
      expect(await withRead().stamp(production([item("1")]), numbering)).toBe(false);
      expect(toasts()).toContain("Couldn’t tell whether the set was stamped. Try again to check first.");
      reachable = true;
      shell.calls.length = 0;
      expect(await withRead().stamp(production([item("1")]), numbering)).toBe(true);
      expect(sent()).toEqual([]);
      expect(toasts()).toContain("Stamped Second production from HFS000041");
    });
  });

  it("refuses to stamp or record a set that, read afresh, holds a privileged document or was produced, and sends nothing", async () => {
    const cached = production([item("1")]);
    const cases: [ProductionDetail, "stamp" | "produce", string][] = [
      [
        production([item("1"), item("19", { privilege: "ATTORNEY_CLIENT" })]),
        "stamp",
        "Not determined non-privileged: HFS-19. Record the determination, or withhold with a reason. Nothing was stamped.",
      ],
      [
        production([item("1"), item("19", { privilege: "ATTORNEY_CLIENT" })]),
        "produce",
        "Not determined non-privileged: HFS-19. Record the determination, or withhold with a reason. Nothing was recorded.",
      ],
      [{ ...production([item("1")]), producedAt: "2026-03-01" }, "stamp", "Second production was recorded as produced meanwhile."],
    ];
    for (const [set, act, refusal] of cases) {
      fresh = set;
      toastStore.set([]);
      const done = act === "stamp" ? actions().stamp(cached, { prefix: "HFS", width: 6, start: 42 }) : actions().produce(cached, "2026-03-02");
      expect(await done).toBe(false);
      expect(toastStore.get()).toMatchObject([{ text: refusal, tone: "error" }]);
    }
    expect(sent()).toEqual([]);
  });

  it("exports: a blocked log saves nothing; a cancelled dialog is silent; a failed archive shows its message", async () => {
    await exportPrivilegeLog(async () => production([item("1", { privilege: "POTENTIALLY_PRIVILEGED" })]));
    expect(toasts()).toEqual(["Not determined non-privileged: HFS-1. Record the determination, or withhold with a reason."]);
    expect(shell.operations("dialog.save")).toEqual([]);
    toastStore.set([]);
    await exportPrivilegeLog(async () => production([item("1")]));
    await exportProduction("m", production([]));
    expect(shell.operations("dialog.save").map((call) => call.defaultPath)).toEqual(["Second production privilege log.csv", "Second production.zip"]);
    expect(toasts()).toEqual([]);
    shell.uninstall();
    shell = installFakeBridge({
      commands: {
        api_save_file: rejectWith({ status: 409, code: "not_produced", message: "Record the production first." }),
        save_text_file: rejectWith({ status: 0, code: "io", message: "Disk full." }),
      },
      ops: { "dialog.save": "/tmp/out" },
    });
    await exportProduction("m", production([]));
    await exportPrivilegeLog(async () => production([item("1")]));
    expect(toasts()).toEqual(["Record the production first.", "Couldn’t save the log."]);
  });
});
