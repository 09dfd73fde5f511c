// The billing rules and the formats of time and money. Minutes and cents are
// whole numbers, and every rounding here is done on integers: a float product
// such as 42 / 60 × 10,245 lands a hair below the half and loses a cent.
// Typed hours, amounts and rates are read by the shell's readers of figures.

import { emptyValue, formatUsdCents, readHours, readMoney, type Reading } from "../../shell";

/** Time is billed in units of this many minutes. */
export const billingIncrement = 6;

/** Whole increments, rounded up, and never less than one. */
export function roundToIncrement(minutes: number): number {
  const units = Math.ceil(Math.max(0, minutes) / billingIncrement);
  return Math.max(1, units) * billingIncrement;
}

/** ⌊(a + b/2) ÷ b⌋ for whole a ≥ 0 and b > 0: a ÷ b rounded half up. */
function divideHalfUp(numerator: number, divisor: number): number {
  return Math.floor((2 * numerator + divisor) / (2 * divisor));
}

/** minutes × rate ÷ 60 in whole cents, rounded half up, whatever the entry's billing. */
export function minutesValueCents(minutes: number, rateCents: number): number {
  const sign = minutes * rateCents < 0 ? -1 : 1;
  return sign * divideHalfUp(Math.abs(Math.round(minutes) * rateCents), 60);
}

export interface Billed {
  minutes: number;
  billable: boolean;
  rateCents: number | null;
}

/** What an entry is worth in cents: billable entries with a rate only. */
export function entryAmountCents(entry: Billed): number {
  return entry.billable && entry.rateCents !== null ? minutesValueCents(entry.minutes, entry.rateCents) : 0;
}

/** h:mm of the minutes, rounded to a whole minute first (59.7 is 1:00). */
export function formatHoursMinutes(minutes: number): string {
  const whole = Math.max(0, Math.round(minutes));
  return `${Math.floor(whole / 60)}:${String(whole % 60).padStart(2, "0")}`;
}

/** Tenths of an hour, rounded half up: 21 minutes are 0.4, 33 are 0.6. */
export function decimalHoursTenths(minutes: number): number {
  return divideHalfUp(Math.max(0, Math.round(minutes)) * 10, 60);
}

/** Hours with one decimal ("1.5"); the views add " h". */
export function formatDecimalHours(minutes: number): string {
  const tenths = decimalHoursTenths(minutes);
  return `${Math.floor(tenths / 10)}.${tenths % 10}`;
}

/** m:ss, or h:mm:ss from an hour up; seconds cut to a whole number, at least 0. */
export function formatElapsed(seconds: number): string {
  const whole = Number.isFinite(seconds) ? Math.max(0, Math.floor(seconds)) : 0;
  const hours = Math.floor(whole / 3600);
  const minutes = Math.floor((whole % 3600) / 60);
  const rest = String(whole % 60).padStart(2, "0");
  return hours > 0 ? `${hours}:${String(minutes).padStart(2, "0")}:${rest}` : `${minutes}:${rest}`;
}

/** Whole cents as dollars with two decimals and no grouping ("1234.50"), for files. */
export function centsText(cents: number): string {
  const whole = Math.round(cents);
  const size = Math.abs(whole);
  return `${whole < 0 ? "-" : ""}${Math.floor(size / 100)}.${String(size % 100).padStart(2, "0")}`;
}

/** "$1,234.50" for 123,450 cents. */
export function formatDollars(cents: number): string {
  return formatUsdCents(BigInt(Math.round(cents)));
}

/** The local hour and two-digit minute of an ISO time; "—" when it is no time. */
export function formatClockTime(iso: string | null | undefined): string {
  const at = iso ? Date.parse(iso) : NaN;
  if (Number.isNaN(at)) return emptyValue;
  return new Date(at).toLocaleTimeString(undefined, { hour: "numeric", minute: "2-digit" });
}

/** Local "HH:MM" (24 hours), for files and time fields. */
export function clockText(iso: string | null | undefined): string {
  const at = iso ? Date.parse(iso) : NaN;
  if (Number.isNaN(at)) return "";
  const date = new Date(at);
  return `${String(date.getHours()).padStart(2, "0")}:${String(date.getMinutes()).padStart(2, "0")}`;
}

// ---------------------------------------------------------------------------
// Days

const dayPattern = /^(\d{4})-(\d{2})-(\d{2})$/;

/** The parts of a "YYYY-MM-DD" that is a calendar date; null otherwise. */
function dayParts(day: string): [number, number, number] | null {
  const match = dayPattern.exec(day);
  if (!match) return null;
  const [year, month, date] = [Number(match[1]), Number(match[2]), Number(match[3])];
  const check = new Date(Date.UTC(year, month - 1, date));
  if (check.getUTCFullYear() !== year || check.getUTCMonth() !== month - 1 || check.getUTCDate() !== date) return null;
  return [year, month, date];
}

export function isCalendarDay(day: string): boolean {
  return dayParts(day) !== null;
}

/** Noon of the day on the local calendar: clear of every daylight-saving change. */
function localNoon(day: string): Date | null {
  const parts = dayParts(day);
  if (!parts) return null;
  const noon = new Date(parts[0], parts[1] - 1, parts[2], 12);
  noon.setFullYear(parts[0]);
  return noon;
}

/** The local calendar day of a moment, "YYYY-MM-DD". */
export function localDay(date: Date = new Date()): string {
  const year = String(date.getFullYear()).padStart(4, "0");
  return `${year}-${String(date.getMonth() + 1).padStart(2, "0")}-${String(date.getDate()).padStart(2, "0")}`;
}

/** The UTC day of a moment, "YYYY-MM-DD". */
export function utcDay(date: Date = new Date()): string {
  return date.toISOString().slice(0, 10);
}

/** The day n days later (earlier for negative n), counted on the local calendar from noon. */
export function shiftDay(day: string, days: number): string {
  const noon = localNoon(day);
  if (!noon) return day;
  noon.setDate(noon.getDate() + days);
  return localDay(noon);
}

/** "Tue, 3 Mar 2026" in the user's locale; the day as sent when it is no calendar date. */
export function formatDayLong(day: string): string {
  const noon = localNoon(day);
  return noon ? noon.toLocaleDateString(undefined, { weekday: "short", day: "numeric", month: "short", year: "numeric" }) : day;
}

/** The long day without its weekday: "3 Mar 2026". */
export function formatDayMedium(day: string): string {
  const noon = localNoon(day);
  return noon ? noon.toLocaleDateString(undefined, { day: "numeric", month: "short", year: "numeric" }) : day;
}

/** "3 Mar". */
export function formatDayShort(day: string): string {
  const noon = localNoon(day);
  return noon ? noon.toLocaleDateString(undefined, { day: "numeric", month: "short" }) : day;
}

const dayMs = 86_400_000;

/**
 * The inclusive range cut into windows of n UTC days, the last one ending at
 * `to`; none when the range runs backwards or a bound is no calendar date.
 */
export function dateWindows(from: string, to: string, days: number): [string, string][] {
  const start = dayParts(from);
  const end = dayParts(to);
  if (!start || !end || days < 1) return [];
  const last = Date.UTC(end[0], end[1] - 1, end[2]);
  const windows: [string, string][] = [];
  for (let at = Date.UTC(start[0], start[1] - 1, start[2]); at <= last; at += days * dayMs) {
    const close = Math.min(at + (days - 1) * dayMs, last);
    windows.push([utcDay(new Date(at)), utcDay(new Date(close))]);
  }
  return windows;
}

function offsetText(date: Date): string {
  const east = -date.getTimezoneOffset();
  const size = Math.abs(east);
  return `${east < 0 ? "-" : "+"}${String(Math.floor(size / 60)).padStart(2, "0")}:${String(size % 60).padStart(2, "0")}`;
}

/** A moment as local date and time with that moment's own UTC offset: "2026-03-29T09:00:00+02:00". */
export function localIsoDateTime(date: Date): string {
  const pad = (value: number) => String(value).padStart(2, "0");
  return `${localDay(date)}T${pad(date.getHours())}:${pad(date.getMinutes())}:${pad(date.getSeconds())}${offsetText(date)}`;
}

/** The local moment of a day and an "HH:MM" start; null when either is malformed. */
export function localStart(day: string, start: string): Date | null {
  const parts = dayParts(day);
  const clock = /^(\d{2}):(\d{2})$/.exec(start);
  if (!parts || !clock || Number(clock[1]) > 23 || Number(clock[2]) > 59) return null;
  const at = new Date(parts[0], parts[1] - 1, parts[2], Number(clock[1]), Number(clock[2]));
  at.setFullYear(parts[0]);
  return at;
}

// ---------------------------------------------------------------------------
// Typed figures, read by the shared readers of hours and money

/** The most hours one entry can hold (960 minutes). */
export const maxEntryHours = 16;
/** Largest expense the service takes: 1,000,000,000 cents. */
export const maxExpenseCents = 1_000_000_000n;
/** Largest hourly rate the dialogs offer: $5,000.00. */
export const maxRateCents = 500_000n;

/** Typed hours as billed minutes: above 0 and at most 16 hours, rounded up to the increment. */
export function readEntryHours(text: string): Reading<number> {
  const read = readHours(text, maxEntryHours);
  return read.state === "read" ? { state: "read", value: roundToIncrement(read.value) } : read;
}

/** Typed dollars as whole cents, from a cent up to `maxCents`. */
export function readDollarCents(text: string, maxCents: bigint): Reading<number> {
  const read = readMoney(text, { maxCents });
  return read.state === "read" ? { state: "read", value: Number(read.value) } : read;
}
