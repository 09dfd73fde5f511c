// Gaps: what the case still lacks. The rows the views show, the label
// tables, the write bodies and the actions with their undo.

import { matterPath } from "../../bridge";
import { createWithReadBack, type UndoableAction } from "../../shell/kit";
import { claims, type Severity } from "../../model";
import type { Tone } from "../../shell";
import { discoveryMutate, labelNumber } from "./shared";
import type { DiscoveryPerformer } from "./perform";

export type GapSeverity = Severity;
export type GapStatus = claims.GapRow["status"];
export type GapKind = claims.GapKind;

export interface GapRef {
  id: string;
  label: string;
}

export interface GapView {
  id: string;
  kind: GapKind;
  title: string;
  description: string;
  suggestedAction: string | null;
  severity: GapSeverity;
  status: GapStatus;
  aiGenerated: boolean;
  assignee: string | null;
  createdAt: string;
  count: GapRef | null;
  element: GapRef | null;
  fact: GapRef | null;
  person: GapRef | null;
}

export const severityTable: Readonly<Record<GapSeverity, { label: string; tone: Tone; rank: number }>> = {
  CRITICAL: { label: "Critical", tone: "red", rank: 0 },
  HIGH: { label: "High", tone: "red", rank: 1 },
  MEDIUM: { label: "Medium", tone: "amber", rank: 2 },
  LOW: { label: "Low", tone: "slate", rank: 3 },
};
export const severityOrder: readonly GapSeverity[] = ["CRITICAL", "HIGH", "MEDIUM", "LOW"];

export const gapStatusTable: Readonly<Record<GapStatus, { label: string; tone: Tone; verb: string }>> = {
  OPEN: { label: "Open", tone: "brand", verb: "Reopened" },
  IN_PROGRESS: { label: "In progress", tone: "violet", verb: "Started" },
  RESOLVED: { label: "Resolved", tone: "green", verb: "Resolved" },
  WONT_FIX: { label: "Won’t fix", tone: "slate", verb: "Closed" },
};
export const gapStatusOrder: readonly GapStatus[] = ["OPEN", "IN_PROGRESS", "RESOLVED", "WONT_FIX"];

/** In the order of the Kind choices. */
export const gapKindLabels: ReadonlyArray<readonly [GapKind, string]> = [
  ["MISSING_EVIDENCE", "Missing evidence"],
  ["MISSING_WITNESS_CONFIRMATION", "Witness not confirmed"],
  ["MISSING_CONTACT_INFORMATION", "Missing contact"],
  ["UNSUPPORTED_ALLEGATION", "Unsupported allegation"],
  ["UNAUTHENTICATED_EVIDENCE", "Not authenticated"],
  ["MISSING_REFERENCED_DOCUMENT", "Missing referenced document"],
  ["UNDOCUMENTED_DAMAGES", "Undocumented damages"],
  ["IDENTITY_UNRESOLVED", "Identity unresolved"],
  ["MISSING_TRANSACTION_LINK", "Missing transaction link"],
  ["CONTRADICTION", "Contradiction"],
  ["OTHER", "Other"],
];
const kindLabelMap = new Map<string, string>(gapKindLabels);

export function gapKindLabel(kind: string): string {
  return kindLabelMap.get(kind) ?? "Other";
}

/** A gap row as the views show it; a count's "Count 2 — Fraud" reads "Count 2 · Fraud". */
export function gapView(row: claims.GapRow): GapView {
  return {
    id: row.id,
    kind: row.kind,
    title: row.title,
    description: row.description,
    suggestedAction: row.suggestedAction,
    severity: row.severity,
    status: row.status,
    aiGenerated: row.aiGenerated,
    assignee: row.assignee,
    createdAt: row.createdAt,
    count: row.count ? { id: row.count.id, label: row.count.label.replace(" — ", " · ") } : null,
    element: row.element,
    fact: row.fact,
    person: row.person,
  };
}

/** The three lists in order, each id kept from the first list that holds it. */
export function mergeGapLists(lists: ReadonlyArray<readonly claims.GapRow[]>): GapView[] {
  const seen = new Set<string>();
  const rows: GapView[] = [];
  for (const list of lists) {
    for (const row of list) {
      if (seen.has(row.id)) continue;
      seen.add(row.id);
      rows.push(gapView(row));
    }
  }
  return rows;
}

/** The grid's "Count" cell: the label up to " ·". */
export function countShortLabel(count: GapRef | null): string {
  if (!count) return "—";
  const cut = count.label.indexOf(" ·");
  return cut === -1 ? count.label : count.label.slice(0, cut);
}

export function gapPath(matterId: string, id?: string): string {
  return matterPath(matterId, id === undefined ? "/gaps" : `/gaps/${encodeURIComponent(id)}`);
}

/** What a gap dialog edits. */
export interface GapFields {
  kind: GapKind;
  title: string;
  description: string;
  suggestedAction: string | null;
  severity: GapSeverity;
  count: GapRef | null;
  fact: GapRef | null;
}

export type GapChange = Partial<GapFields> & { status?: GapStatus };

/** The wire body of a change: a count goes by its number, a fact by its id. */
export function gapBody(change: GapChange): Record<string, unknown> {
  const body: Record<string, unknown> = {};
  for (const key of ["status", "kind", "title", "description", "suggestedAction", "severity"] as const) {
    if (key in change) body[key] = change[key];
  }
  if ("count" in change) body.countNumber = change.count ? labelNumber(change.count.label) : null;
  if ("fact" in change) body.factId = change.fact ? change.fact.id : null;
  return body;
}

/** The fields whose JSON form differs from the gap's. */
export function changedGapFields(gap: GapView, fields: GapFields): Partial<GapFields> {
  const changed: Partial<GapFields> = {};
  for (const key of Object.keys(fields) as (keyof GapFields)[]) {
    if (JSON.stringify(fields[key]) !== JSON.stringify(gap[key])) (changed as Record<string, unknown>)[key] = fields[key];
  }
  return changed;
}

function quoted(title: string): string {
  return `“${title}”`;
}

/** The matter's gaps as the window holds them (ids, or null for none) and as the service lists them now. */
export interface GapLists {
  held: () => string[] | null;
  list: () => Promise<readonly GapView[]>;
}

/** What the list shows of a gap, to tell a new one by. */
function gapKey(fields: Pick<GapFields, "kind" | "title" | "description" | "severity" | "fact">): Record<string, unknown> {
  return { kind: fields.kind, title: fields.title.trim(), description: fields.description.trim(), severity: fields.severity, factId: fields.fact?.id ?? null };
}

export function gapActions(matterId: string, performer: DiscoveryPerformer, lists: GapLists | null = null) {
  const patch = (id: string, body: Record<string, unknown>) => discoveryMutate("PATCH", gapPath(matterId, id), body);

  return {
    /** Moves the gaps not already there; undo gives each its own former status. */
    setStatus(gaps: readonly GapView[], status: GapStatus): Promise<boolean> {
      const moving = gaps.filter((gap) => gap.status !== status).map((gap) => ({ id: gap.id, title: gap.title, former: gap.status }));
      if (moving.length === 0) return Promise.resolve(true);
      const verb = gapStatusTable[status].verb;
      const label = moving.length === 1 ? `${verb} ${quoted(moving[0].title)}` : `${verb} ${moving.length} gaps`;
      return performer.perform({
        label,
        run: () => Promise.all(moving.map((gap) => patch(gap.id, { status }))),
        undo: () => Promise.all(moving.map((gap) => patch(gap.id, { status: gap.former }))),
      });
    },

    /** Undo deletes the gap the latest run created. */
    create(fields: GapFields): Promise<boolean> {
      let createdId: string | null = null;
      const action: UndoableAction = {
        label: `Added gap ${quoted(fields.title)}`,
        run: async () => {
          const send = () =>
            discoveryMutate("POST", gapPath(matterId), { status: "OPEN", ...gapBody(fields) }, (reply) =>
              typeof reply === "object" && reply !== null && typeof (reply as { id?: unknown }).id === "string" ? (reply as { id: string }).id : null,
            );
          createdId =
            lists === null
              ? await send()
              : await createWithReadBack(send, {
                  key: `gaps:${matterId}`,
                  sent: gapKey(fields),
                  known: lists.held(),
                  list: lists.list,
                  idOf: (gap) => gap.id,
                  fieldsOf: gapKey,
                  found: (gap) => gap.id,
                  what: "the gap",
                });
        },
        undo: async () => {
          if (createdId === null) return;
          await discoveryMutate("DELETE", gapPath(matterId, createdId), {});
        },
      };
      return performer.perform(action);
    },

    /** Sends only the changed fields; nothing changed sends nothing. */
    update(gap: GapView, fields: GapFields): Promise<boolean> {
      const changed = changedGapFields(gap, fields);
      const keys = Object.keys(changed) as (keyof GapFields)[];
      if (keys.length === 0) return Promise.resolve(true);
      const former: Partial<GapFields> = {};
      for (const key of keys) (former as Record<string, unknown>)[key] = gap[key];
      return performer.perform({
        label: `Edited ${quoted(fields.title)}`,
        run: () => patch(gap.id, gapBody(changed)),
        undo: () => patch(gap.id, gapBody(former)),
      });
    },

    remove(gap: GapView): Promise<boolean> {
      return performer.performOnce(`Removed ${quoted(gap.title)}`, () => discoveryMutate("DELETE", gapPath(matterId, gap.id), {}));
    },
  };
}

export type GapActions = ReturnType<typeof gapActions>;
