// The timeline's pure rules: dates as shown, order and month groups, the
// filter, the list box's keys, the context menu, and the event dialog's
// form with what it sends.

import { modKeyLabel, readSetting, storageKeys, writeSetting } from "../../bridge";
import type { DatePrecision } from "../../model/chronology";
import type { AssistantFocus } from "../../shell";
import type { MenuItem } from "../../shell/kit";
import { matchesFilter } from "../../shell/kit";
import { truncateLabel, type Ref, type TimelineEntry } from "./data";

export type TimelineMode = "timeline" | "table";

/** The stored view mode: "table" gives the table, anything else (or no storage) the timeline. */
export function getTimelineMode(): TimelineMode {
  return readSetting(storageKeys.timelineMode) === "table" ? "table" : "timeline";
}

export function setTimelineMode(mode: TimelineMode): void {
  writeSetting(storageKeys.timelineMode, mode);
}

const dayFormat = new Intl.DateTimeFormat("en-US", { month: "short", day: "numeric", year: "numeric", timeZone: "UTC" });
const monthFormat = new Intl.DateTimeFormat("en-US", { month: "long", year: "numeric", timeZone: "UTC" });

function utcDate(day: string): Date | null {
  const date = new Date(`${day.slice(0, 10)}T00:00:00Z`);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** "Mar 3, 2024" in UTC, whatever the computer's time zone; text that is no date as it is. */
export function shortDate(day: string | null): string | null {
  if (!day) return null;
  const date = utcDate(day);
  return date ? dayFormat.format(date) : day;
}

const approximate: ReadonlySet<DatePrecision> = new Set(["MONTH", "YEAR", "UNKNOWN"]);

export function eventDateText(entry: Pick<TimelineEntry, "occurredAt" | "precision" | "displayDate">): string {
  if (!entry.occurredAt) return "Date unknown";
  if (approximate.has(entry.precision)) return entry.displayDate;
  return shortDate(entry.occurredAt) ?? entry.displayDate;
}

export function isApproximate(entry: Pick<TimelineEntry, "precision">): boolean {
  return entry.precision === "MONTH" || entry.precision === "YEAR";
}

const dateKey = (entry: TimelineEntry) => entry.occurredAt ?? "9999";

/** By calendar date as text, undated last; equal dates keep their order. */
export function sortEntries(entries: readonly TimelineEntry[]): TimelineEntry[] {
  return entries
    .map((entry, index) => ({ entry, index }))
    .sort((a, b) => (dateKey(a.entry) < dateKey(b.entry) ? -1 : dateKey(a.entry) > dateKey(b.entry) ? 1 : a.index - b.index))
    .map(({ entry }) => entry);
}

export interface MonthGroup {
  key: string;
  head: string;
  entries: TimelineEntry[];
}

/** Consecutive entries of one "YYYY-MM" form a group; all undated entries one group, "Date unknown". */
export function groupByMonth(sorted: readonly TimelineEntry[]): MonthGroup[] {
  const groups: MonthGroup[] = [];
  for (const entry of sorted) {
    const key = entry.occurredAt ? entry.occurredAt.slice(0, 7) : "unknown";
    const last = groups[groups.length - 1];
    if (last && last.key === key) {
      last.entries.push(entry);
      continue;
    }
    const date = entry.occurredAt ? utcDate(`${key}-01`) : null;
    groups.push({ key, head: date ? monthFormat.format(date) : entry.occurredAt ? key : "Date unknown", entries: [entry] });
  }
  return groups;
}

export function filterEntries(entries: readonly TimelineEntry[], filter: string, disputedOnly: boolean): TimelineEntry[] {
  return entries.filter(
    (entry) =>
      (!disputedOnly || entry.dateConflicts.length > 0) &&
      matchesFilter(
        filter,
        entry.title,
        entry.description,
        entry.displayDate,
        ...entry.evidence.map((e) => e.label),
        ...entry.people.map((p) => p.label),
        ...entry.facts.map((f) => f.label),
      ),
  );
}

/** The entry a list-box key selects, by index in the shown order; undefined when the key means nothing. */
export function listKeyTarget(key: string, current: number, length: number): number | undefined {
  if (length === 0) return undefined;
  const last = length - 1;
  switch (key) {
    case "ArrowDown":
      return current < 0 ? 0 : Math.min(current + 1, last);
    case "ArrowUp":
      return current < 0 ? 0 : Math.max(current - 1, 0);
    case "Home":
      return 0;
    case "End":
      return last;
    default:
      return undefined;
  }
}

/** Sum of an entry's links, as the delete confirmation counts them. */
export function entryLinks(entry: TimelineEntry): number {
  return entry.evidence.length + entry.facts.length + entry.counts.length + entry.people.length + entry.transactions.length;
}

export function linksRemovedText(n: number): string {
  return `${n} ${n === 1 ? "link" : "links"} removed · linked records kept`;
}

export function askAboutEvent(entry: TimelineEntry): { question: string; focus: AssistantFocus } {
  const focus: AssistantFocus = { label: entry.title };
  if (entry.facts[0]) focus.factId = entry.facts[0].id;
  else if (entry.evidence[0]) focus.evidenceId = entry.evidence[0].id;
  return { question: `What does the record show about “${entry.title}” (${entry.displayDate})? Is it disputed anywhere?`, focus };
}

export interface TimelineMenuContext {
  canEdit: boolean;
  canAsk: boolean;
  edit: (entry: TimelineEntry) => void;
  ask: (entry: TimelineEntry) => void;
  copy: (text: string) => void;
  remove: (entries: TimelineEntry[]) => void;
}

export function copyLines(entries: readonly TimelineEntry[]): string {
  return entries.map((entry) => `${entry.displayDate}\t${entry.title}\t${entry.evidence.map((e) => e.label).join(", ")}\n`).join("");
}

export function timelineMenu(context: TimelineMenuContext, selection: TimelineEntry[]): MenuItem[] {
  if (selection.length === 0) return [];
  const single = selection.length === 1 ? selection[0] : null;
  const items: MenuItem[] = [];
  if (single && context.canEdit) items.push({ label: "Edit Event…", onSelect: () => context.edit(single) });
  if (single && context.canAsk) items.push({ label: "Ask AI About This", shortcut: `${modKeyLabel}J`, onSelect: () => context.ask(single) });
  if (items.length > 0) items.push("sep");
  items.push({ label: "Copy", onSelect: () => context.copy(copyLines(selection)) });
  if (context.canEdit) {
    items.push("sep", {
      label: single ? "Delete Event…" : `Delete ${selection.length} Events…`,
      danger: true,
      onSelect: () => context.remove(selection),
    });
  }
  return items;
}

// ---------------------------------------------------------------------------
// The event dialog

export type DateKnownTo = "DAY" | "MONTH" | "YEAR" | "UNKNOWN";

export interface EventForm {
  title: string;
  knownTo: DateKnownTo;
  day: string;
  month: number;
  year: string;
  confirmed: boolean;
  description: string;
  sources: string;
  peopleIds: string[];
  sourceNote: string;
  /** The precision the entry had, so that an exact time still on "Day" stays exact. */
  wasExact: boolean;
}

export function eventForm(entry: TimelineEntry | null): EventForm {
  const date = entry?.occurredAt ?? "";
  const knownTo: DateKnownTo = !entry ? "DAY" : entry.precision === "EXACT" ? "DAY" : entry.precision;
  return {
    title: entry?.title ?? "",
    knownTo,
    day: date,
    month: date ? Number(date.slice(5, 7)) || 1 : 1,
    year: date ? date.slice(0, 4) : "",
    confirmed: entry ? entry.confirmed : true,
    description: entry?.description ?? "",
    sources: entry ? entry.evidence.map((e) => e.label).join(", ") : "",
    peopleIds: entry ? entry.people.map((p) => p.id) : [],
    sourceNote: entry?.sourceNote ?? "",
    wasExact: entry?.precision === "EXACT",
  };
}

/** The date to send: a "YYYY-MM-DD", null for Unknown, undefined when none can be formed. */
export function formDate(form: EventForm): string | null | undefined {
  const year = form.year.trim();
  switch (form.knownTo) {
    case "DAY":
      return form.day === "" ? undefined : form.day;
    case "MONTH":
      return /^\d{4}$/.test(year) ? `${year}-${String(form.month).padStart(2, "0")}-01` : undefined;
    case "YEAR":
      return /^\d{4}$/.test(year) ? `${year}-01-01` : undefined;
    case "UNKNOWN":
      return null;
  }
}

export function canSubmitEvent(form: EventForm): boolean {
  return form.title.trim() !== "" && formDate(form) !== undefined;
}

export interface EventFields {
  occurredAt?: string | null;
  precision?: DatePrecision;
  title?: string;
  description?: string | null;
  sourceNote?: string | null;
  confirmed?: boolean;
  evidenceCodes?: string[];
  peopleIds?: string[];
}

export const eventFieldKeys = ["occurredAt", "precision", "title", "description", "sourceNote", "confirmed", "evidenceCodes", "peopleIds"] as const;

export function eventFields(form: EventForm, parseCodes: (text: string) => string[]): EventFields {
  const precision: DatePrecision = form.knownTo === "DAY" && form.wasExact ? "EXACT" : form.knownTo;
  return {
    occurredAt: formDate(form) ?? null,
    precision,
    title: form.title.trim(),
    description: form.description.trim() === "" ? null : form.description,
    sourceNote: form.sourceNote.trim() === "" ? null : form.sourceNote.trim(),
    confirmed: form.confirmed,
    evidenceCodes: parseCodes(form.sources),
    peopleIds: form.peopleIds,
  };
}

/** An entry's present values in the shape of the dialog's fields: evidence as codes, people as ids. */
export function entryFields(entry: TimelineEntry): EventFields {
  return {
    occurredAt: entry.occurredAt,
    precision: entry.precision,
    title: entry.title,
    description: entry.description,
    sourceNote: entry.sourceNote,
    confirmed: entry.confirmed,
    evidenceCodes: entry.evidence.map((e) => e.label),
    peopleIds: entry.people.map((p) => p.id),
  };
}

/** The matter's people and those the entries name (an entry's reference wins), sorted by name. */
export function peopleChoices(people: readonly Ref[], entries: readonly TimelineEntry[]): Ref[] {
  const byId = new Map<string, Ref>();
  for (const person of people) byId.set(person.id, person);
  for (const entry of entries) for (const person of entry.people) byId.set(person.id, person);
  return [...byId.values()].sort((a, b) => a.label.localeCompare(b.label));
}

export function addedLabel(title: string): string {
  return `Added “${truncateLabel(title)}”`;
}
