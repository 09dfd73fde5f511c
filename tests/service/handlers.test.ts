// Calls whose behaviour goes beyond storing what they are sent: counts by number, agents and
// their jobs, the dashboard, reports and exports as files, productions, time, the rules of
// testimony and evidence codes, and the pleading read-in.

import assert from "node:assert/strict";
import { after, before, beforeEach, describe, it } from "node:test";
import { assertNoBreaches, call, errorOf, logMark } from "./helpers.ts";
import { ReadingDone, ReadingError, ReadingLook, ReadingParsed, ReadingPart, ReadingStage } from "../../web/model/newMatter";
import { validate, type AnySchema } from "../../web/model/schema";
import { caseLook, readPleading } from "./src/api/reading.ts";
import { readLedes1998B } from "../e2e/ledes.mjs";
import { closedMatterId, demoMatterId } from "./src/demo.ts";
import { startService, type Service } from "./src/service.ts";
import { reportSlugs } from "./src/api/reports.ts";
import { docx } from "./src/office.ts";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import path from "node:path";

// Opens each Word file with python-docx and reads every paragraph and cell;
// null when python-docx is not installed. Debian's package is for the
// system's Python, which another Python on the path may hide.
const wordPython = ["/usr/bin/python3", "python3"].find((python) => {
  try {
    execFileSync(python, ["-c", "import docx"], { stdio: "ignore" });
    return true;
  } catch {
    return false;
  }
});
const strictWordReader = (() => {
  const script = [
    "import sys, docx",
    "for name in sys.argv[1:]:",
    "    document = docx.Document(name)",
    "    text = [p.text for p in document.paragraphs]",
    "    cells = [c.text for t in document.tables for r in t.rows for c in r.cells]",
    "    columns = sum(len(t.columns) for t in document.tables)",
    "    print(f\"{name.rsplit('/', 1)[-1]}: {len(document.tables)} tables, {columns} columns, {'|'.join(cells)}\")",
  ].join("\n");
  return wordPython ? script : null;
})();

let service: Service;
let token: string;
let mark: number;
before(async () => {
  service = await startService({ settings: { streamDelayMs: 0 } });
});
after(() => service.close());
beforeEach(() => {
  service.control.reset();
  token = service.control.signIn().accessToken as string;
  mark = logMark(service);
});

const m = `/api/v1/matters/${demoMatterId}`;
const get = async (path: string, as = token) => (await call(service, "GET", path, { token: as })).body as Record<string, any>;
const send = (method: string, path: string, json: unknown = {}, as = token) => call(service, method, path, { token: as, json });

describe("counts and their figures", () => {
  it("addresses counts by number and gathers each count's elements, facts and gaps", async () => {
    const count = await get(`${m}/counts/3`);
    assert.deepEqual([count.title, count.alternativeTo], ["Breach of the implied warranty of merchantability", 2]);
    assert.deepEqual(count.elements.map((e: { ordinal: number }) => e.ordinal), [1, 2, 3, 4]);
    assert.equal(count.band, "red", "half of its elements still need evidence");
    assert.deepEqual(count.gaps.map((g: { id: string }) => g.id), ["gap_hfs_01"]);
    assert.equal(count.openGaps, 1);

    // Supporting the missing elements turns the band.
    for (const id of ["el_hfs_3_1", "el_hfs_3_2", "el_hfs_3_4"]) assert.equal((await send("PATCH", `${m}/elements/${id}`, { status: "SUPPORTED" })).status, 200);
    const list = await get(`${m}/counts`);
    const third = list.items.find((c: { number: number }) => c.number === 3);
    assert.deepEqual([third.band, third.elementsSupported, third.statuses.SUPPORTED], ["green", 4, 4]);

    const missing = await call(service, "GET", `${m}/counts/9`, { token });
    assert.deepEqual([missing.status, errorOf(missing).code], [404, "not_found"]);
    assertNoBreaches(service, mark);
  });
});

describe("agents and the review queue", () => {
  it("runs a job that a poll sees queued, running and done, leaving its finding for review", async () => {
    const before = (await get(m)).badges.review as number;
    const run = await send("POST", `${m}/agents/run`, { agent: "contradiction", task: "Look for contradictions about the outage." });
    assert.deepEqual([run.status, (run.body as { status: string }).status], [201, "QUEUED"]);
    const id = (run.body as { id: string }).id;
    const statuses = [];
    for (let poll = 0; poll < 3; poll += 1) statuses.push((await get(`${m}/agents/jobs/${id}`)) as { status: string; found: number | null });
    assert.deepEqual(statuses.map((s) => s.status), ["RUNNING", "DONE", "DONE"]);
    assert.equal(statuses[1].found, 1);
    assert.equal((await get(m)).badges.review, before + 1);

    const unknown = (await send("POST", `${m}/agents/run`, { agent: "ORACLE", task: "Predict the verdict." })).body as { status: string; error: string };
    assert.deepEqual([unknown.status, unknown.error], ["FAILED", "There's no agent called ORACLE."]);
    assertNoBreaches(service, mark);
  });

  it("knows every agent of the desktop's catalogue; the discovery agent's run fails once it runs", async () => {
    const catalogue = ["TIMELINE", "CONTRADICTION", "DAMAGES", "DISCOVERY", "GAP", "TRANSACTION", "WITNESS", "INTERVIEW", "TESTIMONY", "ELEMENTS"];
    const finals: Record<string, string> = {};
    for (const agent of catalogue) {
      const run = (await send("POST", `${m}/agents/run`, { agent, task: "Work through the record." })).body as { id: string; status: string };
      assert.equal(run.status, "QUEUED", agent);
      await get(`${m}/agents/jobs/${run.id}`);
      finals[agent] = ((await get(`${m}/agents/jobs/${run.id}`)) as { status: string }).status;
    }
    assert.deepEqual(Object.keys(finals).filter((agent) => finals[agent] !== "DONE"), ["DISCOVERY"]);
    assert.equal(finals.DISCOVERY, "FAILED");
    const kinds = ((await get(`${m}/suggestions?limit=200`)) as { items: { kind: string }[] }).items.map((s) => s.kind);
    assert.ok(kinds.every((kind) => /^[A-Z]+(_[A-Z]+)*$/.test(kind)), kinds.join());
  });

  it("carries out an accepted fact suggestion, refuses a second decision, and reopens it", async () => {
    const accepted = (await send("POST", `${m}/suggestions/sug_hfs_02/accept`)).body as { suggestion: { status: string }; outcome: string };
    assert.deepEqual([accepted.suggestion.status, accepted.outcome], ["ACCEPTED", "Added F-017"]);
    const fact = await get(`${m}/facts?q=warranty reserve`);
    assert.deepEqual(fact.items.map((f: { code: string; evidence: { code: string }[] }) => [f.code, f.evidence.map((e) => e.code)]), [["F-017", ["HFS-0030"]]]);
    const again = await send("POST", `${m}/suggestions/sug_hfs_02/reject`);
    assert.deepEqual([again.status, errorOf(again).code], [409, "conflict"]);
    assert.equal((await send("POST", `${m}/suggestions/sug_hfs_02/reopen`)).status, 204);
    assert.ok((await get(`${m}/suggestions`)).items.some((s: { id: string }) => s.id === "sug_hfs_02"), "it waits again");
  });
});

describe("dashboard", () => {
  it("agrees with the lists it summarises", async () => {
    const board = await get(`${m}/dashboard`);
    const [gaps, suggestions, damages, matter] = await Promise.all([get(`${m}/gaps`), get(`${m}/suggestions`), get(`${m}/damages`), get(m)]);
    assert.equal(board.gaps.open, gaps.total);
    assert.equal(board.review.pending, suggestions.total);
    assert.equal(board.evidence, matter.badges.evidence);
    assert.equal(board.money.claimed, "457545.00", "291,600.00 + 165,945.00, the damages with an amount");
    assert.equal(board.money.items, damages.total);
    assert.equal(board.activity.days.length, 14);
    assert.equal(board.deadlines.overdue, 1, "the meet and confer of two days ago");
    assert.equal(board.deadlines.next.title, "Expert disclosures due");
    assert.deepEqual(
      board.deadlines.upcoming.map((d) => [d.title, d.overdue]).slice(0, 2),
      [["Meet and confer on Calder's production format", true], ["Expert disclosures due", false]],
      "the overdue one listed too, first",
    );

    const closed = await get(`/api/v1/matters/${closedMatterId}/dashboard`);
    assert.deepEqual([closed.readiness, closed.counts, closed.gaps, closed.money], [null, null, null, null], "not a litigation matter");
  });
});

describe("reports and exports as files", () => {
  it("serves a report as JSON, CSV, Word and Excel, and only to those its capability names", async () => {
    const report = await get(`${m}/reports/count-evidence`);
    assert.deepEqual(report.tables.map((t: { caption: string }) => t.caption), ["Count 1 — Breach of contract", "Count 2 — Breach of express warranty", "Count 3 — Breach of the implied warranty of merchantability"]);
    const files: [string, RegExp, string][] = [
      ["docx", /wordprocessingml/, "word/document.xml"],
      ["xlsx", /spreadsheetml/, "xl/workbook.xml"],
    ];
    for (const [format, type, part] of files) {
      const reply = await call(service, "GET", `${m}/reports/witness-directory?format=${format}`, { token });
      assert.match(reply.headers.get("content-type")!, type);
      assert.equal(reply.bytes.subarray(0, 2).toString(), "PK");
      assert.ok(reply.bytes.includes(part), part);
      assert.match(reply.headers.get("content-disposition")!, new RegExp(`witness-directory\\.${format}`));
    }
    const csv = await call(service, "GET", `${m}/reports/transactions?format=csv`, { token });
    assert.equal(csv.bytes.toString().split("\r\n")[1], "TX-001,2022-10-14,Fiat wire,1020000.00 USD,\"Harrow Freight Systems, Inc.\",Calder Brightline Components LLC,Documented,\"HFS-0020, HFS-0005\"");

    const paralegal = service.control.signIn({ userId: "usr_sam" }).accessToken as string;
    assert.equal((await call(service, "GET", `${m}/reports/disclosure-people`, { token: paralegal })).status, 403);
    const closed = await call(service, "GET", `/api/v1/matters/${closedMatterId}/reports/witness-directory`, { token });
    assert.equal(closed.status, 404, "a litigation report is not available for a contracts matter");
    assertNoBreaches(service, mark);
  });

  it("writes Word files that a strict reader opens whole", { skip: strictWordReader ? false : "python3-docx is not installed (tools/machine.sh installs it)" }, async () => {
    const folder = mkdtempSync(path.join(tmpdir(), "qj-reports-"));
    try {
      const written: string[] = [];
      for (const slug of reportSlugs) {
        const reply = await call(service, "GET", `${m}/reports/${slug}?format=docx`, { token });
        if (reply.status === 404) continue; // not a report of this kind of case
        assert.equal(reply.status, 200, slug);
        written.push(path.join(folder, `${slug}.docx`));
        writeFileSync(written.at(-1)!, reply.bytes);
      }
      assert.ok(written.length >= 15, `${written.length} reports`);
      // A ragged table with an empty cell, as a report's rows may be.
      written.push(path.join(folder, "ragged.docx"));
      writeFileSync(written.at(-1)!, docx("Ragged", ["A line", { caption: "T", columns: ["A", "B", "C"], rows: [["1", null], ["2", "x", 3, "extra"]], note: "n" }]));
      // python-docx refuses a table without its grid, and a row short of cells, once its cells are read.
      const read = execFileSync(wordPython!, ["-c", strictWordReader!, ...written], { encoding: "utf8" });
      assert.equal(read.trim().split("\n").length, written.length, read);
      assert.match(read, /ragged\.docx: 1 tables, 4 columns, A\|B\|C\|\|1\|\|\|\|2\|x\|3\|extra/);
    } finally {
      rmSync(folder, { recursive: true, force: true });
    }
  });

  it("cuts the case export into parts that together carry every file kept by the service", async () => {
    const plan = await get(`${m}/export`);
    assert.deepEqual(plan.parts.map((p: { first: string; last: string; documents: number }) => [p.first, p.last, p.documents]), [
      ["HFS-0001", "HFS-0012", 12],
      ["HFS-0013", "HFS-0024", 12],
      ["HFS-0025", "HFS-0036", 11],
    ]);
    assert.equal(plan.documents, 35, "the two firm-drive files are not the service's to export");
    const part = await call(service, "GET", `${m}/export/parts/3`, { token });
    assert.match(part.headers.get("content-disposition")!, /Harrow v\. Calder Brightline - part 3 of 3\.zip/);
    assert.ok(part.bytes.includes("HFS-0031 portal lead times.png"), "files are named by code");
    assert.equal((await call(service, "GET", `${m}/export/parts/4`, { token })).status, 404);
    const first = await call(service, "GET", `${m}/export/parts/1`, { token });
    assert.ok(first.bytes.includes("index.csv"), "part 1 carries the index");
  });

  it("finds an action's dotted children, adds generated events on request, and lengthens the chronology", async () => {
    const facts = await get(`${m}/audit?action=fact&limit=200`);
    assert.ok(facts.items.length >= 2 && facts.items.every((e: { action: string }) => e.action.startsWith("fact.")), JSON.stringify(facts.items.map((e: { action: string }) => e.action)));
    const channels = new Set((await get(`${m}/audit?limit=200`)).items.map((e: { channel: string }) => e.channel));
    for (const channel of ["web", "desktop", "mobile", "office", "system"]) assert.ok(channels.has(channel), channel);
    const before = (await get(`${m}/audit?limit=1`)).total as number;
    service.control.addAuditEvents(300);
    assert.equal((await get(`${m}/audit?limit=1`)).total, before + 300);
    service.control.reportRows(3000);
    const chronology = await get(`${m}/reports/chronology`);
    assert.ok(chronology.tables[0].rows.length >= 3000);
    service.control.reset();
  });
});

describe("productions", () => {
  it("stamps Bates numbers page by page, produces only a stamped set, and then keeps it as served", async () => {
    const created = (await send("POST", `${m}/productions`, { name: "Harrow's third production" })).body as { id: string };
    const path = `${m}/productions/${created.id}`;
    await send("POST", `${path}/items`, { evidenceIds: ["ev_hfs_0030", "ev_hfs_0031", "ev_hfs_0030"] });
    const unstamped = await send("POST", `${path}/produce`, {});
    assert.deepEqual([unstamped.status, errorOf(unstamped).message], [409, "Stamp the set with Bates numbers before producing it."]);

    const stamped = (await send("POST", `${path}/stamp`, { start: 1 })).body as { items: { code: string; batesBegin: string }[]; batesBegin: string; batesEnd: string };
    assert.deepEqual(stamped.items.map((i) => [i.code, i.batesBegin]), [["HFS-0030", "000001"], ["HFS-0031", "000002"]]);
    const produced = (await send("POST", `${path}/produce`, { producedAt: "2024-05-01" })).body as { producedAt: string };
    assert.equal(produced.producedAt, "2024-05-01T00:00:00Z");
    assert.equal((await get(`${m}/evidence/ev_hfs_0030`)).productionStatus, "PRODUCED");
    const late = await send("POST", `${path}/items`, { evidenceIds: ["ev_hfs_0029"] });
    assert.deepEqual([late.status, errorOf(late).code], [409, "conflict"]);
    assertNoBreaches(service, mark);
  });

  it("stamps only what is neither withheld nor stamped, and refuses a number in use or withholding a stamped document", async () => {
    const path = `${m}/productions/prod_hfs_02`;
    const used = await send("POST", `${path}/stamp`, { prefix: "HFS", width: 6, start: 40 });
    assert.deepEqual([used.status, errorOf(used).message], [409, "HFS000040 is already stamped in this matter."]);
    const first = (await send("POST", `${path}/stamp`, { prefix: "HFS", width: 6, start: 42 })).body as { items: { id: string; withheld: boolean; batesBegin: string | null }[] };
    const stamped = first.items.filter((i) => i.batesBegin !== null);
    assert.ok(stamped.length > 0 && first.items.filter((i) => i.withheld).every((i) => i.batesBegin === null), "withheld documents stay unstamped");
    await send("POST", `${path}/items`, { evidenceIds: ["ev_hfs_0030"] });
    const second = (await send("POST", `${path}/stamp`, { prefix: "HFS", width: 6, start: 90 })).body as { items: { id: string; code: string; batesBegin: string | null }[] };
    assert.deepEqual(second.items.filter((i) => i.batesBegin?.startsWith("HFS00009")).map((i) => [i.code, i.batesBegin]), [["HFS-0030", "HFS000090"]], "the stamped ones keep their numbers");
    const refused = await send("PATCH", `${path}/items/${stamped[0].id}`, { withheld: true, logReason: "Privileged after all." });
    assert.deepEqual([refused.status, errorOf(refused).code], [409, "conflict"]);
    const none = await send("POST", `${path}/stamp`, { prefix: "HFS", width: 6, start: 200 });
    assert.equal(none.status, 409);
  });
});

describe("pleading responses", () => {
  const paragraph = (n: number) => `${m}/pleadings/plead_hfs_01/paragraphs/par_hfs_c${n}`;
  const reading = async (n: number) => {
    const complaint = await get(`${m}/pleadings/plead_hfs_01`);
    const found = complaint.paragraphList.find((p: { id: string }) => p.id === `par_hfs_c${n}`);
    return found.responses.map((r: { kind: string; confirmed: boolean; note: string | null }) => [r.kind, r.confirmed, r.note]);
  };

  it("brings back the service's own reading when a confirmation is removed, and none where it had none", async () => {
    const before = await reading(9);
    assert.deepEqual(before, [["UNCLEAR", false, "A 'speaks for itself' response; treat as denied."]]);
    await send("PUT", `${paragraph(9)}/response`, { answerId: "plead_hfs_02", kind: "DENIED", note: null });
    assert.deepEqual(await reading(9), [["DENIED", true, null]]);
    assert.equal((await send("DELETE", `${paragraph(9)}/response?answerId=plead_hfs_02`)).status, 200);
    assert.deepEqual(await reading(9), before);

    const unanswered = await reading(3);
    await send("PUT", `${paragraph(3)}/response`, { answerId: "plead_hfs_02", kind: "DENIED", note: null });
    await send("DELETE", `${paragraph(3)}/response?answerId=plead_hfs_02`);
    assert.deepEqual(await reading(3), unanswered);
  });
});

describe("time", () => {
  it("runs one timer at a time and approves only a day's draft entries", async () => {
    const started = (await send("POST", `${m}/time/timer/start`, { narrative: "Draft reply brief" })).body as { id: string; status: string };
    assert.equal(started.status, "RUNNING");
    const entries = (await get(`${m}/time/entries`)).items as { id: string; status: string; narrative: string; day: string; userId: string }[];
    assert.deepEqual(entries.filter((e) => e.status === "RUNNING").map((e) => e.narrative), ["Draft reply brief"], "the earlier timer was stopped");
    assert.equal((await send("POST", `${m}/time/timer/stop`)).status, 200);
    const none = await send("POST", `${m}/time/timer/stop`);
    assert.deepEqual([none.status, errorOf(none).code], [409, "conflict"]);

    const approved = entries.find((e) => e.status === "APPROVED")!;
    const draft = entries.find((e) => e.status === "DRAFT" && e.day === approved.day) ?? entries.find((e) => e.status === "DRAFT")!;
    const changed = (await send("POST", `${m}/time/days/${draft.day}/approve`, { entryIds: [draft.id, approved.id] })).body as { id: string }[];
    assert.deepEqual(changed.map((e) => e.id), [draft.id]);

    const paralegal = service.control.signIn({ userId: "usr_sam" }).accessToken as string;
    const own = (await get(`${m}/time/entries`, paralegal)).items as { userId: string }[];
    assert.ok(own.length > 0 && own.every((e) => e.userId === "usr_sam"), "without time.manage only one's own time");
    const others = entries.find((e) => e.userId !== "usr_sam" && e.status === "APPROVED")!;
    assert.equal((await send("POST", `${m}/time/days/${others.day}/unapprove`, { entryIds: [others.id] }, paralegal)).status, 403);
    const mine = entries.find((e) => e.userId === "usr_sam" && e.status === "DRAFT" && e.id !== draft.id)!;
    const ownApproval = await send("POST", `${m}/time/days/${mine.day}/approve`, { entryIds: [mine.id] }, paralegal);
    assert.deepEqual([ownApproval.status, (ownApproval.body as { id: string }[]).map((e) => e.id)], [200, [mine.id]], "one's own day with time.record");
  });

  it("answers the user's timer from any of the user's matters, and rates non-billable time", async () => {
    const started = (await send("POST", `${m}/time/timer/start`, { narrative: "Call with Bell" })).body as { id: string };
    const timer = (await get(`/api/v1/matters/${closedMatterId}/time/timer`)) as { entry: { id: string; matterId: string } | null; matterName: string | null };
    assert.deepEqual([timer.entry?.id, timer.entry?.matterId, typeof timer.matterName], [started.id, demoMatterId, "string"]);
    assert.equal((await send("POST", `${m}/time/timer/stop`, {})).status, 200);
    assert.equal(((await get(`/api/v1/matters/${closedMatterId}/time/timer`)) as { entry: unknown }).entry, null);
    const entries = (await get(`${m}/time/entries`)).items as { billable: boolean; rateCents: number | null }[];
    assert.ok(entries.some((e) => !e.billable && e.rateCents !== null), "non-billable entries carry the rate in force");
  });

  it("lists captured time unsaved until it is stored, and again once that is deleted", async () => {
    type Listed = { id: string | null; source: string; status: string; startedAt: string; minutes: number; day: string; narrative: string };
    const listed = async (as = token) => (await get(`${m}/time/entries`, as)).items as Listed[];
    const captured = (await listed()).filter((e) => e.id === null);
    assert.equal(captured.length, 2);
    assert.ok(captured.every((e) => e.source === "AUTOMATIC" && e.status === "DRAFT"));
    assert.deepEqual((await listed(service.control.signIn({ userId: "usr_sam" }).accessToken as string)).filter((e) => e.id === null), [], "only the person's own and a manager see it");

    // Stored with the same instant written with another offset.
    const [first] = captured;
    const shifted = new Date(Date.parse(first.startedAt) + 2 * 3_600_000).toISOString().replace(/\.\d{3}Z$/, "+02:00");
    const saved = await send("POST", `${m}/time/entries`, { day: first.day, startedAt: shifted, minutes: first.minutes, narrative: first.narrative, source: "AUTOMATIC", billable: true });
    assert.equal(saved.status, 201);
    assert.deepEqual((await listed()).filter((e) => e.id === null).map((e) => e.startedAt), [captured[1].startedAt]);
    assert.equal((await send("DELETE", `${m}/time/entries/${(saved.body as { id: string }).id}`)).status, 200);
    assert.equal((await listed()).filter((e) => e.id === null).length, 2);
    assertNoBreaches(service, mark);
  });

  it("keeps an approved entry's rate when rates change, and bills at today's rate after unapproval", async () => {
    type Row = { id: string; status: string; day: string; userId: string; rateCents: number | null };
    const rows = async () => (await get(`${m}/time/entries`)).items as Row[];
    const draft = (await rows()).find((e) => e.id !== null && e.status === "DRAFT" && e.userId === "usr_dana")!;
    assert.equal((await send("POST", `${m}/time/days/${draft.day}/approve`, { entryIds: [draft.id] })).status, 200);
    assert.equal((await send("PATCH", `${m}/time/rates/rate_hfs_02`, { centsPerHour: 61000 })).status, 200);
    const after = async () => (await rows()).find((e) => e.id === draft.id)!;
    assert.deepEqual([(await after()).status, (await after()).rateCents], ["APPROVED", draft.rateCents]);
    await send("POST", `${m}/time/days/${draft.day}/unapprove`, { entryIds: [draft.id] });
    assert.equal((await after()).rateCents, 61000);
  });

  it("writes LEDES 1998B that a reader of its own accepts, for the demo case and for awkward entries", async () => {
    const demo = readLedes1998B((await call(service, "GET", `${m}/time/ledes?from=2000-01-01&to=2099-12-31`, { token })).bytes.toString("utf8"));
    assert.ok(demo.lines.length > 0);
    assert.deepEqual([...new Set(demo.lines.map((l) => l.fields.CLIENT_ID))], ["cli_harrow_freight"], "the client's own id, not the firm's");
    assert.deepEqual([...new Set(demo.lines.map((l) => l.fields.TIMEKEEPER_CLASSIFICATION))].sort(), ["AS", "LA", "PT"]);

    const opened = await send("POST", "/api/v1/firms/firm_ashdown/matters", { from: "form", name: "Acme | Beta [Phase II]", evidencePrefix: "AB" });
    const case_ = `/api/v1/matters/${(opened.body as { id: string }).id}`;
    assert.equal((await send("POST", `${case_}/time/rates`, { userId: null, matterId: null, centsPerHour: 33_333, effectiveFrom: "2026-01-01" })).status, 201);
    for (const [minutes, narrative] of [[7, "Call | with [client]"], [20, "Review\nletter"], [13, "Email"]] as const)
      assert.equal((await send("POST", `${case_}/time/entries`, { day: "2026-03-02", minutes, narrative, billable: true })).status, 201);
    for (const amountCents of [1, 1_000_000_000])
      assert.equal((await send("POST", `${case_}/time/expenses`, { day: "2026-03-02", amountCents, description: "Copies", billable: true })).status, 201);
    const file = readLedes1998B((await call(service, "GET", `${case_}/time/ledes?from=2026-03-01&to=2026-03-31`, { token })).bytes.toString("utf8"));
    // 0.12 h, 0.33 h and 0.22 h at $333.33, priced from the units written; then the two expenses.
    assert.deepEqual(
      file.lines.map((l) => [l.fields.LINE_ITEM_NUMBER_OF_UNITS, l.fields.LINE_ITEM_TOTAL]),
      [["0.12", "40.00"], ["0.33", "110.00"], ["0.22", "73.33"], ["1", "0.01"], ["1", "10000000.00"]],
    );
    assert.deepEqual([...file.invoiceTotals.values()], [1_000_022_334n]);
    assert.equal(file.lines[0].fields.INVOICE_DESCRIPTION, "Services in Acme   Beta  Phase II ");
    assert.equal(file.lines[0].fields.LINE_ITEM_DESCRIPTION, "Call   with  client ");
    assert.equal(file.lines[1].fields.LINE_ITEM_DESCRIPTION, "Review letter");
    assert.ok(file.lines.every((l) => l.fields.CLIENT_ID !== "firm_ashdown" && l.fields.TIMEKEEPER_CLASSIFICATION === "PT"));
  });

  it("generates a year of time and expenses for a large case, replaced by the next call", async () => {
    assert.deepEqual(service.control.volume({ timeEntries: 2000, expenses: 50 }), { timeEntries: 2000, expenses: 50 });
    const year = (await get(`${m}/time/entries?from=2000-01-01&to=2100-01-01`)).items as { id: string | null; day: string }[];
    assert.equal(year.filter((e) => e.id?.startsWith("te_gen_")).length, 2000);
    const today = new Date(Date.now()).toISOString().slice(0, 10);
    assert.ok(year.filter((e) => e.id?.startsWith("te_gen_")).every((e) => e.day < today), "none today or later");
    assert.equal(((await get(`${m}/time/expenses`)).items as { id: string }[]).filter((e) => e.id.startsWith("exp_gen_")).length, 50);
    service.control.volume({ timeEntries: 10 });
    assert.equal(((await get(`${m}/time/entries`)).items as { id: string | null }[]).filter((e) => e.id?.startsWith("te_gen_")).length, 10);
    assertNoBreaches(service, mark);
  });

  it("generates timeline events for a long chronology, read back through the contract", async () => {
    const before = (await get(`${m}/timeline`)).total as number;
    assert.deepEqual(service.control.volume({ timelineEvents: 3000 }), { timelineEvents: 3000 });
    const list = await get(`${m}/timeline`);
    assert.equal(list.total, before + 3000);
    assert.ok((list.items as { precision: string }[]).some((e) => e.precision === "MONTH"));
    assertNoBreaches(service, mark);
  });
});

describe("the case graph", () => {
  type Graph = { nodes: { id: string; kind: string }[]; edges: { from: string; to: string; relation: string }[] };
  const graph = async () => (await get(`${m}/graph`)) as Graph;

  it("answers a repeated read with the same bytes and every change with a graph built again", async () => {
    const first = await call(service, "GET", `${m}/graph`, { token });
    assert.deepEqual((await call(service, "GET", `${m}/graph`, { token })).bytes, first.bytes);
    const shown = first.body as Graph;
    const fact = shown.nodes.find((n) => n.kind === "FACT")!;
    const evidence = shown.nodes.find((n) => n.kind === "EVIDENCE" && !shown.edges.some((e) => e.from === n.id && e.to === fact.id))!;
    const evidenceId = evidence.id.replace(/^evidence:/, "");
    const linked = await send("POST", `${m}/facts/${fact.id.replace(/^fact:/, "")}/evidence`, { evidenceId, relation: "CONTRADICTS" });
    assert.equal(linked.status, 201);
    assert.ok((await graph()).edges.some((e) => e.from === evidence.id && e.to === fact.id && e.relation === "CONTRADICTS"), "the new link is drawn");
    service.control.volume({ facts: 5 });
    assert.equal((await graph()).nodes.filter((n) => n.id.startsWith("fact:fact_gen_")).length, 5);
    service.control.reset();
    token = service.control.signIn().accessToken as string;
    assert.deepEqual((await call(service, "GET", `${m}/graph`, { token })).bytes, first.bytes);
    assertNoBreaches(service, mark);
  });
});

describe("the firm of a case", () => {
  it("lists an expert among the people, a wall on a level among the screens, and a user in no firm has no firm", async () => {
    const admin = service.control.signIn({ userId: "usr_alicia" }).accessToken as string;
    const people = (await get(`${m}/firm/people`, admin)).items as { id: string; role: string; status: string }[];
    const expert = people.find((p) => p.id === "usr_voss");
    assert.deepEqual([expert?.role, expert?.status], ["EXPERT", "ACTIVE"]);
    const screens = (await get(`${m}/screens`, admin)).items as { userId: string; evidenceId: string | null; confidentiality: string | null }[];
    assert.deepEqual(screens.filter((s) => s.confidentiality !== null).map((s) => [s.userId, s.evidenceId, s.confidentiality]), [["usr_voss", null, "AEO"]]);

    const loner = service.control.signIn({ userId: "usr_robin" }).accessToken as string;
    const account = await get("/api/v1/account", loner);
    assert.equal(account.firm, null);
    assert.deepEqual((await get("/api/v1/matters", loner)).matters, []);
    assertNoBreaches(service, mark);
  });
});

describe("rules of the case data", () => {
  it("refuses a whole body naming an unknown evidence code", async () => {
    const before = (await get(`${m}/timeline`)).total;
    const reply = await send("POST", `${m}/timeline`, { title: "Deposition of Lanz", evidenceCodes: ["HFS-0022", "HFS-9999"] });
    assert.deepEqual([reply.status, errorOf(reply)], [422, { code: "unknown_evidence", message: "No evidence item of this case has the code HFS-9999." }]);
    assert.equal((await get(`${m}/timeline`)).total, before);
  });

  it("approves expected testimony only once the witness confirmed it", async () => {
    const path = `${m}/witnesses/per_hfs_03/expected`;
    const early = await send("POST", `${path}/et_hfs_05/status`, { status: "ATTORNEY_APPROVED" });
    assert.deepEqual([early.status, errorOf(early).code], [409, "conflict"]);
    assert.equal((await send("POST", `${path}/et_hfs_05/status`, { status: "WITNESS_CONFIRMED" })).status, 200);
    assert.equal(((await send("POST", `${path}/et_hfs_05/status`, { status: "ATTORNEY_APPROVED" })).body as { status: string }).status, "ATTORNEY_APPROVED");
  });

  it("keeps each damage input's ordinal as inputs come and go", async () => {
    const path = `${m}/damages/dmg_hfs_01/inputs`;
    type Inputs = { inputs: { ordinal: number; label: string; evidence: { label: string } | null }[] };
    const removed = (await send("DELETE", `${path}/2`)).body as Inputs;
    assert.deepEqual(removed.inputs.map((i) => [i.ordinal, i.label]), [[1, "Quantity"], [3, "Contract price"], [4, "Expedite fee"]]);
    // A free ordinal asked for is kept; a taken one gives the next above the highest.
    const back = (await send("POST", path, { label: "Cover price", value: "248.00", ordinal: 2, evidenceCode: "HFS-0019" })).body as Inputs;
    assert.deepEqual(back.inputs.map((i) => i.ordinal), [1, 2, 3, 4]);
    assert.equal(back.inputs[1].evidence?.label, "HFS-0019");
    const taken = (await send("POST", path, { label: "Lot", value: "BR-7-2209", ordinal: 3 })).body as Inputs;
    assert.deepEqual(taken.inputs.map((i) => [i.ordinal, i.label]).slice(-1), [[5, "Lot"]]);
    assert.equal(((await send("PATCH", `${path}/3`, { value: "212.00" })).body as { inputs: { ordinal: number; value: string }[] }).inputs[2].value, "212.00");
    assert.equal((await send("PATCH", `${path}/9`, { value: "1" })).status, 404);
  });

  it("labels chronology evidence by its code, which edits send back", async () => {
    const tx = (await get(`${m}/transactions/tx_hfs_01`)) as { version: string; evidence: { label: string }[] };
    const codes = tx.evidence.map((e) => e.label);
    assert.deepEqual(codes, ["HFS-0020", "HFS-0005"]);
    const patched = await send("PATCH", `${m}/transactions/tx_hfs_01`, { evidenceCodes: codes, ifVersion: tx.version });
    assert.equal(patched.status, 200);
  });

  it("keeps a closed matter read-only", async () => {
    const reply = await send("POST", `/api/v1/matters/${closedMatterId}/facts`, { statement: "Pell paid on time." });
    assert.deepEqual([reply.status, errorOf(reply).code], [403, "matter_closed"]);
  });
});

describe("pleading read-in", () => {
  const readStream = async (evidenceId: string, mode: "review" | "apply") => {
    const reply = await call(service, "POST", `${m}/evidence/${evidenceId}/read${mode === "review" ? "?mode=review" : ""}`, { token, json: {}, headers: { accept: "text/event-stream" } });
    return reply.bytes
      .toString()
      .split("\n\n")
      .filter(Boolean)
      .map((block) => ({ event: /^event: (.*)$/m.exec(block)![1], data: JSON.parse(/^data: (.*)$/m.exec(block)![1]) }));
  };
  // Every event of a reading in the form the desktop reads it.
  const assertReadingContract = (blocks: { event: string; data: unknown }[]) => {
    const forms: Record<string, AnySchema> = { parsed: ReadingParsed, part: ReadingPart, stage: ReadingStage, done: ReadingDone, error: ReadingError };
    for (const block of blocks) {
      const result = validate(forms[block.event], block.data);
      assert.ok(result.ok, `${block.event} ${JSON.stringify(block.data).slice(0, 120)}: ${result.ok ? "" : result.issues[0]?.message}`);
    }
  };

  it("streams a review reading of the complaint and applies the picked findings once", async () => {
    const blocks = await readStream("ev_hfs_0024", "review");
    assertReadingContract(blocks);
    assert.equal(blocks[0].event, "parsed");
    assert.deepEqual(blocks[0].data.headings.map((h: { number: number }) => h.number), [1, 2, 3]);
    assert.deepEqual(blocks.filter((b) => b.data.type === "count").map((b) => b.data.title), ["Breach of contract", "Breach of express warranty", "Breach of the implied warranty of merchantability"]);
    const done = blocks.at(-1)!;
    assert.equal(done.event, "done");

    const path = `${m}/ingestions/${done.data.ingestionId}/apply`;
    const picks = { caseDetails: false, pleading: false, referenced: false, parties: [], counts: [], people: [], facts: [], dates: [0] };
    const applied = (await send("POST", path, { picks })).body as { status: string; applied: { dates: number } };
    assert.deepEqual([applied.status, applied.applied.dates], ["APPLIED", 1]);
    assert.equal((await send("POST", path, { picks })).status, 409);
    assertNoBreaches(service, mark);
  });

  it("reads each count's elements, and in apply mode saves the findings and ends with the case's look", async () => {
    const review = await readStream("ev_hfs_0024", "review");
    const elements = review.filter((b) => b.data.type === "element");
    assert.deepEqual(elements.filter((b) => b.data.count === 1).map((b) => b.data.title), ["A contract between the parties", "The plaintiff's performance", "Breach by the defendant", "Damages"]);
    assert.ok(elements.every((b) => b.data.paragraphs.every((n: unknown) => typeof n === "number")));
    const done = review.at(-1)!.data;
    assert.equal(done.look, undefined, "a review reading changes nothing, so it has no look");
    assert.deepEqual(done.referenced.map((r: { title: string }) => r.title), ["Master Supply Agreement"]);

    const applied = await readStream("ev_hfs_0024", "apply");
    assertReadingContract(applied);
    assert.deepEqual(applied.slice(-2).map((b) => b.event), ["stage", "done"]);
    const look = applied.at(-1)!.data.look;
    assert.deepEqual([look.stats.claims, look.stats.elements, look.sought], [3, 12, { amount: "$1,821,600.00", paragraph: 27 }]);
    assert.ok(look.look.every((gap: { where: string }) => gap.where !== ""));
    assertNoBreaches(service, mark);
  });

  it("reads an image as a scan: its caption says so and its reading recognises it first", async () => {
    const image = (await call(service, "GET", `${m}/evidence/ev_hfs_0010/download`, { token })).bytes;
    const boundary = "----QuorvaJyxScan";
    const body = Buffer.concat([
      Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="file"; filename="scan.png"\r\nContent-Type: image/png\r\n\r\n`),
      image,
      Buffer.from(`\r\n--${boundary}--\r\n`),
    ]);
    const caption = await call(service, "POST", "/api/v1/firms/firm_ashdown/caption", { token, body, headers: { "content-type": `multipart/form-data; boundary=${boundary}` } });
    assert.deepEqual([caption.status, (caption.body as { scanned: boolean }).scanned, (caption.body as { paragraphs: number }).paragraphs], [200, true, 0]);
    const blocks = await readStream("ev_hfs_0010", "review");
    assertReadingContract(blocks);
    assert.deepEqual(blocks.slice(0, 2).map((b) => [b.event, b.data.stage ?? null]), [["stage", "ocr"], ["parsed", null]]);
  });

  it("ends a scripted reading with an in-band error, or cleanly without done", async () => {
    service.control.scriptReading({ ending: "error", error: "The scan is unreadable." });
    const failed = await readStream("ev_hfs_0024", "review");
    assertReadingContract(failed);
    assert.deepEqual(failed.at(-1), { event: "error", data: { error: "The scan is unreadable." } });
    service.control.scriptReading({ ending: "none" });
    const cut = await readStream("ev_hfs_0024", "review");
    assert.ok(cut.length > 1 && cut.every((b) => b.event !== "done" && b.event !== "error"));
    assert.equal((await readStream("ev_hfs_0024", "review")).at(-1)!.event, "done", "a script answers one reading only");
  });
});

describe("reading rules", () => {
  const emptyCase = { pleadings: [], parties: [], people: [] } as unknown as Parameters<typeof readPleading>[0];
  const complaint = [
    "Wren Tool Works LLC, Plaintiff, v. Ostrander Castings Inc., Defendants.",
    "1. Wren is an Ohio company.",
    "2. On March 3, 2024 the parties signed the Supply Agreement, attached as Exhibit A.",
    "3. Ms. Ada Lindqvist, Wren's purchasing manager, ordered 900 castings.",
    "4. On information and belief, Ostrander knew the castings were porous in or about the spring of 2023.",
    "Count I - Negligence",
    "5. Ostrander failed to inspect the castings.",
    "6. Wren seeks judgment of $48,000.",
  ].join("\n");

  it("finds elements, people, undated times, referenced documents and the gaps", () => {
    const reading = readPleading(emptyCase, "ev", complaint);
    assert.deepEqual(reading.headings, [{ number: 1, title: "Negligence", first: 5 }]);
    assert.deepEqual(reading.proposal.counts[0].elements.map((e) => [e.title, e.paragraphs]), [
      ["A duty of care", []],
      ["Breach of the duty", [5]],
      ["Causation", []],
      ["Damages", [6]],
    ]);
    assert.deepEqual(reading.proposal.people, [{ fullName: "Ada Lindqvist", role: "Wren's purchasing manager" }]);
    assert.deepEqual(reading.proposal.dates.map((d) => [d.iso, d.display]), [["2024-03-03", "March 3, 2024"], [null, "in or about the spring of 2023"]]);
    assert.deepEqual(reading.referenced.map((r) => r.title), ["Exhibit A", "Supply Agreement"]);
    const look = caseLook(reading);
    assert.deepEqual(look.sought, { amount: "$48,000", paragraph: 6 });
    assert.deepEqual(look.look.map((gap) => [gap.tone, gap.where]), [["red", "Count 1"], ["red", "Count 1"], ["amber", "¶4"]]);
    assert.ok(validate(ReadingLook, look).ok);
  });
});

describe("firms a user may open cases in", () => {
  it("lists none, one or several able firms by user, and refuses a caption in a firm the user can't open cases in", async () => {
    const able = async (userId: string) => {
      const as = service.control.signIn({ userId }).accessToken as string;
      const firms = (await get("/api/v1/firms", as)).items as { id: string; canOpenCases: boolean }[];
      return firms.filter((f) => f.canOpenCases).map((f) => f.id);
    };
    assert.deepEqual(await able("usr_dana"), ["firm_ashdown"]);
    assert.deepEqual(await able("usr_sam"), []);
    assert.deepEqual(await able("usr_alicia"), ["firm_ashdown", "firm_pryce_family"]);
    const sam = service.control.signIn({ userId: "usr_sam" }).accessToken as string;
    const refused = await call(service, "POST", "/api/v1/firms/firm_ashdown/matters", { token: sam, json: { from: "form", name: "X v. Y", evidencePrefix: "XY" } });
    assert.deepEqual([refused.status, errorOf(refused).code], [403, "forbidden"]);
    const elsewhere = await call(service, "POST", "/api/v1/firms/firm_pryce_family/matters", { token, json: { from: "form", name: "X v. Y", evidencePrefix: "XY" } });
    assert.equal(elsewhere.status, 404);
  });
});
