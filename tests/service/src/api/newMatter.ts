// Opening a matter in a firm (from a read pleading or from the form), reading a pleading of a
// matter into proposed case data as a server-sent event stream, and applying a chosen part of
// what a reading proposed.

import type { Handlers } from "../contract.ts";
import type { DemoMatter } from "../demo.ts";
import { ApiError, json } from "../http.ts";
import type { CaseData, IngestionRecord } from "../records.ts";
import type { Context } from "../route.ts";
import type { World } from "../state.ts";
import { eventStream } from "./assistant.ts";
import { readableText } from "./caption.ts";
import { byId, conflict, created, demand, notFound, readCase, unique, writeCase } from "./common.ts";
import { newFact } from "./facts.ts";
import { evidenceBytes, matterSummary, requireOpen } from "./matters.ts";

const romans: Record<string, number> = { I: 1, II: 2, III: 3, IV: 4, V: 5, VI: 6, VII: 7, VIII: 8, IX: 9, X: 10 };

interface Proposal {
  parties: { name: string; role: string }[];
  counts: { index: number; number: number | null; title: string; against: string[] }[];
  people: { fullName: string; role: string | null }[];
  facts: { statement: string; paragraphs: string[] }[];
  dates: { title: string; iso: string | null; display: string; paragraphs: string[] }[];
}

// What a pleading says, as far as the service reads it: the matter's own record of the pleading
// when there is one, else the numbered lines and count headings of its text.
function readPleading(data: CaseData, evidenceId: string, text: string) {
  const known = data.pleadings.find((p) => p.evidenceId === evidenceId);
  const lines = text.split(/\r?\n/).map((l) => l.trim()).filter(Boolean);
  const paragraphs = known
    ? known.paragraphs.filter((p) => !p.defense).map((p) => ({ n: p.number, text: p.text }))
    : lines.flatMap((l) => {
        const m = /^(\d+)\.\s+(.*)$/.exec(l);
        return m ? [{ n: m[1], text: m[2] }] : [];
      });
  const headings = lines.flatMap((l) => {
    const m = /^Count\s+([IVX]+|\d+)\s*[-–—:]\s*(.+)$/i.exec(l);
    if (!m) return [];
    const number = romans[m[1].toUpperCase()] ?? Number(m[1]);
    return [{ number, title: m[2].trim(), first: paragraphs[0]?.n ?? null }];
  });
  const money = paragraphs.flatMap((p) => [...p.text.matchAll(/\$[\d,]+(?:\.\d{2})?/g)].map((m) => ({ amount: m[0], paragraph: p.n })));
  const caption = lines.find((l) => /\bv\.\s/i.test(l)) ?? "";
  const sides = /^(.+?),?\s+Plaintiffs?,?\s+v\.?\s+(.+?),?\s+Defendants?\.?$/i.exec(caption);
  const parties = sides
    ? [
        { name: sides[1], role: "PLAINTIFF" },
        { name: sides[2], role: "DEFENDANT" },
      ]
    : data.parties.map((p) => ({ name: p.name, role: p.role }));
  const months = ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"];
  const dates = paragraphs.flatMap((p) =>
    [...p.text.matchAll(/\b(\d{1,2}) (January|February|March|April|May|June|July|August|September|October|November|December) (\d{4})\b/g)].map((m) => ({
      title: p.text.length > 80 ? `${p.text.slice(0, 77)}...` : p.text,
      iso: `${m[3]}-${String(months.indexOf(m[2]) + 1).padStart(2, "0")}-${m[1].padStart(2, "0")}`,
      display: m[0],
      paragraphs: [p.n],
    })),
  );
  const defendants = parties.filter((p) => p.role === "DEFENDANT").map((p) => p.name);
  const proposal: Proposal = {
    parties,
    counts: headings.map((h, i) => ({ index: i + 1, number: h.number, title: h.title, against: defendants })),
    people: [],
    facts: paragraphs.filter((p) => !/jurisdiction|is an? .*(corporation|company)/i.test(p.text)).map((p) => ({ statement: p.text, paragraphs: [p.n] })),
    dates,
  };
  return { paragraphs, headings, money, proposal };
}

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

function firmFor(world: World, ctx: Context) {
  const firm = world.seed.firms.find((f) => f.id === ctx.params.firmId);
  const member = firm && world.firmMembers.some((m) => m.id === ctx.session.userId && m.firmId === firm.id && m.active);
  if (!firm || !member) throw notFound("That firm wasn't found.");
  if (!firm.canOpenCases) throw new ApiError(403, "forbidden", "You can't open cases in this firm.");
  return firm;
}

export const newMatterHandlers: Handlers = {
  matterCreate: (ctx) => {
    const { world, session } = ctx;
    const firm = firmFor(world, ctx);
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
  // Review mode only proposes; apply mode also writes what it found to the case.
  pleadingRead: async (ctx) => {
    const { matter, data } = readCase(ctx);
    requireOpen(matter);
    demand(ctx, matter, "count.edit");
    if (matter.practiceArea !== "LITIGATION") throw conflict("Pleadings are read in only for litigation matters.");
    const item = byId(ctx.world.evidence.filter((e) => e.matterId === matter.id && !e.screened), ctx.params.evidenceId, "document");
    const review = ctx.input.query.mode === "review";
    const text = item.location === "TAMBERON" ? readableText(await evidenceBytes(item)) : "";
    const reading = readPleading(data, item.id, text);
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
    const parts: [string, unknown][] = [
      ...reading.proposal.parties.map((p) => ["part", { type: "party", ...p }] as [string, unknown]),
      ...reading.proposal.counts.flatMap((c) => [
        ["part", { type: "count", index: c.index, number: c.number, title: c.title }] as [string, unknown],
        ["part", { type: "against", index: c.index, against: c.against }] as [string, unknown],
      ]),
      ...reading.proposal.facts.map((f) => ["part", { type: "fact", ...f }] as [string, unknown]),
      ...reading.proposal.dates.map((d) => ["part", { type: "date", ...d }] as [string, unknown]),
    ];
    const done: Record<string, unknown> = { ingestionId: ingestion.ingestionId, proposal: reading.proposal, referenced: [] };
    const events: [string, unknown][] = [["parsed", { paragraphs: reading.paragraphs, headings: reading.headings, money: reading.money }], ...parts];
    if (!review) {
      events.push(["stage", { stage: "saving" }]);
      const p = reading.proposal;
      ingestion.applied = apply(ctx, matter, data, p, {
        caseDetails: true,
        pleading: true,
        referenced: false,
        parties: p.parties.map((x) => x.name),
        counts: p.counts.flatMap((c) => (c.number === null ? [] : [c.number])),
        people: p.people.map((x) => x.fullName),
        facts: p.facts.map((_, i) => i),
        dates: p.dates.map((_, i) => i),
      });
      ingestion.status = "APPLIED";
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
