// The proof of a matter: timeline events, transactions, damages with their calculation inputs,
// and the case graph that draws witnesses, evidence, facts and counts with their links.

import type { CaseGraphData, Damage, TimelineEvent, Transaction } from "../../../../web/model/chronology";
import type { Handlers } from "../contract.ts";
import { json } from "../http.ts";
import type { CaseData, DamageRecord, EventRecord, TransactionRecord } from "../records.ts";
import type { World } from "../state.ts";
import { factCounts } from "./claims.ts";
import { factLinks } from "./facts.ts";
import {
  asDateTime,
  bump,
  byId,
  checkVersion,
  countRefs,
  created,
  dateTime,
  demand,
  evidenceIdsOf,
  evidenceOf,
  factLabel,
  find,
  itemList,
  labels,
  nextCode,
  ok,
  patch,
  personLabel,
  readCase,
  remove,
  requireCounts,
  unique,
  writeCase,
} from "./common.ts";

const months = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

// The date as shown, at the precision the record knows it.
export function displayDate(when: string | null, precision: EventRecord["precision"]): string {
  if (when === null || precision === "UNKNOWN") return "Date unknown";
  const date = new Date(when);
  const day = date.getUTCDate();
  const month = months[date.getUTCMonth()];
  const year = date.getUTCFullYear();
  if (precision === "YEAR") return String(year);
  if (precision === "MONTH") return `${month} ${year}`;
  if (precision === "DAY") return `${day} ${month} ${year}`;
  return `${day} ${month} ${year}, ${when.slice(11, 16)} UTC`;
}

// Chronology records name their evidence by code alone: the views send the labels back as
// `evidenceCodes`, so a label must be a code the service knows.
function evidenceLabels(world: World, matterId: string, ids: string[]): { id: string; label: string }[] {
  return ids.flatMap((id) => {
    const item = evidenceOf(world, matterId, id);
    return item ? [{ id: item.id, label: item.code }] : [];
  });
}

function timelineEvent(world: World, matterId: string, data: CaseData, e: EventRecord): TimelineEvent {
  return {
    id: e.id,
    occurredAt: e.occurredAt,
    endAt: e.endAt,
    precision: e.precision,
    displayDate: displayDate(e.occurredAt, e.precision),
    title: e.title,
    description: e.description,
    sourceNote: e.sourceNote,
    aiGenerated: e.aiGenerated,
    confirmed: e.confirmed,
    dateConflicts: e.dateConflicts,
    counts: countRefs(data, e.countNumbers),
    facts: labels(e.factIds, (id) => factLabel(data, id)),
    people: labels(e.peopleIds, (id) => personLabel(data, id)),
    evidence: evidenceLabels(world, matterId, e.evidenceIds),
    transactions: labels(e.transactionIds, (id) => {
      const t = data.transactions.find((x) => x.id === id);
      return t ? { id: t.id, label: `${t.code} ${t.purpose ?? t.kind}` } : null;
    }),
  };
}

function transactionOf(world: World, matterId: string, data: CaseData, t: TransactionRecord): Transaction {
  const { evidenceIds, factIds, countNumbers, ...fields } = t;
  const people = unique([t.senderId, t.receiverId].filter((id): id is string => id !== null));
  return {
    ...fields,
    evidence: evidenceLabels(world, matterId, evidenceIds),
    facts: labels(factIds, (id) => factLabel(data, id)),
    people: labels(people, (id) => personLabel(data, id)),
    counts: countRefs(data, countNumbers),
  };
}

function damageOf(world: World, matterId: string, data: CaseData, d: DamageRecord): Damage {
  const { evidenceIds, witnessIds, countNumbers, inputs, ...fields } = d;
  return {
    ...fields,
    counts: countRefs(data, countNumbers),
    evidence: evidenceLabels(world, matterId, evidenceIds),
    witnesses: labels(witnessIds, (id) => personLabel(data, id)),
    inputs: [...inputs]
      .sort((a, b) => a.ordinal - b.ordinal)
      .map(({ evidenceId, ...input }) => ({ ...input, evidence: evidenceId === null ? null : (evidenceLabels(world, matterId, [evidenceId])[0] ?? null) })),
  };
}

function sortedTimeline(data: CaseData): EventRecord[] {
  return [...data.timeline].sort((a, b) => (a.occurredAt ?? "9999").localeCompare(b.occurredAt ?? "9999") || a.id.localeCompare(b.id));
}

function requirePeople(data: CaseData, ids: string[]): void {
  for (const id of ids) byId(data.people, id, "person");
}

function requireInput(damage: DamageRecord, ordinal: string) {
  const n = Number(ordinal);
  return find(damage.inputs, (i) => i.ordinal === n, `Input ${n} isn't part of ${damage.code}.`);
}

// An input keeps its ordinal for life: a free one asked for is kept, else the next above the
// highest, so the ordinals a client holds still name the same inputs after a delete.
function freeOrdinal(damage: DamageRecord, asked: unknown): number {
  const taken = new Set(damage.inputs.map((i) => i.ordinal));
  if (typeof asked === "number" && !taken.has(asked)) return asked;
  return Math.max(0, ...taken) + 1;
}

// The body's evidence code of an input, as the input's evidence id.
function inputEvidence(world: World, matterId: string, code: unknown): string | null {
  return typeof code === "string" && code !== "" ? evidenceIdsOf(world, matterId, [code])[0] : null;
}

export function caseGraph(world: World, matterId: string, data: CaseData): CaseGraphData {
  const nodes: CaseGraphData["nodes"] = [];
  const edges: CaseGraphData["edges"] = [];
  for (const count of [...data.counts].sort((a, b) => a.number - b.number)) {
    nodes.push({ id: `count:${count.number}`, kind: "COUNT", label: `Count ${count.number}`, sublabel: count.title, ref: { kind: "count", id: String(count.number) } });
  }
  const seen = new Set<string>();
  const links = factLinks(data);
  for (const fact of data.facts) {
    nodes.push({ id: `fact:${fact.id}`, kind: "FACT", label: fact.code, sublabel: fact.statement, ref: { kind: "fact", id: fact.id } });
    for (const n of factCounts(data, fact)) edges.push({ from: `fact:${fact.id}`, to: `count:${n}`, relation: "SUPPORTS", label: null });
    for (const link of links.evidence.get(fact.id) ?? []) {
      const item = evidenceOf(world, matterId, link.evidenceId);
      if (!item) continue;
      if (!seen.has(item.id)) nodes.push({ id: `evidence:${item.id}`, kind: "EVIDENCE", label: item.code, sublabel: item.title, ref: { kind: "evidence", id: item.id } });
      seen.add(item.id);
      edges.push({ from: `evidence:${item.id}`, to: `fact:${fact.id}`, relation: link.relation, label: link.pinCite });
    }
    for (const link of links.witnesses.get(fact.id) ?? []) {
      const who = links.people.get(link.personId);
      if (!who) continue;
      if (!seen.has(who.id)) nodes.push({ id: `person:${who.id}`, kind: "PERSON", label: who.fullName, sublabel: who.role, ref: { kind: "witness", id: who.id } });
      seen.add(who.id);
      edges.push({ from: `person:${who.id}`, to: `fact:${fact.id}`, relation: link.relation, label: link.basis.toLowerCase().replace(/_/g, " ") });
    }
  }
  return { nodes, edges };
}

export const chronologyHandlers: Handlers = {
  timeline: (ctx) => {
    const { matter, data } = readCase(ctx);
    return json(200, itemList(sortedTimeline(data).map((e) => timelineEvent(ctx.world, matter.id, data, e))));
  },
  timelineCreate: (ctx) => {
    const { matter, data } = writeCase(ctx, "timeline.edit");
    const body = ctx.input.body;
    const evidenceIds = body.evidenceCodes ? evidenceIdsOf(ctx.world, matter.id, body.evidenceCodes) : [];
    requirePeople(data, body.peopleIds ?? []);
    const event: EventRecord = {
      id: ctx.world.nextId("tl"),
      occurredAt: dateTime(body.occurredAt),
      endAt: null,
      precision: body.precision ?? (typeof body.occurredAt === "string" ? "DAY" : "UNKNOWN"),
      title: body.title,
      description: body.description ?? null,
      sourceNote: body.sourceNote ?? null,
      aiGenerated: false,
      confirmed: body.confirmed ?? true,
      dateConflicts: [],
      countNumbers: [],
      factIds: [],
      peopleIds: unique(body.peopleIds ?? []),
      evidenceIds: unique(evidenceIds),
      transactionIds: [],
    };
    data.timeline.push(event);
    return created(timelineEvent(ctx.world, matter.id, data, event));
  },
  timelinePatch: (ctx) => {
    const { matter, data } = writeCase(ctx, "timeline.edit");
    const event = byId(data.timeline, ctx.params.eventId, "event");
    const body = ctx.input.body;
    if (body.peopleIds) requirePeople(data, body.peopleIds);
    patch(event, body, {
      occurredAt: asDateTime("occurredAt"),
      evidenceCodes: (codes) => ["evidenceIds", unique(evidenceIdsOf(ctx.world, matter.id, codes as string[]))],
      peopleIds: (ids) => ["peopleIds", unique(ids as string[])],
    });
    return json(200, timelineEvent(ctx.world, matter.id, data, event));
  },
  timelineDelete: (ctx) => {
    const { data } = writeCase(ctx, "timeline.edit");
    byId(data.timeline, ctx.params.eventId, "event");
    remove(data.timeline, (e) => e.id === ctx.params.eventId);
    return ok();
  },

  transactions: (ctx) => {
    const { matter, data } = readCase(ctx);
    const rows = [...data.transactions].sort((a, b) => a.code.localeCompare(b.code));
    return json(200, itemList(rows.map((t) => transactionOf(ctx.world, matter.id, data, t))));
  },
  transactionGet: (ctx) => {
    const { matter, data } = readCase(ctx);
    return json(200, transactionOf(ctx.world, matter.id, data, byId(data.transactions, ctx.params.transactionId, "transaction")));
  },
  transactionCreate: (ctx) => {
    const { matter, data } = writeCase(ctx, "transaction.edit");
    const { evidenceCodes, occurredAt, ...body } = ctx.input.body;
    const t: TransactionRecord = {
      id: ctx.world.nextId("tx"),
      code: nextCode(data.transactions.map((x) => x.code), "TX-", 3),
      kind: body.kind,
      status: body.status,
      occurredAt: dateTime(occurredAt),
      dateNote: null,
      amount: null,
      convertedAmount: null,
      currency: null,
      convertedCurrency: null,
      senderId: null,
      senderText: null,
      receiverId: null,
      receiverText: null,
      senderWallet: null,
      receiverWallet: null,
      txHash: null,
      chain: null,
      exchange: null,
      bank: null,
      accountRef: null,
      purpose: null,
      notes: null,
      evidenceIds: evidenceCodes ? unique(evidenceIdsOf(ctx.world, matter.id, evidenceCodes)) : [],
      factIds: [],
      countNumbers: [],
      version: "1",
    };
    patch(t, body);
    data.transactions.push(t);
    return created(transactionOf(ctx.world, matter.id, data, t));
  },
  transactionPatch: (ctx) => {
    const { matter, data } = writeCase(ctx, "transaction.edit");
    const t = byId(data.transactions, ctx.params.transactionId, "transaction");
    checkVersion(t, ctx.input.body, t.code);
    patch(t, ctx.input.body, {
      occurredAt: asDateTime("occurredAt"),
      evidenceCodes: (codes) => ["evidenceIds", unique(evidenceIdsOf(ctx.world, matter.id, codes as string[]))],
    });
    bump(t);
    return json(200, transactionOf(ctx.world, matter.id, data, t));
  },
  transactionDelete: (ctx) => {
    const { data } = writeCase(ctx, "transaction.edit");
    byId(data.transactions, ctx.params.transactionId, "transaction");
    remove(data.transactions, (t) => t.id === ctx.params.transactionId);
    for (const e of data.timeline) e.transactionIds = e.transactionIds.filter((id) => id !== ctx.params.transactionId);
    return ok();
  },

  damages: (ctx) => {
    const { matter, data } = readCase(ctx);
    return json(200, itemList(data.damages.map((d) => damageOf(ctx.world, matter.id, data, d))));
  },
  damageGet: (ctx) => {
    const { matter, data } = readCase(ctx);
    return json(200, damageOf(ctx.world, matter.id, data, byId(data.damages, ctx.params.damageId, "damage")));
  },
  damageCreate: (ctx) => {
    const { matter, data } = writeCase(ctx, "damages.edit");
    const body = ctx.input.body;
    requireCounts(data, body.countNumbers);
    if (typeof body.claimantId === "string") byId(data.people, body.claimantId, "person");
    const d: DamageRecord = {
      id: ctx.world.nextId("dmg"),
      code: nextCode(data.damages.map((x) => x.code), "DMG-", 3),
      category: body.category,
      claimantId: body.claimantId ?? null,
      claimantText: body.claimantText ?? null,
      theory: body.theory,
      calculation: null,
      formula: null,
      amountClaimed: null,
      amountMin: null,
      amountMax: null,
      currency: "USD",
      calculatedAt: null,
      assumptions: null,
      expertNeeded: body.expertNeeded,
      attorneyApproved: false,
      disclosureReady: false,
      notes: body.notes ?? null,
      countNumbers: unique(body.countNumbers),
      evidenceIds: [],
      witnessIds: [],
      inputs: [],
      version: "1",
    };
    data.damages.push(d);
    return created(damageOf(ctx.world, matter.id, data, d));
  },
  damagePatch: (ctx) => {
    const { matter, data } = writeCase(ctx, "damages.edit");
    const d = byId(data.damages, ctx.params.damageId, "damage");
    const body = ctx.input.body;
    checkVersion(d, body, d.code);
    if (body.countNumbers) requireCounts(data, body.countNumbers);
    if (body.amountClaimed !== undefined || body.calculation !== undefined || body.formula !== undefined) d.calculatedAt = ctx.world.stamp();
    patch(d, body, { countNumbers: (n) => ["countNumbers", unique(n as number[])] });
    bump(d);
    return json(200, damageOf(ctx.world, matter.id, data, d));
  },
  // Damages already approved are deleted only by someone who may approve them.
  damageDelete: (ctx) => {
    const { matter, data } = writeCase(ctx, "damages.edit");
    const d = byId(data.damages, ctx.params.damageId, "damage");
    if (d.attorneyApproved) demand(ctx, matter, "damages.approve");
    remove(data.damages, (x) => x.id === d.id);
    return ok();
  },
  damageInputCreate: (ctx) => {
    const { matter, data } = writeCase(ctx, "damages.edit");
    const d = byId(data.damages, ctx.params.damageId, "damage");
    const body = ctx.input.body;
    const evidenceId = inputEvidence(ctx.world, matter.id, body.evidenceCode);
    const at = freeOrdinal(d, body.ordinal);
    d.inputs.push({ ordinal: at, label: body.label, value: body.value, unit: body.unit ?? null, evidenceId, note: body.note ?? null });
    bump(d);
    return created(damageOf(ctx.world, matter.id, data, d));
  },
  damageInputPatch: (ctx) => {
    const { matter, data } = writeCase(ctx, "damages.edit");
    const d = byId(data.damages, ctx.params.damageId, "damage");
    const input = requireInput(d, ctx.params.ordinal);
    patch(input, ctx.input.body, { evidenceCode: (code) => ["evidenceId", inputEvidence(ctx.world, matter.id, code)] });
    bump(d);
    return json(200, damageOf(ctx.world, matter.id, data, d));
  },
  damageInputDelete: (ctx) => {
    const { matter, data } = writeCase(ctx, "damages.edit");
    const d = byId(data.damages, ctx.params.damageId, "damage");
    const input = requireInput(d, ctx.params.ordinal);
    remove(d.inputs, (i) => i === input);
    bump(d);
    return json(200, damageOf(ctx.world, matter.id, data, d));
  },
  damageApprove: (ctx) => {
    const { matter, data } = writeCase(ctx, "damages.approve");
    const d = byId(data.damages, ctx.params.damageId, "damage");
    d.attorneyApproved = ctx.input.body.attorneyApproved;
    d.disclosureReady = ctx.input.body.disclosureReady;
    bump(d);
    return json(200, damageOf(ctx.world, matter.id, data, d));
  },
  graph: (ctx) => {
    const { matter, data } = readCase(ctx);
    // Nothing of the graph depends on who reads it, once they may read the case.
    return ctx.world.keptUntilChanged(`graph:${matter.id}`, () => json(200, caseGraph(ctx.world, matter.id, data)));
  },
};

