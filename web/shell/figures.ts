// Hours and money as the fields a firm bills by read them. A figure is read
// exactly as it was typed or refused with a sentence that shows how to write
// it: a comma counts only as a thousands separator in its place ("1,250.00"),
// never as a decimal point, so "12,50" and "1,5" are refused rather than read
// as 1250 and 15. Money is counted in whole cents held as BigInt.

/** What a typed figure reads as: nothing typed, the value, or why it can't be read. */
export type Reading<T> = { state: "empty" } | { state: "read"; value: T } | { state: "bad"; message: string };

export interface MoneyLimits {
  /** Whether an amount below zero is a value (a refund, a range's low end). */
  negative?: boolean;
  /** The smallest amount taken, in cents; 1 unless negatives are allowed. */
  minCents?: bigint;
  /** The largest amount taken, in cents. */
  maxCents?: bigint;
}

/** Whole digits, or digits grouped by threes with commas between. */
const groupedWhole = /^(?:\d+|\d{1,3}(?:,\d{3})+)$/;
/** Whether whole digits are written plainly or grouped by threes with commas ("1250", "1,250"; not "1,25"). */
export function isGroupedWhole(digits: string): boolean {
  return groupedWhole.test(digits);
}

/** A decimal comma where a full stop belongs: "12,50", "1,250,5". */
const decimalComma = /^((?:\d{1,3}(?:,\d{3})*)|\d+),(\d{1,2})$/;

/** "$1,250.00", "-$12.00": whole cents in US dollars with en-US grouping. */
export function formatUsdCents(cents: bigint): string {
  const negative = cents < 0n;
  const size = negative ? -cents : cents;
  const dollars = (size / 100n).toLocaleString("en-US");
  return `${negative ? "-" : ""}$${dollars}.${String(size % 100n).padStart(2, "0")}`;
}

/** "1 h 30 min", "2 h", "6 min": whole minutes as the hours fields show what they read. */
export function formatHoursRead(minutes: number): string {
  const whole = Math.max(0, Math.round(minutes));
  const hours = Math.floor(whole / 60);
  const rest = whole % 60;
  if (hours === 0) return `${rest} min`;
  return rest === 0 ? `${hours} h` : `${hours} h ${rest} min`;
}

/**
 * Typed money in whole cents: "$1,250.00", "1250", "-12.5" (with `negative`).
 * Blanks around the figure and one "$" before it are allowed; anything else
 * that is not a plain amount to the cent is refused with a message.
 */
export function readMoney(text: string, limits: MoneyLimits = {}): Reading<bigint> {
  let rest = text.trim();
  if (rest === "") return { state: "empty" };
  let minus = false;
  if (rest.startsWith("-")) [minus, rest] = [true, rest.slice(1).trimStart()];
  if (rest.startsWith("$")) rest = rest.slice(1).trimStart();
  if (!minus && rest.startsWith("-")) [minus, rest] = [true, rest.slice(1).trimStart()];
  const comma = decimalComma.exec(rest);
  if (comma) return bad(`Write cents after a full stop, as ${comma[1]}.${comma[2].padEnd(2, "0")}.`);
  const match = /^([\d,]*)(?:\.(\d*))?$/.exec(rest);
  if (!match || !/\d/.test(rest)) return bad("Write the amount as a number, such as 1,250.00.");
  const whole = match[1];
  const fraction = match[2] ?? "";
  if (whole !== "" && !groupedWhole.test(whole)) return bad("Write the amount as 1,250.00 or 1250.00: a comma only between thousands.");
  if (fraction.length > 2) return bad("Amounts are kept to the cent: write at most two decimals, as 12.50.");
  const size = BigInt((whole.replace(/,/g, "") || "0") + fraction.padEnd(2, "0"));
  const cents = minus ? -size : size;
  const minCents = limits.minCents ?? (limits.negative ? undefined : 1n);
  if (minus && !limits.negative && size !== 0n) return bad("The amount must be more than $0.00.");
  if (minCents !== undefined && cents < minCents) return bad(`The amount must be at least ${formatUsdCents(minCents)}.`);
  if (limits.maxCents !== undefined && cents > limits.maxCents) return bad(`The amount can be at most ${formatUsdCents(limits.maxCents)}.`);
  return { state: "read", value: cents };
}

/**
 * Typed hours as whole minutes (hours × 60, rounded half up): "1.5", "2",
 * ".25". Only digits and one full stop: a comma is refused.
 */
export function readHours(text: string, maxHours: number): Reading<number> {
  const typed = text.trim();
  if (typed === "") return { state: "empty" };
  if (/^-\s*[\d.]/.test(typed)) return bad("Hours must be more than 0.");
  const match = /^(\d*)(?:\.(\d*))?$/.exec(typed);
  if (!match || !/\d/.test(typed)) return bad("Write hours as 1.5.");
  const fraction = match[2] ?? "";
  const units = BigInt((match[1] || "0") + fraction);
  const scale = 10n ** BigInt(fraction.length);
  if (units === 0n) return bad("Hours must be more than 0.");
  if (units > BigInt(maxHours) * scale) return bad(`An entry can be at most ${maxHours} hours.`);
  return { state: "read", value: Number((units * 120n + scale) / (2n * scale)) };
}

function bad(message: string): { state: "bad"; message: string } {
  return { state: "bad", message };
}

/** What a form field shows under its control: an error, or a quiet note. */
export interface FieldLine {
  error?: string;
  note?: string;
}

/**
 * What a figure field says under itself: why the text can't be read, the
 * value it was read as ("Read as $12.50"), or, while it is empty, `wanted`
 * (what it asks for); so a sheet whose submit is disabled says why by the field.
 */
export function figureLine<T>(reading: Reading<T>, show: (value: T) => string, wanted?: string): FieldLine {
  if (reading.state === "bad") return { error: reading.message };
  if (reading.state === "read") return { note: `Read as ${show(reading.value)}` };
  return wanted ? { note: wanted } : {};
}
