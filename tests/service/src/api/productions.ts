// Productions (sets of evidence for the other side: Bates numbers, withheld items, the privilege
// log, the archive) and pleadings (paragraphs, the answers that meet them, their links to counts
// and facts, and the two matrices).

import type { Privilege } from "../../../../web/model/common";
import type { MatrixRow, ParagraphResponse, PleadingParagraph, PleadingSummary, ProductionDetail, ProductionSummary, ResponseRow } from "../../../../web/model/productions";
import { Privilege as PrivilegeEnum } from "../../../../web/model/common";
import type { Handlers } from "../contract.ts";
import { ApiError, file, json } from "../http.ts";
import { csv, officeTypes, zip } from "../office.ts";
import type { CaseData, ParagraphRecord, PleadingRecord, ProductionRecord } from "../records.ts";
import type { Context } from "../route.ts";
import type { EvidenceRecord, World } from "../state.ts";
import { claimParagraphs, factCounts } from "./claims.ts";
import { byId, conflict, countRefs, created, factLabel, find, itemList, labels, ok, personLabel, readCase, remove, requireCounts, unique, writeCase } from "./common.ts";
import { evidenceBytes, visibleEvidence } from "./matters.ts";
import { zipName } from "./reports.ts";

const pagesOf = (item: EvidenceRecord | undefined) => item?.pageCount ?? 1;

// A set's documents are looked up by id many times in one reply; the matter's visible evidence is
// indexed once per turn of the event loop (so a large set is not quadratic, and every request sees
// the evidence as it stands).
let evidenceIndex: { world: World; matterId: string; byId: Map<string, EvidenceRecord> } | null = null;
function evidenceOf(world: World, matterId: string, id: string): EvidenceRecord | undefined {
  if (evidenceIndex === null || evidenceIndex.world !== world || evidenceIndex.matterId !== matterId) {
    evidenceIndex = { world, matterId, byId: new Map(visibleEvidence(world, matterId).map((e) => [e.id, e])) };
    queueMicrotask(() => (evidenceIndex = null));
  }
  return evidenceIndex.byId.get(id);
}

function requireEvidenceItem(world: World, matterId: string, id: string): EvidenceRecord {
  const item = evidenceOf(world, matterId, id);
  if (!item) throw new ApiError(404, "not_found", "That document isn't in this case.");
  return item;
}

function productionSummary(world: World, matterId: string, p: ProductionRecord): ProductionSummary {
  const produced = p.items.filter((i) => !i.withheld);
  const stamped = produced.filter((i) => i.batesBegin !== null);
  return {
    id: p.id,
    name: p.name,
    recipient: p.recipient,
    producedAt: p.producedAt,
    batesBegin: stamped[0]?.batesBegin ?? null,
    batesEnd: stamped.at(-1)?.batesEnd ?? null,
    documents: produced.length,
    pages: produced.reduce((sum, i) => sum + pagesOf(evidenceOf(world, matterId, i.evidenceId)), 0),
    withheld: p.items.length - produced.length,
  };
}

function productionItem(world: World, matterId: string, item: ProductionRecord["items"][number]) {
  const e = evidenceOf(world, matterId, item.evidenceId);
  return {
    id: item.id,
    evidenceId: item.evidenceId,
    code: e?.code ?? "",
    description: e?.description ?? e?.title ?? "",
    privilege: (e?.privilege ?? "ATTORNEY_REVIEW_REQUIRED") as Privilege,
    custodian: e?.custodian ?? null,
    dateCreated: e?.dateCreated ?? null,
    type: (e?.evidenceType ?? "OTHER") as ProductionDetail["items"][number]["type"],
    pages: e ? pagesOf(e) : null,
    batesBegin: item.batesBegin,
    batesEnd: item.batesEnd,
    withheld: item.withheld,
  };
}

function privilegeLogEntry(world: World, matterId: string, p: ProductionRecord, entry: ProductionRecord["privilegeLog"][number]) {
  const e = evidenceOf(world, matterId, entry.evidenceId);
  const item = p.items.find((i) => i.evidenceId === entry.evidenceId);
  return {
    ...entry.extra,
    id: entry.id,
    evidenceId: entry.evidenceId,
    code: e?.code ?? "",
    bates: item?.batesBegin ?? null,
    dateCreated: e?.dateCreated ?? null,
    privilege: (entry.privilege ?? e?.privilege ?? "ATTORNEY_REVIEW_REQUIRED") as Privilege,
    description: entry.description ?? item?.logReason ?? e?.description ?? null,
  };
}

function productionDetail(world: World, matterId: string, p: ProductionRecord): ProductionDetail {
  return {
    ...productionSummary(world, matterId, p),
    notes: p.notes,
    items: p.items.filter((i) => evidenceOf(world, matterId, i.evidenceId)).map((i) => productionItem(world, matterId, i)),
    privilegeLog: p.privilegeLog.map((entry) => privilegeLogEntry(world, matterId, p, entry)),
  };
}

// A Bates text as its prefix and trailing number; null without trailing digits.
function batesParts(text: string | null): { prefix: string; value: number } | null {
  const match = /^(.*?)(\d+)$/s.exec(text ?? "");
  return match ? { prefix: match[1], value: Number(match[2]) } : null;
}

// The first number of prefix and [first, last] already stamped on an item of the matter, or null.
function stampedWithin(data: CaseData, prefix: string, first: number, last: number, format: (n: number) => string): string | null {
  for (const production of data.productions) {
    for (const item of production.items) {
      const begin = batesParts(item.batesBegin);
      if (!begin || begin.prefix !== prefix) continue;
      const end = batesParts(item.batesEnd ?? item.batesBegin);
      const upper = end && end.prefix === prefix ? end.value : begin.value;
      if (begin.value <= last && upper >= first) return format(Math.max(first, begin.value));
    }
  }
  return null;
}

function requireProduction(data: CaseData, ctx: Context): ProductionRecord {
  return byId(data.productions, ctx.params.productionId, "production");
}

// A production once served is a record of what went out: it no longer changes.
function unproduced(p: ProductionRecord): void {
  if (p.producedAt !== null) throw conflict(`${p.name} was produced on ${p.producedAt.slice(0, 10)} and can't be changed.`);
}

function pleadingSummary(data: CaseData, p: PleadingRecord): PleadingSummary {
  const respondsTo = p.respondsToId ? data.pleadings.find((x) => x.id === p.respondsToId) : undefined;
  return {
    id: p.id,
    title: p.title,
    kind: p.kind,
    filedAt: p.filedAt,
    court: p.court,
    docketNo: p.docketNo,
    paragraphs: p.paragraphs.length,
    respondsTo: respondsTo ? { id: respondsTo.id, label: respondsTo.title } : null,
    evidenceId: p.evidenceId,
  };
}

function paragraphResponses(data: CaseData, paragraph: ParagraphRecord): ParagraphResponse[] {
  return data.responses
    .filter((r) => r.paragraphId === paragraph.id)
    .flatMap((r) => {
      const answer = data.pleadings.find((p) => p.id === r.answerId);
      if (!answer) return [];
      const answering = answer.paragraphs.find((p) => p.id === r.answerParagraphId);
      return [{ kind: r.kind, confirmed: r.confirmed, pleading: { id: answer.id, label: answer.title }, number: answering?.number ?? null, text: answering?.text ?? null, note: r.note }];
    });
}

function paragraphOf(data: CaseData, paragraph: ParagraphRecord): PleadingParagraph {
  const answered = paragraph.answersId ? data.pleadings.find((p) => p.paragraphs.some((x) => x.id === paragraph.answersId)) : undefined;
  return {
    id: paragraph.id,
    number: paragraph.number,
    ordinal: paragraph.ordinal,
    page: paragraph.page,
    text: paragraph.text,
    defense: paragraph.defense,
    counts: countRefs(data, paragraph.countNumbers),
    facts: labels(paragraph.factIds, (id) => factLabel(data, id)),
    responses: paragraphResponses(data, paragraph),
    answers: answered ? { pleading: { id: answered.id, label: answered.title }, number: answered.paragraphs.find((x) => x.id === paragraph.answersId)!.number } : null,
  };
}

function requireParagraph(data: CaseData, ctx: Context): { pleading: PleadingRecord; paragraph: ParagraphRecord } {
  const pleading = byId(data.pleadings, ctx.params.pleadingId, "pleading");
  const paragraph = find(pleading.paragraphs, (p) => p.id === ctx.params.paragraphId, "That paragraph isn't in this pleading.");
  return { pleading, paragraph };
}

const supporting = new Set(["SUPPORTS", "CORROBORATES"]);

function matrixRow(world: World, matterId: string, data: CaseData, fact: CaseData["facts"][number]): MatrixRow {
  const links = data.factEvidence.filter((l) => l.factId === fact.id && evidenceOf(world, matterId, l.evidenceId));
  const label = (id: string) => {
    const e = evidenceOf(world, matterId, id)!;
    return { id: e.id, label: `${e.code} ${e.title}` };
  };
  const supportingIds = unique(links.filter((l) => supporting.has(l.relation)).map((l) => l.evidenceId));
  return {
    id: fact.id,
    code: fact.code,
    statement: fact.statement,
    status: fact.status,
    paragraphs: claimParagraphs(data)
      .filter(({ paragraph }) => paragraph.factIds.includes(fact.id))
      .map(({ paragraph }) => ({ id: paragraph.id, number: paragraph.number })),
    counts: factCounts(data, fact),
    elements: fact.elementIds.flatMap((id) => data.elements.filter((e) => e.id === id).map((e) => ({ id: e.id, title: e.title, countNumber: e.countNumber }))),
    supporting: supportingIds.map(label),
    contrary: unique(links.filter((l) => l.relation === "CONTRADICTS").map((l) => l.evidenceId)).map(label),
    witnesses: labels(unique(data.factWitnesses.filter((l) => l.factId === fact.id).map((l) => l.personId)), (id) => personLabel(data, id)),
    // Proof is authenticated once a supporting item has been produced or carries its foundation.
    authenticated: supportingIds.some((id) => {
      const e = evidenceOf(world, matterId, id)!;
      return e.productionStatus === "PRODUCED" || e.authenticationNote !== null;
    }),
    disclosure: unique(supportingIds.map((id) => evidenceOf(world, matterId, id)!.productionStatus)) as MatrixRow["disclosure"],
    openGaps: data.gaps.filter((g) => g.factId === fact.id && (g.status === "OPEN" || g.status === "IN_PROGRESS")).length,
    timelineEvents: data.timeline.filter((e) => e.factIds.includes(fact.id)).length,
  };
}

function responseRows(data: CaseData): ResponseRow[] {
  return data.pleadings
    .filter((p) => p.kind === "ANSWER" && p.respondsToId)
    .flatMap((answer) => {
      const complaint = data.pleadings.find((p) => p.id === answer.respondsToId);
      if (!complaint) return [];
      return complaint.paragraphs
        .filter((p) => !p.defense)
        .map((allegation) => {
          const record = data.responses.find((r) => r.paragraphId === allegation.id && r.answerId === answer.id);
          const answering = record ? answer.paragraphs.find((p) => p.id === record.answerParagraphId) : undefined;
          return {
            answer: { id: answer.id, label: answer.title },
            complaint: { id: complaint.id, label: complaint.title },
            allegation: { id: allegation.id, number: allegation.number, text: allegation.text },
            response: answering ? { id: answering.id, number: answering.number, text: answering.text } : null,
            kind: record?.kind ?? "NOT_ANSWERED",
            confirmed: record?.confirmed ?? false,
            note: record?.note ?? null,
          };
        });
    });
}

// The production's archive: the produced files named by code, the privilege log and a load file.
async function productionArchive(world: World, matterId: string, p: ProductionRecord): Promise<Buffer> {
  const detail = productionDetail(world, matterId, p);
  const entries = [];
  for (const item of p.items.filter((i) => !i.withheld)) {
    const e = evidenceOf(world, matterId, item.evidenceId);
    if (!e) continue;
    const name = `${item.batesBegin ?? e.code} ${zipName(e).slice(e.code.length + 1)}`;
    entries.push({ name: `documents/${name}`, data: e.location === "TAMBERON" ? await evidenceBytes(e) : Buffer.from(`${e.code} is kept on the firm's drive at ${e.path ?? "an unknown path"}.\n`) });
  }
  entries.push({ name: "privilege-log.csv", data: csv([{ columns: ["Code", "Date", "Privilege", "Description"], rows: detail.privilegeLog.map((l) => [l.code, l.dateCreated?.slice(0, 10) ?? null, l.privilege, l.description]) }]) });
  entries.push({ name: "load-file.csv", data: csv([{ columns: ["Bates begin", "Bates end", "Code", "Custodian", "Date", "Pages"], rows: detail.items.filter((i) => !i.withheld).map((i) => [i.batesBegin, i.batesEnd, i.code, i.custodian, i.dateCreated?.slice(0, 10) ?? null, i.pages]) }]) });
  return zip(entries);
}

export const productionHandlers: Handlers = {
  productions: (ctx) => {
    const { matter, data } = readCase(ctx);
    return json(200, itemList(data.productions.map((p) => productionSummary(ctx.world, matter.id, p))));
  },
  productionGet: (ctx) => {
    const { matter, data } = readCase(ctx);
    return json(200, productionDetail(ctx.world, matter.id, requireProduction(data, ctx)));
  },
  productionCreate: (ctx) => {
    const { matter, data } = writeCase(ctx, "evidence.edit");
    const body = ctx.input.body;
    const p: ProductionRecord = { id: ctx.world.nextId("prod"), name: body.name, recipient: body.recipient ?? null, producedAt: null, notes: body.notes ?? null, items: [], privilegeLog: [] };
    data.productions.push(p);
    return created(productionDetail(ctx.world, matter.id, p));
  },
  productionDelete: (ctx) => {
    const { data } = writeCase(ctx, "evidence.edit");
    const p = requireProduction(data, ctx);
    unproduced(p);
    remove(data.productions, (x) => x === p);
    return ok();
  },
  // Items already in the set are not added twice.
  productionItemsAdd: (ctx) => {
    const { matter, data } = writeCase(ctx, "evidence.edit");
    const p = requireProduction(data, ctx);
    unproduced(p);
    const items = (ctx.input.body.evidenceIds as string[]).map((id) => requireEvidenceItem(ctx.world, matter.id, id));
    const held = new Set(p.items.map((i) => i.evidenceId));
    for (const e of items) {
      if (held.has(e.id)) continue;
      held.add(e.id);
      p.items.push({ id: ctx.world.nextId("pi"), evidenceId: e.id, withheld: false, logReason: null, batesBegin: null, batesEnd: null });
    }
    return json(200, productionDetail(ctx.world, matter.id, p));
  },
  productionItemWithhold: (ctx) => {
    const { matter, data } = writeCase(ctx, "evidence.edit");
    const p = requireProduction(data, ctx);
    unproduced(p);
    const item = byId(p.items, ctx.params.itemId, "production item");
    const body = ctx.input.body;
    if (body.withheld && item.batesBegin !== null) throw conflict(`${item.batesBegin} is already stamped; a stamped document can't be withheld.`);
    item.withheld = body.withheld;
    item.logReason = body.withheld ? body.logReason : null;
    if (body.withheld) {
      item.batesBegin = null;
      item.batesEnd = null;
      if (!p.privilegeLog.some((l) => l.evidenceId === item.evidenceId)) p.privilegeLog.push({ id: ctx.world.nextId("pl"), evidenceId: item.evidenceId, description: null, privilege: null, extra: {} });
    } else {
      remove(p.privilegeLog, (l) => l.evidenceId === item.evidenceId);
    }
    return json(200, productionItem(ctx.world, matter.id, item));
  },
  productionItemDelete: (ctx) => {
    const { data } = writeCase(ctx, "evidence.edit");
    const p = requireProduction(data, ctx);
    unproduced(p);
    const item = byId(p.items, ctx.params.itemId, "production item");
    remove(p.items, (i) => i === item);
    remove(p.privilegeLog, (l) => l.evidenceId === item.evidenceId);
    return ok();
  },
  // The log entry's description and privilege are the entry's own; other keys are kept as sent.
  privilegeLogPatch: (ctx) => {
    const { matter, data } = writeCase(ctx, "evidence.edit");
    const p = requireProduction(data, ctx);
    const entry = byId(p.privilegeLog, ctx.params.entryId, "privilege log entry");
    const body = ctx.input.body;
    if (typeof body !== "object" || body === null || Array.isArray(body)) throw new ApiError(400, "bad_request", "Send the entry's changed fields as an object.");
    const { id: _id, evidenceId: _evidenceId, code: _code, description, privilege, ...extra } = body as Record<string, unknown>;
    if (description !== undefined) {
      if (description !== null && typeof description !== "string") throw new ApiError(400, "bad_request", "description must be text or null.");
      entry.description = description;
    }
    if (privilege !== undefined) {
      if (!PrivilegeEnum.has(privilege)) throw new ApiError(400, "bad_request", `privilege must be one of ${PrivilegeEnum.values.join(", ")}.`);
      entry.privilege = privilege;
    }
    Object.assign(entry.extra, extra);
    return json(200, privilegeLogEntry(ctx.world, matter.id, p, entry));
  },
  // Bates numbers run through the items neither withheld nor stamped, in order, one per page; a
  // number already stamped anywhere in the matter is refused.
  productionStamp: (ctx) => {
    const { matter, data } = writeCase(ctx, "evidence.edit");
    const p = requireProduction(data, ctx);
    unproduced(p);
    const { prefix, width, start } = ctx.input.body;
    const number = (n: number) => `${prefix}${String(n).padStart(width, "0")}`;
    const stamping = p.items.filter((item) => !item.withheld && item.batesBegin === null);
    if (stamping.length === 0) throw conflict("Nothing in the set is left to stamp.");
    const pages = stamping.reduce((sum, item) => sum + pagesOf(evidenceOf(ctx.world, matter.id, item.evidenceId)), 0);
    const used = stampedWithin(data, prefix, start, start + pages - 1, number);
    if (used !== null) throw conflict(`${used} is already stamped in this matter.`);
    let next = start;
    for (const item of stamping) {
      const e = evidenceOf(ctx.world, matter.id, item.evidenceId);
      const pages = pagesOf(e);
      item.batesBegin = number(next);
      item.batesEnd = number(next + pages - 1);
      next += pages;
      if (e) {
        e.batesBegin = item.batesBegin;
        e.batesEnd = item.batesEnd;
        e.productionStatus = "BATES_ASSIGNED";
      }
    }
    return json(200, productionDetail(ctx.world, matter.id, p));
  },
  productionProduce: (ctx) => {
    const { matter, data } = writeCase(ctx, "production.approve");
    const p = requireProduction(data, ctx);
    unproduced(p);
    if (p.items.length === 0) throw conflict("Add documents to the set before producing it.");
    if (p.items.some((i) => !i.withheld && i.batesBegin === null)) throw conflict("Stamp the set with Bates numbers before producing it.");
    const when = ctx.input.body.producedAt;
    p.producedAt = typeof when === "string" ? `${when}T00:00:00Z` : `${ctx.world.stamp().slice(0, 10)}T00:00:00Z`;
    for (const item of p.items) {
      const e = evidenceOf(ctx.world, matter.id, item.evidenceId);
      if (e) e.productionStatus = item.withheld ? "LOGGED" : "PRODUCED";
    }
    return json(200, productionDetail(ctx.world, matter.id, p));
  },
  productionDownload: async (ctx) => {
    const { matter, data } = readCase(ctx, "evidence.download");
    const p = requireProduction(data, ctx);
    return file(await productionArchive(ctx.world, matter.id, p), officeTypes.zip, `${p.name}.zip`);
  },

  pleadings: (ctx) => {
    const { data } = readCase(ctx);
    return json(200, itemList(data.pleadings.map((p) => pleadingSummary(data, p))));
  },
  pleadingGet: (ctx) => {
    const { data } = readCase(ctx);
    const p = byId(data.pleadings, ctx.params.pleadingId, "pleading");
    return json(200, { ...pleadingSummary(data, p), notes: p.notes, paragraphList: [...p.paragraphs].sort((a, b) => a.ordinal - b.ordinal).map((x) => paragraphOf(data, x)) });
  },
  pleadingMatrix: (ctx) => {
    const { matter, data } = readCase(ctx);
    const rows = data.facts.map((f) => matrixRow(ctx.world, matter.id, data, f));
    const withoutFacts = claimParagraphs(data).filter(({ pleading, paragraph }) => pleading.kind === "COMPLAINT" && paragraph.factIds.length === 0).length;
    return json(200, { ...itemList(rows), paragraphsWithoutFacts: withoutFacts });
  },
  pleadingResponses: (ctx) => {
    const { data } = readCase(ctx);
    const defenses = data.pleadings
      .filter((p) => p.kind === "ANSWER")
      .flatMap((answer) => answer.paragraphs.filter((p) => p.defense).map((p) => ({ answer: { id: answer.id, label: answer.title }, id: p.id, number: p.number, text: p.text })));
    return json(200, { ...itemList(responseRows(data)), defenses });
  },
  // Counsel confirms (or corrects) how an answer met an allegation.
  responseConfirm: (ctx) => {
    const { data } = writeCase(ctx, "count.edit");
    const { pleading, paragraph } = requireParagraph(data, ctx);
    const body = ctx.input.body;
    const answer = find(data.pleadings, (p) => p.id === body.answerId && p.respondsToId === pleading.id, "That answer doesn't respond to this pleading.");
    let record = data.responses.find((r) => r.paragraphId === paragraph.id && r.answerId === answer.id);
    if (!record) {
      record = { paragraphId: paragraph.id, answerId: answer.id, answerParagraphId: answer.paragraphs.find((p) => p.answersId === paragraph.id)?.id ?? null, kind: body.kind, confirmed: true, note: null, proposed: null };
      data.responses.push(record);
    } else if (!record.confirmed) {
      // The service's own reading, kept so that removing the confirmation brings it back.
      record.proposed = { kind: record.kind, note: record.note };
    }
    record.kind = body.kind;
    record.confirmed = true;
    if (body.note !== undefined) record.note = body.note;
    return json(200, paragraphResponses(data, paragraph).find((r) => r.pleading.id === answer.id));
  },
  responseUnconfirm: (ctx) => {
    const { data } = writeCase(ctx, "count.edit");
    const { paragraph } = requireParagraph(data, ctx);
    const record = find(data.responses, (r) => r.paragraphId === paragraph.id && r.answerId === ctx.input.query.answerId, "That answer has no response to this paragraph.");
    // Back to the service's own reading, or to none where it had none.
    if (record.confirmed && record.proposed === null) remove(data.responses, (r) => r === record);
    else if (record.confirmed && record.proposed) {
      record.kind = record.proposed.kind;
      record.note = record.proposed.note;
      record.proposed = null;
    }
    record.confirmed = false;
    return ok();
  },
  paragraphCountLink: (ctx) => {
    const { data } = writeCase(ctx, "count.edit");
    const { paragraph } = requireParagraph(data, ctx);
    requireCounts(data, [ctx.input.body.countNumber]);
    paragraph.countNumbers = unique([...paragraph.countNumbers, ctx.input.body.countNumber]);
    return json(200, paragraphOf(data, paragraph));
  },
  paragraphCountUnlink: (ctx) => {
    const { data } = writeCase(ctx, "count.edit");
    const { paragraph } = requireParagraph(data, ctx);
    const n = Number(ctx.params.countNumber);
    if (!paragraph.countNumbers.includes(n)) throw new ApiError(404, "not_found", `Count ${n} isn't linked to this paragraph.`);
    paragraph.countNumbers = paragraph.countNumbers.filter((x) => x !== n);
    return ok();
  },
  paragraphFactLink: (ctx) => {
    const { data } = writeCase(ctx, "fact.edit");
    const { paragraph } = requireParagraph(data, ctx);
    byId(data.facts, ctx.input.body.factId, "fact");
    paragraph.factIds = unique([...paragraph.factIds, ctx.input.body.factId]);
    return json(200, paragraphOf(data, paragraph));
  },
  paragraphFactUnlink: (ctx) => {
    const { data } = writeCase(ctx, "fact.edit");
    const { paragraph } = requireParagraph(data, ctx);
    if (!paragraph.factIds.includes(ctx.params.factId)) throw new ApiError(404, "not_found", "That fact isn't linked to this paragraph.");
    paragraph.factIds = paragraph.factIds.filter((x) => x !== ctx.params.factId);
    return ok();
  },
};
