import { afterEach, describe, expect, it } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../bridge/testing";
import { toastStore } from "../../shell";
import { redoLast, redoStack, undoLast, undoStack } from "../../shell/kit";
import { claimsActions, changedFields } from "./actions";
import { claimsLiveApi, factsPageCap } from "./api";
import { numberFromCode, paragraphRangeText, toIssueRow } from "./mappers";
import type { IssueSummary } from "../../model/facts";

let shell: FakeBridge | null = null;
afterEach(() => {
  shell?.uninstall();
  shell = null;
  undoStack.set([]);
  redoStack.set([]);
  toastStore.set([]);
});

type Call = { method: string; path: string; body: unknown };
/** A fake service: answers api_request from a handler of method and path, and records the calls. */
function serve(handler: (call: Call) => unknown): Call[] {
  const calls: Call[] = [];
  shell = installFakeBridge({
    commands: {
      api_request: (args) => {
        const call = { method: String(args.method), path: String(args.path), body: args.body };
        calls.push(call);
        return handler(call);
      },
    },
  });
  return calls;
}

/** Inside a handler: the request fails with this error value. */
function fail(error: unknown): never {
  throw error;
}

const m = "mat_1";
const base = `/api/v1/matters/${m}`;

describe("naming rules", () => {
  it.each([
    [[], ""],
    [["7"], "¶ 7"],
    [["3", "4", "5", "9"], "¶¶ 3–5, 9"],
    [["12", "13"], "¶¶ 12, 13"],
    [["4a", "5"], "¶¶ 4a, 5"],
    [["1", "2", "3", "4", "6", "7"], "¶¶ 1–4, 6, 7"],
    [["2", "4", "5", "6"], "¶¶ 2, 4–6"],
  ])("paragraphs %j read %s", (labels, text) => {
    expect(paragraphRangeText(labels)).toBe(text);
  });

  it.each([
    ["F-012", 12],
    ["F-7", 7],
    ["FACT", 0],
    ["", 0],
    ["A1-B2", 12],
  ])("code %s is number %i", (code, number) => {
    expect(numberFromCode(code)).toBe(number);
  });

  const issue = (entityType: string, extra: Partial<IssueSummary> = {}): IssueSummary => ({
    id: "iss_1",
    code: "I-001",
    kind: "OTHER",
    entityType,
    entityId: "x_1",
    entityLabel: null,
    countNumber: null,
    title: "T",
    severity: "LOW",
    status: "OPEN",
    raisedBy: "Dana",
    createdAt: "2024-01-01T00:00:00Z",
    ...extra,
  });

  it.each([
    ["matter", "MATTER", "x_1", null],
    ["MATTER", "MATTER", "x_1", null],
    ["fact", "FACT", "x_1", "Fact"],
    ["evidence", "EVIDENCE", "x_1", "Evidence"],
    ["PERSON", "PERSON", "x_1", "Person"],
    ["pleading_paragraph", "PLEADING", "x_1", "Pleading paragraph"],
    ["DamageItem", "DAMAGE", "x_1", "Damage item"],
    ["production set", "PRODUCTION", "x_1", "Production set"],
    ["discovery_item", "REQUEST", "x_1", "Discovery item"],
    ["Widget", "MATTER", "x_1", "Widget"],
    ["COUNT", "COUNT", null, "Count"],
  ])("entity type %s concerns %s", (word, type, entityId, label) => {
    expect(toIssueRow(issue(word))).toMatchObject({ entityType: type, entityId, entityLabel: label });
  });

  it("a count issue is addressed by its number, and an issue's own label wins", () => {
    expect(toIssueRow(issue("count", { countNumber: 2, entityLabel: "Count II · Warranty" }))).toMatchObject({
      entityId: "2",
      entityLabel: "Count II · Warranty",
    });
  });

  it("changed fields are the defined ones that differ", () => {
    expect(changedFields({ a: 1, b: "x", c: null }, { a: 1, b: "y", c: undefined })).toEqual([{ b: "y" }, { b: "x" }]);
    expect(changedFields({ a: 1 }, { a: 1 })).toBeNull();
  });
});

const factRow = (n: number) => ({ id: `fact_${n}`, code: `F-${n}`, statement: `S${n}`, status: "ALLEGED" });

describe("reading", () => {
  it("reads facts 500 a page until no cursor follows, keeping the last page's total", async () => {
    const calls = serve(({ path }) => {
      const second = path.includes("cursor=");
      return { items: [factRow(second ? 2 : 1)], nextCursor: second ? null : "c 1", total: second ? 41 : 40 };
    });
    const facts = await claimsLiveApi.facts(m);
    expect(calls.map((c) => c.path)).toEqual([`${base}/facts?limit=500`, `${base}/facts?limit=500&cursor=c%201`]);
    expect(facts).toMatchObject({ total: 41, items: [{ id: "fact_1", number: 1 }, { id: "fact_2", number: 2 }] });
  });

  it("stops at the cap, and on an empty page that still names a cursor", async () => {
    let served = 0;
    const calls = serve(() => {
      const items = Array.from({ length: 500 }, () => factRow(++served));
      return { items, nextCursor: "more", total: 99_999 };
    });
    const capped = await claimsLiveApi.facts(m);
    expect(capped.items).toHaveLength(factsPageCap);
    expect(capped.total).toBe(99_999);
    expect(calls).toHaveLength(factsPageCap / 500);

    const empty = serve(() => ({ items: [], nextCursor: "again", total: 3 }));
    expect(await claimsLiveApi.facts(m)).toEqual({ items: [], total: 3 });
    expect(empty).toHaveLength(1);
  });

  it("reads the three issue lists together and lists an issue once", async () => {
    const row = (id: string, status: string) => ({ id, code: id.toUpperCase(), title: id, status, entityType: "matter" });
    const calls = serve(({ path }) => {
      if (path.endsWith("RESOLVED")) return { items: [row("b", "RESOLVED"), row("a", "RESOLVED")], total: 2 };
      if (path.endsWith("WONT_FIX")) return { items: [row("c", "WONT_FIX"), row("b", "WONT_FIX")], total: 2 };
      return { items: [row("a", "OPEN")], total: 1 };
    });
    const issues = await claimsLiveApi.issues(m);
    expect(calls).toHaveLength(3);
    expect(issues.items.map((i) => [i.id, i.status])).toEqual([
      ["a", "OPEN"],
      ["b", "RESOLVED"],
      ["c", "WONT_FIX"],
    ]);
    expect(issues.total).toBe(3);
  });

  it("a list reply without its list is an unreadable answer, never an empty list; a record's missing lists read as empty", async () => {
    serve(() => ({}));
    await expect(claimsLiveApi.counts(m)).rejects.toMatchObject({ code: "bad_response", message: "The server’s answer couldn’t be read." });
    expect((await claimsLiveApi.count(m, 1)).elements).toEqual([]);
  });
});

function factDetail(version: string, fields: Record<string, unknown> = {}) {
  return { id: "fact_9", code: "F-009", statement: "Old", status: "ALLEGED", version, ...fields };
}

describe("actions", () => {
  const refreshes: number[] = [];
  const actions = () => claimsActions(m, async () => void refreshes.push(Date.now()), () => []);

  it("an edit that changes nothing sends nothing and shows nothing", async () => {
    const calls = serve(() => null);
    expect(await actions().updateFact({ id: "fact_9", number: 9, version: "3", statement: "Same" } as never, { statement: "Same" })).toBe(true);
    expect(calls).toEqual([]);
    expect(toastStore.get()).toEqual([]);
  });

  it("edit, Undo and Redo in a row each send the version the previous reply gave", async () => {
    let version = 3;
    const calls = serve(({ body }) => {
      const sent = body as { ifVersion?: string; statement?: string };
      if (sent.ifVersion !== String(version)) return fail({ status: 409, code: "conflict", message: "Stale" });
      version++;
      return factDetail(String(version), { statement: sent.statement });
    });
    const fact = { id: "fact_9", number: 9, version: "3", statement: "Old" };
    expect(await actions().updateFact(fact as never, { statement: "New" })).toBe(true);
    await undoLast();
    await redoLast();
    expect(calls.map((c) => c.body)).toEqual([
      { statement: "New", ifVersion: "3" },
      { statement: "Old", ifVersion: "4" },
      { statement: "New", ifVersion: "5" },
    ]);
    expect(toastStore.get().map((t) => t.text)).toEqual(["Updated Fact 9", "Undid updated Fact 9", "Redid updated Fact 9"]);
  });

  it("a conflicting fact edit refreshes first, names the fact and leaves the history alone", async () => {
    const order: string[] = [];
    serve(() => {
      order.push("patch");
      return fail({ status: 409, code: "conflict", message: "Version mismatch" });
    });
    const withRefresh = claimsActions(m, async () => void order.push("refresh"));
    expect(await withRefresh.updateFact({ id: "fact_9", number: 9, version: "1", status: "ALLEGED" } as never, { status: "ADMITTED" })).toBe(false);
    expect(order).toEqual(["patch", "refresh"]);
    expect(toastStore.get().at(-1)).toMatchObject({
      tone: "error",
      text: "Someone else changed Fact 9 while you had it open. Their version is now on screen; make your change again if it is still needed.",
    });
    expect(undoStack.get()).toEqual([]);
  });

  it("a fact whose reply was lost is the new one listed as the service keeps it, and a fact not listed is the failure", async () => {
    const lost = { status: 0, code: "network", message: "Can't reach Quorva Jyx: error sending request" };
    const listed = (statement: string) => ({
      items: [
        { ...factRow(1), statement: "Paid on 1 March.", occurredAt: "2024-03-01T00:00:00Z", elementIds: ["el_1"] },
        { ...factRow(2), statement, occurredAt: "2024-03-01T00:00:00Z", elementIds: ["el_1"] },
      ],
      nextCursor: null,
      total: 2,
    });
    const fields = { statement: "  Paid on 1 March.  ", status: "ALLEGED", occurredAt: "2024-03-01", attorneyNotes: null, elementId: "el_1" };
    const withHeld = claimsActions(m, async () => undefined, () => ["fact_1"]);
    for (const [statement, found] of [
      ["Paid on 1 March.", true],
      ["Paid on 2 March.", false],
    ] as const) {
      const calls = serve(({ method, path }) => {
        if (method === "POST") fail(lost);
        return path.endsWith("/facts/fact_2") ? factDetail("1", { id: "fact_2", code: "F-2", statement }) : listed(statement);
      });
      const created = await withHeld.addFact(fields);
      expect(created === null ? null : created.id).toBe(found ? "fact_2" : null);
      expect(calls.filter((call) => call.method === "POST")).toHaveLength(1);
      expect(toastStore.get().at(-1)?.text).toBe(found ? "Added Fact 2" : lost.message);
    }
  });

  it("a created fact comes back on Redo as a new one, which the second Undo deletes", async () => {
    let next = 1;
    const calls = serve(({ method, path }) => (method === "POST" ? factDetail("1", { id: `fact_${next}`, code: `F-${next++}` }) : path && { ok: true }));
    const created = await actions().addFact({ statement: "S", status: "ALLEGED", occurredAt: "2024-03-01T00:00:00Z", attorneyNotes: null, elementId: null });
    expect(created).toMatchObject({ id: "fact_1", number: 1 });
    expect(calls[0].body).toEqual({ statement: "S", status: "ALLEGED", occurredAt: "2024-03-01", attorneyNotes: null, elementId: null });
    await undoLast();
    await redoLast();
    await undoLast();
    expect(calls.map((c) => `${c.method} ${c.path.replace(base, "")}`)).toEqual([
      "POST /facts",
      "DELETE /facts/fact_1",
      "POST /facts",
      "DELETE /facts/fact_2",
    ]);
  });

  it("undoing an unlink links the document again with its note, and a redo unlinks the new link", async () => {
    const calls = serve(({ method }) =>
      method === "POST" ? { linkId: "lnk_new", evidenceId: "ev_1", code: "EV-1", relation: "CONTRADICTS", pinCite: "p. 3", note: "Their position", confirmed: true } : { ok: true },
    );
    const link = { id: "lnk_old", evidenceId: "ev_1", code: "EV-1", title: "Letter", relation: "CONTRADICTS", pinCite: "p. 3", note: "Their position", confirmed: true, aiConfidence: null };
    expect(await actions().unlinkEvidence({ id: "fact_9", number: 9 }, link)).toBe(true);
    await undoLast();
    await redoLast();
    expect(calls.map((c) => [c.method, c.path.replace(base, ""), c.body])).toEqual([
      ["DELETE", "/facts/fact_9/evidence/lnk_old", {}],
      ["POST", "/facts/fact_9/evidence", { evidenceId: "ev_1", relation: "CONTRADICTS", pinCite: "p. 3", note: "Their position" }],
      ["DELETE", "/facts/fact_9/evidence/lnk_new", {}],
    ]);
  });

  it("a group action fails as a whole and is not recorded", async () => {
    serve(({ path }) => (path.endsWith("gap_2") ? fail({ status: 500, code: "http", message: "Broken" }) : { id: "gap_1" }));
    const gaps = [
      { id: "gap_1", status: "OPEN" },
      { id: "gap_2", status: "OPEN" },
    ];
    expect(await actions().setGapStatus(gaps, "RESOLVED", "Resolved 2 gaps")).toBe(false);
    expect(undoStack.get()).toEqual([]);
    expect(toastStore.get().at(-1)).toMatchObject({ text: "Broken", tone: "error" });
  });

  it("issues reopened from the list come back without a resolution, from the detail with theirs", async () => {
    const calls = serve(() => ({ id: "x" }));
    const issues = [
      { id: "iss_1", code: "I-001", title: "A", status: "RESOLVED" },
      { id: "iss_2", code: "", title: "B", status: "WONT_FIX" },
    ];
    await actions().setIssueStatus(issues, { status: "OPEN", resolution: null });
    expect(toastStore.get().at(-1)?.text).toBe("Reopened 2 issues");
    await undoLast();
    await actions().setIssueStatus([issues[1]], { status: "OPEN", resolution: null }, { iss_2: "Settled" });
    expect(toastStore.get().at(-1)?.text).toBe("Reopened B");
    await undoLast();
    expect(calls.map((c) => c.body)).toEqual([
      { status: "OPEN", resolution: null },
      { status: "OPEN", resolution: null },
      { status: "RESOLVED", resolution: null },
      { status: "WONT_FIX", resolution: null },
      { status: "OPEN", resolution: null },
      { status: "WONT_FIX", resolution: "Settled" },
    ]);
  });
});
