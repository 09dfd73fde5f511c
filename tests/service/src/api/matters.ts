// Matters, their evidence (list, detail, file download) and the case reports.

import { readFile } from "node:fs/promises";
import type { DemoMatter } from "../demo.ts";
import { ApiError, file, json, type Reply } from "../http.ts";
import { queryOf, type Context, type Route } from "../route.ts";
import type { EvidenceRecord, World } from "../state.ts";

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

function summary(world: World, matter: DemoMatter, userId: string) {
  const firm = world.seed.firms.find((f) => f.id === matter.firmId);
  return {
    id: matter.id,
    name: matter.name,
    caption: matter.caption,
    court: matter.court,
    caseNumber: matter.caseNumber,
    practiceArea: matter.practiceArea,
    role: matter.members[userId],
    closedAt: matter.closedAt,
    firm: { id: matter.firmId, name: firm?.name ?? "" },
  };
}

function matters(ctx: Context): Reply {
  const { world, session } = ctx;
  const mine = world.seed.matters.filter((m) => Object.hasOwn(m.members, session.userId));
  return json(200, { matters: mine.map((m) => summary(world, m, session.userId)) });
}

function matterDetail(ctx: Context): Reply {
  const matter = requireMatter(ctx);
  const { world, session } = ctx;
  const facts = world.seed.facts.filter((f) => f.matterId === matter.id);
  const detail: Record<string, unknown> = {
    ...summary(world, matter, session.userId),
    description: matter.description,
    filedAt: matter.filedAt,
    judge: matter.judge,
    capabilities: world.capabilities(matter, session.userId),
    standing: { closed: matter.closedAt !== null },
    badges: {
      evidence: visibleEvidence(world, matter.id).length,
      unresolved: world.seed.people.filter((p) => p.matterId === matter.id && p.side === "THIRD_PARTY").length,
      gaps: facts.filter((f) => f.status === "ALLEGED").length,
      affidavits: 0,
      review: matter.closedAt === null && facts.length > 0 ? 3 : 0,
      tasks: 0,
      deadlines: 0,
    },
  };
  if (matter.division !== undefined) detail.division = matter.division;
  if (matter.magistrate !== undefined) detail.magistrate = matter.magistrate;
  if (matter.counsel !== undefined) detail.counsel = matter.counsel;
  return json(200, detail);
}

export function evidenceSummary(world: World, item: EvidenceRecord) {
  return {
    id: item.id,
    code: item.code,
    title: item.title,
    custodian: item.custodian,
    evidenceType: item.evidenceType,
    privilege: item.privilege,
    confidentiality: item.confidentiality,
    productionStatus: item.productionStatus,
    significance: item.significance,
    mimeType: item.mimeType,
    byteSize: item.byteSize,
    pageCount: item.pageCount,
    dateCreated: item.dateCreated,
    uploadedAt: item.uploadedAt,
    batesBegin: item.batesBegin,
    batesEnd: item.batesEnd,
    linkCounts: { facts: linkedFacts(world, item).length, counts: 0 },
    location: item.location,
    path: item.path,
  };
}

function linkedFacts(world: World, item: EvidenceRecord) {
  return world.seed.facts.filter((f) => f.matterId === item.matterId && f.evidenceCodes.includes(item.code));
}

function encodeCursor(offset: number): string {
  return Buffer.from(`o:${offset}`).toString("base64url");
}

function decodeCursor(cursor: string): number {
  const found = /^o:(\d{1,9})$/.exec(Buffer.from(cursor, "base64url").toString("utf8"));
  if (!found) throw new ApiError(400, "bad_request", "cursor isn't one this service gave out.");
  return Number(found[1]);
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
  return json(200, {
    items: rows.slice(start, end).map((e) => evidenceSummary(ctx.world, e)),
    nextCursor: end < rows.length ? encodeCursor(end) : null,
    total: rows.length,
  });
}

function requireEvidence(ctx: Context, matter: DemoMatter): EvidenceRecord {
  const item = visibleEvidence(ctx.world, matter.id).find((e) => e.id === ctx.params.evidenceId);
  if (!item) throw new ApiError(404, "not_found", "That document isn't in this case.");
  return item;
}

function evidenceDetail(ctx: Context): Reply {
  const matter = requireMatter(ctx);
  const item = requireEvidence(ctx, matter);
  const world = ctx.world;
  const people = world.seed.people.filter((p) => p.matterId === matter.id && p.fullName === item.custodian);
  return json(200, {
    ...evidenceSummary(world, item),
    description: item.description,
    originalFilename: item.filename,
    sha256: item.sha256,
    source: item.source,
    dateReceived: null,
    dateNote: null,
    notes: null,
    significanceNote: null,
    flagged: null,
    uploadedBy: item.uploadedBy,
    integrityOk: true,
    ingestState: "READY",
    textAvailable: item.mimeType.startsWith("text/") || item.mimeType === "application/pdf" || item.mimeType === "message/rfc822",
    downloadable: true,
    previewable: false,
    family: { parent: null, members: [] },
    links: {
      counts: [],
      facts: linkedFacts(world, item).map((f) => ({ id: f.id, code: f.code, relation: "SUPPORTS", confirmed: true })),
      people: people.map((p) => ({ id: p.id, fullName: p.fullName })),
    },
    version: "1",
    authenticationNote: null,
    annotations: [],
  });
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

interface ReportTable {
  caption?: string;
  columns: string[];
  rows: (string | number | null)[][];
  note?: string;
}

interface ReportMaker {
  title: string;
  blurb: string;
  capability: string;
  workProduct: boolean;
  tables(world: World, matter: DemoMatter): ReportTable[];
}

const reports: Record<string, ReportMaker> = {
  chronology: {
    title: "Master chronology",
    blurb: "Every dated fact of the case in order, with the evidence behind it.",
    capability: "fact.edit",
    workProduct: true,
    tables: (world, matter) => [
      {
        columns: ["Date", "Fact", "Status", "Evidence"],
        rows: world.seed.facts
          .filter((f) => f.matterId === matter.id)
          .sort((a, b) => (a.date ?? "").localeCompare(b.date ?? ""))
          .map((f) => [f.date, f.text, f.status, f.evidenceCodes.join(", ")]),
      },
    ],
  },
  "privilege-log": {
    title: "Privilege log",
    blurb: "Documents withheld or redacted for privilege, with the basis claimed.",
    capability: "evidence.edit",
    workProduct: true,
    tables: (world, matter) => [
      {
        columns: ["Code", "Date", "Title", "Custodian", "Privilege", "Description"],
        rows: visibleEvidence(world, matter.id)
          .filter((e) => e.privilege !== "NON_PRIVILEGED")
          .map((e) => [e.code, e.dateCreated?.slice(0, 10) ?? null, e.title, e.custodian, e.privilege, e.description]),
        note: "Prepared under the parties' protective order.",
      },
    ],
  },
};

function csvCell(cell: string | number | null): string {
  const text = cell === null ? "" : String(cell);
  return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

function report(ctx: Context): Reply {
  const matter = requireMatter(ctx);
  const slug = ctx.params.slug;
  const maker = Object.hasOwn(reports, slug) ? reports[slug] : undefined;
  if (!maker) throw new ApiError(404, "not_found", "That report isn't available for this case.");
  requireCapability(ctx, matter, maker.capability);
  const query = queryOf(ctx, "ReportQuery");
  const tables = maker.tables(ctx.world, matter);
  if (query.format === undefined) {
    return json(200, { slug, title: maker.title, blurb: maker.blurb, capability: maker.capability, workProduct: maker.workProduct, tables });
  }
  if (query.format !== "csv") throw new ApiError(406, "unsupported", "This server makes reports as CSV files only.");
  const lines = tables.flatMap((t) => [t.columns, ...t.rows].map((row) => row.map(csvCell).join(",")));
  return file(Buffer.from(lines.join("\r\n") + "\r\n"), "text/csv; charset=utf-8", `${slug}.csv`);
}

export const matterRoutes: Route[] = [
  { method: "GET", pattern: "/api/v1/matters", auth: true, handle: matters },
  { method: "GET", pattern: "/api/v1/matters/:matterId", auth: true, handle: matterDetail },
  { method: "GET", pattern: "/api/v1/matters/:matterId/evidence", auth: true, handle: evidenceList },
  { method: "GET", pattern: "/api/v1/matters/:matterId/evidence/:evidenceId", auth: true, handle: evidenceDetail },
  { method: "GET", pattern: "/api/v1/matters/:matterId/evidence/:evidenceId/download", auth: true, handle: evidenceDownload },
  { method: "GET", pattern: "/api/v1/matters/:matterId/reports/:slug", auth: true, handle: report },
];
