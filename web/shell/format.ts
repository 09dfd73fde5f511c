// Formatters shared by every view. Dates follow the system's locale; `formatDate`
// reads the instant in UTC (a filing date is a calendar day wherever the user
// sits), `formatDateTime` in the local time zone.

export const emptyValue = "—";

type DateFormatter = Intl.DateTimeFormat;
let dateFormat: DateFormatter | undefined;
let dateTimeFormat: DateFormatter | undefined;

function parse(text: string): Date | null {
  const date = new Date(text);
  return Number.isNaN(date.getTime()) ? null : date;
}

/** "3 Mar 2025" (in the locale's order and words), the instant read in UTC; "—" when empty. */
export function formatDate(text: string | null | undefined): string {
  if (!text) return emptyValue;
  const date = parse(text);
  if (!date) return text;
  dateFormat ??= new Intl.DateTimeFormat(undefined, { day: "numeric", month: "short", year: "numeric", timeZone: "UTC" });
  return dateFormat.format(date);
}

/** Day, short month, year, hour and two-digit minute in local time; "—" when empty. */
export function formatDateTime(text: string | null | undefined): string {
  if (!text) return emptyValue;
  const date = parse(text);
  if (!date) return text;
  dateTimeFormat ??= new Intl.DateTimeFormat(undefined, {
    day: "numeric",
    month: "short",
    year: "numeric",
    hour: "numeric",
    minute: "2-digit",
  });
  return dateTimeFormat.format(date);
}

/** The "YYYY-MM-DD" part of an ISO text; "—" when empty. */
export function isoDayPart(text: string | null | undefined): string {
  return text ? text.slice(0, 10) : emptyValue;
}

const KB = 1024;
const MB = KB * 1024;
const GB = MB * 1024;

/** "1023 B", "2 KB", "1.5 MB", "3.2 GB". */
export function formatBytes(bytes: number | null | undefined): string {
  if (bytes === null || bytes === undefined || !Number.isFinite(bytes)) return emptyValue;
  if (bytes < KB) return `${bytes} B`;
  if (bytes < MB) return `${Math.round(bytes / KB)} KB`;
  if (bytes < GB) return `${(bytes / MB).toFixed(1)} MB`;
  return `${(bytes / GB).toFixed(1)} GB`;
}

/** "999", "13K", "1.2M". */
export function formatCount(count: number): string {
  if (count >= 1_000_000) return `${(count / 1_000_000).toFixed(1)}M`;
  if (count >= 1_000) return `${Math.round(count / 1_000)}K`;
  return String(count);
}

/** "59 s ago", "2 min ago", "1 h ago"; both times in milliseconds. */
export function formatAgo(then: number, now: number): string {
  const seconds = Math.max(0, Math.round((now - then) / 1000));
  if (seconds < 60) return `${seconds} s ago`;
  const minutes = Math.round(seconds / 60);
  if (minutes < 60) return `${minutes} min ago`;
  return `${Math.round(minutes / 60)} h ago`;
}

/** The first letters of the first two words, upper-cased ("alpha beta gamma" gives "AB"). */
export function initials(name: string | null | undefined): string {
  if (!name) return "";
  return name
    .trim()
    .split(/\s+/)
    .filter((word) => word !== "")
    .slice(0, 2)
    .map((word) => Array.from(word)[0])
    .join("")
    .toUpperCase();
}

const decimalText = /^([-+]?)(\d+)(?:\.(\d*))?$/;

/**
 * A decimal text rounded to whole units, halves away from zero ("1250000.75"
 * gives "1250001"), as exact text: digits beyond a float's reach stay exact.
 * Null when the text is not a plain decimal.
 */
export function roundedWholeUnits(decimal: string): string | null {
  const match = decimalText.exec(decimal.trim());
  if (!match) return null;
  let units = BigInt(match[2]);
  if (Number((match[3] ?? "0").charAt(0) || "0") >= 5) units += 1n;
  return units === 0n || match[1] !== "-" ? units.toString() : `-${units}`;
}

/** An amount in whole units of its own currency ("$1,250,001"), rounded, never cut; the text and code when it can't be formatted. */
export function formatWholeMoney(decimal: string, currency: string): string {
  const units = roundedWholeUnits(decimal);
  if (units === null) return `${decimal} ${currency}`;
  try {
    return new Intl.NumberFormat("en-US", { style: "currency", currency, maximumFractionDigits: 0, minimumFractionDigits: 0 }).format(
      // Whole units as a string keep 18 digits exact.
      units as unknown as number,
    );
  } catch {
    return `${units} ${currency}`;
  }
}

/**
 * How numbers are written for `locale` (the user's when not given): with its
 * grouping of digits ("12,500" in English). A system with no language set
 * (the C or POSIX locale) groups none, while every word around the figures
 * is English: it writes them as English does.
 */
export function numberFormatFor(locale?: string): Intl.NumberFormat {
  const format = new Intl.NumberFormat(locale);
  return /-u-(?:.+-)?va-posix\b/.test(format.resolvedOptions().locale) ? new Intl.NumberFormat("en-US") : format;
}

let userNumbers: Intl.NumberFormat | undefined;

/** A count or a whole number as the user's locale writes it ("12,500" in English). */
export function formatNumber(value: number): string {
  userNumbers ??= numberFormatFor();
  return userNumbers.format(value);
}

/**
 * A count and its noun, the noun singular for exactly one: "1 item", "2 items",
 * "1,234 items". `many` is the plural where adding an "s" is wrong ("1 entry",
 * "2 entries").
 */
export function countText(count: number, one: string, many = `${one}s`): string {
  return `${formatNumber(count)} ${count === 1 ? one : many}`;
}

/** The last part of a path, after its last "/" or "\\": what a toast names a saved file by. */
export function pathFileName(path: string): string {
  return path.split(/[\\/]/).pop() ?? path;
}
