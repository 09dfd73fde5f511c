// The CSV of a range's time and expenses, and the LEDES file, which comes
// whole from the web service. Figures are written from whole minutes and
// cents, so the file's hours and amounts are those the views show.

import { saveServerFile, saveTextFile } from "../../bridge";
import { toCsv, type CsvCell } from "../../shell/kit";
import { timePaths, type Expense, type TimeEntry } from "./data";
import { centsText, clockText, formatDecimalHours, minutesValueCents } from "./rules";

export interface ExportMatter {
  id: string;
  name: string;
  caseNumber: string | null;
}

const entryHeader = [
  "Date",
  "Matter",
  "Case number",
  "Person",
  "Start",
  "End",
  "Hours",
  "Rate",
  "Amount",
  "Billable",
  "Narrative",
  "Status",
  "Source",
  "Task code",
  "Activity code",
  "Relates to",
];

const expenseHeader = ["Date", "Matter", "Case number", "Person", "Amount", "Billable", "Description", "Expense code", "Billed"];

function statusWord(status: string): string {
  if (status === "DRAFT") return "captured";
  return status === "EXPORTED" ? "billed" : "approved";
}

function entryRow(matter: ExportMatter, entry: TimeEntry): CsvCell[] {
  const rate = entry.rateCents;
  const showStart = entry.endedAt !== null || entry.source === "AUTOMATIC";
  return [
    entry.day,
    matter.name,
    matter.caseNumber,
    entry.userName,
    showStart ? clockText(entry.startedAt) : "",
    clockText(entry.endedAt),
    formatDecimalHours(entry.minutes),
    rate === null ? "" : centsText(rate),
    // The value at the rate shows for non-billable entries too.
    rate === null ? "" : centsText(minutesValueCents(entry.minutes, rate)),
    entry.billable ? "yes" : "no",
    entry.narrative,
    statusWord(entry.status),
    entry.source === "AUTOMATIC" ? "recorded as worked" : "timer",
    entry.taskCode,
    entry.activityCode,
    "",
  ];
}

function expenseRow(matter: ExportMatter, expense: Expense): CsvCell[] {
  return [
    expense.day,
    matter.name,
    matter.caseNumber,
    expense.userName,
    centsText(expense.amountCents),
    expense.billable ? "yes" : "no",
    expense.description,
    expense.code,
    expense.status === "EXPORTED" ? "yes" : "",
  ];
}

/** Lines joined by a line feed, none after the last. */
export function timeCsv(matter: ExportMatter, entries: readonly TimeEntry[], expenses: readonly Expense[]): string {
  const rows: CsvCell[][] = [entryHeader];
  for (const entry of entries) if (entry.status !== "RUNNING") rows.push(entryRow(matter, entry));
  if (expenses.length > 0) {
    rows.push([], ["Expenses"], expenseHeader);
    for (const expense of expenses) rows.push(expenseRow(matter, expense));
  }
  return toCsv(rows).slice(0, -1);
}

/** Saves the CSV where the user chooses; null when the dialog was cancelled. */
export function exportTimeCsv(matter: ExportMatter, entries: readonly TimeEntry[], expenses: readonly Expense[], from: string, to: string) {
  return saveTextFile(timeCsv(matter, entries, expenses), `${matter.id}-time-${from}-to-${to}.csv`, "csv");
}

/** Saves the service's LEDES file of the range where the user chooses; null when cancelled. */
export function exportLedes(matter: ExportMatter, _entries: readonly TimeEntry[], _expenses: readonly Expense[], from: string, to: string) {
  return saveServerFile(timePaths.ledes(matter.id, from, to), `${matter.id}-ledes-${from}-to-${to}.txt`);
}
