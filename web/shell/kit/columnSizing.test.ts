import { describe, expect, it } from "vitest";
import { grownWidths, sizeColumns } from "./columnSizing";
import { fitGridColumns } from "./gridModel";

const columns = [
  { key: "code", width: "90px" },
  { key: "title", width: "minmax(200px,1fr)" },
  { key: "date", width: "96px" },
  { key: "amount", width: "120px" },
  { key: "notes", width: "1fr" },
];

describe("sizeColumns", () => {
  it.each([
    ["a code longer than its column", { code: 104 }, { code: "104px" }],
    ["a value that fits keeps the declared width", { code: 60, amount: 118 }, {}],
    ["a header's whole words", { date: 131.4 }, { date: "132px" }],
    ["no further than the cap", { amount: 900 }, { amount: "280px" }],
    ["flexible text columns keep their share", { title: 700, notes: 500 }, {}],
  ])("%s", (_, needed, widened) => {
    const sized = sizeColumns(columns, needed);
    const widths = Object.fromEntries(sized.map((column) => [column.key, column.width]));
    expect(widths).toEqual({ ...Object.fromEntries(columns.map((column) => [column.key, column.width])), ...widened });
  });

  it("gives back the same list when nothing grows, so the grid's fitting is not redone", () => {
    expect(sizeColumns(columns, { code: 40 })).toBe(columns);
  });

  it("lets a narrow grid drop a widened column rather than squeeze it", () => {
    expect(fitGridColumns(columns, 790)).toHaveLength(5);
    const sized = sizeColumns(columns, { amount: 200 });
    expect(fitGridColumns(sized, 790).map((column) => column.key)).toEqual(["code", "title", "date", "notes"]);
  });
});

describe("grownWidths", () => {
  it("only ever grows, and says when nothing did", () => {
    expect(grownWidths({ code: 100 }, { code: 90, date: 120 })).toEqual({ code: 100, date: 120 });
    expect(grownWidths({ code: 100 }, { code: 100.4 })).toBeNull();
  });
});
