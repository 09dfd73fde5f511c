// The demo case's own files of every kind the evidence views show, the records of files kept on
// the firm's drive, and the generated volume for large-case benchmarks.

import assert from "node:assert/strict";
import { after, before, beforeEach, describe, it } from "node:test";
import { assertNoBreaches, call, logMark, sha256 } from "./helpers.ts";
import { demoMatterId } from "./src/demo.ts";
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

async function listAll(): Promise<{ items: Record<string, any>[]; total: number; pages: number }> {
  const items: Record<string, any>[] = [];
  let cursor: string | null = null;
  let pages = 0;
  let total = 0;
  do {
    const query = new URLSearchParams({ limit: "200", sort: "code", order: "asc", ...(cursor ? { cursor } : {}) });
    const page = await get(`${m}/evidence?${query}`);
    items.push(...page.items);
    total = page.total;
    cursor = page.nextCursor;
    pages += 1;
  } while (cursor !== null);
  return { items, total, pages };
}

describe("the demo evidence files", () => {
  for (const [code, type, signature, pages] of [
    ["HFS-0033", "application/pdf", "%PDF-1.4", 4],
    ["HFS-0034", "application/vnd.openxmlformats-officedocument.wordprocessingml.document", "PK", null],
    ["HFS-0035", "audio/wav", "RIFF", null],
    ["HFS-0036", "video/mp4", "\0\0\0", null],
  ] as const) {
    it(`serves ${code} as ${type} with the fingerprint of its record`, async () => {
      const mark = logMark(service);
      const row = (await listAll()).items.find((item) => item.code === code)!;
      assert.equal(row.mimeType, type);
      assert.equal(row.pageCount, pages);
      const detail = await get(`${m}/evidence/${row.id}`);
      const file = await call(service, "GET", `${m}/evidence/${row.id}/download?inline=1`, { token });
      assert.equal(file.status, 200);
      assert.equal(file.headers.get("content-type"), type);
      assert.equal(file.bytes.subarray(0, signature.length).toString("latin1"), signature);
      assert.equal(sha256(file.bytes), detail.sha256);
      assert.equal(file.bytes.length, detail.byteSize);
      assertNoBreaches(service, mark);
    });
  }

  it("holds only the records of the two firm-drive files", async () => {
    const drive = (await listAll()).items.filter((item) => item.location === "FIRM_DRIVE");
    assert.deepEqual(drive.map((item) => [item.code, item.path]), [
      ["HFS-0037", "Evidence/Line 3 maintenance log.txt"],
      ["HFS-0038", "Evidence/Quotes/Norvale quote.pdf"],
    ]);
    for (const item of drive) {
      const detail = await get(`${m}/evidence/${item.id}`);
      assert.equal(detail.downloadable, false);
      assert.match(detail.sha256, /^[0-9a-f]{64}$/);
      assert.equal((await call(service, "GET", `${m}/evidence/${item.id}/download`, { token })).status, 404);
      const asked = await call(service, "POST", `${m}/evidence/${item.id}/upload-request`, { token, json: {} });
      assert.equal(asked.status, 200);
    }
  });
});

describe("the generated volume", () => {
  it("adds the asked number of items through the control call, and a reset takes them away", async () => {
    const answer = await fetch(`${service.url}/__control/volume`, { method: "POST", body: JSON.stringify({ evidence: 450 }) });
    assert.deepEqual(await answer.json(), { evidence: 450 });
    const mark = logMark(service);
    const { items, total, pages } = await listAll();
    assert.equal(total, 37 + 450);
    assert.equal(pages, 3);
    assert.equal(new Set(items.map((item) => item.code)).size, total);
    assert.equal(items.at(-1)!.code, "HFS-G00450");
    assertNoBreaches(service, mark);

    service.control.volume({ evidence: 20 });
    assert.equal((await listAll()).total, 37 + 20, "a second call replaces the first");
    service.control.reset();
    token = service.control.signIn().accessToken as string;
    assert.equal((await listAll()).total, 37);
  });

  it("refuses a volume beyond its limit or for a matter it does not know", async () => {
    const post = (body: unknown) => fetch(`${service.url}/__control/volume`, { method: "POST", body: JSON.stringify(body) });
    assert.equal((await post({ evidence: 1_000_001 })).status, 400);
    assert.equal((await post({ evidence: 5, matterId: "nope" })).status, 404);
  });

  it("adds generated facts tied to elements, generated documents and witnesses, and replaces them on a second call", async () => {
    assert.deepEqual(service.control.volume({ evidence: 300, facts: 600 }), { evidence: 300, facts: 600 });
    const mark = logMark(service);
    const codes: string[] = [];
    let cursor: string | null = null;
    let last: Record<string, any> = {};
    do {
      last = await get(`${m}/facts?${new URLSearchParams({ limit: "500", ...(cursor ? { cursor } : {}) })}`);
      codes.push(...last.items.map((fact: { code: string }) => fact.code));
      cursor = last.nextCursor;
    } while (cursor !== null);
    assert.equal(last.total, 16 + 600);
    assert.equal(new Set(codes).size, 16 + 600);
    const generated = last.items.filter((fact: { code: string }) => fact.code.startsWith("F-G"));
    assert.ok(generated.length > 0);
    for (const fact of generated) {
      assert.ok(fact.elementIds.length >= 1, fact.code);
      assert.ok(fact.evidence.length >= 1 && fact.evidence.every((e: { code: string }) => e.code.startsWith("HFS-G")), fact.code);
    }
    assert.ok(generated.some((fact: { witnesses: unknown[] }) => fact.witnesses.length > 0));
    assertNoBreaches(service, mark);

    service.control.volume({ evidence: 0 });
    assert.equal((await get(`${m}/facts?limit=500`)).total, 16);
  });

  it("keeps a volume given at start through resets, the same every time", async () => {
    const large = await startService({ volume: { evidence: 20_000 } });
    try {
      const ask = async () => {
        const signed = large.control.signIn().accessToken as string;
        const query = new URLSearchParams({ limit: "200", sort: "code", order: "asc" });
        return (await call(large, "GET", `${m}/evidence?${query}`, { token: signed })).body as Record<string, any>;
      };
      const first = await ask();
      assert.equal(first.total, 20_037);
      large.control.reset();
      const again = await ask();
      assert.deepEqual(again, first);
    } finally {
      await large.close();
    }
  });
});

describe("the demo case's figures", () => {
  const batesNumber = (text: string) => Number(/(\d+)$/.exec(text)![1]);

  it("stamps one Bates number a page, and each document's record carries its production's range", async () => {
    for (const row of (await get(`${m}/productions`)).items as Record<string, any>[]) {
      const set = await get(`${m}/productions/${row.id}`);
      const stamped = (set.items as Record<string, any>[]).filter((item) => !item.withheld && item.batesBegin !== null);
      let next: number | null = null;
      for (const item of stamped) {
        const [first, last] = [batesNumber(item.batesBegin), batesNumber(item.batesEnd ?? item.batesBegin)];
        assert.equal(last - first + 1, item.pages, `${item.code}: ${item.batesBegin}–${item.batesEnd} over ${item.pages} pages`);
        if (next !== null) assert.equal(first, next, `${item.code} follows the document before it`);
        next = last + 1;
        const record = await get(`${m}/evidence/${item.evidenceId}`);
        assert.deepEqual([record.batesBegin, record.batesEnd], [item.batesBegin, item.batesEnd ?? item.batesBegin], item.code);
        if (record.pageCount !== null) assert.equal(record.pageCount, item.pages, `${item.code}'s file`);
      }
      if (stamped.length > 0) assert.equal(set.pages, batesNumber(set.batesEnd) - batesNumber(set.batesBegin) + 1, `${set.name}'s pages`);
    }
  });

  it("names each privilege-log entry's basis in words, with its author", async () => {
    const report = await get(`${m}/reports/privilege-log`);
    const [table] = report.tables as { columns: string[]; rows: (string | null)[][] }[];
    const column = (name: string) => table.columns.indexOf(name);
    assert.ok(table.rows.length >= 2);
    for (const row of table.rows) {
      assert.doesNotMatch(String(row[column("Privilege")]), /^[A-Z_]+$/, `${row[0]}'s basis`);
      assert.ok(row[column("Author")], `${row[0]}'s author`);
      assert.ok(row[column("Recipients")], `${row[0]}'s recipients`);
    }
  });
});
