// The case overview's one summary of the matter, assembled from the rest of its data. The
// litigation parts are null for a matter whose practice area does not use them.

import type { Dashboard } from "../../../../web/model/dashboard";
import type { Handlers } from "../contract.ts";
import { json } from "../http.ts";
import type { CaseData } from "../records.ts";
import type { Context } from "../route.ts";
import { band, countSummaries, elementsOf, factsOfCount, statusCounts } from "./claims.ts";
import { can, readCase } from "./common.ts";
import { supportedFacts } from "./facts.ts";
import { visibleEvidence } from "./matters.ts";

const dayMs = 86_400_000;
const open = (status: string) => status === "OPEN" || status === "IN_PROGRESS";

// Exact sums of decimal amounts (two places), in cents, never through floating point.
function sum(amounts: (string | null)[]): string {
  const cents = amounts.reduce((total, a) => {
    if (a === null) return total;
    const negative = a.startsWith("-");
    const [whole, fraction = ""] = a.replace(/^-/, "").split(".");
    const value = BigInt(whole) * 100n + BigInt(fraction.padEnd(2, "0").slice(0, 2));
    return total + (negative ? -value : value);
  }, 0n);
  const negative = cents < 0n;
  const size = negative ? -cents : cents;
  return `${negative ? "-" : ""}${size / 100n}.${String(size % 100n).padStart(2, "0")}`;
}

function ratio(numerator: number, denominator: number): number | null {
  return denominator === 0 ? null : Math.round((numerator / denominator) * 1000) / 1000;
}

export function dashboard(ctx: Context, data: CaseData): Dashboard {
  const { world } = ctx;
  const { matter } = readCase(ctx);
  const litigation = matter.practiceArea === "LITIGATION";
  const today = world.stamp().slice(0, 10);
  const todayMs = Date.parse(`${today}T00:00:00Z`);
  const evidence = visibleEvidence(world, matter.id);
  const elements = data.elements;
  const backed = supportedFacts(data);
  const supportedFactCount = data.facts.filter((f) => backed.has(f.id)).length;
  const witnesses = data.people.filter((p) => p.witness);
  const testimony = witnesses.flatMap((p) => p.witness!.expectedTestimony);
  const produced = evidence.filter((e) => ["ATTORNEY_APPROVED", "BATES_ASSIGNED", "PRODUCED", "WITHHELD", "LOGGED"].includes(e.productionStatus));
  const complaintFacts = new Set(data.pleadings.filter((p) => p.kind === "COMPLAINT").flatMap((p) => p.paragraphs.flatMap((x) => x.factIds)));
  const referenced = new Set(data.factEvidence.filter((l) => complaintFacts.has(l.factId)).map((l) => l.evidenceId));
  const metrics = [
    { key: "evidence" as const, label: "Facts with supporting evidence", numerator: supportedFactCount, denominator: data.facts.length },
    { key: "witnesses" as const, label: "Witnesses approved", numerator: witnesses.filter((p) => p.witness!.attorneyApproved).length, denominator: witnesses.length },
    { key: "disclosure" as const, label: "Documents ready to produce", numerator: produced.length, denominator: evidence.length },
    { key: "damages" as const, label: "Damages ready for disclosure", numerator: data.damages.filter((d) => d.disclosureReady).length, denominator: data.damages.length },
    { key: "referenced" as const, label: "Referenced documents in evidence", numerator: referenced.size, denominator: referenced.size },
    { key: "authentication" as const, label: "Testimony confirmed", numerator: testimony.filter((t) => t.status !== "AI_DRAFT_UNCONFIRMED").length, denominator: testimony.length },
  ].map((m) => ({ ...m, ratio: ratio(m.numerator, m.denominator) }));
  const supported = elements.filter((e) => e.status === "SUPPORTED").length;
  const deadlines = [...data.deadlines].sort((a, b) => a.dueAt.localeCompare(b.dueAt));
  const deadlineRow = (d: CaseData["deadlines"][number]) => ({ ...d, overdue: Date.parse(`${d.dueAt}T00:00:00Z`) < todayMs });
  const ahead = deadlines.filter((d) => Date.parse(`${d.dueAt}T00:00:00Z`) >= todayMs);
  const openTasks = data.tasks.filter((t) => !t.done);
  const pending = data.suggestions.filter((s) => s.status === "PENDING").sort((a, b) => a.createdAt.localeCompare(b.createdAt));
  const flags = evidence.filter((e) => e.flagged !== null).length;
  const privilege = evidence.filter((e) => e.privilege === "POTENTIALLY_PRIVILEGED" || e.privilege === "ATTORNEY_REVIEW_REQUIRED").length;
  const unconfirmed = testimony.filter((t) => t.status === "AI_DRAFT_UNCONFIRMED").length;
  const days = Array.from({ length: 14 }, (_, i) => {
    const from = todayMs - (13 - i) * dayMs;
    return data.audit.filter((a) => {
      const at = Date.parse(a.at);
      return at >= from && at < from + dayMs;
    }).length;
  });
  const recent = [...data.audit].sort((a, b) => b.at.localeCompare(a.at)).slice(0, 6);
  const counts = countSummaries(world, matter.id, data);
  const documented = data.damages.filter((d) => d.evidenceIds.length > 0);
  const lead = Object.entries(matter.members).find(([, role]) => role === "LEAD_ATTORNEY")?.[0];
  return {
    matterId: matter.id,
    practiceArea: matter.practiceArea as Dashboard["practiceArea"],
    today,
    client: data.client,
    lead: lead ? world.userName(lead) : null,
    juryDemand: data.juryDemand,
    readiness: litigation
      ? {
          ratio: ratio(supported, elements.length),
          band: band(elements),
          elements: { supported, contradicted: elements.filter((e) => e.status === "CONTRADICTED").length, total: elements.length },
          facts: { supported: supportedFactCount, total: data.facts.length },
          metrics,
        }
      : null,
    counts: litigation
      ? counts.map((c) => {
          const facts = factsOfCount(data, c.number);
          const ids = new Set(facts.map((f) => f.id));
          const countWitnesses = new Set(data.factWitnesses.filter((l) => ids.has(l.factId)).map((l) => l.personId));
          return {
            id: c.id,
            number: c.number,
            title: c.title,
            elementCount: c.elementCount,
            elementsSupported: c.elementsSupported,
            statuses: statusCounts(elementsOf(data, c.number)),
            band: c.band,
            factCount: c.factCount,
            evidenceCount: c.evidenceViaFacts,
            witnessCount: c.witnessesViaFacts,
            missingEvidence: elementsOf(data, c.number).filter((e) => e.status === "EVIDENCE_NEEDED").length,
            unconfirmedTestimony: witnesses.filter((p) => countWitnesses.has(p.id)).flatMap((p) => p.witness!.expectedTestimony).filter((t) => t.status === "AI_DRAFT_UNCONFIRMED").length,
          };
        })
      : null,
    gaps: litigation
      ? (() => {
          const gaps = data.gaps.filter((g) => open(g.status));
          const order = ["CRITICAL", "HIGH", "MEDIUM", "LOW"];
          return {
            open: gaps.length,
            bySeverity: Object.fromEntries(order.map((s) => [s, gaps.filter((g) => g.severity === s).length])),
            top: [...gaps]
              .sort((a, b) => order.indexOf(a.severity) - order.indexOf(b.severity))
              .slice(0, 5)
              .map((g) => ({ id: g.id, title: g.title, severity: g.severity, countNumber: g.countNumber, aiGenerated: g.aiGenerated })),
          };
        })()
      : null,
    money: litigation
      ? { currency: "USD", claimed: sum(data.damages.map((d) => d.amountClaimed)), documented: sum(documented.map((d) => d.amountClaimed)), items: data.damages.length, documentedItems: documented.length }
      : null,
    deadlines: {
      open: deadlines.length,
      overdue: deadlines.filter((d) => deadlineRow(d).overdue).length,
      thisWeek: ahead.filter((d) => Date.parse(`${d.dueAt}T00:00:00Z`) < todayMs + 7 * dayMs).length,
      next: ahead[0] ? deadlineRow(ahead[0]) : null,
      // Overdue ones first, as they are the earliest: a count of overdue
      // deadlines must have its rows to show.
      upcoming: deadlines.slice(0, 5).map(deadlineRow),
    },
    tasks: { open: openTasks.length, done: data.tasks.length - openTasks.length, next: openTasks.slice(0, 4).map(({ done: _done, ...t }) => t) },
    waiting: { total: flags + privilege + unconfirmed + pending.length, flags, privilege, testimony: unconfirmed, suggestions: pending.length },
    review: { pending: can(ctx, matter, "ai.query") ? pending.length : 0, oldest: pending.slice(0, 4).map((s) => ({ id: s.id, agent: s.agent, kind: s.kind, title: s.title, createdAt: s.createdAt })) },
    evidence: evidence.length,
    people: data.people.length,
    drafting: can(ctx, matter, "composer.read")
      ? data.documents.filter((d) => d.status !== "FILED").map((d) => ({ id: d.id, title: d.title, status: d.status, updatedAt: d.updatedAt }))
      : null,
    activity: {
      days,
      total: days.reduce((a, b) => a + b, 0),
      recent: recent.map((a) => ({ id: a.id, at: a.at, actorLabel: a.actorLabel, action: a.action, entityLabel: a.entityLabel, link: a.entityId && a.entityLabel ? { kind: a.entityType, id: a.entityId, label: a.entityLabel } : null })),
    },
  };
}

export const dashboardHandlers: Handlers = {
  dashboard: (ctx) => {
    const { data } = readCase(ctx);
    return json(200, dashboard(ctx, data));
  },
};
