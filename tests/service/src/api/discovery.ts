// Discovery request sets with their numbered items and answers, and the initial-disclosure draft
// (the matter's one disclosure set, "draft"), assembled from witnesses, evidence, damages and the
// rows counsel adds.

import type { DisclosureDraft, DiscoveryRequestDetail, DiscoveryRequestSummary, RequestStatus } from "../../../../web/model/discovery";
import type { Handlers } from "../contract.ts";
import { ApiError, json } from "../http.ts";
import type { CaseData, RequestRecord } from "../records.ts";
import type { Context } from "../route.ts";
import type { World } from "../state.ts";
import { asDateTime, byId, created, dateTime, find, itemList, notFound, ok, patch, readCase, remove, writeCase } from "./common.ts";
import { visibleEvidence } from "./matters.ts";
import { documentCategories, dollars, subjects, words } from "./reports.ts";

const dayMs = 86_400_000;

function plural(n: number, noun: string): string {
  return `${n} ${noun}${n === 1 ? "" : "s"}`;
}

// The status the service computes: a set not yet served is a draft; one answered shows
// whether objections were all it got; an open one is pending, due within a week, or overdue.
function statusOf(world: World, r: RequestRecord): { status: RequestStatus; statusLabel: string } {
  const answered = r.items.filter((i) => i.response !== null || i.admission !== null).length;
  const objected = r.items.filter((i) => i.objections !== null).length;
  if (r.servedAt === null) return { status: "DRAFT", statusLabel: "Draft" };
  if (r.respondedAt !== null) {
    return objected > 0 && answered < r.items.length ? { status: "OBJECTIONS", statusLabel: `Answered with objections to ${plural(objected, "request")}` } : { status: "ANSWERED", statusLabel: "Answered" };
  }
  if (r.dueAt === null) return { status: "PENDING", statusLabel: "Pending" };
  const today = Math.floor(world.now() / dayMs);
  const due = Math.floor(Date.parse(r.dueAt) / dayMs);
  if (due < today) return { status: "OVERDUE", statusLabel: `Overdue by ${plural(today - due, "day")}` };
  if (due - today <= 7) return { status: "DUE", statusLabel: due === today ? "Due today" : `Due in ${plural(due - today, "day")}` };
  return { status: "PENDING", statusLabel: `Due ${r.dueAt.slice(0, 10)}` };
}

function summary(world: World, r: RequestRecord): DiscoveryRequestSummary {
  return {
    id: r.id,
    direction: r.direction,
    kind: r.kind,
    title: r.title,
    otherParty: r.otherParty,
    servedAt: r.servedAt,
    servedBy: r.servedBy,
    dueAt: r.dueAt,
    respondedAt: r.respondedAt,
    ...statusOf(world, r),
    itemCount: r.items.length,
    answeredCount: r.items.filter((i) => i.response !== null || i.admission !== null).length,
    objectedCount: r.items.filter((i) => i.objections !== null).length,
    documentId: r.documentId,
  };
}

function detail(world: World, r: RequestRecord): DiscoveryRequestDetail {
  return { ...summary(world, r), notes: r.notes, items: [...r.items].sort((a, b) => a.number - b.number) };
}

const kindTitles = { INTERROGATORIES: "Interrogatories", PRODUCTION: "Requests for production", ADMISSION: "Requests for admission" } as const;

function disclosureDraft(world: World, matterId: string, data: CaseData): DisclosureDraft {
  const people = data.people.filter((p) => p.witness && ["DISCOVERABLE_INFORMATION_ONLY", "BOTH", "POTENTIAL_TRIAL_WITNESS"].includes(p.witness.disclosureStatus));
  const withContact = people.filter((p) => p.address || p.email || p.phone);
  const withSubjects = people.filter((p) => subjects(p) !== "");
  const approved = people.filter((p) => p.witness!.attorneyApproved);
  const trial = people.filter((p) => ["POTENTIAL_TRIAL_WITNESS", "BOTH"].includes(p.witness!.disclosureStatus));
  const ready = people.filter((p) => p.witness!.attorneyApproved && (p.address || p.email || p.phone || p.witness!.stance === "CLIENT"));
  const evidence = visibleEvidence(world, matterId).filter((e) => e.privilege === "NON_PRIVILEGED");
  const productionReady = new Set(["ATTORNEY_APPROVED", "BATES_ASSIGNED", "PRODUCED"]);
  const complaintFacts = new Set(data.pleadings.filter((p) => p.kind === "COMPLAINT").flatMap((p) => p.paragraphs.flatMap((x) => x.factIds)));
  const referenced = [...new Set(data.factEvidence.filter((l) => complaintFacts.has(l.factId) && l.relation !== "CONTRADICTS").map((l) => l.evidenceId))];
  const items = visibleEvidence(world, matterId);
  const text = (value: unknown) => (typeof value === "string" ? value : value === undefined || value === null ? "" : String(value));
  return {
    rule: data.disclosure.rule,
    readiness: {
      a: {
        peopleTotal: people.length,
        peopleWithContact: withContact.length,
        peopleWithSubjects: withSubjects.length,
        peopleApproved: approved.length,
        trialWitnesses: trial.length,
        trialWitnessesWithTestimony: trial.filter((p) => p.witness!.expectedTestimony.length > 0).length,
      },
      b: { evidenceTotal: evidence.length, evidenceProductionReady: evidence.filter((e) => productionReady.has(e.productionStatus)).length },
      c: { damagesTotal: data.damages.length, damagesDisclosureReady: data.damages.filter((d) => d.disclosureReady).length },
      d: { indemnityTotal: data.disclosure.insurance.length, indemnityResolved: data.disclosure.insurance.filter((i) => i.status === "LOCATED" || i.status === "DOES_NOT_EXIST").length },
      e: { referencedTotal: referenced.length, referencedResolved: referenced.filter((id) => items.find((e) => e.id === id)?.productionStatus === "PRODUCED").length },
    },
    draft: {
      people: [
        ...ready.map((p) => ({ name: p.fullName, contact: p.witness!.stance === "CLIENT" ? "Contact through counsel" : [p.address, p.email, p.phone].filter(Boolean).join("; "), subjects: subjects(p) })),
        ...data.disclosure.people.map((row) => ({ name: text(row.name), contact: text(row.contact), subjects: text(row.subjects) })),
      ],
      peopleAwaiting: people.length - ready.length,
      documents: [
        ...documentCategories(world, matterId),
        ...data.disclosure.documents.map((row) => ({ category: text(row.category), count: typeof row.count === "number" ? row.count : 0, bates: typeof row.bates === "string" ? row.bates : null })),
      ],
      damages: data.damages
        .filter((d) => d.disclosureReady)
        .map((d) => ({
          category: words(d.category),
          theory: d.theory,
          amount: dollars(d.amountClaimed),
          computation: d.calculation ?? d.formula ?? "",
          support: d.evidenceIds.map((id) => items.find((e) => e.id === id)?.code).filter(Boolean).join(", "),
        })),
      damagesAwaiting: data.damages.filter((d) => !d.disclosureReady).length,
      insurance: data.disclosure.insurance,
    },
  };
}

function requireSet(ctx: Context, data: CaseData) {
  if (ctx.params.setId !== data.disclosure.id) throw notFound("This case has one disclosure set, the draft.");
  return data.disclosure;
}

function rowOf(ctx: Context): Record<string, unknown> {
  const body = ctx.input.body;
  if (typeof body !== "object" || body === null || Array.isArray(body)) throw new ApiError(400, "bad_request", "A disclosure row is an object.");
  const { id: _id, ...row } = body as Record<string, unknown>;
  return row;
}

function addRow(ctx: Context, kind: "people" | "documents", capability: string) {
  const { data } = writeCase(ctx, capability);
  const set = requireSet(ctx, data);
  const row = { id: ctx.world.nextId("dr"), ...rowOf(ctx) };
  set[kind].push(row);
  return created(row);
}

function deleteRow(ctx: Context, kind: "people" | "documents", capability: string) {
  const { data } = writeCase(ctx, capability);
  const set = requireSet(ctx, data);
  find(set[kind], (r) => r.id === ctx.params.rowId, "That row isn't in the disclosure.");
  remove(set[kind], (r) => r.id === ctx.params.rowId);
  return ok();
}

export const discoveryHandlers: Handlers = {
  requests: (ctx) => {
    const { data } = readCase(ctx);
    return json(200, itemList(data.requests.map((r) => summary(ctx.world, r))));
  },
  requestGet: (ctx) => {
    const { data } = readCase(ctx);
    return json(200, detail(ctx.world, byId(data.requests, ctx.params.requestId, "request set")));
  },
  requestCreate: (ctx) => {
    const { data } = writeCase(ctx, "composer.edit");
    const body = ctx.input.body;
    const numbers = new Set<number>();
    for (const item of body.requests) {
      if (numbers.has(item.number)) throw new ApiError(400, "bad_request", `Request number ${item.number} appears twice.`);
      numbers.add(item.number);
    }
    const set: RequestRecord = {
      id: ctx.world.nextId("req"),
      direction: body.direction,
      kind: body.kind,
      title: typeof body.title === "string" && body.title !== "" ? body.title : `${kindTitles[body.kind as keyof typeof kindTitles]} (${body.direction === "SERVED" ? "served" : "received"})`,
      otherParty: body.otherParty ?? null,
      servedAt: dateTime(body.servedAt),
      servedBy: body.servedBy ?? null,
      dueAt: dateTime(body.dueAt),
      respondedAt: null,
      documentId: null,
      notes: null,
      items: body.requests.map((r: { number: number; text: string }) => ({ id: ctx.world.nextId("rqi"), number: r.number, text: r.text, objections: null, response: null, admission: null })),
    };
    data.requests.push(set);
    return created(detail(ctx.world, set));
  },
  requestPatch: (ctx) => {
    const { data } = writeCase(ctx, "composer.edit");
    const set = byId(data.requests, ctx.params.requestId, "request set");
    patch(set, ctx.input.body, { servedAt: asDateTime("servedAt"), dueAt: asDateTime("dueAt"), respondedAt: asDateTime("respondedAt") });
    return json(200, detail(ctx.world, set));
  },
  requestDelete: (ctx) => {
    const { data } = writeCase(ctx, "composer.edit");
    byId(data.requests, ctx.params.requestId, "request set");
    remove(data.requests, (r) => r.id === ctx.params.requestId);
    return ok();
  },
  // Appended requests take the numbers after the last one.
  requestItemsAppend: (ctx) => {
    const { data } = writeCase(ctx, "composer.edit");
    const set = byId(data.requests, ctx.params.requestId, "request set");
    let number = set.items.reduce((max, i) => Math.max(max, i.number), 0);
    for (const item of ctx.input.body.items as { text: string }[]) {
      number += 1;
      set.items.push({ id: ctx.world.nextId("rqi"), number, text: item.text, objections: null, response: null, admission: null });
    }
    return created(detail(ctx.world, set));
  },
  requestItemPatch: (ctx) => {
    const { data } = writeCase(ctx, "composer.edit");
    const set = byId(data.requests, ctx.params.requestId, "request set");
    const item = byId(set.items, ctx.params.itemId, "request");
    patch(item, ctx.input.body);
    return json(200, item);
  },
  requestItemDelete: (ctx) => {
    const { data } = writeCase(ctx, "composer.edit");
    const set = byId(data.requests, ctx.params.requestId, "request set");
    byId(set.items, ctx.params.itemId, "request");
    remove(set.items, (i) => i.id === ctx.params.itemId);
    return ok();
  },
  disclosures: (ctx) => {
    const { matter, data } = readCase(ctx);
    return json(200, disclosureDraft(ctx.world, matter.id, data));
  },
  disclosurePersonAdd: (ctx) => addRow(ctx, "people", "person.edit"),
  disclosureDocumentAdd: (ctx) => addRow(ctx, "documents", "evidence.edit"),
  disclosurePersonDelete: (ctx) => deleteRow(ctx, "people", "person.edit"),
  disclosureDocumentDelete: (ctx) => deleteRow(ctx, "documents", "evidence.edit"),
};
