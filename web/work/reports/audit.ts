// The audit log as the views show it: events decoded for display, the
// channels' labels, the filter's choices, the change table and the CSV.

import type { AuditEvent } from "../../model/reports";
import { toCsv } from "../../shell/kit";

export interface AuditFilter {
  from: string;
  to: string;
  /** An actor id, "ai" for events without an actor, or empty. */
  user: string;
  /** An action prefix ("fact" finds "fact.edit"), or empty. */
  action: string;
}

export const emptyAuditFilter: AuditFilter = { from: "", to: "", user: "", action: "" };

export const isFilterSet = (filter: AuditFilter) => filter.from !== "" || filter.to !== "" || filter.user !== "" || filter.action !== "";

export interface AuditRow extends Omit<AuditEvent, "previousValue" | "newValue"> {
  /** The record's label when the service sent one. */
  entityLabel: string | null;
  previousValue: Record<string, unknown> | null;
  newValue: Record<string, unknown> | null;
}

const isObject = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);

function valueOf(value: unknown): Record<string, unknown> | null {
  if (value === null || value === undefined) return null;
  return isObject(value) ? value : { value };
}

/** "Dana Okafor <dana@firm.example>" reads "Dana Okafor", unless nothing would be left. */
export function actorLabelOf(label: string): string {
  const stripped = label.replace(/\s*<[^<>]*>\s*$/, "");
  return stripped.trim() === "" ? label : stripped;
}

export function decodeAuditEvent(event: AuditEvent): AuditRow {
  const label = (event as { entityLabel?: unknown }).entityLabel;
  return {
    ...event,
    actorLabel: actorLabelOf(event.actorLabel),
    entityLabel: typeof label === "string" && label !== "" ? label : null,
    previousValue: valueOf(event.previousValue),
    newValue: valueOf(event.newValue),
  };
}

export const auditChannels: Readonly<Record<string, { label: string; tone: string }>> = {
  web: { label: "Web", tone: "slate" },
  desktop: { label: "Desktop", tone: "brand" },
  mobile: { label: "Phone", tone: "slate" },
  office: { label: "Word/Excel add-in", tone: "amber" },
  system: { label: "Quorva Jyx", tone: "violet" },
};

export const channelOf = (channel: string) => auditChannels[channel] ?? auditChannels.system;

export const recordText = (row: AuditRow) => row.entityLabel ?? row.entityId ?? "";

export const aiUserLabel = "Quorva Jyx AI";

/** The person and action choices, from the unfiltered log. */
export function auditChoices(rows: readonly AuditRow[]): { people: [string, string][]; actions: string[] } {
  const people = new Map<string, string>();
  let ai = false;
  for (const row of rows) {
    if (row.actorId === null) ai = true;
    else if (!people.has(row.actorId)) people.set(row.actorId, row.actorLabel);
  }
  const sorted = [...people].sort((a, b) => a[1].localeCompare(b[1]));
  return {
    people: [["", "Everyone"], ...sorted, ...(ai ? [["ai", aiUserLabel] as [string, string]] : [])],
    actions: [...new Set(rows.map((row) => row.action.split(".")[0]))].sort(),
  };
}

export interface ChangeRow {
  field: string;
  before: string;
  after: string;
}

function shown(side: Record<string, unknown> | null, key: string): string {
  if (!side || !Object.hasOwn(side, key)) return "—";
  const value = side[key];
  if (value === null) return "null";
  return typeof value === "string" ? value : JSON.stringify(value);
}

/** Every key of the value before, then the new value's other keys. */
export function changeRows(row: Pick<AuditRow, "previousValue" | "newValue">): ChangeRow[] {
  const keys = [...Object.keys(row.previousValue ?? {})];
  for (const key of Object.keys(row.newValue ?? {})) if (!keys.includes(key)) keys.push(key);
  return keys.map((field) => ({ field, before: shown(row.previousValue, field), after: shown(row.newValue, field) }));
}

export const auditCsvHeader = ["When (UTC)", "Who", "Action", "Record type", "Record", "Channel", "IP", "Before", "After"];

const jsonText = (value: unknown) => (value === null || value === undefined ? "" : JSON.stringify(value));

/** CSV text with CR LF between lines, through the program's one writer and its formula guard. */
export function csvRows(rows: ReadonlyArray<ReadonlyArray<string | number | null>>): string {
  return toCsv(rows, { lineEnd: "\r\n" });
}

export function auditCsv(rows: readonly AuditRow[]): string {
  return csvRows([
    auditCsvHeader,
    ...rows.map((row) => [
      row.at,
      row.actorLabel,
      row.action,
      row.entityType,
      recordText(row),
      channelOf(row.channel).label,
      row.ip ?? "",
      jsonText(row.previousValue),
      jsonText(row.newValue),
    ]),
  ]);
}
