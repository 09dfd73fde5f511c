// What the entry dialog sends: the typed form read as entry fields. For an
// entry being edited, the time fields are read only from the controls the
// user changed: the Start control shows whole minutes and Hours tenths, so
// reading an untouched control back would move an entry that started at
// 09:00:31 to 09:00 and turn 45 minutes into 48.

import type { EntryFields } from "./actions";
import type { TimeEntry } from "./data";
import type { Reading } from "../../shell";
import { clockText, formatDecimalHours, isCalendarDay, localIsoDateTime, localStart, readEntryHours } from "./rules";

export interface EntryForm {
  narrative: string;
  day: string;
  start: string;
  hours: string;
  taskCode: string;
  activityCode: string;
  billable: boolean;
}

/** The form as it opens: an entry's own values, or a new entry on the shown day. */
export function entryForm(entry: TimeEntry | undefined, shownDay: string): EntryForm {
  return {
    narrative: entry?.narrative ?? "",
    day: entry?.day ?? shownDay,
    start: entry ? clockText(entry.startedAt) || "09:00" : "09:00",
    hours: entry ? formatDecimalHours(entry.minutes) : "",
    taskCode: entry?.taskCode ?? "",
    activityCode: entry?.activityCode ?? "",
    billable: entry?.billable ?? true,
  };
}

/** The minutes the Hours field stands for: an edited entry's own while its hours are untouched. */
export function entryMinutes(entry: TimeEntry | undefined, typed: Pick<EntryForm, "hours">): Reading<number> {
  if (entry && typed.hours === entryForm(entry, entry.day).hours) return { state: "read", value: entry.minutes };
  return readEntryHours(typed.hours);
}

/** The fields to send, or null while the form can't be submitted (no narrative, bad hours, day or start). */
export function entryFields(entry: TimeEntry | undefined, typed: EntryForm): EntryFields | null {
  const minutes = entryMinutes(entry, typed);
  const startAt = isCalendarDay(typed.day) ? localStart(typed.day, typed.start) : null;
  if (typed.narrative.trim() === "" || minutes.state !== "read" || startAt === null) return null;
  const opened = entry ? entryForm(entry, entry.day) : null;
  const hoursTyped = opened === null || typed.hours !== opened.hours;
  const startTyped = opened === null || typed.start !== opened.start || typed.day !== opened.day;
  const sentMinutes = minutes.value;
  const startedAt = startTyped || !entry ? startAt : new Date(entry.startedAt);
  const fields: EntryFields = {
    day: typed.day,
    minutes: sentMinutes,
    narrative: typed.narrative.trim(),
    billable: typed.billable,
    taskCode: typed.taskCode || null,
    activityCode: typed.activityCode || null,
  };
  if (startTyped || !entry) fields.startedAt = localIsoDateTime(startedAt);
  if (hoursTyped || startTyped || !entry) fields.endedAt = localIsoDateTime(new Date(startedAt.getTime() + sentMinutes * 60_000));
  return fields;
}
