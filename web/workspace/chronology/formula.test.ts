import { describe, expect, it } from "vitest";
import { evaluateDamageFormula, inputValue, tokenizeFormula, type FormulaInput } from "./formula";

const input = (label: string, value: string, unit: string | null = "USD", evidence: unknown = { id: "e", label: "HFS-1" }): FormulaInput => ({
  label,
  value,
  unit,
  evidence,
});

const invoice = [input("Invoice amount", "1,250.00"), input("Payments received", "400", null, null)];
const ab = [input("A", "10"), input("B", "4")];

describe("evaluateDamageFormula", () => {
  it.each([
    ["[Invoice amount] − [Payments received]", invoice, "850.00"],
    ["[Invoice amount] - [Payments received]", invoice, "850.00"],
    ["[Invoice amount] – [Payments received]", invoice, "850.00"],
    ["[ invoice AMOUNT ] × 2", invoice, "2500.00"],
    ["[Principal] × 1.5%", [input("Principal", "800")], "12.00"],
    ["[Rate] * 100", [input("Rate", "4.5", "%")], "4.50"],
    ["[Rate] * 100", [input("Rate", "4.5%", "%")], "4.50"],
    ["[Rate] * 100", [input("Rate", "4.5 % ", null)], "4.50"],
    ["-2^2 + [A] - [A]", ab, "4.00"],
    ["2^-1 + [A] - [A]", ab, "0.50"],
    ["2^3^2 + [A] - [A]", ab, "512.00"],
    ["[A] / 3", ab, "3.33"],
    ["[A] / 8 * 0.01", ab, "0.01"],
    ["-[A] / 8 * 0.01", ab, "-0.01"],
    ["[A] * 1,500", ab, "15000.00"],
    ["[Tiny] * 1", [input("Tiny", "1.005")], "1.01"],
    ["[Tiny] * -1", [input("Tiny", "1.005")], "-1.01"],
    ["[Half] * 1", [input("Half", "-0.005")], "-0.01"],
    ["[Nothing] * 1", [input("Nothing", "-0.004")], "0.00"],
    ["[A] + [a]", [input("A", "1"), input("a", "5")], "10.00"],
    ["([A] + [B]) ÷ 2 · 3", ab, "21.00"],
  ])("%s gives %s", (formula, inputs, value) => {
    expect(evaluateDamageFormula(formula, inputs)).toMatchObject({ ok: true, value });
  });

  it.each([
    [null, "No formula."],
    ["  ", "No formula."],
    ["2 × 3", "The formula names no inputs."],
    ["2 & 3", "The formula names no inputs."],
    ["[A] & [B]", "“&” is not an input in brackets or a number."],
    ["[A] + .5", "“.” is not an input in brackets or a number."],
    ["[A", "A bracket is not closed."],
    ["[A] / ([B] - [B])", "It divides by zero."],
    ["[A] [B]", "Something follows the end of the formula."],
    ["([A] + 1", "A parenthesis is not closed."],
    ["[A] +", "The formula ends too soon."],
    ["+[A]", "“+” is out of place."],
    ["[A] * )", "“)” is out of place."],
    ["[A] ^ ^ 2", "“^” is out of place."],
    ["[Missing] / 0", "There is no input called “Missing”."],
    ["[A] / 0 + [Missing]", "It divides by zero."],
    ["[Bad] + 1", "“Bad” is not a number."],
    ["(-8)^(1/3) + [A]", "The result is not a number."],
    ["10^400 + [A]", "The result is not a number."],
  ])("%s fails with %s", (formula, reason) => {
    expect(evaluateDamageFormula(formula, [...ab, input("Bad", "n/a")])).toEqual({ ok: false, reason });
  });

  it("lists the inputs used once, as spelled, and those without a document", () => {
    expect(evaluateDamageFormula("[invoice amount] - [payments received] + [Invoice Amount] * 0", invoice)).toEqual({
      ok: true,
      value: "850.00",
      used: ["Invoice amount", "Payments received"],
      undocumented: ["Payments received"],
    });
  });

  it("computes exactly where floats would drift", () => {
    expect(evaluateDamageFormula("[A] * 3", [input("A", "0.1")])).toMatchObject({ value: "0.30" });
    expect(evaluateDamageFormula("[A] * 100", [input("A", "999999999999999.99")])).toMatchObject({ value: "99999999999999999.00" });
  });
});

describe("tokenizeFormula and inputValue", () => {
  it("reads numbers with commas and percentages", () => {
    const tokens = tokenizeFormula("1,250.5 + 4%");
    expect(Array.isArray(tokens)).toBe(true);
    const numbers = (tokens as Exclude<typeof tokens, string>).flatMap((token) => (token.kind === "number" ? [token.value.toString()] : []));
    expect(numbers).toEqual(["1250.5", "0.04"]);
    expect(tokenizeFormula("[Hours] * 1,5")).toBe("“1,5” is not a number: a comma stands only between thousands, as in 1,250.");
  });

  it.each([
    ["$3,000.00", "USD", "3000"],
    ["12,500", null, "12500"],
    ["-4", null, "-4"],
    ["n/a", "USD", null],
    ["", null, null],
    ["1.", null, null],
    ["12,50", "USD", null],
    ["1,5", "%", null],
  ])("%s (%s) reads as %s", (value, unit, number) => {
    expect(inputValue({ value, unit })?.toString() ?? null).toBe(number);
  });
});
