// Labels of the time area: entry statuses, sources, timekeeper roles and the
// UTBMS code tables with their select options.

import { roleLabels, type Pill } from "../../shell";
import type { SelectOption } from "../../shell/kit";

export const timeStatuses: Readonly<Record<string, Pill>> = {
  RUNNING: { label: "Running", tone: "brand" },
  DRAFT: { label: "Captured", tone: "amber" },
  APPROVED: { label: "Approved", tone: "green" },
  EXPORTED: { label: "Billed", tone: "slate" },
};

export function timeStatusPill(status: string): Pill {
  return timeStatuses[status] ?? { label: status, tone: "slate" };
}

export function entrySourceLabel(entry: { source: string; endedAt: string | null }): string {
  if (entry.source === "AUTOMATIC") return "Captured from activity";
  return entry.endedAt ? "Timer" : "Added by hand";
}

export function timekeeperRoleLabel(role: string): string {
  return Object.hasOwn(roleLabels, role) ? roleLabels[role] : role;
}

export type CodeTable = readonly (readonly [code: string, label: string])[];

export const taskCodes: CodeTable = [
  ["L110", "Fact investigation/development"],
  ["L120", "Analysis/strategy"],
  ["L130", "Experts/consultants"],
  ["L140", "Document/file management"],
  ["L150", "Budgeting"],
  ["L160", "Settlement/non-binding ADR"],
  ["L190", "Other case assessment"],
  ["L210", "Pleadings"],
  ["L220", "Preliminary injunctions"],
  ["L230", "Court mandated conferences"],
  ["L240", "Dispositive motions"],
  ["L250", "Other written motions"],
  ["L310", "Written discovery"],
  ["L320", "Document production"],
  ["L330", "Depositions"],
  ["L340", "Expert discovery"],
  ["L350", "Discovery motions"],
  ["L390", "Other discovery"],
  ["L410", "Fact witnesses"],
  ["L420", "Expert witnesses"],
  ["L430", "Trial motions and submissions"],
  ["L440", "Other trial preparation"],
  ["L450", "Trial and hearing attendance"],
  ["L460", "Post-trial motions"],
  ["L470", "Enforcement"],
  ["L510", "Appellate motions"],
  ["L520", "Appellate briefs"],
  ["L530", "Oral argument"],
];

export const activityCodes: CodeTable = [
  ["A101", "Plan and prepare for"],
  ["A102", "Research"],
  ["A103", "Draft/revise"],
  ["A104", "Review/analyze"],
  ["A105", "Communicate (in firm)"],
  ["A106", "Communicate (with client)"],
  ["A107", "Communicate (other outside counsel)"],
  ["A108", "Communicate (other external)"],
  ["A109", "Appear for/attend"],
  ["A110", "Manage data/files"],
  ["A111", "Other"],
];

export const expenseCodes: CodeTable = [
  ["E101", "Copying"],
  ["E102", "Outside printing"],
  ["E103", "Word processing"],
  ["E104", "Facsimile"],
  ["E105", "Telephone"],
  ["E106", "Online research"],
  ["E107", "Delivery services/messengers"],
  ["E108", "Postage"],
  ["E109", "Local travel"],
  ["E110", "Out-of-town travel"],
  ["E111", "Meals"],
  ["E112", "Court fees"],
  ["E113", "Subpoena fees"],
  ["E114", "Witness fees"],
  ["E115", "Deposition transcripts"],
  ["E116", "Trial transcripts"],
  ["E117", "Trial exhibits"],
  ["E118", "Litigation support vendors"],
  ["E119", "Experts"],
  ["E120", "Private investigators"],
  ["E121", "Arbitrators/mediators"],
  ["E122", "Local counsel"],
  ["E123", "Other professionals"],
  ["E124", "Other"],
];

/** A code's label in its table; an unknown code is its own label, an empty one has none. */
function codeLabel(table: CodeTable, code: string | null | undefined): string {
  if (!code) return "";
  return table.find(([known]) => known === code)?.[1] ?? code;
}

export const taskCodeLabel = (code: string | null | undefined) => codeLabel(taskCodes, code);
export const activityCodeLabel = (code: string | null | undefined) => codeLabel(activityCodes, code);
export const expenseCodeLabel = (code: string | null | undefined) => codeLabel(expenseCodes, code);

/** "L210 Pleadings"; an unknown code alone; "" for none. */
export function codeWithLabel(table: CodeTable, code: string | null | undefined): string {
  if (!code) return "";
  const label = codeLabel(table, code);
  return label === code ? code : `${code} ${label}`;
}

/** "None" and then each code with its label. */
export function codeOptions(table: CodeTable): SelectOption[] {
  return [{ value: "", label: "None" }, ...table.map(([code, label]) => ({ value: code, label: `${code} ${label}` }))];
}
