// The case store's semantics over HTTP: patches keep what they leave out and clear what they
// null, stale versions are refused with 409, cursor pages hold their limits, and the log names
// every breach of the contract, by the client or by the service's own replies.

import assert from "node:assert/strict";
import { after, before, beforeEach, describe, it } from "node:test";
import { assertNoBreaches, call, errorOf, logMark } from "./helpers.ts";
import { replyBreach } from "./src/contract.ts";
import { demoMatterId } from "./src/demo.ts";
import { json } from "./src/http.ts";
import { startService, type Service } from "./src/service.ts";

let service: Service;
let token: string;
before(async () => {
  service = await startService({ settings: { streamDelayMs: 0 } });
});
after(() => service.close());
beforeEach(() => {
  service.control.reset();
  token = service.control.signIn().accessToken as string;
});

const m = `/api/v1/matters/${demoMatterId}`;
const get = async (path: string) => (await call(service, "GET", path, { token })).body as Record<string, any>;
const send = (method: string, path: string, json: unknown, as = token) => call(service, method, path, { token: as, json });

// A patched key of each kind of record, the key that must stay as it was, and whether the
// record carries a version.
const records = [
  { what: "fact", path: `${m}/facts/fact_hfs_010`, key: "dateNote", kept: "statement", versioned: true },
  { what: "evidence item", path: `${m}/evidence/ev_hfs_0026`, key: "dateNote", kept: "title", versioned: true },
  { what: "transaction", path: `${m}/transactions/tx_hfs_01`, key: "notes", kept: "amount", versioned: true },
  { what: "damage", path: `${m}/damages/dmg_hfs_02`, key: "notes", kept: "amountClaimed", versioned: true },
  { what: "person", path: `${m}/people/per_hfs_08`, key: "phone", kept: "fullName", versioned: true },
  { what: "witness", path: `${m}/witnesses/per_hfs_03`, key: "email", kept: "fullName", versioned: true },
  { what: "request set", path: `${m}/requests/req_hfs_02`, key: "notes", kept: "title", versioned: false },
  { what: "gap", path: `${m}/gaps/gap_hfs_02`, key: "suggestedAction", kept: "title", versioned: false, read: `${m}/gaps` },
];

async function readRecord(record: (typeof records)[number]) {
  if (!record.read) return get(record.path);
  const list = await get(record.read);
  return list.items.find((row: { id: string }) => record.path.endsWith(`/${row.id}`));
}

describe("patch semantics", () => {
  for (const record of records) {
    it(`a ${record.what} patch sets a key, keeps what it leaves out, and clears what it nulls`, async () => {
      const mark = logMark(service);
      const original = await readRecord(record);
      assert.equal((await send("PATCH", record.path, { [record.key]: "Checked on the call of 3 May" })).status, 200);
      let now = await readRecord(record);
      assert.equal(now[record.key], "Checked on the call of 3 May");
      assert.deepEqual(now[record.kept], original[record.kept]);

      assert.equal((await send("PATCH", record.path, {})).status, 200, "an empty patch changes nothing");
      now = await readRecord(record);
      assert.equal(now[record.key], "Checked on the call of 3 May");

      assert.equal((await send("PATCH", record.path, { [record.key]: null })).status, 200);
      now = await readRecord(record);
      assert.equal(now[record.key], null);
      assert.deepEqual(now[record.kept], original[record.kept]);
      assertNoBreaches(service, mark);
    });
  }

  it("refuses a patch key the strict body does not define, changing nothing", async () => {
    const before = await get(`${m}/evidence/ev_hfs_0026`);
    const reply = await send("PATCH", `${m}/evidence/ev_hfs_0026`, { title: "Dispatch", significance: "CRITICAL" });
    assert.deepEqual([reply.status, errorOf(reply)], [400, { code: "bad_request", message: "significance is not accepted here." }]);
    assert.deepEqual(await get(`${m}/evidence/ev_hfs_0026`), before);
  });
});

describe("optimistic versions", () => {
  for (const record of records.filter((r) => r.versioned)) {
    it(`a ${record.what} patch on a stale version answers 409 and leaves the record as the other change made it`, async () => {
      const first = (await get(record.path)).version as string;
      const accepted = await send("PATCH", record.path, { ifVersion: first, [record.key]: "First" });
      assert.equal(accepted.status, 200);
      const second = (accepted.body as { version: string }).version;
      assert.notEqual(second, first, "an accepted change moves the version on");

      const stale = await send("PATCH", record.path, { ifVersion: first, [record.key]: "Second" });
      assert.deepEqual([stale.status, errorOf(stale).code], [409, "conflict"]);
      const now = await get(record.path);
      assert.deepEqual([now[record.key], now.version], ["First", second]);
    });
  }

  it("refuses a firm patch made on a stale reading", async () => {
    const admin = service.control.signIn({ userId: "usr_alicia" }).accessToken as string;
    const firm = (await call(service, "GET", `${m}/firm`, { token: admin })).body as { updatedAt: string };
    assert.equal((await send("PATCH", `${m}/firm`, { phone: "+1 216 555 0100", ifUpdatedAt: firm.updatedAt }, admin)).status, 200);
    const stale = await send("PATCH", `${m}/firm`, { phone: "+1 216 555 0111", ifUpdatedAt: firm.updatedAt }, admin);
    assert.deepEqual([stale.status, errorOf(stale).code], [409, "conflict"]);
  });

  it("refuses a composer save on an old revision as stale, and one under another's lock as locked", async () => {
    const content = { type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text: "Revised." }] }] };
    const saved = await send("PUT", `${m}/composer/doc_hfs_01`, { baseVersionId: "7", content });
    assert.deepEqual(saved.body && (saved.body as { versionId: string }).versionId, "8");
    const stale = await send("PUT", `${m}/composer/doc_hfs_01`, { baseVersionId: 7, content });
    assert.deepEqual([stale.status, errorOf(stale).code], [409, "stale"]);
    const next = await send("PUT", `${m}/composer/doc_hfs_01`, { baseVersionId: "8", content });
    assert.equal(next.status, 200, "the versionId of a save is the base of the next");

    // Jordan Lee holds the lock of the Keefe declaration.
    const locked = await send("PUT", `${m}/composer/doc_hfs_02`, { baseVersionId: "2", location: "FIRM_DRIVE", contentSha256: "ab".repeat(32), words: 600 });
    assert.equal(locked.status, 423);
    assert.equal(errorOf(locked).code, "locked");
    assert.match(errorOf(locked).message, /^Jordan Lee is editing/);
  });
});

describe("cursor pages", () => {
  it("reads the facts page by page to the end, each page no longer than its limit", async () => {
    const codes: string[] = [];
    let cursor: string | null = null;
    do {
      const query = new URLSearchParams({ limit: "4", ...(cursor ? { cursor } : {}) });
      const page = (await get(`${m}/facts?${query}`)) as { items: { code: string }[]; nextCursor: string | null; total: number };
      assert.ok(page.items.length <= 4, `a page of ${page.items.length}`);
      assert.equal(page.total, 16);
      codes.push(...page.items.map((f) => f.code));
      cursor = page.nextCursor;
    } while (cursor !== null);
    assert.deepEqual(codes, Array.from({ length: 16 }, (_, i) => `F-${String(i + 1).padStart(3, "0")}`));
    const whole = (await get(`${m}/facts`)) as { items: unknown[]; nextCursor: string | null };
    assert.deepEqual([whole.items.length, whole.nextCursor], [16, null], "the default limit of 200 takes them all");
  });

  it("holds each list's limit bounds and query values, flagging the refusals as breaches", async () => {
    const cases: [string, number][] = [
      [`${m}/facts?limit=500`, 200],
      [`${m}/facts?limit=501`, 400],
      [`${m}/facts?limit=0`, 400],
      [`${m}/facts?unsupported=2`, 400],
      [`${m}/audit?limit=200`, 200],
      [`${m}/audit?limit=201`, 400],
      [`${m}/audit?from=2023-02-30`, 400],
      [`${m}/suggestions?limit=0`, 400],
      [`${m}/evidence?limit=201`, 400],
    ];
    for (const [path, status] of cases) {
      const mark = logMark(service);
      assert.equal((await call(service, "GET", path, { token })).status, status, path);
      const breaches = service.control.contractBreaches(mark);
      assert.deepEqual(breaches.map((b) => b.breach!.kind), status === 400 ? ["query"] : [], path);
    }
  });

  it("lists only facts without support with unsupported=1, and only pending suggestions by default", async () => {
    await send("DELETE", `${m}/facts/fact_hfs_003/evidence/${(await get(`${m}/facts/fact_hfs_003`)).evidenceLinks[0].linkId}`, {});
    const unsupported = await get(`${m}/facts?unsupported=1`);
    assert.deepEqual(unsupported.items.map((f: { code: string }) => f.code), ["F-003"]);
    const pending = await get(`${m}/suggestions`);
    assert.ok(pending.items.length > 0, "some suggestions wait");
    assert.ok(pending.items.every((s: { status: string }) => s.status === "PENDING"), "only pending ones");
    const accepted = await get(`${m}/suggestions?status=ACCEPTED`);
    assert.deepEqual(accepted.items.map((s: { id: string }) => s.id), ["sug_hfs_05"]);
  });
});

describe("contract breaches", () => {
  it("logs a refused body, a bad path id and a path outside the contract, and a test can expect them", async () => {
    const mark = logMark(service);
    const refused = await send("POST", `${m}/gaps`, { title: "   ", description: "x" });
    assert.deepEqual([refused.status, errorOf(refused).message], [400, "title must not be empty."]);
    assert.equal((await call(service, "GET", `${m}/counts/two`, { token })).status, 400);
    assert.equal((await call(service, "GET", `${m}/no-such-area`, { token })).status, 404);
    assert.equal((await call(service, "GET", `${m}/counts/9`, { token })).status, 404, "a missing count is no breach");
    assert.equal((await call(service, "GET", "/favicon.ico")).status, 404, "outside the API nothing is a breach");

    const found = service.control.contractBreaches(mark).map((e) => [e.route ?? null, e.breach!.kind]);
    assert.deepEqual(found, [
      ["gapCreate", "body"],
      ["countGet", "params"],
      [null, "route"],
    ]);
    assert.throws(() => assertNoBreaches(service, mark), /broke the contract/);
    assertNoBreaches(service, mark, (entry) => entry.status === 400 || entry.status === 404);

    const over = (await (await fetch(`${service.url}/__control/breaches?since=${mark}`)).json()) as { entries: unknown[] };
    assert.equal(over.entries.length, 3);
  });

  it("names a reply of the service that does not satisfy the table", () => {
    const query = new URLSearchParams();
    const bad: [string, ReturnType<typeof json>, RegExp][] = [
      ["gapCreate", json(201, { id: "g", title: "t" }), /kind/],
      ["facts", json(200, { items: [], nextCursor: null, total: 0, extra: 1 }), /^$/],
      ["factGet", json(200, { id: "f" }), /code is required/],
      ["evidenceGet", json(404, { error: { code: "nope", message: "x" } }), /error body/],
      ["evidenceDownload", json(200, { not: "a file" }), /JSON where a file belongs/],
      ["assistant", json(200, { not: "a stream" }), /server-sent event stream/],
      ["timelineCreate", json(201, { ...sampleEvent, occurredAt: "2022-11-08" }), /occurredAt must be a date and time/],
    ];
    for (const [name, reply, message] of bad) {
      const breach = replyBreach(name, reply, query);
      if (message.source === "^$") assert.equal(breach, undefined, name);
      else assert.match(breach?.message ?? "", message, name);
    }
  });
});

const sampleEvent = {
  id: "tl",
  occurredAt: "2022-11-08T00:00:00Z",
  endAt: null,
  precision: "DAY",
  displayDate: "8 Nov 2022",
  title: "t",
  description: null,
  sourceNote: null,
  aiGenerated: false,
  confirmed: true,
  dateConflicts: [],
  counts: [],
  facts: [],
  people: [],
  evidence: [],
  transactions: [],
};
