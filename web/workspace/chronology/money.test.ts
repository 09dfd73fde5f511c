import { describe, expect, it } from "vitest";
import { centsToUnits, decimalToCents, formatCents, formatMoney, parseMoney, sameAmount, sumCents } from "./money";

describe("decimalToCents", () => {
  it.each([
    ["1.005", 101n],
    ["0.285", 29n],
    ["-0.285", -29n],
    ["-1.005", -101n],
    ["1500.12300", 150012n],
    ["1500", 150000n],
    ["999999999999999999.99", 99999999999999999999n],
    ["123456789012345678.125", 12345678901234567813n],
    ["0.004", 0n],
    ["-0.004", 0n],
    ["", 0n],
    ["n/a", 0n],
    ["1,200", 0n],
  ])("%s gives %s cents", (text, cents) => {
    expect(decimalToCents(text)).toBe(cents);
  });

  it("counts none as 0", () => {
    expect(decimalToCents(null)).toBe(0n);
    expect(decimalToCents(undefined)).toBe(0n);
  });
});

describe("formatCents and centsToUnits", () => {
  it.each([
    [123456n, "1234.56"],
    [-5n, "-0.05"],
    [0n, "0.00"],
    [-100n, "-1.00"],
  ])("%s cents are %s", (cents, text) => {
    expect(formatCents(cents)).toBe(text);
  });

  it("passes null through", () => {
    expect(centsToUnits(null)).toBeNull();
    expect(centsToUnits(12n)).toBe("0.12");
  });
});

describe("formatMoney", () => {
  it.each([
    ["1234.5", "USD", "$1,234.50"],
    ["-12", undefined, "-$12.00"],
    ["1234.5", "EUR", "1,234.50 EUR"],
    ["1500.123", "EUR", "1,500.123 EUR"],
    ["1500.1235", "EUR", "1,500.124 EUR"],
    ["1.005", "USD", "$1.01"],
    ["-0.001", "USD", "$0.00"],
    ["999999999999999999.99", "USD", "$999,999,999,999,999,999.99"],
    ["n/a", "USD", "n/a"],
    ["", "USD", "—"],
    [null, "USD", "—"],
    [12.5, null, "$12.50"],
  ])("%s in %s is %s", (value, currency, text) => {
    expect(formatMoney(value, currency)).toBe(text);
  });

  it("sums mixed currencies in cents, written as USD", () => {
    expect(formatMoney(formatCents(sumCents(["100.00", "50.25", "oops", null])))).toBe("$150.25");
  });
});

describe("parseMoney", () => {
  it.each([
    ["$1,200", "1200.00"],
    ["1,234.5", "1234.50"],
    ["007", "7.00"],
    ["-0", "0.00"],
    ["-12.3", "-12.30"],
    [" ", null],
    ["12.345", "bad"],
    ["1.2.3", "bad"],
    ["abc", "bad"],
    ["-", "bad"],
    ["1,5", "bad"],
    ["12,50", "bad"],
    ["1,250.00", "1250.00"],
    ["1,25", "bad"],
    ["1.5", "1.50"],
    [" 2 ", "2.00"],
    ["", null],
    ["-1", "-1.00"],
    ["-$1,250", "-1250.00"],
    ["99999999999", "99999999999.00"],
  ])("%s gives %s", (text, parsed) => {
    expect(parseMoney(text)).toBe(parsed);
  });
});

describe("sameAmount", () => {
  it.each([
    ["850", "850.00", true],
    ["1500.5", "1500.50", true],
    ["800.00", "850.00", false],
    [null, "", true],
    [null, "0", false],
    ["n/a", "n/a", true],
  ])("%s and %s: %s", (a, b, same) => {
    expect(sameAmount(a, b)).toBe(same);
  });
});
