// Counts (addressed by their number), their elements, and gaps. A count's figures and its detail
// are gathered from the elements, the facts that prove them, the facts' evidence and witnesses,
// the pleading paragraphs that plead the count, and the gaps.

import type { CountDetail, CountSummary, ElementDetail, ElementSummary, Gap, GapRow, ReadinessBand } from "../../../../web/model/claims";
import type { ElementStatus } from "../../../../web/model/common";
import type { Handlers } from "../contract.ts";
import { json } from "../http.ts";
import type { CaseData, CountRecord, ElementRecord, FactRecord, GapRecord, ParagraphRecord } from "../records.ts";
import type { Context } from "../route.ts";
import type { World } from "../state.ts";
import { byId, countLabel, created, evidenceOf, factLabel, find, itemList, ok, patch, personLabel, readCase, remove, requireCounts, unique, writeCase } from "./common.ts";

const elementStatuses: ElementStatus[] = ["EVIDENCE_NEEDED", "PARTIALLY_SUPPORTED", "SUPPORTED", "CONTRADICTED", "ATTORNEY_REVIEW"];
const openStatuses = new Set(["OPEN", "IN_PROGRESS"]);

export function elementsOf(data: CaseData, number: number): ElementRecord[] {
  return data.elements.filter((e) => e.countNumber === number).sort((a, b) => a.ordinal - b.ordinal);
}

// The counts a fact serves: those of its elements and those it names itself.
export function factCounts(data: CaseData, fact: FactRecord): number[] {
  const viaElements = fact.elementIds.flatMap((id) => data.elements.filter((e) => e.id === id).map((e) => e.countNumber));
  return unique([...fact.countNumbers, ...viaElements]).sort((a, b) => a - b);
}

export function factsOfCount(data: CaseData, number: number): FactRecord[] {
  return data.facts.filter((f) => factCounts(data, f).includes(number));
}

// Paragraphs of the filed claims (not the answers) that plead a count.
export function claimParagraphs(data: CaseData): { pleading: CaseData["pleadings"][number]; paragraph: ParagraphRecord }[] {
  return data.pleadings
    .filter((p) => p.kind !== "ANSWER" && p.kind !== "REPLY" && p.kind !== "MOTION")
    .flatMap((pleading) => pleading.paragraphs.filter((p) => !p.defense).map((paragraph) => ({ pleading, paragraph })));
}

export function allegationsOf(data: CaseData, number: number) {
  return claimParagraphs(data).filter(({ paragraph }) => paragraph.countNumbers.includes(number));
}

// Evidence reached through facts, without links that contradict the fact, and only what the user may see.
export function evidenceOfFacts(world: World, matterId: string, data: CaseData, facts: FactRecord[]): string[] {
  const ids = new Set(facts.map((f) => f.id));
  return unique(data.factEvidence.filter((l) => ids.has(l.factId) && l.relation !== "CONTRADICTS").map((l) => l.evidenceId)).filter(
    (id) => evidenceOf(world, matterId, id) !== undefined,
  );
}

export function witnessesOfFacts(data: CaseData, facts: FactRecord[]): string[] {
  const ids = new Set(facts.map((f) => f.id));
  return unique(data.factWitnesses.filter((l) => ids.has(l.factId)).map((l) => l.personId));
}

export function statusCounts(elements: ElementRecord[]): Partial<Record<ElementStatus, number>> {
  const counts: Partial<Record<ElementStatus, number>> = {};
  for (const status of elementStatuses) counts[status] = elements.filter((e) => e.status === status).length;
  return counts;
}

// Green when every element is supported, red when one is contradicted or half still lack
// evidence, amber in between; empty without elements.
export function band(elements: ElementRecord[]): ReadinessBand {
  if (elements.length === 0) return "empty";
  const supported = elements.filter((e) => e.status === "SUPPORTED").length;
  if (supported === elements.length) return "green";
  const contradicted = elements.some((e) => e.status === "CONTRADICTED");
  const needed = elements.filter((e) => e.status === "EVIDENCE_NEEDED").length;
  return contradicted || needed * 2 >= elements.length ? "red" : "amber";
}

const supportLevels: Record<ElementStatus, number> = { EVIDENCE_NEEDED: 0, CONTRADICTED: 10, PARTIALLY_SUPPORTED: 50, ATTORNEY_REVIEW: 60, SUPPORTED: 100 };

function countSummary(world: World, matterId: string, data: CaseData, count: CountRecord): CountSummary {
  const elements = elementsOf(data, count.number);
  const facts = factsOfCount(data, count.number);
  const allegations = allegationsOf(data, count.number);
  return {
    id: count.id,
    number: count.number,
    title: count.title,
    claimText: count.claimText,
    assertedBy: count.assertedBy,
    assertedAgainst: count.assertedAgainst,
    paragraphs: allegations.map((a) => a.paragraph.number),
    alternativeTo: count.alternativeTo,
    elementCount: elements.length,
    elementsSupported: elements.filter((e) => e.status === "SUPPORTED").length,
    statuses: statusCounts(elements),
    band: band(elements),
    allegationCount: allegations.length,
    factCount: facts.length,
    evidenceCount: unique(elements.flatMap((e) => e.evidenceIds)).filter((id) => evidenceOf(world, matterId, id)).length,
    witnessCount: unique(elements.flatMap((e) => e.witnessIds)).length,
    evidenceViaFacts: evidenceOfFacts(world, matterId, data, facts).length,
    witnessesViaFacts: witnessesOfFacts(data, facts).length,
    openGaps: data.gaps.filter((g) => g.countNumber === count.number && openStatuses.has(g.status)).length,
    assessment: count.assessment,
  };
}

export function countSummaries(world: World, matterId: string, data: CaseData): CountSummary[] {
  return [...data.counts].sort((a, b) => a.number - b.number).map((c) => countSummary(world, matterId, data, c));
}

function elementSummary(world: World, matterId: string, data: CaseData, element: ElementRecord): ElementSummary {
  const count = data.counts.find((c) => c.number === element.countNumber);
  const facts = data.facts.filter((f) => f.elementIds.includes(element.id));
  const factIds = new Set(facts.map((f) => f.id));
  return {
    id: element.id,
    countNumber: element.countNumber,
    countTitle: count?.title ?? "",
    ordinal: element.ordinal,
    title: element.title,
    statement: element.statement,
    source: element.source,
    status: element.status,
    allegationCount: allegationsOf(data, element.countNumber).filter(({ paragraph }) => paragraph.factIds.some((id) => factIds.has(id))).length,
    factCount: facts.length,
    evidenceCount: unique([...element.evidenceIds, ...evidenceOfFacts(world, matterId, data, facts)]).filter((id) => evidenceOf(world, matterId, id)).length,
    witnessCount: unique([...element.witnessIds, ...witnessesOfFacts(data, facts)]).length,
    gapCount: data.gaps.filter((g) => g.elementId === element.id && openStatuses.has(g.status)).length,
    supportLevel: supportLevels[element.status],
  };
}

export function elementDetail(world: World, matterId: string, data: CaseData, element: ElementRecord): ElementDetail {
  const facts = data.facts.filter((f) => f.elementIds.includes(element.id));
  const factIds = new Set(facts.map((f) => f.id));
  return {
    ...elementSummary(world, matterId, data, element),
    attorneyAssessment: element.attorneyAssessment,
    assessedBy: element.assessedBy,
    assessedAt: element.assessedAt,
    aiSuggestedStatus: element.aiSuggestedStatus,
    confirmedBy: element.confirmedBy,
    confirmedAt: element.confirmedAt,
    aiAnalysis: element.aiAnalysis,
    authenticationNote: element.authenticationNote,
    allegationIds: allegationsOf(data, element.countNumber)
      .filter(({ paragraph }) => paragraph.factIds.some((id) => factIds.has(id)))
      .map((a) => a.paragraph.id),
    factIds: facts.map((f) => f.id),
    witnessIds: unique([...element.witnessIds, ...witnessesOfFacts(data, facts)]),
    evidenceIds: unique([...element.evidenceIds, ...evidenceOfFacts(world, matterId, data, facts)]).filter((id) => evidenceOf(world, matterId, id)),
    gapIds: data.gaps.filter((g) => g.elementId === element.id).map((g) => g.id),
  };
}

export function gapOf(gap: GapRecord): Gap {
  const { assignee: _assignee, resolvedAt: _resolvedAt, ...rest } = gap;
  return rest;
}

export function gapRow(data: CaseData, gap: GapRecord): GapRow {
  const element = gap.elementId ? data.elements.find((e) => e.id === gap.elementId) : undefined;
  return {
    ...gapOf(gap),
    count: gap.countNumber === null ? null : countLabel(data, gap.countNumber),
    element: element ? { id: element.id, label: element.title } : null,
    fact: gap.factId ? factLabel(data, gap.factId) : null,
    person: gap.personId ? personLabel(data, gap.personId) : null,
    assignee: gap.assignee,
    resolvedAt: gap.resolvedAt,
  };
}

function countDetail(world: World, matterId: string, data: CaseData, count: CountRecord): CountDetail {
  const elements = elementsOf(data, count.number);
  const elementIds = new Set(elements.map((e) => e.id));
  const facts = factsOfCount(data, count.number);
  const elementsOfFact = (fact: FactRecord) => fact.elementIds.filter((id) => elementIds.has(id));
  const directEvidence = unique(elements.flatMap((e) => e.evidenceIds));
  const evidenceIds = unique([...directEvidence, ...evidenceOfFacts(world, matterId, data, facts)]);
  const witnessIds = unique([...elements.flatMap((e) => e.witnessIds), ...witnessesOfFacts(data, facts)]);
  return {
    ...countSummary(world, matterId, data, count),
    theory: count.theory,
    notes: count.notes,
    elements: elements.map((e) => elementDetail(world, matterId, data, e)),
    allegations: allegationsOf(data, count.number).map(({ pleading, paragraph }) => ({
      id: paragraph.id,
      pleading: pleading.title,
      filedAt: pleading.filedAt,
      paragraph: paragraph.number,
      page: paragraph.page,
      text: paragraph.text,
      factIds: paragraph.factIds,
      elementIds: unique(paragraph.factIds.flatMap((id) => elementsOfFact(data.facts.find((f) => f.id === id) ?? ({ elementIds: [] } as unknown as FactRecord)))),
    })),
    facts: facts.map((fact) => ({
      id: fact.id,
      code: fact.code,
      statement: fact.statement,
      status: fact.status,
      elementIds: elementsOfFact(fact),
      evidence: data.factEvidence
        .filter((l) => l.factId === fact.id)
        .flatMap((l) => {
          const item = evidenceOf(world, matterId, l.evidenceId);
          return item ? [{ id: item.id, code: item.code, relation: l.relation, linkId: l.linkId }] : [];
        }),
      witnesses: data.factWitnesses
        .filter((l) => l.factId === fact.id)
        .flatMap((l) => {
          const who = data.people.find((p) => p.id === l.personId);
          return who ? [{ id: who.id, name: who.fullName, basis: l.basis, relation: l.relation, linkId: l.linkId }] : [];
        }),
    })),
    evidence: evidenceIds.flatMap((id) => {
      const item = evidenceOf(world, matterId, id);
      if (!item) return [];
      const links = data.factEvidence.filter((l) => l.evidenceId === id && facts.some((f) => f.id === l.factId));
      const viaFacts = facts.filter((f) => links.some((l) => l.factId === f.id));
      return [
        {
          id: item.id,
          code: item.code,
          title: item.title,
          dateCreated: item.dateCreated,
          attached: directEvidence.includes(id),
          relation: links[0]?.relation ?? null,
          elementIds: unique([...elements.filter((e) => e.evidenceIds.includes(id)).map((e) => e.id), ...viaFacts.flatMap(elementsOfFact)]),
          factIds: viaFacts.map((f) => f.id),
        },
      ];
    }),
    witnesses: witnessIds.flatMap((id) => {
      const who = data.people.find((p) => p.id === id);
      if (!who) return [];
      const viaFacts = facts.filter((f) => data.factWitnesses.some((l) => l.factId === f.id && l.personId === id));
      return [
        {
          id: who.id,
          name: who.fullName,
          role: who.role,
          designations: who.witness?.designations ?? [],
          disclosureStatus: who.witness?.disclosureStatus ?? "NOT_EVALUATED",
          factIds: viaFacts.map((f) => f.id),
          elementIds: unique([...elements.filter((e) => e.witnessIds.includes(id)).map((e) => e.id), ...viaFacts.flatMap(elementsOfFact)]),
        },
      ];
    }),
    gaps: data.gaps.filter((g) => g.countNumber === count.number).map(gapOf),
  };
}

function requireCount(data: CaseData, ctx: Context): CountRecord {
  const number = Number(ctx.params.countNumber);
  return find(data.counts, (c) => c.number === number, `Count ${number} isn't in this case.`);
}

// The references a gap may carry must name records of the case.
function checkGapRefs(data: CaseData, body: Record<string, unknown>): void {
  if (typeof body.countNumber === "number") requireCounts(data, [body.countNumber]);
  if (typeof body.elementId === "string") byId(data.elements, body.elementId, "element");
  if (typeof body.factId === "string") byId(data.facts, body.factId, "fact");
  if (typeof body.personId === "string") byId(data.people, body.personId, "person");
}

export const claimHandlers: Handlers = {
  counts: (ctx) => {
    const { matter, data } = readCase(ctx);
    return json(200, itemList(countSummaries(ctx.world, matter.id, data)));
  },
  countGet: (ctx) => {
    const { matter, data } = readCase(ctx);
    return json(200, countDetail(ctx.world, matter.id, data, requireCount(data, ctx)));
  },
  countPatch: (ctx) => {
    const { matter, data } = writeCase(ctx, "count.edit");
    const count = requireCount(data, ctx);
    patch(count, ctx.input.body);
    return json(200, countDetail(ctx.world, matter.id, data, count));
  },
  elements: (ctx) => {
    const { matter, data } = readCase(ctx);
    const elements = [...data.elements].sort((a, b) => a.countNumber - b.countNumber || a.ordinal - b.ordinal);
    return json(200, itemList(elements.map((e) => elementSummary(ctx.world, matter.id, data, e))));
  },
  elementPatch: (ctx) => {
    const { matter, data } = writeCase(ctx, "element.edit");
    const element = byId(data.elements, ctx.params.elementId, "element");
    const body = ctx.input.body;
    const now = ctx.world.stamp();
    const who = ctx.world.userName(ctx.session.userId);
    if (body.status !== undefined && body.status !== element.status) {
      element.confirmedBy = who;
      element.confirmedAt = now;
    }
    if (body.attorneyAssessment !== undefined) {
      element.assessedBy = body.attorneyAssessment === null ? null : who;
      element.assessedAt = body.attorneyAssessment === null ? null : now;
    }
    patch(element, body);
    return json(200, elementDetail(ctx.world, matter.id, data, element));
  },
  // Without a status the list holds the gaps not yet resolved or set aside.
  gaps: (ctx) => {
    const { data } = readCase(ctx);
    const query = ctx.input.query;
    const rows = data.gaps.filter(
      (g) => (query.status === undefined ? openStatuses.has(g.status) : g.status === query.status) && (query.kind === undefined || g.kind === query.kind),
    );
    return json(200, itemList(rows.map((g) => gapRow(data, g))));
  },
  gapCreate: (ctx) => {
    const { data } = writeCase(ctx, "gap.edit");
    const body = ctx.input.body;
    checkGapRefs(data, body);
    const gap: GapRecord = {
      id: ctx.world.nextId("gap"),
      kind: body.kind,
      title: body.title,
      description: body.description,
      suggestedAction: body.suggestedAction ?? null,
      severity: body.severity,
      status: "OPEN",
      aiGenerated: false,
      countNumber: body.countNumber ?? null,
      elementId: body.elementId ?? null,
      factId: body.factId ?? null,
      personId: body.personId ?? null,
      createdAt: ctx.world.stamp(),
      assignee: null,
      resolvedAt: null,
    };
    data.gaps.push(gap);
    return created(gapRow(data, gap));
  },
  gapPatch: (ctx) => {
    const { data } = writeCase(ctx, "gap.edit");
    const gap = byId(data.gaps, ctx.params.gapId, "gap");
    const body = ctx.input.body;
    checkGapRefs(data, body);
    if (body.status !== undefined && body.status !== gap.status) gap.resolvedAt = openStatuses.has(body.status) ? null : ctx.world.stamp();
    patch(gap, body);
    return json(200, gapRow(data, gap));
  },
  gapDelete: (ctx) => {
    const { data } = writeCase(ctx, "gap.edit");
    byId(data.gaps, ctx.params.gapId, "gap");
    remove(data.gaps, (g) => g.id === ctx.params.gapId);
    return ok();
  },
};
