// The stand-in's composer documents in the shapes the composer reads: the
// court format catalogue, documents made from every template of the
// client's catalogue, firm-drive paths under "Composer/", and the lock that
// a second attorney holds.

import assert from "node:assert/strict";
import { after, before, beforeEach, describe, it } from "node:test";
import { createHash } from "node:crypto";
import { documentTemplates } from "../../web/composer/templates.ts";
import { readCourtFormat } from "../../web/composer/formats.ts";
import { assertNoBreaches, call, errorOf, logMark } from "./helpers.ts";
import { demoMatterId } from "./src/demo.ts";
import { keefeDeclarationDraft } from "./src/demo/harrow.ts";
import { readCaseData, readEvidenceNow, readEvidenceSnapshot } from "../../web/composer/cite/read.ts";
import { documentProblem, evidenceCiteList, trackedChangeCount } from "../../web/composer/document.ts";
import { readAiReply, readDeepSearchReply, segmentBlocked, segmentFlagged } from "../../web/composer/ai/reply.ts";
import { readEvidenceReply } from "../../web/composer/panels/evidence/reply.ts";
import { startService, type Service } from "./src/service.ts";
import { readDocx } from "../../web/composer/docx/testing.ts";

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

const m = `/api/v1/matters/${demoMatterId}/composer`;
const send = (method: string, path: string, json?: unknown, as = token) => call(service, method, path, { token: as, json });

describe("the composer's documents", () => {
  it("serves whole format rows: the general federal one, a firm's own, pleading paper, and one without fragments or note", async () => {
    const mark = logMark(service);
    const rows = ((await send("GET", `${m}/formats`)).body as { items: Record<string, unknown>[] }).items;
    const keys = rows.map((row) => row.key);
    assert.ok(keys.includes("federal") && keys.includes("us-ohsd") && keys.includes("oh-cp"));
    const read = rows.map(readCourtFormat);
    assert.ok(read.some((row) => row.pleadingPaper?.linesPerPage === 28));
    assert.ok(read.some((row) => row.firmId !== null && row.status === "custom"));
    const legacy = rows.find((row) => !("match" in row) && !("sourceNote" in row));
    assert.ok(legacy, "a row without match and sourceNote");
    for (const row of rows.filter((row) => row !== legacy)) {
      assert.ok(["boxed", "stacked"].includes(row.caption as string), `${row.key} caption`);
      assert.equal(typeof row.filerBlock, "boolean");
      assert.equal(typeof (row.source as { rule: unknown }).rule, "string");
    }
    assert.ok((read.find((row) => row.key === "oh-cp")?.match ?? []).includes("county of"));
    assertNoBreaches(service, mark);
  });

  it("creates a document from every template of the catalogue, its type the template's key, with block ids and prompts", async () => {
    for (const template of documentTemplates) {
      const made = await send("POST", m, { templateKey: template.key, title: "", formatKey: "federal" });
      assert.equal(made.status, 201, template.key);
      const meta = made.body as { id: string; docType: string; title: string };
      assert.equal(meta.docType, template.key);
      assert.match(meta.title, new RegExp(`^${template.label.replace(/[()]/g, "\\$&")} — `));
      // The caption prints the title; no block of the body says it again.
      const body = (await send("GET", `${m}/${meta.id}`)).body as { content: unknown };
      assert.ok(!JSON.stringify(body.content).toLowerCase().includes(meta.title.toLowerCase()), template.key);
    }
    const last = ((await send("GET", m)).body as { items: { id: string }[] }).items[0];
    const document = (await send("GET", `${m}/${last.id}`)).body as { content: { content: { attrs: { blockId: string } }[] } };
    const ids = document.content.content.map((block) => block.attrs.blockId);
    assert.ok(ids.every((id) => /^b[0-9a-z]{14}$/.test(id)));
    assert.equal(new Set(ids).size, ids.length);
    assert.match(JSON.stringify(document.content), /\[[^\]]{3,160}\]/);
  });

  it("keeps a firm-drive document's draft under Composer/ and the declaration's fingerprint matching its draft", async () => {
    const made = (await send("POST", m, { templateKey: "declaration", title: "Declaration of Ana Ruiz", formatKey: "us-ohsd", location: "FIRM_DRIVE" })).body as { id: string; path: string };
    assert.equal(made.path, `Composer/${made.id}.json`);
    const keefe = (await send("GET", `${m}/doc_hfs_02`)).body as { meta: { location: string; path: string | null }; content: unknown };
    assert.deepEqual([keefe.meta.location, keefe.meta.path, keefe.content], ["FIRM_DRIVE", null, null]);
    const sha = createHash("sha256").update(JSON.stringify(keefeDeclarationDraft)).digest("hex");
    const saved = await send("PUT", `${m}/doc_hfs_01`, { baseVersionId: "7", location: "FIRM_DRIVE", contentSha256: sha, words: 5 });
    assert.equal(saved.status, 400, "a service document takes its content, not a fingerprint");
  });

  it("lets the second attorney take a lapsed lock, and refuses the first one's save while it is held", async () => {
    const lee = service.control.signIn({ userId: "usr_lee" }).accessToken as string;
    const taken = (await send("POST", `${m}/doc_hfs_03/lock`, {}, lee)).body as { lock: { name: string; mine: boolean } };
    assert.deepEqual([taken.lock.name, taken.lock.mine], ["Jordan Lee", true]);
    const asked = (await send("POST", `${m}/doc_hfs_03/lock`, {})).body as { lock: { name: string; mine: boolean } };
    assert.deepEqual([asked.lock.name, asked.lock.mine], ["Jordan Lee", false]);
    const refused = await send("PUT", `${m}/doc_hfs_03`, { baseVersionId: "1", content: keefeDeclarationDraft });
    assert.deepEqual([refused.status, errorOf(refused).code], [423, "locked"]);
    assert.equal((await send("DELETE", `${m}/doc_hfs_03`, {})).status, 423);
  });

  it("serves a motion with every element, readable by the client, its comments on real blocks and its citations' present state", async () => {
    const doc = (await send("GET", `${m}/doc_hfs_01`)).body as {
      content: { content: { type: string; attrs: { blockId: string } }[] };
      caseData: unknown;
      evidenceNow: Record<string, unknown>;
      exhibits: { evidenceId: string; label: string; snapshot: unknown }[];
      restricted: boolean;
    };
    assert.equal(documentProblem(doc.content), null);
    const types = new Set<string>();
    const walk = (node: { type: string; content?: unknown[] }) => {
      types.add(node.type);
      for (const child of node.content ?? []) walk(child as { type: string });
    };
    walk(doc.content as unknown as { type: string });
    for (const type of ["caption", "signatureBlock", "tableOfContents", "tableOfAuthorities", "footnote", "evidenceCite", "authorityCite", "heading"]) assert.ok(types.has(type), type);
    assert.ok(doc.content.content.some((block) => (block.attrs as { numbered?: boolean }).numbered === true));
    const json = JSON.stringify(doc.content);
    assert.ok(json.includes('"authorId":"usr_dana"') && json.includes('"authorId":"usr_lee"'), "changes by two authors");
    assert.ok(trackedChangeCount(doc.content as never) >= 3);

    const blockIds = new Set(doc.content.content.map((block) => block.attrs.blockId));
    assert.ok([...blockIds].every((id) => /^b[0-9a-z]{14}$/.test(id)));
    const review = (await send("GET", `${m}/doc_hfs_01/comments`)).body as { comments: { blockId: string | null }[] };
    assert.ok(review.comments.length > 0 && review.comments.every((c) => c.blockId !== null && blockIds.has(c.blockId)));

    const data = readCaseData(doc.caseData);
    assert.deepEqual([data.plaintiffs, data.defendants], [["Harrow Freight Systems, Inc."], ["Calder Brightline Components LLC"]]);
    assert.ok(data.attorneys.length === 2 && data.attorneys.every((a) => a.barNumber !== ""));
    assert.ok(data.attorneys.some((a) => a.id === data.defaultSignerId));
    assert.ok(data.firm.name !== "" && data.court !== "" && data.caseNumber !== "");

    // Every cited item has its present state: one re-stamped since, one deleted, one screened.
    const now = readEvidenceNow(doc.evidenceNow);
    const cited = evidenceCiteList(doc.content as never);
    for (const link of cited) assert.ok(link.evidenceId !== null && link.evidenceId in now, String(link.evidenceId));
    const states = Object.values(now).map((entry) => entry.state);
    assert.ok(states.includes("deleted") && states.includes("restricted"));
    const moved = cited.find((link) => link.evidenceId === "ev_hfs_0002");
    assert.ok(moved && readEvidenceSnapshot(moved.snapshot)?.batesBegin !== now["ev_hfs_0002"]!.batesBegin, "re-stamped since cited");
    const unmoved = cited.find((link) => link.evidenceId === "ev_hfs_0015");
    assert.deepEqual(readEvidenceSnapshot(unmoved!.snapshot)?.code, now["ev_hfs_0015"]!.code);

    assert.deepEqual(doc.exhibits.map((e) => e.label), ["1", "2", "3"]);
    assert.ok(doc.exhibits.every((e) => readEvidenceSnapshot(e.snapshot)?.code.startsWith("HFS-")));
    assert.equal(doc.restricted, false);
  });

  it("labels letter-style exhibits A, B …; keeps a filed and a restricted document from changes", async () => {
    const brief = (await send("GET", `${m}/doc_hfs_05`)).body as { exhibits: { label: string }[] };
    assert.deepEqual(brief.exhibits.map((e) => e.label), ["A"]);
    const added = (await send("POST", `${m}/doc_hfs_05/exhibits`, { evidenceId: "ev_hfs_0015" })).body as { label: string };
    assert.equal(added.label, "B");
    const filed = (await send("GET", `${m}/doc_hfs_04`)).body as { meta: { status: string }; restricted: boolean };
    assert.deepEqual([filed.meta.status, filed.restricted], ["FILED", true]);
    const shared = (await send("GET", `${m}/doc_hfs_06`)).body as { restricted: boolean; meta: { revision: number } };
    assert.equal(shared.restricted, true);
    const refused = await send("PUT", `${m}/doc_hfs_06`, { baseVersionId: String(shared.meta.revision), content: keefeDeclarationDraft });
    assert.equal(refused.status, 403);
  });
});

describe("the composer's exports", () => {
  it("writes a paper's Word file with the program's own writer: caption, citations and tracked changes, all accepted in the final copy", async () => {
    const paper = (await send("GET", `${m}/doc_hfs_01`)).body as { content: unknown };
    const cited = evidenceCiteList(paper.content as never);
    assert.ok(cited.length > 0 && trackedChangeCount(paper.content as never) > 0, "the motion cites the record and tracks changes");
    const draft = await send("GET", `${m}/doc_hfs_01/export?as=docx`);
    assert.equal(draft.status, 200);
    const file = readDocx(draft.bytes);
    assert.match(file.document, /Case No\./);
    assert.match(file.document, /Ex\. \d/, "exhibit citations are written");
    assert.match(file.document, /<w:(?:ins|del) /, "the draft keeps its tracked changes");
    const final = readDocx((await send("GET", `${m}/doc_hfs_01/export?as=docx&final=1`)).bytes);
    assert.doesNotMatch(final.document, /<w:(?:ins|del) /, "the final copy has them accepted");
    assert.match(final.document, /Ex\. \d/);
  });
});

describe("the composer's AI aids", () => {
  const ai = (body: Record<string, unknown>) => send("POST", `${m}/doc_hfs_01/ai`, body);

  it("answers each command with passages the client reads: verified, failed, doubted, inferred, and blocked when law is asked for", async () => {
    const mark = logMark(service);
    const rewrite = readAiReply((await ai({ command: "rewrite", selection: "The hardness deviation [[cite:1]] was known. Lot 2209 shipped." })).body);
    assert.equal(rewrite.proposes, true);
    assert.match(rewrite.segments[0].text, /\[\[cite:1\]\]/, "the rewrite keeps the selection's markers");
    assert.deepEqual(rewrite.segments.map((s) => [segmentBlocked(s), segmentFlagged(s)]), [[false, false], [false, true]]);
    assert.equal(rewrite.segments[1].trust?.status, "FAILED");
    const evidenceIds = rewrite.segments.flatMap((s) => s.citations.filter((c) => c.kind === "EVIDENCE").map((c) => c.id));
    assert.ok(evidenceIds.length > 0 && evidenceIds.every((id) => rewrite.evidence[id]?.code), "every cited item comes with its snapshot");

    const persuasive = readAiReply((await ai({ command: "persuasive", selection: "Calder knew of the hardness deviation." })).body);
    assert.equal(persuasive.segments[0].trust?.second?.support, "UNSUPPORTED");
    const draft = readAiReply((await ai({ command: "draft", instruction: "Calder's knowledge of the hardness deviation", paragraph: "" })).body);
    assert.deepEqual(draft.segments.map((s) => s.inference), [false, true]);
    const lawful = readAiReply((await ai({ command: "draft", instruction: "Cite case law on the hardness deviation" })).body);
    assert.ok(lawful.segments.length > 0 && lawful.segments.every(segmentBlocked));

    const nothing = readAiReply((await ai({ command: "draft", instruction: "zzzz qqqq" })).body);
    assert.deepEqual([nothing.proposes, nothing.missing], [false, "No document of the case speaks to this yet."], "a list of what is missing reads as text");
    const support = readAiReply((await ai({ command: "supports", paragraph: "The hardness deviation of lot 2209." })).body);
    assert.equal(support.proposes, false);
    assert.ok(support.segments.every((s) => s.citations.length === 1));
    assertNoBreaches(service, mark);
  });

  it("logs each decision with its override, once, and only for proposals", async () => {
    const proposal = (await ai({ command: "concise", selection: "One. Two." })).body as { actionId: string };
    const question = (await ai({ command: "ask", instruction: "What did Calder know?" })).body as { actionId: string; proposes: boolean };
    assert.equal(question.proposes, false);
    const mark = logMark(service);
    const decide = (actionId: string, body: unknown) => send("POST", `${m}/doc_hfs_01/ai/${actionId}`, body);
    assert.equal((await decide(proposal.actionId, { decision: "accept", override: "Checked the ledger myself." })).status, 200);
    assert.equal((await decide(proposal.actionId, { decision: "reject" })).status, 404);
    assert.equal((await decide(question.actionId, { decision: "reject" })).status, 404);
    const noted = service.control.log().filter((entry) => entry.seq > mark && entry.notes?.aiDecision).map((entry) => entry.notes!.aiDecision);
    assert.deepEqual(noted, [{ actionId: proposal.actionId, decision: "accept", override: "Checked the ledger myself." }]);
  });

  it("explains each deep-search result and says what the record lacks", async () => {
    const found = (await send("POST", `${m}/doc_hfs_01/deep-search`, { query: "hardness deviation zzzzqq" })).body;
    const read = readDeepSearchReply(found);
    assert.ok(read.results.length > 0);
    assert.ok(read.results.every((r) => r.snapshot?.code && r.reason.startsWith("Mentions ") && ["supports", "contradicts", "related"].includes(r.relation)));
    assert.equal(read.missing, "Nothing in the record mentions zzzzqq.");
  });

  it("finds the evidence of the facts a paragraph states, turned round by a denial, then the items sharing its words or the search's", async () => {
    const find = async (text: string, query: string | null = null) => readEvidenceReply((await send("POST", `${m}/doc_hfs_01/evidence`, { text, query })).body);
    const stated = await find("Calder certified full conformance with Schedule A.");
    assert.deepEqual(
      stated.related.map((h) => [h.code, h.reason]),
      [["HFS-0027", { kind: "supports", factCode: "F-007", fact: "Calder certified lot 2209 as conforming without disclosing the deviation." }]],
    );
    assert.equal(stated.related[0].snapshot.code, "HFS-0027");
    assert.ok(stated.potential.length > 0 && stated.potential.every((h) => h.reason.kind === "words" && h.reason.fact === null && h.id !== stated.related[0].id));

    const denied = await find("Calder never certified lot 2209 as conforming.");
    assert.deepEqual(denied.related.find((h) => h.code === "HFS-0027")?.reason.kind, "contradicts");
    // A link that already contradicts the fact stays against it.
    const lubrication = await find("Harrow followed the lubrication schedule on line 3.");
    assert.deepEqual(lubrication.related.map((h) => [h.code, h.reason.kind]), [["HFS-0029", "supports"], ["HFS-0014", "contradicts"]]);

    const searched = await find("Calder certified full conformance with Schedule A.", "deviation");
    assert.deepEqual(searched.terms, ["deviation"]);
    assert.ok(searched.potential.length > 0 && searched.potential.every((h) => `${h.title} ${h.snippet}`.toLowerCase().includes("deviation")));
    assert.deepEqual(await find(""), { related: [], potential: [], terms: [] });
  });
});
