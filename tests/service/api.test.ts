import assert from "node:assert/strict";
import { randomBytes } from "node:crypto";
import { get } from "node:https";
import { readFileSync } from "node:fs";
import { after, before, beforeEach, describe, it } from "node:test";
import { call, errorOf, sha256 } from "./helpers.ts";
import { closedMatterId, demoMatterId, foreignMatterId } from "./src/demo.ts";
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

const matter = `/api/v1/matters/${demoMatterId}`;

describe("matters", () => {
  it("lists the user's matters and opens only those the user is on", async () => {
    const list = (await call(service, "GET", "/api/v1/matters", { token })).body as { matters: { id: string; closedAt: string | null }[] };
    assert.deepEqual(list.matters.map((m) => m.id).sort(), [closedMatterId, demoMatterId].sort());
    const foreign = await call(service, "GET", `/api/v1/matters/${foreignMatterId}`, { token });
    assert.deepEqual([foreign.status, errorOf(foreign).code], [404, "not_found"]);

    const open = (await call(service, "GET", matter, { token })).body as Record<string, any>;
    assert.equal(open.standing.closed, false);
    assert.ok(open.capabilities.includes("evidence.upload"));
    assert.equal(open.badges.evidence, 37, "the screened item is not counted");
    const closed = (await call(service, "GET", `/api/v1/matters/${closedMatterId}`, { token })).body as Record<string, any>;
    assert.equal(closed.standing.closed, true);
    assert.equal(typeof closed.closedAt, "string");
    assert.equal("counsel" in closed, false);
  });

  it("pages the evidence list by cursor until nextCursor is null", async () => {
    const codes: string[] = [];
    let cursor: string | null = null;
    let pages = 0;
    do {
      const query = new URLSearchParams({ limit: "12", sort: "code", order: "asc", ...(cursor ? { cursor } : {}) });
      const page = (await call(service, "GET", `${matter}/evidence?${query}`, { token })).body as { items: { code: string }[]; nextCursor: string | null; total: number };
      assert.equal(page.total, 37);
      codes.push(...page.items.map((i) => i.code));
      cursor = page.nextCursor;
      pages += 1;
    } while (cursor !== null);
    assert.equal(pages, 4);
    // HFS-0032 is kept from the demo user by an ethical screen.
    const visible = [...Array.from({ length: 31 }, (_, i) => i + 1), 33, 34, 35, 36, 37, 38];
    assert.deepEqual(codes, visible.map((n) => `HFS-${String(n).padStart(4, "0")}`));
    for (const bad of ["limit=0", "limit=201", "sort=size", "cursor=bm9wZQ"]) {
      assert.equal((await call(service, "GET", `${matter}/evidence?${bad}`, { token })).status, 400, bad);
    }
    const found = (await call(service, "GET", `${matter}/evidence?q=deviation`, { token })).body as { items: { code: string }[] };
    assert.deepEqual(found.items.map((i) => i.code), ["HFS-0021", "HFS-0022", "HFS-0027"]);
  });
});

function parseEvents(text: string): { event: string; data: unknown }[] {
  return text
    .split("\n\n")
    .filter(Boolean)
    .map((block) => {
      const lines = block.split("\n");
      const event = lines.find((l) => l.startsWith("event: "))?.slice(7) ?? "message";
      const data = lines.filter((l) => l.startsWith("data: ")).map((l) => l.slice(6)).join("\n");
      return { event, data: JSON.parse(data) };
    });
}

describe("assistant stream", () => {
  it("streams progress blocks and one answer citing the case's evidence", async () => {
    const reply = await call(service, "POST", `${matter}/assistant`, {
      token,
      json: { question: "What did Calder know about the hardness deviation?", conversationId: null, focus: { kind: "evidence", id: "ev_hfs_0015" } },
      headers: { accept: "text/event-stream" },
    });
    assert.equal(reply.status, 200);
    assert.match(reply.headers.get("content-type")!, /^text\/event-stream/);
    const events = parseEvents(reply.bytes.toString());
    assert.deepEqual(events.map((e) => e.event), ["status", "status", "draft", "draft", "draft", "status", "answer"]);
    const answer = events.at(-1)!.data as {
      segments: { role: string; text: string; citations: { id: string }[]; trust: { status: string } | null }[];
      sources: { handle: string; id: string }[];
      conversationId: string;
    };
    assert.equal(answer.segments[0].role, "answer");
    assert.equal(answer.segments[0].citations[0].id, "ev_hfs_0015", "the focused item comes first");
    assert.equal(typeof answer.conversationId, "string");
    // Every token but the one the service cannot name resolves through a source's handle.
    const tokens = answer.segments.flatMap((s) => s.text.match(/[A-Z]{1,2}:[a-z0-9]{8,40}/g) ?? []);
    const handles = new Set(answer.sources.map((s) => s.handle));
    assert.deepEqual(tokens.filter((t) => !handles.has(t)), ["E:draftchron01"]);
    assert.ok(tokens.includes("E:evhfs0015"));
    assert.deepEqual(answer.segments.map((s) => s.trust?.status), ["VERIFIED", "PARTIAL", "FAILED"].slice(0, answer.segments.length));
    const drafts = events.filter((e) => e.event === "draft").map((e) => (e.data as { texts: string[] }).texts.join(""));
    assert.match(drafts[1], /[A-Z]:[a-z0-9]{0,7}$/, "a draft ends in half a token");
    assert.equal(drafts[2], answer.segments[0].text);
  });

  it("answers the next question with a scripted stream, recording when it wrote each block", async () => {
    service.control.scriptAssistant({ events: [["draft", { type: "draft", texts: ["One"] }], ["answer", '{"missing":"sent as it stands"}'], ["end", {}]], intervalMs: 20 });
    const reply = await call(service, "POST", `${matter}/assistant`, { token, json: { question: "Anything at all?" } });
    assert.deepEqual(parseEvents(reply.bytes.toString()).map((e) => [e.event, e.data]), [["draft", { type: "draft", texts: ["One"] }], ["answer", { missing: "sent as it stands" }], ["end", {}]]);
    const writes = service.control.streamWrites();
    assert.deepEqual(writes.map((w) => w.event), ["draft", "answer", "end"]);
    assert.ok(writes[2].at - writes[0].at >= 35, "paced");
    const next = await call(service, "POST", `${matter}/assistant`, { token, json: { question: "Anything at all?" } });
    assert.equal(parseEvents(next.bytes.toString()).at(-1)!.event, "answer", "the script answers one question only");
  });

  it("refuses a question that breaks the contract before any stream starts", async () => {
    const cases = [
      { question: "  hi " },
      { question: "Enough words?", localContext: Array.from({ length: 11 }, () => ({ evidenceId: "e", sha256: "a".repeat(64), text: "t" })) },
      { question: "Enough words?", localContext: [{ evidenceId: "e", sha256: "a".repeat(64), text: "t", extra: 1 }] },
    ];
    for (const body of cases) {
      const reply = await call(service, "POST", `${matter}/assistant`, { token, json: body });
      assert.deepEqual([reply.status, errorOf(reply).code], [400, "bad_request"], JSON.stringify(body).slice(0, 80));
    }
  });
});

// The body the desktop assembles for a one-shot multipart post.
function multipart(boundary: string, field: string, filename: string, type: string, bytes: Buffer): Buffer {
  return Buffer.concat([
    Buffer.from(`--${boundary}\r\nContent-Disposition: form-data; name="${field}"; filename="${filename}"\r\nContent-Type: ${type}\r\n\r\n`),
    bytes,
    Buffer.from(`\r\n--${boundary}--\r\n`),
  ]);
}

describe("files", () => {
  it("reads a pleading's caption from a multipart post and logs the part it received", async () => {
    const complaint = (await call(service, "GET", `${matter}/evidence/ev_hfs_0024/download`, { token })).bytes;
    const boundary = `----QuorvaJyx${randomBytes(16).toString("hex")}`;
    const reply = await call(service, "POST", "/api/v1/firms/firm_ashdown/caption", {
      token,
      body: multipart(boundary, "file", "Complaint.pdf", "application/pdf", complaint),
      headers: { "content-type": `multipart/form-data; boundary=${boundary}` },
    });
    assert.equal(reply.status, 200);
    const reading = reply.body as { fields: Record<string, unknown>; counts: number; title: string };
    assert.equal(reading.fields.caseNumber, "2:23-cv-01482");
    assert.equal(reading.fields.plaintiffs, "HARROW FREIGHT SYSTEMS, INC.");
    assert.equal(reading.counts, 3);
    assert.equal(reading.title, "COMPLAINT");
    const notes = service.control.log().at(-1)?.notes as { parts: Record<string, unknown>[] };
    assert.deepEqual(notes.parts, [{ name: "file", filename: "Complaint.pdf", contentType: "application/pdf", size: complaint.length, sha256: sha256(complaint) }]);

    const plain = await call(service, "POST", "/api/v1/firms/firm_ashdown/caption", { token, json: {} });
    assert.equal(plain.status, 415);
    const otherField = await call(service, "POST", "/api/v1/firms/firm_ashdown/caption", {
      token,
      body: multipart(boundary, "pleading", "Complaint.pdf", "application/pdf", complaint),
      headers: { "content-type": `multipart/form-data; boundary=${boundary}` },
    });
    assert.equal(otherField.status, 400);
  });

  it("serves files with their content types", async () => {
    const cases: [string, string, RegExp][] = [
      ["ev_hfs_0001", "application/pdf", /^%PDF-1\.4/],
      ["ev_hfs_0010", "image/png", /^\x89PNG/],
      ["ev_hfs_0007", "message/rfc822", /^From: Priya Raman/],
      ["ev_hfs_0012", "text/csv", /^date,line,roller/],
    ];
    for (const [id, type, start] of cases) {
      const reply = await call(service, "GET", `${matter}/evidence/${id}/download?inline=1`, { token });
      assert.equal(reply.headers.get("content-type"), type, id);
      assert.match(reply.bytes.toString("latin1"), start);
      assert.match(reply.headers.get("content-disposition")!, /^inline; filename=/);
    }
    const report = await call(service, "GET", `${matter}/reports/chronology?format=csv`, { token });
    assert.match(report.headers.get("content-type")!, /^text\/csv/);
    assert.equal(report.bytes.toString().split("\r\n")[0], "Date,Fact,Status,Evidence");
    const json = (await call(service, "GET", `${matter}/reports/privilege-log`, { token })).body as { tables: { rows: unknown[][] }[] };
    assert.ok(json.tables[0].rows.length >= 2);
    assert.equal((await call(service, "GET", `${matter}/reports/chronology?format=pdf`, { token })).status, 400);
    assert.equal((await call(service, "GET", `${matter}/reports/no-such-report`, { token })).status, 404);
  });
});

describe("https", () => {
  it("serves TLS with a certificate that chains to the test CA only", async () => {
    const secure = await startService({ https: true });
    try {
      assert.match(secure.url, /^https:\/\/127\.0\.0\.1:\d+$/);
      const fetchMeta = (ca?: Buffer) =>
        new Promise<string>((resolve, reject) => {
          get(`${secure.url}/api/v1/meta`, { ca }, (res) => {
            let text = "";
            res.on("data", (piece) => (text += piece));
            res.on("end", () => resolve(text));
          }).on("error", reject);
        });
      assert.deepEqual(JSON.parse(await fetchMeta(readFileSync(secure.caCert!))), { apiVersion: 1, minDesktopVersion: "0.1.0" });
      await assert.rejects(fetchMeta(), /self-signed|unable to (get|verify)/);
    } finally {
      await secure.close();
    }
  });
});
