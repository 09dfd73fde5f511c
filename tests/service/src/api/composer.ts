// Composer documents: the list, one document with its content, saves on the current revision
// under the one-editor lock, versions, review comments, exhibits, comparison, exports, and the
// AI and evidence aids. A firm-drive document keeps its content in the case folder; the service
// holds its metadata and the fingerprint of each save.

import { createHash } from "node:crypto";
import type { DocumentMeta, DocumentReview, DocumentStatus } from "../../../../web/model/composer";
import type { Handlers } from "../contract.ts";
import type { DemoMatter } from "../demo.ts";
import { ApiError, file, json } from "../http.ts";
import { onePagePdf } from "../files.ts";
import { docx, officeTypes, zip } from "../office.ts";
import type { CaseData, DocumentRecord } from "../records.ts";
import type { Context } from "../route.ts";
import type { World } from "../state.ts";
import { byId, can, conflict, created, demand, find, itemList, me, notFound, ok, readCase, remove, requireEvidenceItem, unique, wordCount, writeCase } from "./common.ts";
import { compareContents } from "./composerCompare.ts";
import { evidenceBytes, visibleEvidence } from "./matters.ts";
import { fileStem, zipName } from "./reports.ts";
import { documentTemplate } from "../../../../web/composer/templates.ts";
import { evidenceSnapshotOf, harrowPaperData } from "../demo/composerDocs.ts";
import { demoMatterId } from "../demo.ts";
import { plainCourtFormat } from "../../../../web/composer/formats.ts";
import { acceptedChanges } from "../../../../web/composer/docx/accepted.ts";
import { composerToDocx } from "../../../../web/composer/docx/composerToDocx.ts";
import type { ComposerDoc } from "../../../../web/composer/document.ts";
import { exhibitLabel } from "../../../../web/composer/cite/record.ts";

const lockMinutes = 15;

type FormatRow = Record<string, unknown> & { key: string; label: string; state: string | null; firmId: string | null };

// A court format row as the catalogue keeps it: the client's plain layout
// (letter paper, one-inch margins, 12-point type, double spacing), which
// `more` overrides.
function format(key: string, label: string, system: string, level: string, state: string | null, more: Record<string, unknown> = {}): FormatRow {
  return {
    ...structuredClone(plainCourtFormat),
    key,
    label,
    system,
    level,
    status: "verified",
    state,
    source: { rule: "Fed. R. Civ. P. 10", url: "https://www.uscourts.gov/rules-policies", checked: "2026-01-15", notes: "The rule leaves the type face open." },
    sourceNote: "The general federal layout; check the court's local rules.",
    ...more,
  };
}

export const courtFormats: FormatRow[] = [
  format("federal", "Federal district court (general)", "federal", "trial", null, { match: ["united states district court"] }),
  format("us-ohsd", "S.D. Ohio", "federal", "trial", "OH", {
    // Longer than the general row's fragment, so the court's full name proposes this row.
    match: ["district court for the southern district of ohio", "southern district of ohio", "s.d. ohio"],
    source: { rule: "S.D. Ohio Civ. R. 5.1", url: "https://www.ohsd.uscourts.gov/local-rules", checked: "2026-01-15", notes: "Double spacing; footnotes may be single-spaced." },
    sourceNote: "S.D. Ohio Civ. R. 5.1: letter paper, one-inch margins, double spacing.",
  }),
  format("us-ca6", "Sixth Circuit", "federal", "appellate", null, {
    match: ["sixth circuit", "6th cir"],
    font: { family: "Century Schoolbook", sizePt: 14 },
    footnoteSizePt: 14,
    caption: "stacked",
    caseNumberLabel: "No.",
    sourceNote: "Fed. R. App. P. 32 and 6 Cir. R. 32: 14-point proportional type.",
  }),
  format("oh-cp", "Ohio court of common pleas", "state", "trial", "OH", {
    match: ["court of common pleas", "county of"],
    status: "unverified",
    filerBlock: true,
    courtHeading: ["IN THE COURT OF COMMON PLEAS"],
    source: { rule: "Ohio Sup. R. and county local rules", url: "https://www.supremecourt.ohio.gov/", checked: "2025-11-02", notes: "Each county sets its own rules." },
    sourceNote: "Counties differ; this layout follows the common rules and is not checked against yours.",
  }),
  format("ca-superior", "California superior court", "state", "trial", "CA", {
    match: ["superior court of california", "superior court of the state of california"],
    lineNumbers: true,
    pleadingPaper: { linesPerPage: 28 },
    pageNumbers: "bottom-center",
    caption: "stacked",
    filerBlock: true,
    font: { family: "Times New Roman", sizePt: 12 },
    source: { rule: "Cal. Rules of Court, rule 2.108", url: "https://www.courts.ca.gov/rules.htm", checked: "2026-01-15", notes: "Line numbers at the left margin." },
    sourceNote: "Cal. Rules of Court 2.100–2.119: 28-line pleading paper.",
  }),
  format("ashdown-letter", "Ashdown Pryce letter", "general", "general", null, {
    firmId: "firm_ashdown",
    status: "custom",
    caption: "stacked",
    caseNumberLabel: "Re:",
    bodySpacing: 1,
    pageNumbers: "bottom-right",
    source: { rule: "Firm style", url: "", checked: "2025-09-01", notes: "Letterhead from the firm's template." },
    sourceNote: "The firm's own letter layout.",
  }),
  (() => {
    // A row as an older catalogue sends it: no fragments and no note.
    const { match: _match, sourceNote: _note, ...row } = format("us-dct-legacy", "District court (older layout)", "federal", "trial", null, { status: "unverified" });
    return row as FormatRow;
  })(),
];

// The web service makes a new document's body and suggested title from the
// template key: a caption, the template's prompts in square brackets and a
// signature block, each top-level block with its own block id. The caption
// prints the document's title, so the body does not repeat it.
function templateBody(world: World, key: string): unknown {
  const blockId = () => "b" + world.nextId("blk").replace(/[^a-z0-9]/gi, "").toLowerCase().padStart(14, "0").slice(-14);
  const paragraph = (text: string, numbered = false) => ({ type: "paragraph", attrs: { blockId: blockId(), numbered }, content: [{ type: "text", text }] });
  const template = documentTemplate(key);
  return {
    type: "doc",
    content: [
      { type: "caption", attrs: { blockId: blockId(), overrides: {} } },
      paragraph(`[${template?.description ?? "What this document sets out"}]`),
      paragraph("[State the first point]", true),
      paragraph("[State the next point]", true),
      { type: "signatureBlock", attrs: { blockId: blockId(), signerId: null, overrides: {}, variant: "full", dated: true } },
    ],
  };
}

const statusLabels: Record<DocumentStatus, string> = {
  DRAFT: "Draft",
  ATTORNEY_REVIEW: "Attorney review",
  PARTNER_REVIEW: "Partner review",
  CLIENT_REVIEW: "Client review",
  APPROVED: "Approved",
  READY_FOR_FILING: "Ready for filing",
  FILED: "Filed",
};

function stamp(ms: number): string {
  return new Date(ms).toISOString().replace(/\.\d{3}Z$/, "Z");
}

// The text of composer content: every "text" value of the document tree, paragraph by paragraph.
export function blocksOf(content: unknown): string[] {
  if (typeof content !== "object" || content === null) return [];
  const node = content as { type?: string; text?: unknown; content?: unknown };
  if (typeof node.text === "string") return [node.text];
  const children = Array.isArray(node.content) ? node.content : [];
  const texts = children.flatMap((child) => blocksOf(child));
  return node.type === "doc" ? texts : [texts.join("")];
}

function liveLock(world: World, doc: DocumentRecord): DocumentRecord["lock"] {
  return doc.lock && Date.parse(doc.lock.until) > world.now() ? doc.lock : null;
}

function metaOf(ctx: Context, doc: DocumentRecord): DocumentMeta {
  const lock = liveLock(ctx.world, doc);
  return {
    id: doc.id,
    title: doc.title,
    docType: doc.docType,
    status: doc.status,
    formatKey: doc.formatKey,
    updatedAt: doc.updatedAt,
    updatedBy: doc.updatedBy,
    lock: lock ? { ...lock, mine: lock.userId === ctx.session.userId } : null,
    revision: doc.revision,
    words: doc.words,
    location: doc.location,
    path: doc.path,
  };
}

// An exhibit's label is its place in the order: "1", "2" … or "A" … "Z", "AA" …, as the composer writes it.
function label(style: DocumentRecord["exhibitStyle"], index: number): string {
  return exhibitLabel(index + 1, style);
}

function exhibitsOf(doc: DocumentRecord) {
  return doc.exhibits.map((e, i) => ({ evidenceId: e.evidenceId, label: label(doc.exhibitStyle, i), description: e.description, snapshot: e.snapshot }));
}

// Every evidence id the document cites (citations and evidence footnotes) or has as an exhibit.
function citedEvidence(doc: DocumentRecord): string[] {
  const ids: string[] = doc.exhibits.map((e) => e.evidenceId);
  const walk = (node: unknown) => {
    if (typeof node !== "object" || node === null) return;
    const { type, attrs, content } = node as { type?: string; attrs?: Record<string, unknown>; content?: unknown[] };
    if ((type === "evidenceCite" || type === "footnote") && typeof attrs?.evidenceId === "string" && attrs.evidenceId !== "") ids.push(attrs.evidenceId);
    if (Array.isArray(content)) content.forEach(walk);
  };
  walk(doc.content);
  return unique(ids);
}

// The cited items as they stand: present with their record, restricted when screened from the
// asking user (nothing else said), deleted when no longer in the case.
function evidenceNow(world: World, matter: DemoMatter, doc: DocumentRecord): Record<string, unknown> {
  const now: Record<string, unknown> = {};
  for (const id of citedEvidence(doc)) {
    const item = world.evidence.find((x) => x.id === id && x.matterId === matter.id);
    if (!item) now[id] = { state: "deleted" };
    else if (item.screened) now[id] = { state: "restricted" };
    else now[id] = { state: "present", ...evidenceSnapshotOf(item) };
  }
  return now;
}

// The matter's data for papers: court and parties from the matter, the attorneys, firm and jury
// demand from the demo's paper data.
function caseData(matter: DemoMatter, data: CaseData) {
  const paper = matter.id === demoMatterId ? harrowPaperData : null;
  const named = (role: string) => data.parties.filter((p) => p.role === role).map((p) => p.name);
  return {
    court: matter.court ?? "",
    division: matter.division ?? "",
    caseNumber: matter.caseNumber ?? "",
    judge: matter.judge ?? "",
    magistrate: matter.magistrate ?? "",
    plaintiffs: named("PLAINTIFF"),
    defendants: named("DEFENDANT"),
    juryDemand: paper?.juryDemand ?? false,
    attorneys: paper?.attorneys ?? [],
    defaultSignerId: paper?.defaultSignerId ?? null,
    firm: paper?.firm ?? { name: "", address: "", phone: "" },
    representing: paper?.representing ?? "",
  };
}

function requireDoc(ctx: Context, data: CaseData): DocumentRecord {
  return byId(data.documents, ctx.params.documentId, "document");
}

function readDoc(ctx: Context) {
  const access = readCase(ctx, "composer.read", "composer.review");
  return { ...access, doc: requireDoc(ctx, access.data) };
}

function writeDoc(ctx: Context, ...capabilities: string[]) {
  const access = writeCase(ctx, ...(capabilities.length > 0 ? capabilities : ["composer.edit"]));
  const doc = requireDoc(ctx, access.data);
  if (doc.restricted) throw new ApiError(403, "forbidden", "This document is shared with you for reading only.");
  return { ...access, doc };
}

// Another user's live lock refuses every change of the document.
function unlocked(ctx: Context, doc: DocumentRecord): void {
  const lock = liveLock(ctx.world, doc);
  if (lock && lock.userId !== ctx.session.userId) throw new ApiError(423, "locked", `${lock.name} is editing this document until ${lock.until.slice(11, 16)} UTC.`);
}

function touch(ctx: Context, doc: DocumentRecord): void {
  doc.updatedAt = ctx.world.stamp();
  doc.updatedBy = me(ctx).name;
}

function versionRow(v: DocumentRecord["versions"][number]) {
  return { id: v.id, number: v.number, reason: v.reason, label: v.label, createdAt: v.createdAt, createdBy: v.createdBy };
}

function sha256(text: string): string {
  return createHash("sha256").update(text).digest("hex");
}

const stopWords = ["that", "this", "with", "from", "which", "their", "there"];

function termsOf(text: string): string[] {
  return unique((text.toLowerCase().match(/[a-z0-9][a-z0-9-]{3,}/g) ?? []).filter((w) => !stopWords.includes(w)));
}

function matching(world: World, matterId: string, text: string) {
  const terms = termsOf(text);
  const items = visibleEvidence(world, matterId).map((e) => {
    const hay = `${e.code} ${e.title} ${e.description ?? ""}`.toLowerCase();
    return { e, found: terms.filter((t) => hay.includes(t)) };
  });
  return { terms, hits: items.filter((i) => i.found.length > 0).sort((a, b) => b.found.length - a.found.length) };
}

type HitReason = { kind: "supports" | "contradicts" | "context" | "words"; factCode: string | null; fact: string | null };

// A hit of the evidence aid: the item, its snapshot, why it came up and a few words of it.
function evidenceHit(e: Parameters<typeof evidenceSnapshotOf>[0] & { id: string; description: string | null }, reason: HitReason) {
  return { id: e.id, code: e.code, title: e.title, snapshot: evidenceSnapshotOf(e), reason, snippet: e.description ?? "" };
}

// The items linked to the facts a paragraph states: a fact counts when it shares at least two of
// the paragraph's words. A paragraph that denies what the fact says turns its support around.
function relatedToFacts(world: World, matterId: string, text: string) {
  const data = world.caseData(matterId);
  const words = new Set(termsOf(text));
  const denies = denial.test(text);
  const visible = new Map(visibleEvidence(world, matterId).map((e) => [e.id, e]));
  const facts = data.facts
    .map((fact) => ({ fact, shared: termsOf(fact.statement).filter((t) => words.has(t)).length }))
    .filter((f) => f.shared >= 2)
    .sort((a, b) => b.shared - a.shared);
  const seen = new Set<string>();
  const hits: ReturnType<typeof evidenceHit>[] = [];
  for (const { fact } of facts) {
    const turned = denies && !denial.test(fact.statement);
    for (const link of data.factEvidence.filter((l) => l.factId === fact.id)) {
      const e = visible.get(link.evidenceId);
      if (!e || seen.has(e.id)) continue;
      seen.add(e.id);
      const against = link.relation === "CONTRADICTS";
      const kind = link.relation === "CONTEXT" ? "context" : against !== turned ? "contradicts" : "supports";
      hits.push(evidenceHit(e, { kind, factCode: fact.code, fact: fact.statement }));
    }
  }
  return hits;
}

// The AI commands' replies, scripted from the request so that every kind of passage can be
// had on purpose: the record items that match the words sent are cited; a rewrite adds a
// passage that fails the quote check, "More Persuasive" one a second reading doubts, a draft an
// inference; asking for case law or precedent draws a "No legal authorities" violation on
// every passage; a selection's "[[cite:<n>]]" markers come back where the rewrite keeps them.
const denial = /\b(not|never|no|denies|denied|disputes)\b/i;

type AiBody = { command: string; instruction?: string | null; section?: string | null; paragraph?: string; selection?: string; blockId?: string | null };
type AiItem = { id: string; code: string; title: string; description: string | null } & Parameters<typeof evidenceSnapshotOf>[0];

type AiSegmentOut = {
  text: string;
  newParagraph: boolean;
  inference: boolean;
  citations: { kind: string; id: string; page: number | null; label: string }[];
  trust: { status: string; failures: { message: string }[]; notes: string[]; second: { support: string; reason: string } | null } | null;
  violations: { rule: string; message: string }[];
};

const verified = { status: "VERIFIED", failures: [], notes: [], second: null };

function aiReply(world: World, matterId: string, body: AiBody) {
  const selection = body.selection ?? "";
  const paragraph = body.paragraph ?? "";
  const instruction = body.instruction ?? "";
  const basis = [selection, paragraph, instruction].join(" ").replace(/\[\[cite:\d+\]\]/g, " ");
  const cited = matching(world, matterId, basis).hits.slice(0, 2).map((h) => h.e as AiItem);
  const evidence = Object.fromEntries(cited.map((e) => [e.id, evidenceSnapshotOf(e)]));
  const cite = (e: AiItem, page: number | null = 1) => ({ kind: "EVIDENCE", id: e.id, page, label: e.code });
  const segment = (text: string, more: Partial<AiSegmentOut> = {}): AiSegmentOut => ({ text, newParagraph: false, inference: false, citations: [], trust: verified, violations: [], ...more });
  const first = cited[0];
  let segments: AiSegmentOut[] = [];
  let missing: string | string[] | null = null;
  let notes: string | null = null;
  switch (body.command) {
    case "draft":
      if (!first) missing = ["No document of the case speaks to this yet."];
      else {
        segments = [
          segment(`${first.description ?? first.title}.`, { newParagraph: true, citations: cited.map((e) => cite(e)) }),
          segment("That knowledge came before the shipment left the plant.", { inference: true, trust: { status: "PARTIAL", failures: [], notes: ["Its dates were not checked."], second: null } }),
        ];
      }
      break;
    case "rewrite":
      segments = [
        segment(selection),
        segment("Harrow was told in writing within 14 days.", { trust: { status: "FAILED", failures: [{ message: "“14 days” was not found in a cited record." }], notes: [], second: null }, citations: first ? [cite(first)] : [] }),
      ];
      break;
    case "persuasive":
      segments = [segment(`The evidence is clear: ${selection}`, { trust: { ...verified, second: { support: "UNSUPPORTED", reason: "The cited page does not say it was deliberate." } } })];
      break;
    case "concise":
      segments = [segment(selection.split(/(?<=\.)\s/)[0] ?? selection)];
      break;
    case "footnote":
      if (!first) missing = "No document of the case speaks to this sentence.";
      else segments = [segment(`See ${first.title}.`, { citations: cited.map((e) => cite(e, null)) })];
      break;
    case "supports":
    case "contradicts":
      segments = cited
        .filter((e) => denial.test(e.description ?? "") === (body.command === "contradicts"))
        .map((e) => segment(`${e.code}: ${e.description ?? e.title}`, { citations: [cite(e, null)], trust: null }));
      if (segments.length === 0) missing = body.command === "supports" ? "Nothing in the record supports this paragraph." : null;
      break;
    case "unsupported":
      segments = paragraph
        .split(/(?<=\.)\s+/)
        .filter((sentence) => sentence.trim() !== "" && matching(world, matterId, sentence).hits.length === 0)
        .map((sentence) => segment(sentence, { trust: null }));
      if (segments.length === 0) notes = "Every statement of the paragraph is found in the record.";
      break;
    default:
      segments = [segment(`On the record so far: ${cited.map((e) => e.code).join(", ") || "nothing directly on point"}.`, { citations: cited.map((e) => cite(e, null)), trust: null })];
      notes = `Answered from ${cited.length} ${cited.length === 1 ? "document" : "documents"} of the record.`;
  }
  if (/case law|precedent/i.test(basis)) {
    for (const s of segments) s.violations = [{ rule: "No legal authorities", message: "Passages cite the record only; counsel adds the law." }];
  }
  const proposes = ["draft", "rewrite", "persuasive", "concise", "footnote"].includes(body.command) && segments.length > 0;
  return { actionId: world.nextId("ais"), command: body.command, proposes, segments, evidence, missing, notes };
}

function exportLines(matter: DemoMatter, doc: DocumentRecord): string[] {
  const body = blocksOf(doc.content);
  return [matter.court ?? "", matter.caption, matter.caseNumber ? `Case No. ${matter.caseNumber}` : "", "", ...(body.length > 0 ? body : [doc.title])];
}

export const composerHandlers: Handlers = {
  documents: (ctx) => {
    const { data } = readCase(ctx, "composer.read", "composer.review");
    const rows = [...data.documents].sort((a, b) => b.updatedAt.localeCompare(a.updatedAt));
    return json(200, itemList(rows.map((d) => metaOf(ctx, d))));
  },
  courtFormats: (ctx) => {
    const { matter } = readCase(ctx, "composer.read", "composer.review");
    return json(200, itemList(courtFormats.filter((f) => f.firmId === null || f.firmId === matter.firmId)));
  },
  documentCreate: (ctx) => {
    const { matter, data } = writeCase(ctx, "composer.edit");
    const body = ctx.input.body;
    const template = documentTemplate(body.templateKey);
    if (!template) throw notFound(`There's no template ${body.templateKey}.`);
    if (!courtFormats.some((f) => f.key === body.formatKey)) throw notFound(`There's no court format ${body.formatKey}.`);
    if (body.location === "FIRM_DRIVE" && !data.filesSettings.allowFirmDrive) throw conflict("This case doesn't keep files on the firm's drive.");
    const title = body.title.trim() || `${template.label} — ${matter.name}`;
    const content = templateBody(ctx.world, template.key);
    const now = ctx.world.stamp();
    const drive = body.location === "FIRM_DRIVE";
    const id = ctx.world.nextId("doc");
    const doc: DocumentRecord = {
      id,
      title,
      docType: template.key,
      templateKey: body.templateKey,
      status: "DRAFT",
      formatKey: body.formatKey,
      updatedAt: now,
      updatedBy: me(ctx).name,
      lock: null,
      revision: 1,
      words: wordCount(blocksOf(content).join(" ")),
      location: drive ? "FIRM_DRIVE" : "TAMBERON",
      path: drive ? `Composer/${id}.json` : null,
      content,
      contentSha256: drive ? sha256(JSON.stringify(content)) : null,
      trackChanges: false,
      exhibitStyle: "number",
      exhibits: [],
      filedAt: null,
      filedReference: null,
      versions: [{ id: ctx.world.nextId("ver"), number: 1, reason: "created", label: null, createdAt: now, createdBy: me(ctx).name, content, contentSha256: null }],
      comments: [],
      pendingSuggestions: [],
    };
    data.documents.push(doc);
    return created(metaOf(ctx, doc));
  },
  documentGet: (ctx) => {
    const { matter, data, doc } = readDoc(ctx);
    return json(200, {
      meta: metaOf(ctx, doc),
      content: doc.content,
      caseData: caseData(matter, data),
      format: courtFormats.find((f) => f.key === doc.formatKey) ?? null,
      trackChanges: doc.trackChanges,
      exhibitStyle: doc.exhibitStyle,
      exhibits: exhibitsOf(doc),
      evidenceNow: evidenceNow(ctx.world, matter, doc),
      restricted: doc.restricted === true || matter.closedAt !== null || !can(ctx, matter, "composer.edit") || doc.status === "FILED",
      filedAt: doc.filedAt,
      filedReference: doc.filedReference,
    });
  },
  // A save names the revision it was made on; one made on an older revision is refused as stale.
  documentSave: (ctx) => {
    const { doc } = writeDoc(ctx);
    unlocked(ctx, doc);
    const body = ctx.input.body;
    if (String(body.baseVersionId) !== String(doc.revision)) throw conflict("Someone saved this document after you opened it.", "stale");
    const drive = body.location === "FIRM_DRIVE";
    if (drive !== (doc.location === "FIRM_DRIVE")) {
      throw new ApiError(400, "bad_request", drive ? "This document is kept by the service; send its content." : "This document is kept on the firm's drive; send its fingerprint.");
    }
    doc.revision += 1;
    if (drive) {
      doc.contentSha256 = body.contentSha256.toLowerCase();
      doc.words = body.words;
    } else {
      doc.content = body.content;
      doc.words = wordCount(blocksOf(body.content).join(" "));
    }
    touch(ctx, doc);
    return json(200, { versionId: String(doc.revision), savedAt: doc.updatedAt, words: doc.words });
  },
  documentPatch: (ctx) => {
    const { matter, doc } = writeDoc(ctx);
    unlocked(ctx, doc);
    const body = ctx.input.body;
    if (body.status === "APPROVED" || body.status === "READY_FOR_FILING") demand(ctx, matter, "composer.approve");
    if (body.formatKey !== undefined && !courtFormats.some((f) => f.key === body.formatKey)) throw notFound(`There's no court format ${body.formatKey}.`);
    for (const key of ["title", "formatKey", "status", "trackChanges"] as const) if (body[key] !== undefined) (doc as unknown as Record<string, unknown>)[key] = body[key];
    if (body.filedAt !== undefined) {
      doc.filedAt = `${body.filedAt}T00:00:00Z`;
      doc.status = "FILED";
    }
    if (body.reference !== undefined) doc.filedReference = body.reference;
    touch(ctx, doc);
    return json(200, metaOf(ctx, doc));
  },
  documentDelete: (ctx) => {
    const { data, doc } = writeDoc(ctx);
    unlocked(ctx, doc);
    remove(data.documents, (d) => d === doc);
    for (const r of data.requests) if (r.documentId === doc.id) r.documentId = null;
    return ok();
  },
  documentDuplicate: (ctx) => {
    const { data, doc } = writeDoc(ctx);
    const now = ctx.world.stamp();
    const copyId = ctx.world.nextId("doc");
    const copy: DocumentRecord = {
      ...structuredClone(doc),
      id: copyId,
      title: `${doc.title} (copy)`,
      status: "DRAFT",
      lock: null,
      revision: 1,
      path: doc.path === null ? null : `Composer/${copyId}.json`,
      filedAt: null,
      filedReference: null,
      versions: [],
      comments: [],
      pendingSuggestions: [],
      updatedAt: now,
      updatedBy: me(ctx).name,
    };
    data.documents.push(copy);
    return created(metaOf(ctx, copy));
  },
  // Taking the lock while another holds it answers their lock, with mine false.
  documentLock: (ctx) => {
    const { doc } = writeDoc(ctx);
    const held = liveLock(ctx.world, doc);
    if (!held || held.userId === ctx.session.userId) doc.lock = { userId: ctx.session.userId, name: me(ctx).name, until: stamp(ctx.world.now() + lockMinutes * 60_000) };
    return json(200, { lock: metaOf(ctx, doc).lock });
  },
  documentUnlock: (ctx) => {
    const { doc } = writeDoc(ctx);
    if (doc.lock?.userId === ctx.session.userId) doc.lock = null;
    return ok();
  },
  versions: (ctx) => {
    const { doc } = readDoc(ctx);
    return json(200, itemList([...doc.versions].sort((a, b) => b.number - a.number).map(versionRow)));
  },
  versionCreate: (ctx) => {
    const { doc } = writeDoc(ctx);
    const labelText = typeof ctx.input.body.label === "string" && ctx.input.body.label !== "" ? ctx.input.body.label : null;
    const version = {
      id: ctx.world.nextId("ver"),
      number: doc.versions.reduce((max, v) => Math.max(max, v.number), 0) + 1,
      reason: labelText ? "label" : "manual",
      label: labelText,
      createdAt: ctx.world.stamp(),
      createdBy: me(ctx).name,
      content: structuredClone(doc.content),
      contentSha256: doc.contentSha256,
    };
    doc.versions.push(version);
    return created(versionRow(version));
  },
  versionDelete: (ctx) => {
    const { doc } = writeDoc(ctx);
    byId(doc.versions, ctx.params.versionId, "version");
    remove(doc.versions, (v) => v.id === ctx.params.versionId);
    return ok();
  },
  // Restoring makes the version's content the document's current revision.
  versionRestore: (ctx) => {
    const { doc } = writeDoc(ctx);
    unlocked(ctx, doc);
    const version = byId(doc.versions, ctx.params.versionId, "version");
    const drive = ctx.input.body.location === "FIRM_DRIVE";
    if (drive !== (doc.location === "FIRM_DRIVE")) {
      throw new ApiError(400, "bad_request", drive ? "This document is kept by the service." : "This document is kept on the firm's drive; send the restored content's fingerprint.");
    }
    doc.revision += 1;
    if (drive) doc.contentSha256 = ctx.input.body.contentSha256.toLowerCase();
    else {
      doc.content = structuredClone(version.content);
      doc.words = wordCount(blocksOf(doc.content).join(" "));
    }
    touch(ctx, doc);
    return json(200, { versionId: String(doc.revision), content: version.content });
  },
  comments: (ctx) => {
    const { matter, doc } = readDoc(ctx);
    const review: DocumentReview = {
      status: doc.status,
      statusLabel: statusLabels[doc.status],
      revision: doc.revision,
      trackChanges: doc.trackChanges,
      filedAt: doc.filedAt,
      filedReference: doc.filedReference,
      comments: doc.comments.map((c) => ({ ...c, aiReview: null, assignee: null, visibleToClient: false })),
      approvals: [],
      people: Object.keys(matter.members).map((id) => ({ id, name: ctx.world.userName(id), approves: ctx.world.capabilities(matter, id).includes("composer.approve") })),
    };
    return json(200, review);
  },
  // A comment with parentId is a reply in that thread.
  commentCreate: (ctx) => {
    const { doc } = writeDoc(ctx, "composer.comment");
    const body = ctx.input.body;
    const id = ctx.world.nextId("cmt");
    const at = ctx.world.stamp();
    if (typeof body.parentId === "string") {
      const thread = byId(doc.comments, body.parentId, "comment");
      thread.replies.push({ id, body: body.body, author: me(ctx), createdAt: at });
    } else {
      doc.comments.push({ id, blockId: body.blockId ?? null, quote: body.quote ?? null, body: body.body, author: me(ctx), createdAt: at, resolvedAt: null, resolvedBy: null, replies: [] });
    }
    return created({ id });
  },
  commentResolve: (ctx) => {
    const { doc } = writeDoc(ctx, "composer.comment");
    const thread = byId(doc.comments, ctx.params.commentId, "comment");
    thread.resolvedAt = ctx.input.body.resolved ? ctx.world.stamp() : null;
    thread.resolvedBy = ctx.input.body.resolved ? me(ctx).name : null;
    return json(200, { ...thread, aiReview: null, assignee: null, visibleToClient: false });
  },
  commentDelete: (ctx) => {
    const { doc } = writeDoc(ctx, "composer.comment");
    const id = ctx.params.commentId;
    if (remove(doc.comments, (c) => c.id === id) === 0 && doc.comments.every((c) => remove(c.replies, (r) => r.id === id) === 0)) throw notFound("That comment isn't on this document.");
    return ok();
  },
  exhibits: (ctx) => {
    const { doc } = readDoc(ctx);
    return json(200, { style: doc.exhibitStyle, items: exhibitsOf(doc) });
  },
  exhibitAdd: (ctx) => {
    const { matter, doc } = writeDoc(ctx);
    const item = requireEvidenceItem(ctx.world, matter.id, ctx.input.body.evidenceId);
    if (!doc.exhibits.some((e) => e.evidenceId === item.id)) doc.exhibits.push({ evidenceId: item.id, description: null, snapshot: evidenceSnapshotOf(item) });
    const index = doc.exhibits.findIndex((e) => e.evidenceId === item.id);
    return created({ evidenceId: item.id, label: label(doc.exhibitStyle, index) });
  },
  // A new order names exhibits of the document; any it leaves out keep their place after it.
  exhibitsOrder: (ctx) => {
    const { doc } = writeDoc(ctx);
    const body = ctx.input.body;
    if (body.order) {
      const order = unique(body.order as string[]);
      for (const id of order) find(doc.exhibits, (e) => e.evidenceId === id, "That document isn't an exhibit here.");
      doc.exhibits = [...order.map((id) => doc.exhibits.find((e) => e.evidenceId === id)!), ...doc.exhibits.filter((e) => !order.includes(e.evidenceId))];
    }
    if (body.style !== undefined) doc.exhibitStyle = body.style;
    return json(200, { style: doc.exhibitStyle, items: exhibitsOf(doc) });
  },
  exhibitDescribe: (ctx) => {
    const { doc } = writeDoc(ctx);
    const exhibit = find(doc.exhibits, (e) => e.evidenceId === ctx.params.evidenceId, "That document isn't an exhibit here.");
    exhibit.description = ctx.input.body.description;
    return json(200, exhibitsOf(doc).find((e) => e.evidenceId === exhibit.evidenceId));
  },
  // The others are renumbered.
  exhibitRemove: (ctx) => {
    const { doc } = writeDoc(ctx);
    find(doc.exhibits, (e) => e.evidenceId === ctx.params.evidenceId, "That document isn't an exhibit here.");
    remove(doc.exhibits, (e) => e.evidenceId === ctx.params.evidenceId);
    return ok();
  },
  composerAi: (ctx) => {
    const { matter, doc } = writeDoc(ctx, "composer.edit", "assistant.panel");
    const reply = aiReply(ctx.world, matter.id, ctx.input.body);
    if (reply.proposes) doc.pendingSuggestions.push(reply.actionId);
    return json(200, reply);
  },
  // The decision is noted on the request's log entry, with the reason given for flagged passages.
  composerAiDecide: (ctx) => {
    const { doc } = writeDoc(ctx);
    const actionId = ctx.params.suggestionId;
    if (!doc.pendingSuggestions.includes(actionId)) throw notFound("That suggestion isn't waiting for a decision.");
    doc.pendingSuggestions = doc.pendingSuggestions.filter((id) => id !== actionId);
    ctx.note({ aiDecision: { actionId, decision: ctx.input.body.decision, override: ctx.input.body.override ?? null } });
    return ok();
  },
  deepSearch: (ctx) => {
    const { matter } = readDoc(ctx);
    const { terms, hits } = matching(ctx.world, matter.id, ctx.input.body.query);
    const found = new Set(hits.flatMap((h) => h.found));
    const absent = terms.filter((t) => !found.has(t));
    return json(200, {
      results: hits.slice(0, 10).map((h) => ({
        evidenceId: h.e.id,
        snapshot: evidenceSnapshotOf(h.e),
        relation: denial.test(h.e.description ?? "") ? "contradicts" : h.found.length >= 2 ? "supports" : "related",
        reason: `Mentions ${h.found.join(", ")}${h.e.description ? `: ${h.e.description}` : "."}`,
      })),
      // The reply's model keeps `missing` a list.
      missing: absent.length > 0 ? [`Nothing in the record mentions ${absent.join(", ")}.`] : [],
    });
  },
  // Related: items linked to the facts the paragraph states. Potential: items that share its words,
  // or, when a search text is given, the search's own matches.
  evidenceSuggest: (ctx) => {
    const { matter } = readDoc(ctx);
    const body = ctx.input.body;
    const query = typeof body.query === "string" && body.query.trim() !== "" ? body.query : null;
    const related = relatedToFacts(ctx.world, matter.id, body.text);
    const listed = new Set(related.map((h) => h.id));
    const { terms, hits } = matching(ctx.world, matter.id, query ?? body.text);
    return json(200, {
      related,
      potential: hits.filter((h) => !listed.has(h.e.id)).slice(0, 8).map((h) => evidenceHit(h.e, { kind: "words", factCode: null, fact: null })),
      terms,
    });
  },
  // Two versions (or a version and the working draft, "current"), block by block. The service
  // holds no text of a firm-drive document, so it can't compare one.
  documentCompare: (ctx) => {
    const { matter, doc } = readDoc(ctx);
    const query = ctx.input.query;
    const pick = (id: unknown) => {
      if (id === undefined || id === "" || id === "current") return { name: "Current draft", content: doc.content };
      const v = find(doc.versions, (x) => x.id === id, "That version isn't in this document's history.");
      return { name: v.label ? `Version ${v.number} (${v.label})` : `Version ${v.number}`, content: v.content };
    };
    const older = query.from === undefined || query.from === "" ? pick(doc.versions.at(-1)?.id) : pick(query.from);
    const newer = pick(query.to);
    for (const side of [older, newer]) {
      if (side.content === null || side.content === undefined) throw conflict(`The service holds no text of ${side.name === "Current draft" ? "this document" : side.name}, so it can't compare it.`);
    }
    const result = compareContents(older.content, newer.content, { from: older.name, to: newer.name });
    if (query.as === "docx") {
      const mark = { same: "  ", added: "+ ", removed: "− ", changed: "~ " } as const;
      const lines = result.diff.map((block) => `${mark[block.change]}${block.pieces.map((piece) => (piece.kind === "del" ? `[−${piece.text}]` : piece.kind === "ins" ? `[+${piece.text}]` : piece.text)).join("")}`);
      return file(docx(`${doc.title}: ${older.name} to ${newer.name}`, [matter.caption, ...lines]), officeTypes.docx, `${fileStem(doc.title)} comparison.docx`);
    }
    return json(200, result);
  },
  documentExport: async (ctx) => {
    const { matter, data, doc } = readDoc(ctx);
    demand(ctx, matter, "composer.export");
    const query = ctx.input.query;
    const name = `${fileStem(doc.title)}${query.final ? "" : " (draft)"}.${query.as}`;
    if (query.as === "pdf") return file(onePagePdf(exportLines(matter, doc)), officeTypes.pdf, name);
    // The Word file is made by the program's own writer from the stored
    // paper, with its changes accepted for the final copy.
    const content = (doc.content ?? { type: "doc", content: [] }) as ComposerDoc;
    const exhibits = Object.fromEntries(exhibitsOf(doc).map((e) => [e.evidenceId, e.label]));
    const options = { format: courtFormats.find((f) => f.key === doc.formatKey) ?? null, caseData: caseData(matter, data), title: doc.title, exhibits };
    const bytes = await composerToDocx(query.final ? acceptedChanges(content) : content, options);
    return file(Buffer.from(bytes), officeTypes.docx, name);
  },
  // The final PDF with the exhibits' files, named by exhibit.
  filingPackage: async (ctx) => {
    const { matter, doc } = readDoc(ctx);
    demand(ctx, matter, "composer.export");
    const entries = [{ name: `${fileStem(doc.title)}.pdf`, data: onePagePdf(exportLines(matter, doc)) }];
    for (const [i, exhibit] of doc.exhibits.entries()) {
      const item = visibleEvidence(ctx.world, matter.id).find((e) => e.id === exhibit.evidenceId);
      if (!item || item.location !== "TAMBERON") continue;
      entries.push({ name: `${label(doc.exhibitStyle, i)} - ${zipName(item)}`, data: await evidenceBytes(item) });
    }
    return file(zip(entries), officeTypes.zip, `${fileStem(doc.title)} filing package.zip`);
  },
};
