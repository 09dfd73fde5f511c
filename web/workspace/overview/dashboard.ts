// The case overview's data: the service's dashboard when it serves one, else a
// partial dashboard built from the matter's other reads. Pure apart from the
// reads it is handed, so the rules are tested without rendering.

import { apiGet, isAppError, matterPath } from "../../bridge";
import { read } from "../../model";
import { CountList, GapList } from "../../model/claims";
import { DamageList } from "../../model/chronology";
import { Dashboard, type DashboardActivity } from "../../model/dashboard";
import { FactPage } from "../../model/facts";
import type { MatterDetail } from "../../model/matters";
import { AuditPage } from "../../model/reports";
import { SuggestionPage } from "../../model/assistant";

export type Band = "green" | "amber" | "red" | "empty";

/** The dashboard as the page draws it; `partial` marks one built from other reads. */
export type DashboardView = Dashboard & { partial: boolean };

export function bandForRatio(ratio: number | null | undefined): Band {
  if (ratio == null || Number.isNaN(ratio)) return "empty";
  if (ratio >= 0.8) return "green";
  if (ratio >= 0.45) return "amber";
  return "red";
}

/** The metric meters follow the same rule as the ring. */
export const completenessBand = bandForRatio;

/** Item kinds a dashboard link may open; links of other kinds are dropped. */
export const dashboardLinkKinds: ReadonlySet<string> = new Set([
  "evidence",
  "count",
  "fact",
  "issue",
  "contradiction",
  "witness",
  "person",
  "affidavit",
  "transaction",
  "damage",
  "request",
  "disclosure",
  "production",
  "pleading",
  "authority",
  "folder",
  "suggestion",
  "timeEntry",
  "document",
  "format",
  "report",
  "audit",
]);

type Link = { kind: string; id: string; label: string } | null;

function keptLink(link: Link): Link {
  return link && dashboardLinkKinds.has(link.kind) ? link : null;
}

// Reading the record is not work on it: such audit actions ("evidence.view",
// "matter.list", "user.sign_in") stay out of the activity.
const readingAction = /(?:^|[._])(?:list|view|read|open|search|download|preview|login|signin|sign_in)$/i;

export function isMeaningfulAction(action: string): boolean {
  return !readingAction.test(action);
}

/** "Dana Okafor <dana@firm.example>" is shown as "Dana Okafor". */
export function actorLabelText(label: string): string {
  const stripped = label.replace(/\s*<[^<>]*>\s*$/, "").trim();
  return stripped === "" ? label : stripped;
}

export interface AuditActivity {
  days: number[];
  total: number;
  recent: DashboardActivity[];
}

const dayMs = 86_400_000;

function utcMidnight(now: number): number {
  return Math.floor(now / dayMs) * dayMs;
}

/** The matter's audit log of the last days, counted per day; null when it could not be read. */
export async function loadAuditActivity(matterId: string, days = 14, now = Date.now()): Promise<AuditActivity | null> {
  const first = utcMidnight(now) - (days - 1) * dayMs;
  const from = new Date(first).toISOString().slice(0, 10);
  let page: AuditPage;
  try {
    page = read(AuditPage, await apiGet(matterPath(matterId, `/audit?limit=200&from=${from}`)));
  } catch {
    return null;
  }
  const kept = page.items.filter((event) => isMeaningfulAction(event.action));
  const counts = new Array<number>(days).fill(0);
  for (const event of kept) {
    const index = Math.floor((Date.parse(event.at) - first) / dayMs);
    if (index >= 0 && index < days) counts[index] += 1;
  }
  return {
    days: counts,
    total: counts.reduce((sum, n) => sum + n, 0),
    recent: kept.slice(0, 7).map((event) => ({
      id: event.id,
      at: event.at,
      actorLabel: actorLabelText(event.actorLabel),
      action: event.action,
      entityLabel: null,
      link: event.entityType === "Evidence" && event.entityId ? { kind: "evidence", id: event.entityId, label: event.entityId } : null,
    })),
  };
}

/** The reply's activity without the reading actions, topped up from the audit log when some were dropped. */
export async function mergeActivity(
  activity: Dashboard["activity"],
  matter: MatterDetail,
  audit: (days: number) => Promise<AuditActivity | null> = (days) => loadAuditActivity(matter.id, days),
): Promise<Dashboard["activity"]> {
  const rows = activity.recent.filter((row) => isMeaningfulAction(row.action));
  const kept = { days: activity.days, total: activity.total, recent: rows };
  if (rows.length === activity.recent.length || !matter.capabilities.includes("audit.read")) return kept;
  const reading = await audit(activity.days.length);
  if (!reading) return kept;
  const ids = new Set(rows.map((row) => row.id));
  const recent = [...rows, ...reading.recent.filter((row) => !ids.has(row.id))]
    .sort((a, b) => Date.parse(b.at) - Date.parse(a.at))
    .slice(0, 7);
  return { days: reading.days, total: reading.total, recent };
}

export async function normalizeDashboard(reply: unknown, matter: MatterDetail): Promise<DashboardView> {
  const dash = read(Dashboard, reply);
  const statusKeys = ["SUPPORTED", "PARTIALLY_SUPPORTED", "ATTORNEY_REVIEW", "EVIDENCE_NEEDED", "CONTRADICTED"];
  const severities = ["CRITICAL", "HIGH", "MEDIUM", "LOW"];
  const zeroed = <K extends string>(keys: readonly string[], values: Partial<Record<K, number>>) =>
    Object.fromEntries(keys.map((key) => [key, values[key as K] ?? 0])) as Record<K, number>;
  return {
    ...dash,
    counts: dash.counts?.map((count) => ({ ...count, statuses: { ...zeroed(statusKeys, count.statuses), ...count.statuses } })) ?? null,
    gaps: dash.gaps ? { ...dash.gaps, bySeverity: { ...zeroed(severities, dash.gaps.bySeverity), ...dash.gaps.bySeverity } } : null,
    deadlines: {
      ...dash.deadlines,
      next: dash.deadlines.next ? { ...dash.deadlines.next, about: keptLink(dash.deadlines.next.about) } : null,
      upcoming: dash.deadlines.upcoming.map((row) => ({ ...row, about: keptLink(row.about) })),
    },
    tasks: { ...dash.tasks, next: dash.tasks.next.map((row) => ({ ...row, about: keptLink(row.about) })) },
    activity: await mergeActivity(
      { ...dash.activity, recent: dash.activity.recent.map((row) => ({ ...row, actorLabel: actorLabelText(row.actorLabel), link: keptLink(row.link) })) },
      matter,
    ),
    partial: false,
  };
}

/**
 * Exact decimal text to whole cents, halves away from zero; null for text that
 * is no decimal. Amounts carry up to 18 integer digits, beyond what a Number holds.
 */
export function amountCents(text: string | null | undefined): bigint | null {
  const match = /^\s*([+-]?)(\d*)(?:\.(\d*))?\s*$/.exec(text ?? "");
  if (!match || (match[2] === "" && (match[3] ?? "") === "")) return null;
  const fraction = (match[3] ?? "").padEnd(3, "0");
  let cents = BigInt(match[2] || "0") * 100n + BigInt(fraction.slice(0, 2));
  if (Number(fraction[2]) >= 5) cents += 1n;
  return match[1] === "-" ? -cents : cents;
}

/** Cents as decimal text with two places: -5 is "-0.05". */
export function centsText(cents: bigint): string {
  const negative = cents < 0n;
  const whole = negative ? -cents : cents;
  const text = `${whole / 100n}.${String(whole % 100n).padStart(2, "0")}`;
  return negative && whole !== 0n ? `-${text}` : text;
}

async function settled<T>(read: () => Promise<T>): Promise<T | null> {
  try {
    return await read();
  } catch {
    return null;
  }
}

/** What the page can show when the service serves no dashboard. */
export async function buildDashboardFromReads(matter: MatterDetail, now = Date.now()): Promise<DashboardView> {
  const litigation = matter.practiceArea === "LITIGATION";
  const can = (capability: string) => matter.capabilities.includes(capability);
  const get = <T>(suffix: string, decode: (value: unknown) => T) =>
    settled(async () => decode(await apiGet(matterPath(matter.id, suffix))));
  const none = Promise.resolve(null);
  const [counts, gaps, facts, unsupported, damages, suggestions, audit] = await Promise.all([
    litigation ? get("/counts", (value) => read(CountList, value)) : none,
    litigation ? get("/gaps", (value) => read(GapList, value)) : none,
    litigation ? get("/facts?limit=1", (value) => read(FactPage, value)) : none,
    litigation ? get("/facts?limit=1&unsupported=1", (value) => read(FactPage, value)) : none,
    litigation ? get("/damages", (value) => read(DamageList, value)) : none,
    can("ai.query") ? get("/suggestions?status=PENDING&limit=4", (value) => read(SuggestionPage, value)) : none,
    can("audit.read") ? loadAuditActivity(matter.id, 14, now) : none,
  ]);

  const countRows =
    counts?.items.map((count) => ({
      id: count.id,
      number: count.number,
      title: count.title,
      elementCount: count.elementCount,
      elementsSupported: count.elementsSupported,
      statuses: count.statuses,
      band: count.band,
      factCount: count.factCount,
      evidenceCount: count.evidenceViaFacts,
      witnessCount: count.witnessesViaFacts,
      missingEvidence: count.openGaps,
      unconfirmedTestimony: 0,
    })) ?? null;
  const elements = {
    supported: countRows?.reduce((sum, count) => sum + count.elementsSupported, 0) ?? 0,
    contradicted: countRows?.reduce((sum, count) => sum + (count.statuses.CONTRADICTED ?? 0), 0) ?? 0,
    total: countRows?.reduce((sum, count) => sum + count.elementCount, 0) ?? 0,
  };
  const factsTotal = facts ? facts.total : null;
  const factsSupported = facts && unsupported ? facts.total - unsupported.total : null;
  const ratios: number[] = [];
  if (countRows && elements.total > 0) ratios.push(elements.supported / elements.total);
  if (factsTotal != null && factsTotal > 0 && factsSupported != null) ratios.push(factsSupported / factsTotal);
  const ratio = ratios.length > 0 ? ratios.reduce((sum, value) => sum + value, 0) / ratios.length : null;

  let money: Dashboard["money"] = null;
  if (damages) {
    const documented = damages.items.filter((item) => item.evidence.length > 0 && item.inputs.length > 0);
    const sum = (items: typeof damages.items) => items.reduce((total, item) => total + (amountCents(item.amountClaimed) ?? 0n), 0n);
    money = {
      currency: damages.items[0]?.currency || "USD",
      claimed: centsText(sum(damages.items)),
      documented: centsText(sum(documented)),
      items: damages.items.length,
      documentedItems: documented.length,
    };
  }

  const bySeverity = { CRITICAL: 0, HIGH: 0, MEDIUM: 0, LOW: 0 };
  for (const gap of gaps?.items ?? []) bySeverity[gap.severity] += 1;

  return {
    matterId: matter.id,
    practiceArea: matter.practiceArea,
    today: new Date(now).toISOString().slice(0, 10),
    client: null,
    lead: null,
    juryDemand: null,
    readiness:
      litigation && countRows
        ? {
            ratio,
            band: bandForRatio(ratio),
            elements,
            facts: { supported: factsSupported ?? 0, total: factsTotal ?? 0 },
            metrics: [],
          }
        : null,
    counts: countRows,
    gaps: litigation
      ? {
          open: gaps ? gaps.total : matter.badges.gaps,
          bySeverity,
          top: (gaps?.items ?? []).slice(0, 5).map((gap) => ({
            id: gap.id,
            title: gap.title,
            severity: gap.severity,
            countNumber: gap.countNumber,
            aiGenerated: gap.aiGenerated,
          })),
        }
      : null,
    money,
    deadlines: { open: matter.badges.deadlines, overdue: 0, thisWeek: 0, next: null, upcoming: [] },
    tasks: { open: matter.badges.tasks, done: 0, next: [] },
    waiting: { total: matter.badges.review, flags: 0, privilege: 0, testimony: 0, suggestions: matter.badges.review },
    review: {
      pending: suggestions ? suggestions.total : matter.badges.review,
      oldest: (suggestions?.items ?? []).map((row) => ({
        id: row.id,
        agent: row.agent,
        kind: row.kind,
        title: row.title,
        createdAt: row.createdAt,
      })),
    },
    evidence: matter.badges.evidence,
    people: 0,
    drafting: null,
    activity: audit ?? { days: new Array<number>(14).fill(0), total: 0, recent: [] },
    partial: true,
  } as DashboardView;
}

/** The service's dashboard, else the partial one; a failure the service explains as "not here" stays quiet. */
export async function loadDashboard(matter: MatterDetail): Promise<DashboardView> {
  let reply: unknown;
  try {
    reply = await apiGet(matterPath(matter.id, "/dashboard"));
  } catch (failure) {
    if (!(isAppError(failure) && (failure.status === 404 || failure.status === 405))) {
      console.warn("dashboard read failed; built from other reads");
    }
    return buildDashboardFromReads(matter);
  }
  return normalizeDashboard(reply, matter);
}
