// Matters and their evidence: list, detail, field edits, significance and flags, annotations,
// the file, its preview, and the two calls for files kept on the firm's drive.

import { readFile } from "node:fs/promises";
import type { EvidenceDetail, EvidenceSummary } from "../../../../web/model/evidence";
import type { MatterSummary } from "../../../../web/model/matters";
import type { Handlers } from "../contract.ts";
import type { DemoMatter } from "../demo.ts";
import { onePagePdf } from "../files.ts";
import { ApiError, file, json, type Reply } from "../http.ts";
import type { CaseData, FactRecord } from "../records.ts";
import { queryOf, type Context, type Route } from "../route.ts";
import type { EvidenceRecord, World } from "../state.ts";
import { factCounts } from "./claims.ts";
import { asDateTime, bump, checkVersion, conflict, created, decodeCursor, demand, encodeCursor, find, noContent, patch, remove, unique, writeCase } from "./common.ts";

// The matter in the path, as the signed-in user may see it.
export function requireMatter(ctx: Context): DemoMatter {
  const matter = ctx.world.matterFor(ctx.session.userId, ctx.params.matterId);
  if (!matter) throw new ApiError(404, "not_found", "That case wasn't found, or you're not on it.");
  return matter;
}

export function requireCapability(ctx: Context, matter: DemoMatter, capability: string): void {
  if (!ctx.world.capabilities(matter, ctx.session.userId).includes(capability)) {
    throw new ApiError(403, "forbidden", "Your role on this case doesn't allow that.");
  }
}

export function requireOpen(matter: DemoMatter): void {
  if (matter.closedAt !== null) throw new ApiError(403, "matter_closed", "This case is closed and can't be changed.");
}

// Evidence the user may see: screened items are left out everywhere.
export function visibleEvidence(world: World, matterId: string): EvidenceRecord[] {
  return world.evidence.filter((e) => e.matterId === matterId && !e.screened);
}

export function matterSummary(world: World, matter: DemoMatter, userId: string): MatterSummary {
  const firm = world.seed.firms.find((f) => f.id === matter.firmId);
  return {
    id: matter.id,
    name: matter.name,
    caption: matter.caption,
    court: matter.court,
    caseNumber: matter.caseNumber,
    practiceArea: matter.practiceArea as MatterSummary["practiceArea"],
    role: matter.members[userId] as MatterSummary["role"],
    closedAt: matter.closedAt,
    firm: { id: matter.firmId, name: firm?.name ?? "" },
  };
}

function matters(ctx: Context): Reply {
  const { world, session } = ctx;
  const mine = world.seed.matters.filter((m) => Object.hasOwn(m.members, session.userId));
  return json(200, { matters: mine.map((m) => matterSummary(world, m, session.userId)) });
}

function matterDetail(ctx: Context): Reply {
  const matter = requireMatter(ctx);
  const { world, session } = ctx;
  const data = world.caseData(matter.id);
  const capabilities = world.capabilities(matter, session.userId);
  const today = world.stamp().slice(0, 10);
  const detail: Record<string, unknown> = {
    ...matterSummary(world, matter, session.userId),
    description: matter.description,
    filedAt: matter.filedAt,
    judge: matter.judge,
    capabilities,
    standing: { closed: matter.closedAt !== null },
    badges: {
      evidence: visibleEvidence(world, matter.id).length,
      unresolved: data.people.filter((p) => p.identity !== "VERIFIED").length,
      gaps: data.gaps.filter((g) => g.status === "OPEN" || g.status === "IN_PROGRESS").length,
      affidavits: data.affidavits.filter((a) => a.status === "SUBMITTED" || a.status === "UNDER_REVIEW").length,
      review: capabilities.includes("ai.query") ? data.suggestions.filter((s) => s.status === "PENDING").length : 0,
      tasks: data.tasks.filter((t) => !t.done).length,
      deadlines: data.deadlines.filter((d) => d.dueAt >= today).length,
    },
  };
  if (matter.division !== undefined) detail.division = matter.division;
  if (matter.magistrate !== undefined) detail.magistrate = matter.magistrate;
  if (matter.counsel !== undefined) detail.counsel = matter.counsel;
  return json(200, detail);
}

type FactLink = { link: CaseData["factEvidence"][number]; fact: FactRecord };

/**
 * The fact links of every item of a case with their facts, gathered in one
 * pass: a page of 200 items then reads its own links instead of scanning the
 * case's links, and its facts for each link, once for every item.
 */
export function evidenceFactLinks(data: CaseData): Map<string, FactLink[]> {
  const facts = new Map<string, FactRecord[]>();
  for (const fact of data.facts) {
    const same = facts.get(fact.id);
    if (same) same.push(fact);
    else facts.set(fact.id, [fact]);
  }
  const links = new Map<string, FactLink[]>();
  for (const link of data.factEvidence) {
    for (const fact of facts.get(link.factId) ?? []) {
      const found = links.get(link.evidenceId);
      if (found) found.push({ link, fact });
      else links.set(link.evidenceId, [{ link, fact }]);
    }
  }
  return links;
}

function factLinks(world: World, item: EvidenceRecord, links = evidenceFactLinks(world.caseData(item.matterId))): FactLink[] {
  return links.get(item.id) ?? [];
}

function linkedCounts(world: World, item: EvidenceRecord, links?: Map<string, FactLink[]>): number[] {
  const data = world.caseData(item.matterId);
  const viaFacts = factLinks(world, item, links).flatMap(({ fact }) => factCounts(data, fact));
  const direct = data.elements.filter((e) => e.evidenceIds.includes(item.id)).map((e) => e.countNumber);
  return unique([...viaFacts, ...direct]).sort((a, b) => a - b);
}

export function evidenceSummary(world: World, item: EvidenceRecord, links = evidenceFactLinks(world.caseData(item.matterId))): EvidenceSummary {
  return {
    id: item.id,
    code: item.code,
    title: item.title,
    custodian: item.custodian,
    evidenceType: item.evidenceType as EvidenceSummary["evidenceType"],
    privilege: item.privilege as EvidenceSummary["privilege"],
    confidentiality: item.confidentiality as EvidenceSummary["confidentiality"],
    productionStatus: item.productionStatus as EvidenceSummary["productionStatus"],
    significance: item.significance as EvidenceSummary["significance"],
    mimeType: item.mimeType,
    byteSize: item.byteSize,
    pageCount: item.pageCount,
    dateCreated: item.dateCreated,
    uploadedAt: item.uploadedAt,
    batesBegin: item.batesBegin,
    batesEnd: item.batesEnd,
    linkCounts: { facts: factLinks(world, item, links).length, counts: linkedCounts(world, item, links).length },
    location: item.location,
    path: item.path,
  };
}

function evidenceList(ctx: Context): Reply {
  const matter = requireMatter(ctx);
  const query = queryOf(ctx, "EvidenceListQuery");
  const text = typeof query.q === "string" ? query.q.trim().toLowerCase() : "";
  const rows = visibleEvidence(ctx.world, matter.id).filter(
    (e) =>
      (query.custodian === undefined || e.custodian === query.custodian) &&
      (query.type === undefined || e.evidenceType === query.type) &&
      (query.status === undefined || e.productionStatus === query.status) &&
      (query.privilege === undefined || e.privilege === query.privilege) &&
      (text === "" || `${e.code} ${e.title} ${e.description ?? ""} ${e.custodian ?? ""}`.toLowerCase().includes(text)),
  );
  const key = query.sort as keyof EvidenceRecord;
  const direction = query.order === "desc" ? -1 : 1;
  rows.sort((a, b) => {
    const left = String(a[key] ?? "");
    const right = String(b[key] ?? "");
    return (left < right ? -1 : left > right ? 1 : a.code < b.code ? -1 : 1) * direction;
  });
  const start = typeof query.cursor === "string" ? decodeCursor(query.cursor) : 0;
  const end = start + (query.limit as number);
  const links = evidenceFactLinks(ctx.world.caseData(matter.id));
  return json(200, {
    items: rows.slice(start, end).map((e) => evidenceSummary(ctx.world, e, links)),
    nextCursor: end < rows.length ? encodeCursor(end) : null,
    total: rows.length,
  });
}

function requireEvidence(ctx: Context, matter: DemoMatter): EvidenceRecord {
  const item = visibleEvidence(ctx.world, matter.id).find((e) => e.id === ctx.params.evidenceId);
  if (!item) throw new ApiError(404, "not_found", "That document isn't in this case.");
  return item;
}

const officeTypes = /officedocument|msword|ms-excel|ms-powerpoint|opendocument|rtf/;

export function evidenceDetailOf(world: World, item: EvidenceRecord): EvidenceDetail {
  const data = world.caseData(item.matterId);
  const links = factLinks(world, item);
  const custodians = data.people.filter((p) => p.fullName === item.custodian).map((p) => p.id);
  const witnesses = links.flatMap(({ fact }) => data.factWitnesses.filter((l) => l.factId === fact.id).map((l) => l.personId));
  const people = unique([...custodians, ...witnesses]).flatMap((id) => data.people.filter((p) => p.id === id).map((p) => ({ id: p.id, fullName: p.fullName })));
  return {
    ...evidenceSummary(world, item),
    description: item.description,
    originalFilename: item.filename,
    sha256: item.sha256,
    source: item.source,
    dateReceived: item.dateReceived,
    dateNote: item.dateNote,
    notes: item.notes,
    significanceNote: item.significanceNote,
    flagged: item.flagged,
    uploadedBy: item.uploadedBy,
    integrityOk: item.integrityOk,
    ingestState: "READY",
    textAvailable: item.mimeType.startsWith("text/") || item.mimeType === "application/pdf" || item.mimeType === "message/rfc822",
    downloadable: item.location === "TAMBERON",
    previewable: officeTypes.test(item.mimeType),
    family: { parent: null, members: [] },
    links: {
      counts: linkedCounts(world, item).flatMap((n) => data.counts.filter((c) => c.number === n).map((c) => ({ id: c.id, number: c.number, title: c.title }))),
      facts: links.map(({ link, fact }) => ({ id: fact.id, code: fact.code, relation: link.relation, confirmed: link.confirmed })),
      people,
    },
    version: item.version,
    authenticationNote: item.authenticationNote,
    annotations: data.annotations
      .filter((a) => a.evidenceId === item.id)
      .map((a) => ({ id: a.id, layer: a.layer, page: a.page, text: a.text, createdAt: a.createdAt, createdBy: a.createdBy })),
  };
}

function evidenceDetail(ctx: Context): Reply {
  const matter = requireMatter(ctx);
  return json(200, evidenceDetailOf(ctx.world, requireEvidence(ctx, matter)));
}

export async function evidenceBytes(item: EvidenceRecord): Promise<Buffer> {
  if (item.bytes) return item.bytes;
  if (item.file) return readFile(item.file);
  throw new ApiError(404, "not_found", "This document's file is kept on the firm's drive.");
}

async function evidenceDownload(ctx: Context): Promise<Reply> {
  const matter = requireMatter(ctx);
  const item = requireEvidence(ctx, matter);
  const query = queryOf(ctx, "DownloadQuery");
  return file(await evidenceBytes(item), item.mimeType, item.filename, query.inline === "1");
}

function layerFor(role: string | undefined) {
  return role === "PARALEGAL" ? ("PARALEGAL" as const) : ("ATTORNEY" as const);
}

export const evidenceHandlers: Handlers = {
  // A change of privilege is a privilege determination, which needs its own capability.
  evidencePatch: (ctx) => {
    const { matter } = writeCase(ctx, "evidence.edit");
    const item = requireEvidence(ctx, matter);
    const body = ctx.input.body;
    if (body.privilege !== undefined && body.privilege !== item.privilege) demand(ctx, matter, "privilege.determine");
    checkVersion(item, body, item.code);
    patch(item, body, { dateCreated: asDateTime("dateCreated"), dateReceived: asDateTime("dateReceived") });
    bump(item);
    return json(200, evidenceDetailOf(ctx.world, item));
  },
  // With a significance the flag also sets it and its note; an empty body only flags the item.
  evidenceFlag: (ctx) => {
    const { matter } = writeCase(ctx, "evidence.flag");
    const item = requireEvidence(ctx, matter);
    const body = ctx.input.body;
    if (body.significance !== undefined) {
      item.significance = body.significance;
      if (body.note !== undefined) item.significanceNote = body.note;
    }
    item.flagged = { by: ctx.world.userName(ctx.session.userId), at: ctx.world.stamp() };
    bump(item);
    return json(200, evidenceDetailOf(ctx.world, item));
  },
  evidenceUnflag: (ctx) => {
    const { matter } = writeCase(ctx, "evidence.flag");
    const item = requireEvidence(ctx, matter);
    item.significance = null;
    item.significanceNote = null;
    item.flagged = null;
    bump(item);
    return json(200, evidenceDetailOf(ctx.world, item));
  },
  annotationCreate: (ctx) => {
    const { matter, data } = writeCase(ctx, "evidence.edit");
    const item = requireEvidence(ctx, matter);
    const body = ctx.input.body;
    const id = ctx.world.nextId("ann");
    data.annotations.push({
      id,
      evidenceId: item.id,
      layer: layerFor(matter.members[ctx.session.userId]),
      page: body.page ?? null,
      paragraph: body.paragraph ?? null,
      text: body.text,
      createdAt: ctx.world.stamp(),
      createdBy: ctx.world.userName(ctx.session.userId),
    });
    return created({ id });
  },
  annotationDelete: (ctx) => {
    const { matter, data } = writeCase(ctx, "evidence.edit");
    const item = requireEvidence(ctx, matter);
    find(data.annotations, (a) => a.id === ctx.params.annotationId && a.evidenceId === item.id, "That note isn't on this document.");
    remove(data.annotations, (a) => a.id === ctx.params.annotationId);
    return noContent();
  },
  // PDFs and pictures preview as they are; anything else as a page of its particulars.
  evidencePreview: async (ctx) => {
    const matter = requireMatter(ctx);
    const item = requireEvidence(ctx, matter);
    if (item.location === "TAMBERON" && (item.mimeType === "application/pdf" || item.mimeType.startsWith("image/"))) {
      return file(await evidenceBytes(item), item.mimeType, item.filename, true);
    }
    const lines = [`${item.code} ${item.title}`, item.description ?? "", `File: ${item.filename} (${item.mimeType}, ${item.byteSize} bytes)`];
    return file(onePagePdf(lines), "application/pdf", `${item.code} preview.pdf`, true);
  },
  fingerprintMismatch: (ctx) => {
    const matter = requireMatter(ctx);
    const item = requireEvidence(ctx, matter);
    if (item.location === "FIRM_DRIVE" && item.sha256 !== String(ctx.input.body.found).toLowerCase()) item.integrityOk = false;
    return noContent();
  },
  // Asks the people of the case who can reach the firm's drive to upload the file.
  uploadRequest: (ctx) => {
    const matter = requireMatter(ctx);
    const item = requireEvidence(ctx, matter);
    if (item.location !== "FIRM_DRIVE") throw conflict("This document is kept by the service and can be downloaded.");
    return json(200, { notified: Object.keys(matter.members).filter((id) => id !== ctx.session.userId).length });
  },
};

export const matterRoutes: Route[] = [
  { method: "GET", pattern: "/api/v1/matters", auth: true, handle: matters },
  { method: "GET", pattern: "/api/v1/matters/:matterId", auth: true, handle: matterDetail },
  { method: "GET", pattern: "/api/v1/matters/:matterId/evidence", auth: true, handle: evidenceList },
  { method: "GET", pattern: "/api/v1/matters/:matterId/evidence/:evidenceId", auth: true, handle: evidenceDetail },
  { method: "GET", pattern: "/api/v1/matters/:matterId/evidence/:evidenceId/download", auth: true, handle: evidenceDownload },
];
