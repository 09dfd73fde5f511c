import { describe, expect, it } from "vitest";
import { csvCell, toCsv } from "./csv";

describe("csvCell", () => {
  it.each([
    [null, ""],
    [undefined, ""],
    ["plain", "plain"],
    ['say "hi"', '"say ""hi"""'],
    ["a,b", '"a,b"'],
    ["two\nlines", '"two\nlines"'],
    ["lone\rreturn", '"lone\rreturn"'],
    ["=SUM(A1)", "'=SUM(A1)"],
    ["+1 call", "'+1 call"],
    ["-rest", "'-rest"],
    ["@cmd", "'@cmd"],
    ["\tindent", "'\tindent"],
    ["\rstart", "\"'\rstart\""],
    ["-12.50", "-12.50"],
    ["+3", "+3"],
    ["-$500.00", "-$500.00"],
    ["-€1,000.00", '"-€1,000.00"'],
    ["-$1+cmd", "'-$1+cmd"],
    ["-$1,00", "\"'-$1,00\""],
    [-4, "-4"],
    [0, "0"],
    [true, "true"],
  ])("%j is written %j", (value, written) => {
    expect(csvCell(value)).toBe(written);
  });
});

describe("toCsv", () => {
  it("joins cells with commas and ends every line, the last too", () => {
    expect(toCsv([["a", 1], ["b", null]])).toBe("a,1\nb,\n");
  });

  it("takes CR LF between lines when asked", () => {
    expect(toCsv([["a"], ["b"]], { lineEnd: "\r\n" })).toBe("a\r\nb\r\n");
  });

  it("writes nothing for no rows and one empty cell for an empty row", () => {
    expect(toCsv([])).toBe("");
    expect(toCsv([[]])).toBe("\n");
  });
});
