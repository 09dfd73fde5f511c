// Opening a matter in a firm (from a read pleading or from the form), reading a pleading of a
// matter into proposed case data as a server-sent event stream, and applying a chosen part of
// what a reading proposed.

import type { ReadingProposal } from "../../../../web/model/newMatter";
import type { Handlers } from "../contract.ts";
import type { DemoMatter } from "../demo.ts";
import { json } from "../http.ts";
import type { CaseData, IngestionRecord } from "../records.ts";
import type { Context } from "../route.ts";
import { firmToOpenIn } from "./account.ts";
import { eventStream } from "./assistant.ts";
import { isImage, readableText } from "./caption.ts";
import { caseLook, readPleading } from "./reading.ts";
import { byId, conflict, created, demand, notFound, readCase, unique, writeCase } from "./common.ts";
import { newFact } from "./facts.ts";
import { evidenceBytes, matterSummary, requireOpen } from "./matters.ts";

type Proposal = ReadingProposal;

function emptyApplied(): NonNullable<IngestionRecord["applied"]> {
  return { caseDetails: [], paragraphs: 0, parties: 0, counts: 0, elements: 0, people: 0, facts: 0, dates: 0, referenced: 0 };
}

interface Picks {
  caseDetails: boolean;
  pleading: boolean;
  referenced: boolean;
  parties: string[];
  counts: number[];
  people: string[];
  facts: number[];
  dates: number[];
}

// Adds the picked findings of a reading to the case, leaving out what the case already holds.
function apply(ctx: Context, matter: DemoMatter, data: CaseData, proposal: Proposal, picks: Picks) {
  const applied = emptyApplied();
  for (const name of unique(picks.parties)) {
    const party = proposal.parties.find((p) => p.name === name);
    if (!party || data.parties.some((p) => p.name.toLowerCase() === name.toLowerCase())) continue;
    data.parties.push({ id: ctx.world.nextId("pty"), name: party.name, kind: /\b(inc|llc|ltd|corp|company|co)\b\.?/i.test(party.name) ? "ENTITY" : "INDIVIDUAL", role: party.role as CaseData["parties"][number]["role"], personId: null });
    applied.parties += 1;
  }
  for (const number of unique(picks.counts)) {
    const count = proposal.counts.find((c) => c.number === number);
    if (!count || data.counts.some((c) => c.number === number)) continue;
    data.counts.push({ id: ctx.world.nextId("count"), number, title: count.title, claimText: count.title, assertedBy: proposal.parties.filter((p) => p.role === "PLAINTIFF").map((p) => p.name), assertedAgainst: count.against, alternativeTo: null, theory: null, notes: null, assessment: null });
    applied.counts += 1;
  }
  for (const name of unique(picks.people)) {
    const who = proposal.people.find((p) => p.fullName === name);
    if (!who || data.people.some((p) => p.fullName === name)) continue;
    data.people.push({ id: ctx.world.nextId("per"), fullName: who.fullName, initials: null, role: who.role, organization: null, partyRoles: [], identity: "UNVERIFIED", aliases: [], email: null, phone: null, address: null, verificationSource: null, pseudonymRequired: false, notes: null, version: "1", witness: null });
    applied.people += 1;
  }
  for (const index of unique(picks.facts)) {
    const fact = proposal.facts[index];
    if (!fact || data.facts.some((f) => f.statement === fact.statement)) continue;
    newFact(ctx, data, { statement: fact.statement });
    applied.facts += 1;
  }
  for (const index of unique(picks.dates)) {
    const date = proposal.dates[index];
    if (!date) continue;
    data.timeline.push({ id: ctx.world.nextId("tl"), occurredAt: date.iso ? `${date.iso}T00:00:00Z` : null, endAt: null, precision: date.iso ? "DAY" : "UNKNOWN", title: date.title, description: null, sourceNote: `From the pleading, paragraph ${date.paragraphs.join(", ")}`, aiGenerated: true, confirmed: false, dateConflicts: [], countNumbers: [], factIds: [], peopleIds: [], evidenceIds: [], transactionIds: [] });
    applied.dates += 1;
  }
  if (picks.caseDetails) applied.caseDetails = ["court", "caseNumber"].filter((key) => matter[key as "court" | "caseNumber"] !== null);
  return applied;
}

export const newMatterHandlers: Handlers = {
  matterCreate: (ctx) => {
    const { world, session } = ctx;
    const firm = firmToOpenIn(ctx);
    const body = ctx.input.body;
    const fromPleading = body.from === "pleading";
    const prefix = (fromPleading ? "" : body.evidencePrefix) || body.name.replace(/[^A-Za-z]/g, "").slice(0, 3).toUpperCase() || "EV";
    const matter: DemoMatter = {
      id: world.nextId("mat"),
      firmId: firm.id,
      name: body.name,
      caption: fromPleading ? `${body.plaintiffs} v. ${body.defendants}` : (body.caption ?? body.name),
      court: fromPleading ? body.court : (body.court ?? null),
      caseNumber: fromPleading ? body.caseNumber : (body.caseNumber ?? null),
      practiceArea: fromPleading ? "LITIGATION" : (body.practiceArea ?? "LITIGATION"),
      closedAt: null,
      description: fromPleading ? null : (body.description ?? null),
      filedAt: fromPleading ? null : body.filedAt ? `${body.filedAt}T00:00:00Z` : null,
      judge: fromPleading ? body.judge : (body.judge ?? null),
      evidencePrefix: prefix,
      clientId: world.nextId("cli"),
      members: { [session.userId]: "LEAD_ATTORNEY" },
    };
    world.seed.matters.push(matter);
    const data = world.caseData(matter.id);
    if (fromPleading) {
      const ours = body.side === "PLAINTIFF";
      data.parties.push(
        { id: world.nextId("pty"), name: body.plaintiffs, kind: "ENTITY", role: "PLAINTIFF", personId: null },
        { id: world.nextId("pty"), name: body.defendants, kind: "ENTITY", role: "DEFENDANT", personId: null },
      );
      data.client = ours ? body.plaintiffs : body.defendants;
      data.juryDemand = body.juryDemand;
    } else {
      data.client = body.newClient ?? null;
    }
    return created(matterSummary(world, matter, session.userId));
  },
  // Review mode only proposes; apply mode also writes what it found to the case. A scan is
  // recognised first ("ocr"). A reading the control API scripted answers in its place.
  pleadingRead: async (ctx) => {
    const { matter, data } = readCase(ctx);
    requireOpen(matter);
    demand(ctx, matter, "count.edit");
    if (matter.practiceArea !== "LITIGATION") throw conflict("Pleadings are read in only for litigation matters.");
    const item = byId(ctx.world.evidence.filter((e) => e.matterId === matter.id && !e.screened), ctx.params.evidenceId, "document");
    const review = ctx.input.query.mode === "review";
    const script = ctx.world.readingScript;
    ctx.world.readingScript = null;
    if (script?.events) return eventStream(ctx.world, script.events, script.intervalMs);
    const bytes = item.location === "TAMBERON" ? await evidenceBytes(item) : Buffer.alloc(0);
    const scan = item.mimeType.startsWith("image/") || isImage(bytes);
    const reading = readPleading(data, item.id, scan ? "" : readableText(bytes));
    const ingestion: IngestionRecord = {
      ingestionId: ctx.world.nextId("ing"),
      status: "REVIEW",
      kind: item.evidenceType === "PLEADING" ? item.title.toLowerCase() : "document",
      filename: item.filename,
      evidenceId: item.id,
      createdAt: ctx.world.stamp(),
      proposal: reading.proposal,
      notes: reading.paragraphs.length === 0 ? ["No numbered paragraphs were found."] : [],
      applied: null,
    };
    data.ingestions.push(ingestion);
    const events: [string, unknown][] = [
      ...(scan ? [["stage", { stage: "ocr" }] as [string, unknown]] : []),
      ["parsed", { paragraphs: reading.paragraphs, headings: reading.headings, money: reading.money }],
      ...reading.parts.map((part): [string, unknown] => ["part", part]),
    ];
    if (script?.ending === "error") {
      events.push(["error", { error: script.error ?? "The reading failed." }]);
      return eventStream(ctx.world, events);
    }
    if (script?.ending === "none") return eventStream(ctx.world, events);
    const done: Record<string, unknown> = { ingestionId: ingestion.ingestionId, proposal: reading.proposal, referenced: reading.referenced };
    if (!review) {
      events.push(["stage", { stage: "saving" }]);
      const p = reading.proposal;
      ingestion.applied = apply(ctx, matter, data, p, {
        caseDetails: true,
        pleading: true,
        referenced: reading.referenced.length > 0,
        parties: p.parties.map((x) => x.name),
        counts: p.counts.map((c) => c.number),
        people: p.people.map((x) => x.fullName),
        facts: p.facts.map((_, i) => i),
        dates: p.dates.map((_, i) => i),
      });
      ingestion.status = "APPLIED";
      done.look = caseLook(reading);
    }
    events.push(["done", done]);
    return eventStream(ctx.world, events);
  },
  ingestionApply: (ctx) => {
    const { matter, data } = writeCase(ctx, "count.edit");
    const ingestion = data.ingestions.find((i) => i.ingestionId === ctx.params.ingestionId);
    if (!ingestion) throw notFound("That reading isn't in this case.");
    if (ingestion.status !== "REVIEW") throw conflict("This reading was already applied or set aside.");
    ingestion.applied = apply(ctx, matter, data, ingestion.proposal as Proposal, ctx.input.body.picks);
    if (ctx.input.body.picks.pleading) ingestion.applied.paragraphs = (ingestion.proposal as Proposal).facts.length;
    ingestion.status = "APPLIED";
    return json(200, ingestion);
  },
};
