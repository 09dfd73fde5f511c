// Facts with their evidence and witness links (read in cursor pages), issues, and contradictions.

import type { ContradictionDetail, ContradictionSummary, FactDetail, FactSummary, IssueDetail, IssueSummary } from "../../../../web/model/facts";
import type { Handlers } from "../contract.ts";
import { json } from "../http.ts";
import type { CaseData, ContradictionRecord, FactRecord, IssueRecord } from "../records.ts";
import type { World } from "../state.ts";
import { claimParagraphs, factCounts } from "./claims.ts";
import {
  asDateTime,
  bump,
  byId,
  checkVersion,
  conflict,
  created,
  dateTime,
  evidenceOf,
  find,
  itemList,
  nextCode,
  ok,
  page,
  patch,
  readCase,
  remove,
  requireCounts,
  requireEvidenceItem,
  writeCase,
} from "./common.ts";

const settled = new Set(["RESOLVED", "WONT_FIX"]);
// Codes in their numbered order ("F-2" before "F-10"); one collator, as a case sorts every fact per page.
const codeOrder = new Intl.Collator("en", { numeric: true }).compare;
const supporting = new Set(["SUPPORTS", "CORROBORATES"]);

// What every fact of a case links to, gathered in one pass over the case's
// links: a page of 500 facts then reads its own links instead of scanning
// all of the case's for each fact.
export interface FactLinks {
  evidence: Map<string, CaseData["factEvidence"]>;
  witnesses: Map<string, CaseData["factWitnesses"]>;
  paragraphs: Map<string, string[]>;
  people: Map<string, CaseData["people"][number]>;
}

function grouped<T>(rows: readonly T[], key: (row: T) => string): Map<string, T[]> {
  const groups = new Map<string, T[]>();
  for (const row of rows) {
    const group = groups.get(key(row));
    if (group) group.push(row);
    else groups.set(key(row), [row]);
  }
  return groups;
}

export function factLinks(data: CaseData): FactLinks {
  const paragraphs = new Map<string, string[]>();
  for (const { paragraph } of claimParagraphs(data)) {
    for (const factId of new Set(paragraph.factIds)) {
      const numbers = paragraphs.get(factId);
      if (numbers) numbers.push(paragraph.number);
      else paragraphs.set(factId, [paragraph.number]);
    }
  }
  const people = new Map<string, CaseData["people"][number]>();
  for (const person of data.people) if (!people.has(person.id)) people.set(person.id, person);
  return { evidence: grouped(data.factEvidence, (l) => l.factId), witnesses: grouped(data.factWitnesses, (l) => l.factId), paragraphs, people };
}

export function factSummary(world: World, matterId: string, data: CaseData, fact: FactRecord, links: FactLinks = factLinks(data)): FactSummary {
  return {
    id: fact.id,
    code: fact.code,
    statement: fact.statement,
    status: fact.status,
    occurredAt: fact.occurredAt,
    dateNote: fact.dateNote,
    counts: factCounts(data, fact),
    elementIds: fact.elementIds,
    paragraphs: links.paragraphs.get(fact.id) ?? [],
    evidence: (links.evidence.get(fact.id) ?? []).flatMap((l) => {
      const item = evidenceOf(world, matterId, l.evidenceId);
      return item ? [{ id: item.id, code: item.code, relation: l.relation, linkId: l.linkId }] : [];
    }),
    witnesses: (links.witnesses.get(fact.id) ?? []).flatMap((l) => {
      const who = links.people.get(l.personId);
      return who ? [{ id: who.id, name: who.fullName, basis: l.basis, relation: l.relation, linkId: l.linkId }] : [];
    }),
    amount: fact.amount,
    currency: fact.currency,
  };
}

export function factDetail(world: World, matterId: string, data: CaseData, fact: FactRecord): FactDetail {
  return {
    ...factSummary(world, matterId, data, fact),
    version: fact.version,
    attorneyNotes: fact.attorneyNotes,
    entities: fact.entities,
    createdAt: fact.createdAt,
    evidenceLinks: data.factEvidence
      .filter((l) => l.factId === fact.id)
      .flatMap((l) => {
        const item = evidenceOf(world, matterId, l.evidenceId);
        return item
          ? [{ id: item.id, linkId: l.linkId, code: item.code, title: item.title, relation: l.relation, pinCite: l.pinCite, note: l.note, confirmed: l.confirmed, aiConfidence: l.aiConfidence }]
          : [];
      }),
    allegations: claimParagraphs(data)
      .filter(({ paragraph }) => paragraph.factIds.includes(fact.id))
      .map(({ pleading, paragraph }) => ({ id: paragraph.id, pleading: pleading.title, paragraph: paragraph.number, text: paragraph.text })),
    elements: fact.elementIds.flatMap((id) => {
      const element = data.elements.find((e) => e.id === id);
      if (!element) return [];
      const count = data.counts.find((c) => c.number === element.countNumber);
      return [{ id: element.id, countNumber: element.countNumber, countTitle: count?.title ?? "", ordinal: element.ordinal, title: element.title }];
    }),
    gaps: data.gaps.filter((g) => g.factId === fact.id).map((g) => ({ id: g.id, title: g.title, severity: g.severity })),
    contradictions: data.contradictions.filter((c) => c.factIds.includes(fact.id)).map((c) => ({ id: c.id, code: c.code })),
  };
}

// The facts with at least one supporting document, in one pass over the links.
export function supportedFacts(data: CaseData): Set<string> {
  return new Set(data.factEvidence.filter((l) => supporting.has(l.relation)).map((l) => l.factId));
}

// A fact gone from the case takes its links with it and leaves no reference behind.
function forgetFact(data: CaseData, id: string): void {
  remove(data.facts, (f) => f.id === id);
  remove(data.factEvidence, (l) => l.factId === id);
  remove(data.factWitnesses, (l) => l.factId === id);
  for (const pleading of data.pleadings) for (const p of pleading.paragraphs) p.factIds = p.factIds.filter((f) => f !== id);
  for (const event of data.timeline) event.factIds = event.factIds.filter((f) => f !== id);
  for (const tx of data.transactions) tx.factIds = tx.factIds.filter((f) => f !== id);
  for (const c of data.contradictions) c.factIds = c.factIds.filter((f) => f !== id);
  for (const gap of data.gaps) if (gap.factId === id) gap.factId = null;
}

export function newFact(ctx: { world: World }, data: CaseData, fields: Partial<FactRecord> & Pick<FactRecord, "statement">): FactRecord {
  const fact: FactRecord = {
    id: ctx.world.nextId("fact"),
    code: nextCode(data.facts.map((f) => f.code), "F-", 3),
    status: "ALLEGED",
    occurredAt: null,
    dateNote: null,
    elementIds: [],
    countNumbers: [],
    amount: null,
    currency: null,
    attorneyNotes: null,
    entities: [],
    createdAt: ctx.world.stamp(),
    version: "1",
    ...fields,
  };
  data.facts.push(fact);
  return fact;
}

function issueSummary(issue: IssueRecord): IssueSummary {
  const { note: _note, resolution: _resolution, resolvedBy: _resolvedBy, resolvedAt: _resolvedAt, ...summary } = issue;
  return summary;
}

function contradictionSummary(data: CaseData, c: ContradictionRecord): ContradictionSummary {
  return {
    id: c.id,
    code: c.code,
    statementA: c.statementA,
    statementB: c.statementB,
    severity: c.severity,
    status: c.status,
    people: c.personIds.flatMap((id) => {
      const who = data.people.find((p) => p.id === id);
      return who ? [{ id: who.id, name: who.fullName }] : [];
    }),
    createdAt: c.createdAt,
  };
}

function contradictionDetail(data: CaseData, c: ContradictionRecord): ContradictionDetail {
  return {
    ...contradictionSummary(data, c),
    sourcesA: c.sourcesA,
    sourcesB: c.sourcesB,
    whyConflict: c.whyConflict,
    innocentExplanation: c.innocentExplanation,
    attorneyNote: c.attorneyNote,
    resolvedBy: c.resolvedBy,
    resolvedAt: c.resolvedAt,
    foundByAgent: c.foundByAgent,
    facts: c.factIds.flatMap((id) => {
      const f = data.facts.find((x) => x.id === id);
      return f ? [{ id: f.id, code: f.code }] : [];
    }),
  };
}

export const factHandlers: Handlers = {
  facts: (ctx) => {
    const { matter, data } = readCase(ctx);
    const query = ctx.input.query;
    const text = typeof query.q === "string" ? query.q.trim().toLowerCase() : "";
    const supported = query.unsupported === undefined ? null : supportedFacts(data);
    const rows = data.facts
      .filter(
        (f) =>
          (query.status === undefined || f.status === query.status) &&
          (text === "" || `${f.code} ${f.statement}`.toLowerCase().includes(text)) &&
          (supported === null || !supported.has(f.id)),
      )
      .sort((a, b) => codeOrder(a.code, b.code));
    const links = factLinks(data);
    return json(200, page(rows, query, (f) => factSummary(ctx.world, matter.id, data, f, links)));
  },
  factGet: (ctx) => {
    const { matter, data } = readCase(ctx);
    return json(200, factDetail(ctx.world, matter.id, data, byId(data.facts, ctx.params.factId, "fact")));
  },
  factCreate: (ctx) => {
    const { matter, data } = writeCase(ctx, "fact.edit");
    const body = ctx.input.body;
    if (typeof body.elementId === "string") byId(data.elements, body.elementId, "element");
    if (typeof body.countNumber === "number") requireCounts(data, [body.countNumber]);
    const paragraph =
      typeof body.paragraphId === "string"
        ? find(data.pleadings.flatMap((p) => p.paragraphs), (p) => p.id === body.paragraphId, "That pleading paragraph isn't in this case.")
        : undefined;
    const fact = newFact(ctx, data, {
      statement: body.statement,
      status: body.status,
      occurredAt: dateTime(body.occurredAt),
      attorneyNotes: body.attorneyNotes ?? null,
      elementIds: typeof body.elementId === "string" ? [body.elementId] : [],
      countNumbers: typeof body.countNumber === "number" ? [body.countNumber] : [],
    });
    paragraph?.factIds.push(fact.id);
    return created(factDetail(ctx.world, matter.id, data, fact));
  },
  factPatch: (ctx) => {
    const { matter, data } = writeCase(ctx, "fact.edit");
    const fact = byId(data.facts, ctx.params.factId, "fact");
    checkVersion(fact, ctx.input.body, fact.code);
    patch(fact, ctx.input.body, { occurredAt: asDateTime("occurredAt") });
    bump(fact);
    return json(200, factDetail(ctx.world, matter.id, data, fact));
  },
  factDelete: (ctx) => {
    const { data } = writeCase(ctx, "fact.edit");
    forgetFact(data, byId(data.facts, ctx.params.factId, "fact").id);
    return ok();
  },
  factEvidenceLink: (ctx) => {
    const { matter, data } = writeCase(ctx, "fact.edit");
    const fact = byId(data.facts, ctx.params.factId, "fact");
    const body = ctx.input.body;
    const item = requireEvidenceItem(ctx.world, matter.id, body.evidenceId);
    if (data.factEvidence.some((l) => l.factId === fact.id && l.evidenceId === item.id)) throw conflict(`${item.code} is already linked to ${fact.code}.`);
    const link = { linkId: ctx.world.nextId("fev"), factId: fact.id, evidenceId: item.id, relation: body.relation, pinCite: body.pinCite ?? null, note: body.note ?? null, confirmed: true, aiConfidence: null };
    data.factEvidence.push(link);
    return created({ linkId: link.linkId, evidenceId: item.id, code: item.code, relation: link.relation, pinCite: link.pinCite, note: link.note, confirmed: true });
  },
  factEvidenceUnlink: (ctx) => {
    const { data } = writeCase(ctx, "fact.edit");
    const fact = byId(data.facts, ctx.params.factId, "fact");
    find(data.factEvidence, (l) => l.factId === fact.id && l.linkId === ctx.params.linkId, "That link isn't on this fact.");
    remove(data.factEvidence, (l) => l.linkId === ctx.params.linkId);
    return ok();
  },
  factWitnessLink: (ctx) => {
    const { data } = writeCase(ctx, "fact.edit");
    const fact = byId(data.facts, ctx.params.factId, "fact");
    const body = ctx.input.body;
    const who = byId(data.people, body.personId, "person");
    if (data.factWitnesses.some((l) => l.factId === fact.id && l.personId === who.id)) throw conflict(`${who.fullName} is already linked to ${fact.code}.`);
    const link = { linkId: ctx.world.nextId("fwi"), factId: fact.id, personId: who.id, relation: body.relation, basis: body.basis, note: body.note ?? null, confirmed: false };
    data.factWitnesses.push(link);
    return created({ linkId: link.linkId, personId: who.id, name: who.fullName, relation: link.relation, basis: link.basis, note: link.note, confirmed: false });
  },
  factWitnessUnlink: (ctx) => {
    const { data } = writeCase(ctx, "fact.edit");
    const fact = byId(data.facts, ctx.params.factId, "fact");
    find(data.factWitnesses, (l) => l.factId === fact.id && l.linkId === ctx.params.linkId, "That link isn't on this fact.");
    remove(data.factWitnesses, (l) => l.linkId === ctx.params.linkId);
    return ok();
  },

  // Like gaps, the issues list leaves out the settled ones unless a status is asked for.
  issues: (ctx) => {
    const { data } = readCase(ctx);
    const status = ctx.input.query.status;
    const rows = data.issues.filter((i) => (status === undefined ? !settled.has(i.status) : i.status === status));
    return json(200, itemList(rows.map(issueSummary)));
  },
  issueGet: (ctx) => {
    const { data } = readCase(ctx);
    return json(200, byId(data.issues, ctx.params.issueId, "issue") satisfies IssueDetail);
  },
  issueCreate: (ctx) => {
    const { data } = writeCase(ctx, "gap.edit");
    const body = ctx.input.body;
    const issue: IssueRecord = {
      id: ctx.world.nextId("iss"),
      code: nextCode(data.issues.map((i) => i.code), "I-", 3),
      kind: body.kind,
      entityType: "matter",
      entityId: null,
      entityLabel: null,
      countNumber: null,
      title: body.title,
      severity: body.severity,
      status: "OPEN",
      raisedBy: ctx.world.userName(ctx.session.userId),
      createdAt: ctx.world.stamp(),
      note: body.note ?? "",
      resolution: null,
      resolvedBy: null,
      resolvedAt: null,
    };
    data.issues.push(issue);
    return created(issue);
  },
  issuePatch: (ctx) => {
    const { data } = writeCase(ctx, "flag.resolve");
    const issue = byId(data.issues, ctx.params.issueId, "issue");
    const body = ctx.input.body;
    const closing = settled.has(body.status);
    issue.status = body.status;
    if (body.resolution !== undefined) issue.resolution = body.resolution;
    issue.resolvedBy = closing ? ctx.world.userName(ctx.session.userId) : null;
    issue.resolvedAt = closing ? ctx.world.stamp() : null;
    return json(200, issue);
  },
  issueDelete: (ctx) => {
    const { data } = writeCase(ctx, "gap.edit");
    byId(data.issues, ctx.params.issueId, "issue");
    remove(data.issues, (i) => i.id === ctx.params.issueId);
    return ok();
  },

  contradictions: (ctx) => {
    const { data } = readCase(ctx);
    const status = ctx.input.query.status;
    const rows = data.contradictions.filter((c) => status === undefined || c.status === status);
    return json(200, itemList(rows.map((c) => contradictionSummary(data, c))));
  },
  contradictionGet: (ctx) => {
    const { data } = readCase(ctx);
    return json(200, contradictionDetail(data, byId(data.contradictions, ctx.params.contradictionId, "contradiction")));
  },
  contradictionPatch: (ctx) => {
    const { data } = writeCase(ctx, "flag.resolve");
    const c = byId(data.contradictions, ctx.params.contradictionId, "contradiction");
    const body = ctx.input.body;
    c.status = body.status;
    if (body.attorneyNote !== undefined) c.attorneyNote = body.attorneyNote;
    const decided = body.status !== "OPEN";
    c.resolvedBy = decided ? ctx.world.userName(ctx.session.userId) : null;
    c.resolvedAt = decided ? ctx.world.stamp() : null;
    return json(200, contradictionDetail(data, c));
  },
};
