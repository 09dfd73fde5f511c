// Money as the chronology areas show, parse, sum and sort it. Amounts travel
// as exact decimal text and are counted in whole cents held as BigInt, so no
// amount ever passes through a floating-point number: 18 integer digits stay
// exact, and one rounding rule (halves away from zero) serves the cents, the
// shown figures and the damage formula alike.

import { emptyValue, figureLine, readMoney, type FieldLine, type Reading } from "../../shell";

/** A decimal split into its sign, its digits and the number of them after the point. */
interface Decimal {
  negative: boolean;
  digits: bigint;
  scale: number;
}

const plainDecimal = /^([-+]?)(\d*)(?:\.(\d*))?$/;

/** Plain decimal text ("-12.5", "007", ".5", "3."), else null. No exponents, no grouping. */
function splitDecimal(text: string): Decimal | null {
  const match = plainDecimal.exec(text.trim());
  if (!match) return null;
  const whole = match[2];
  const fraction = match[3] ?? "";
  if (whole === "" && fraction === "") return null;
  return { negative: match[1] === "-", digits: BigInt((whole || "0") + fraction), scale: fraction.length };
}

/** The decimal rounded to `places` decimals, halves away from zero, as a whole number of those units. */
function roundTo(value: Decimal, places: number): bigint {
  let units: bigint;
  if (value.scale <= places) {
    units = value.digits * 10n ** BigInt(places - value.scale);
  } else {
    const divisor = 10n ** BigInt(value.scale - places);
    units = value.digits / divisor;
    if ((value.digits % divisor) * 2n >= divisor) units += 1n;
  }
  return value.negative ? -units : units;
}

/** Writes a whole number of 10^-places units as decimal text: "-0.05"; zero never carries a sign. */
function unitsText(units: bigint, places: number): string {
  const negative = units < 0n;
  const digits = (negative ? -units : units).toString().padStart(places + 1, "0");
  const whole = places === 0 ? digits : digits.slice(0, -places);
  const fraction = places === 0 ? "" : `.${digits.slice(-places)}`;
  return `${negative ? "-" : ""}${whole}${fraction}`;
}

/** Reads a value the way the views receive it: decimal text, or a number from elsewhere. */
function readAmount(value: string | number): Decimal | null {
  if (typeof value === "number") {
    if (!Number.isFinite(value)) return null;
    // A number shows what it holds; toFixed keeps large and small ones out of exponent form.
    return splitDecimal(Math.abs(value) < 1e21 ? value.toFixed(8) : String(value));
  }
  const exact = splitDecimal(value);
  if (exact) return exact;
  // "1e3" and the like still read as numbers, as a plain numeric reading would.
  const number = value.trim() === "" ? Number.NaN : Number(value);
  return Number.isFinite(number) && Math.abs(number) < 1e21 ? splitDecimal(number.toFixed(8)) : null;
}

/** Cents of a decimal text: 0 for none, empty or text that is not a decimal; halves away from zero ("1.005" is 101). */
export function decimalToCents(text: string | null | undefined): bigint {
  if (text === null || text === undefined || text.trim() === "") return 0n;
  const value = splitDecimal(text);
  return value ? roundTo(value, 2) : 0n;
}

/** Whether the text is an amount `decimalToCents` can read. */
export function isDecimalText(text: string | null | undefined): boolean {
  return text !== null && text !== undefined && splitDecimal(text) !== null;
}

/** Whole cents as decimal text: 123456n gives "1234.56", -5n gives "-0.05". */
export function formatCents(cents: bigint): string {
  return unitsText(cents, 2);
}

/** Cents as decimal units for `formatMoney`; null stays null. */
export function centsToUnits(cents: bigint | null): string | null {
  return cents === null ? null : formatCents(cents);
}

/** Sum of amounts in cents; amounts that are not decimals count 0. */
export function sumCents(amounts: ReadonlyArray<string | null | undefined>): bigint {
  return amounts.reduce<bigint>((sum, amount) => sum + decimalToCents(amount), 0n);
}

/** Whether two amounts hold the same value ("850" and "850.00"); texts that are not decimals compare as texts. */
export function sameAmount(a: string | null | undefined, b: string | null | undefined): boolean {
  const blankA = a === null || a === undefined || a.trim() === "";
  const blankB = b === null || b === undefined || b.trim() === "";
  if (blankA || blankB) return blankA === blankB;
  const left = splitDecimal(a);
  const right = splitDecimal(b);
  if (!left || !right) return a.trim() === b.trim();
  const scale = Math.max(left.scale, right.scale);
  return roundTo(left, scale) === roundTo(right, scale);
}

/** A grid sort key for an amount: exact for every amount below about 90 trillion. */
export function centsSortValue(text: string | null | undefined): number {
  return Number(decimalToCents(text));
}

const usdFormat = new Intl.NumberFormat("en-US", { style: "currency", currency: "USD", minimumFractionDigits: 2, maximumFractionDigits: 2 });
const otherFormat = new Intl.NumberFormat("en-US", { minimumFractionDigits: 2, maximumFractionDigits: 3 });

// Intl reads a string operand as an exact decimal; rounding happens here first,
// so whatever it does with the digits it receives them already rounded.
function formatExact(format: Intl.NumberFormat, text: string): string {
  return format.format(text as unknown as number);
}

/**
 * "$1,234.50" and "-$12.00" in USD; "1,234.50 EUR" (two to three decimals)
 * in any other currency; "—" for nothing; a value that is no number as its text.
 */
export function formatMoney(value: string | number | null | undefined, currency?: string | null): string {
  if (value === null || value === undefined || value === "") return emptyValue;
  const amount = readAmount(value);
  if (!amount) return String(value);
  const code = currency && currency.trim() !== "" ? currency.trim() : "USD";
  if (code === "USD") return formatExact(usdFormat, unitsText(roundTo(amount, 2), 2));
  return `${formatExact(otherFormat, unitsText(roundTo(amount, 3), 3))} ${code}`;
}

/** What `parseMoney` answers for text that is no amount to the cent. */
export const BAD_MONEY = "bad";

/** The largest amount the service keeps: 18 whole digits and the cents. */
const largestCents = 10n ** 20n - 1n;

/** A typed amount in cents, either sign, read by the shell's money reader. */
export function readTypedAmount(text: string): Reading<bigint> {
  return readMoney(text, { negative: true, minCents: -largestCents, maxCents: largestCents });
}

/** "$1,200" gives "1200.00", "007" gives "7.00", "" gives null, "12.345" and "12,50" give "bad". */
export function parseMoney(text: string): string | null | typeof BAD_MONEY {
  const read = readTypedAmount(text);
  if (read.state === "empty") return null;
  return read.state === "bad" ? BAD_MONEY : formatCents(read.value);
}

/** What an amount field says under itself: why it can't be read, or the amount it was read as in its currency. */
export function amountLine(text: string, currency?: string | null): FieldLine {
  return figureLine(readTypedAmount(text), (cents) => formatMoney(formatCents(cents), currency));
}
