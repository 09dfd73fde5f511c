// The damage formula: a line's figure computed from its named inputs, such as
// "[Invoice amount] − [Payments received]". Arithmetic is decimal (40
// significant digits, halves away from zero), so cents come out as a person
// computing by hand would get them. Nothing here throws: every failure is a
// sentence for the user.

import DecimalBase from "decimal.js";
import { isGroupedWhole } from "../../shell";
import { formatCents } from "./money";

const Decimal = DecimalBase.clone({ precision: 40, rounding: DecimalBase.ROUND_HALF_UP, maxE: 308, minE: -308, toExpPos: 400, toExpNeg: -400 });
type Decimal = InstanceType<typeof Decimal>;

export type FormulaOperator = "+" | "-" | "*" | "/" | "^" | "(" | ")";

export type FormulaToken =
  | { kind: "number"; value: Decimal; text: string }
  | { kind: "input"; label: string }
  | { kind: "op"; op: FormulaOperator };

/** Every operator character and the operator it stands for. */
export const formulaOperators: Readonly<Record<string, FormulaOperator>> = {
  "+": "+",
  "-": "-",
  "−": "-",
  "–": "-",
  "*": "*",
  "×": "*",
  "·": "*",
  "/": "/",
  "÷": "/",
  "^": "^",
  "(": "(",
  ")": ")",
};

const isDigit = (char: string | undefined) => char !== undefined && char >= "0" && char <= "9";

/** The tokens of the formula, or the text of its first error. */
export function tokenizeFormula(formula: string): FormulaToken[] | string {
  const tokens: FormulaToken[] = [];
  const chars = Array.from(formula);
  let at = 0;
  while (at < chars.length) {
    const char = chars[at];
    if (/\s/u.test(char)) {
      at += 1;
    } else if (char === "[") {
      const close = chars.indexOf("]", at + 1);
      if (close < 0) return "A bracket is not closed.";
      tokens.push({ kind: "input", label: chars.slice(at + 1, close).join("").trim() });
      at = close + 1;
    } else if (isDigit(char)) {
      let end = at + 1;
      while (isDigit(chars[end]) || chars[end] === ",") end += 1;
      if (chars[end] === "." && isDigit(chars[end + 1])) {
        end += 1;
        while (isDigit(chars[end])) end += 1;
      }
      const written = chars.slice(at, end).join("");
      if (!isGroupedWhole(written.split(".")[0])) return `“${written}” is not a number: a comma stands only between thousands, as in 1,250.`;
      const percent = chars[end] === "%";
      const digits = written.replace(/,/g, "");
      const value = percent ? new Decimal(digits).dividedBy(100) : new Decimal(digits);
      if (percent) end += 1;
      tokens.push({ kind: "number", value, text: chars.slice(at, end).join("") });
      at = end;
    } else if (Object.hasOwn(formulaOperators, char)) {
      tokens.push({ kind: "op", op: formulaOperators[char] });
      at += 1;
    } else {
      return `“${char}” is not an input in brackets or a number.`;
    }
  }
  return tokens;
}

/** An input as the formula reads it; `evidence` null or absent means no document stands behind it. */
export interface FormulaInput {
  label: string;
  value: string;
  unit: string | null;
  evidence?: unknown;
}

/**
 * The input's number ("$3,000.00", "4.5%", "12,500"), a percentage divided by
 * 100 once; null when it is none, and for a comma anywhere but between
 * thousands ("12,50" is no number, not 1250).
 */
export function inputValue(input: Pick<FormulaInput, "value" | "unit">): Decimal | null {
  const typed = input.value ?? "";
  const bare = typed.replace(/[$\s]/g, "").replace(/%$/, "");
  const match = /^-?([\d,]+)(\.\d+)?$/.exec(bare);
  if (!match || !isGroupedWhole(match[1])) return null;
  const number = new Decimal(bare.replace(/,/g, ""));
  const percent = (input.unit ?? "").includes("%") || /%\s*$/.test(typed);
  return percent ? number.dividedBy(100) : number;
}

export type FormulaResult =
  | { ok: true; value: string; used: string[]; undocumented: string[] }
  | { ok: false; reason: string };

class FormulaError {
  constructor(readonly reason: string) {}
}

/** A recursive-descent reading that computes as it goes, so the first error met is the one reported. */
function evaluate(tokens: readonly FormulaToken[], inputs: ReadonlyMap<string, FormulaInput>, used: FormulaInput[]): Decimal {
  let at = 0;
  const fail = (reason: string): never => {
    throw new FormulaError(reason);
  };
  const peekOp = (...ops: FormulaOperator[]): FormulaOperator | null => {
    const token = tokens[at];
    return token?.kind === "op" && ops.includes(token.op) ? token.op : null;
  };

  const sum = (): Decimal => {
    let value = term();
    for (let op = peekOp("+", "-"); op; op = peekOp("+", "-")) {
      at += 1;
      const right = term();
      value = op === "+" ? value.plus(right) : value.minus(right);
    }
    return value;
  };
  const term = (): Decimal => {
    let value = power();
    for (let op = peekOp("*", "/"); op; op = peekOp("*", "/")) {
      at += 1;
      const right = power();
      if (op === "/" && right.isZero()) fail("It divides by zero.");
      value = op === "*" ? value.times(right) : value.dividedBy(right);
    }
    return value;
  };
  const power = (): Decimal => {
    const base = signed();
    if (!peekOp("^")) return base;
    at += 1;
    return base.pow(power());
  };
  const signed = (): Decimal => {
    if (peekOp("-")) {
      at += 1;
      return signed().negated();
    }
    return plain();
  };
  const plain = (): Decimal => {
    const token = tokens[at];
    if (!token) return fail("The formula ends too soon.");
    at += 1;
    if (token.kind === "number") return token.value;
    if (token.kind === "input") {
      const input = inputs.get(token.label.toLowerCase());
      if (!input) return fail(`There is no input called “${token.label}”.`);
      const value = inputValue(input);
      if (value === null) return fail(`“${input.label}” is not a number.`);
      if (!used.includes(input)) used.push(input);
      return value;
    }
    if (token.op === "(") {
      const inner = sum();
      if (!peekOp(")")) fail("A parenthesis is not closed.");
      at += 1;
      return inner;
    }
    return fail(`“${token.op}” is out of place.`);
  };

  const value = sum();
  if (at < tokens.length) fail("Something follows the end of the formula.");
  return value;
}

/** The figure of a formula over its inputs, in cents-exact decimal text, or the reason there is none. */
export function evaluateDamageFormula(formula: string | null | undefined, inputs: readonly FormulaInput[]): FormulaResult {
  if (formula === null || formula === undefined || formula.trim() === "") return { ok: false, reason: "No formula." };
  if (!formula.includes("[")) return { ok: false, reason: "The formula names no inputs." };
  const tokens = tokenizeFormula(formula);
  if (typeof tokens === "string") return { ok: false, reason: tokens };
  // A later input of the same label wins.
  const byLabel = new Map<string, FormulaInput>();
  for (const input of inputs) byLabel.set(input.label.trim().toLowerCase(), input);
  const used: FormulaInput[] = [];
  try {
    const result = evaluate(tokens, byLabel, used);
    if (!result.isFinite()) return { ok: false, reason: "The result is not a number." };
    const cents = BigInt(result.times(100).toDecimalPlaces(0, Decimal.ROUND_HALF_UP).toFixed(0));
    return {
      ok: true,
      value: formatCents(cents),
      used: used.map((input) => input.label),
      undocumented: used.filter((input) => input.evidence === null || input.evidence === undefined).map((input) => input.label),
    };
  } catch (failure) {
    if (failure instanceof FormulaError) return { ok: false, reason: failure.reason };
    return { ok: false, reason: "The result is not a number." };
  }
}
