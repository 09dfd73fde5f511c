// Agent runs and their jobs, and the review queue of what agents suggest. A job moves on one step
// each time it is read (queued, running, done), so a client polling it sees it through; when it
// is done it has left its findings in the review queue.

import type { Suggestion } from "../../../../web/model/assistant";
import type { Handlers } from "../contract.ts";
import { json } from "../http.ts";
import type { AgentJobRecord, CaseData, SuggestionRecord } from "../records.ts";
import type { Context } from "../route.ts";
import { byId, conflict, created, evidenceIdsOf, noContent, page, readCase, unique, writeCase } from "./common.ts";
import { newFact } from "./facts.ts";

// What each agent looks for, and the finding it leaves when it runs.
const agents: Record<string, { noun: string; fails?: string; finding?: (data: CaseData) => Omit<SuggestionRecord, "id" | "createdAt" | "status" | "held" | "reviewedBy" | "reviewedAt" | "reviewNote"> }> = {
  CONTRADICTION: {
    noun: "contradictions",
    finding: () => ({
      agent: "CONTRADICTION",
      kind: "CONTRADICTION",
      title: "Keefe's text messages put the outage at two days; the throughput sheet counts three weeks",
      rationale: "HFS-0016 says line 3 would be down 'two days at least'; HFS-0018 counts downtime across weeks 45 to 47.",
      payload: { statementA: "Line 3 is down two days at least.", statementB: "Line 3 downtime over three weeks.", severity: "MEDIUM" },
      citations: [
        { kind: "EVIDENCE", id: "ev_hfs_0016", label: "HFS-0016 Text messages: Keefe and Cho, line 3 downtime" },
        { kind: "EVIDENCE", id: "ev_hfs_0018", label: "HFS-0018 Throughput loss calculation" },
      ],
      evidenceId: "ev_hfs_0016",
      tone: "amber",
      reasons: ["Different durations for one outage"],
    }),
  },
  FACT: {
    noun: "facts",
    finding: () => ({
      agent: "FACT",
      kind: "FACT",
      title: "Add a fact: Freightline rerouted trailers from Dayton to Columbus on 8 and 9 November 2022",
      rationale: null,
      payload: { statement: "Freightline rerouted trailers from Dayton to Columbus on 8 and 9 November 2022.", status: "CORROBORATED", occurredAt: "2022-11-08", evidenceCodes: ["HFS-0026"] },
      citations: [{ kind: "EVIDENCE", id: "ev_hfs_0026", label: "HFS-0026 Freightline dispatch records" }],
      evidenceId: "ev_hfs_0026",
      tone: "green",
      reasons: ["Stated in the dispatch records"],
    }),
  },
  TIMELINE: {
    noun: "dated events",
    finding: () => ({
      agent: "TIMELINE",
      kind: "TIMELINE_EVENT",
      title: "Add an event: Harrow shut line 3 down on 7 November 2022",
      rationale: "The maintenance log records the seized bearing and the shutdown the same day.",
      payload: { title: "Line 3 shut down after a bearing seized", occurredAt: "2022-11-07" },
      citations: [{ kind: "EVIDENCE", id: "ev_hfs_0037", label: "HFS-0037 Maintenance log, line 3 (firm drive)" }],
      evidenceId: "ev_hfs_0037",
      tone: "green",
      reasons: ["Dated entry in the plant's log"],
    }),
  },
  DAMAGES: { noun: "damages" },
  DISCOVERY: { noun: "discovery items", fails: "The discovery agent could not read the served requests. Try again later." },
  GAP: { noun: "gaps" },
  TRANSACTION: { noun: "transactions" },
  WITNESS: { noun: "witnesses" },
  INTERVIEW: { noun: "interview questions" },
  TESTIMONY: { noun: "expected testimony" },
  ELEMENTS: { noun: "element links" },
  PRIVILEGE: { noun: "privileged documents" },
};

function advance(ctx: Context, data: CaseData, job: AgentJobRecord): void {
  job.polls += 1;
  if (job.status === "QUEUED") job.status = "RUNNING";
  else if (job.status === "RUNNING") {
    const agent = agents[job.agent];
    if (agent?.fails) {
      job.status = "FAILED";
      job.error = agent.fails;
      job.finishedAt = ctx.world.stamp();
      return;
    }
    const finding = agent?.finding?.(data);
    if (finding) {
      data.suggestions.push({ ...finding, id: ctx.world.nextId("sug"), status: "PENDING", held: null, reviewedBy: null, reviewedAt: null, reviewNote: null, createdAt: ctx.world.stamp() });
    }
    job.status = "DONE";
    job.found = finding ? 1 : 0;
    job.nothingFound = finding ? null : `The ${job.agent.toLowerCase()} agent found no new ${agent?.noun ?? "items"} in the record.`;
    job.finishedAt = ctx.world.stamp();
  }
}

function jobOf(job: AgentJobRecord) {
  const { task: _task, polls: _polls, ...reply } = job;
  return reply;
}

const suggestionOf = (s: SuggestionRecord): Suggestion => s;

// Accepting a suggestion carries it out where the service knows how: a proposed fact is added,
// a proposed link made; other kinds are recorded as accepted for counsel to act on.
function carryOut(ctx: Context, matterId: string, data: CaseData, s: SuggestionRecord): string | null {
  const payload = (s.payload ?? {}) as Record<string, unknown>;
  if (s.kind === "FACT" && typeof payload.statement === "string") {
    const fact = newFact(ctx, data, {
      statement: payload.statement,
      status: typeof payload.status === "string" ? (payload.status as CaseData["facts"][number]["status"]) : "ALLEGED",
      occurredAt: typeof payload.occurredAt === "string" ? `${payload.occurredAt}T00:00:00Z` : null,
    });
    const codes = Array.isArray(payload.evidenceCodes) ? (payload.evidenceCodes as string[]) : [];
    for (const evidenceId of unique(evidenceIdsOf(ctx.world, matterId, codes))) {
      data.factEvidence.push({ linkId: ctx.world.nextId("fev"), factId: fact.id, evidenceId, relation: "SUPPORTS", pinCite: null, note: null, confirmed: true, aiConfidence: null });
    }
    return `Added ${fact.code}`;
  }
  if (s.kind === "LINK" && typeof payload.factId === "string" && typeof payload.evidenceId === "string") {
    const fact = data.facts.find((f) => f.id === payload.factId);
    if (fact && !data.factEvidence.some((l) => l.factId === fact.id && l.evidenceId === payload.evidenceId)) {
      data.factEvidence.push({ linkId: ctx.world.nextId("fev"), factId: fact.id, evidenceId: payload.evidenceId, relation: "CORROBORATES", pinCite: null, note: null, confirmed: true, aiConfidence: null });
      return `Linked to ${fact.code}`;
    }
  }
  return null;
}

function decide(ctx: Context, accept: boolean) {
  const { matter, data } = writeCase(ctx, "suggestion.review");
  const s = byId(data.suggestions, ctx.params.suggestionId, "suggestion");
  if (s.status !== "PENDING") throw conflict("This suggestion was already decided.");
  s.status = accept ? "ACCEPTED" : "REJECTED";
  s.reviewedBy = ctx.world.userName(ctx.session.userId);
  s.reviewedAt = ctx.world.stamp();
  const outcome = accept ? carryOut(ctx, matter.id, data, s) : null;
  return json(200, { suggestion: suggestionOf(s), outcome });
}

export const agentHandlers: Handlers = {
  agentRun: (ctx) => {
    const { data } = writeCase(ctx, "ai.query");
    const body = ctx.input.body;
    const name = String(body.agent).toUpperCase();
    const known = Object.hasOwn(agents, name);
    const job: AgentJobRecord = {
      id: ctx.world.nextId("job"),
      agent: name,
      task: body.task,
      status: known ? "QUEUED" : "FAILED",
      found: null,
      nothingFound: null,
      error: known ? null : `There's no agent called ${body.agent}.`,
      queuedAt: ctx.world.stamp(),
      finishedAt: known ? null : ctx.world.stamp(),
      polls: 0,
    };
    data.jobs.push(job);
    return created(jobOf(job));
  },
  agentJob: (ctx) => {
    const { data } = readCase(ctx, "ai.query");
    const job = byId(data.jobs, ctx.params.jobId, "agent job");
    advance(ctx, data, job);
    return json(200, jobOf(job));
  },
  suggestions: (ctx) => {
    const { data } = readCase(ctx, "ai.query");
    const query = ctx.input.query;
    const rows = data.suggestions
      .filter((s) => s.status === query.status && (query.agent === undefined || s.agent === query.agent) && (query.kind === undefined || s.kind === query.kind))
      .sort((a, b) => a.createdAt.localeCompare(b.createdAt));
    return json(200, page(rows, query, suggestionOf));
  },
  suggestionAccept: (ctx) => decide(ctx, true),
  suggestionReject: (ctx) => decide(ctx, false),
  // The undo of a decision: the suggestion waits again (what accepting it did stays).
  suggestionReopen: (ctx) => {
    const { data } = writeCase(ctx, "suggestion.review");
    const s = byId(data.suggestions, ctx.params.suggestionId, "suggestion");
    s.status = "PENDING";
    s.reviewedBy = null;
    s.reviewedAt = null;
    s.reviewNote = null;
    return noContent();
  },
};
