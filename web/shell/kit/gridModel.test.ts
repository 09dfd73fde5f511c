import { describe, expect, it } from "vitest";
import {
  columnMinWidth,
  compareSortValues,
  firstSortedOrder,
  firstSortedRows,
  fitGridColumns,
  nextSort,
  sortedPart,
  sortList,
  sortRows,
  type SortValue,
} from "./gridModel";

describe("columnMinWidth", () => {
  it.each([
    ["120px", 120],
    ["  90px ", 90],
    ["1fr", 240],
    ["2fr", 240],
    ["minmax(120px,1fr)", 240],
    ["minmax(300px,1fr)", 300],
    ["minmax( 300px , 1fr )", 240],
    ["minmax(300px,  2fr)", 300],
    ["minmax(80,120px)", 80],
    ["auto", 0],
    ["12em", 0],
    ["120px 1fr", 240],
  ])("%j needs %i px", (width, least) => {
    expect(columnMinWidth(width)).toBe(least);
  });
});

describe("fitGridColumns", () => {
  const columns = (...widths: string[]) => widths.map((width, index) => ({ key: `c${index}`, width }));
  const keys = (list: { key: string }[]) => list.map((column) => column.key);

  it.each([
    { name: "unmeasured grid shows everything", widths: ["1fr", "120px", "100px", "90px"], width: 0, shown: ["c0", "c1", "c2", "c3"] },
    { name: "everything fits", widths: ["1fr", "120px", "100px", "90px"], width: 550, shown: ["c0", "c1", "c2", "c3"] },
    { name: "drops from the second-last first", widths: ["1fr", "120px", "100px", "90px"], width: 460, shown: ["c0", "c1", "c3"] },
    {
      name: "narrow grid keeps first and last only",
      widths: ["minmax(120px,1fr)", "120px", "100px", "90px"],
      width: 376,
      shown: ["c0", "c3"],
    },
    { name: "never drops a flexible middle column", widths: ["120px", "1fr", "80px", "90px"], width: 300, shown: ["c0", "c1", "c3"] },
    { name: "may stay wider than the grid", widths: ["200px", "1fr", "200px"], width: 100, shown: ["c0", "c1", "c2"] },
    { name: "stops dropping once it fits", widths: ["1fr", "50px", "50px", "50px", "50px"], width: 390, shown: ["c0", "c1", "c2", "c4"] },
  ])("$name", ({ widths, width, shown }) => {
    expect(keys(fitGridColumns(columns(...widths), width))).toEqual(shown);
  });
});

describe("sorting", () => {
  const sortValues = (values: SortValue[], dir: 1 | -1) => sortRows(values, (value) => value, dir);

  it.each<{ name: string; values: SortValue[]; asc: SortValue[]; desc: SortValue[] }>([
    { name: "numbers by difference, null last", values: [10, 9, null, 100], asc: [9, 10, 100, null], desc: [100, 10, 9, null] },
    {
      name: "texts with numeric collation",
      values: ["item 10", "item 2", "Item 1"],
      asc: ["Item 1", "item 2", "item 10"],
      desc: ["item 10", "item 2", "Item 1"],
    },
    {
      name: "undefined counts as null",
      values: [undefined, "b", null, "a"],
      asc: ["a", "b", undefined, null],
      desc: ["b", "a", undefined, null],
    },
    { name: "mixed number and text compare as text", values: ["10", 9, "1"], asc: ["1", 9, "10"], desc: ["10", 9, "1"] },
  ])("$name", ({ values, asc, desc }) => {
    expect(sortValues(values, 1)).toEqual(asc);
    expect(sortValues(values, -1)).toEqual(desc);
  });

  it("keeps equal values in their given order in both directions", () => {
    const rows = [
      { id: "a", v: 1 },
      { id: "b", v: 0 },
      { id: "c", v: 1 },
      { id: "d", v: null },
      { id: "e", v: null },
    ];
    expect(sortRows(rows, (row) => row.v, 1).map((row) => row.id)).toEqual(["b", "a", "c", "d", "e"]);
    expect(sortRows(rows, (row) => row.v, -1).map((row) => row.id)).toEqual(["a", "c", "b", "d", "e"]);
  });

  it("ranks repeated texts exactly as pairwise comparison orders them", () => {
    const words = ["item 10", "Item 2", "item 2", "é", "e\u0301", "b", null, "a", "B", undefined];
    const rows = Array.from({ length: 60 }, (_, index) => ({ index, text: words[(index * 7) % words.length] }));
    for (const dir of [1, -1] as const) {
      const pairwise = [...rows].sort((a, b) => compareSortValues(a.text, b.text, dir) || a.index - b.index);
      expect(sortRows(rows, (row) => row.text, dir)).toEqual(pairwise);
    }
  });

  it.each([
    ["codes of one shape", (index: number) => `EV-${String((index * 37) % 50).padStart(5, "0")}`],
    ["codes of one shape with two runs", (index: number) => `B${(index * 7) % 10}-${String((index * 13) % 100).padStart(3, "0")}`],
    ["numbers of several lengths", (index: number) => `EV-${(index * 37) % 150}`],
    ["codes of several shapes", (index: number) => [`EV-${(index * 37) % 50}`, `ev-${index % 7}`, `EV-0${index % 5}`, "EV-x"][index % 4]],
    // A line separator collates before "-" but comes after it in code order.
    ["codes of one shape but one, of its length, broken by a line separator", (index: number) => (index === 40 ? "EV\u20280040" : `EV-${String((index * 37) % 80).padStart(4, "0")}`)],
  ])("sorts %s as pairwise comparison does", (_, code) => {
    const rows = Array.from({ length: 80 }, (_, index) => ({ index, text: code(index) }));
    for (const dir of [1, -1] as const) {
      const pairwise = [...rows].sort((a, b) => compareSortValues(a.text, b.text, dir) || a.index - b.index);
      expect(sortRows(rows, (row) => row.text, dir)).toEqual(pairwise);
      expect(sortRows(pairwise, (row) => row.text, dir)).toEqual(pairwise);
    }
  });

  it.each([
    ["repeated texts with missing ones", (index: number) => [`item ${(index * 7) % 12}`, null, "Item 2", undefined, "é", "e\u0301"][index % 6]],
    ["numbers with ties", (index: number) => (index * 37) % 23],
    ["a list in reverse order", (index: number) => 500 - index],
    ["dates and times of one shape, undated ones among them", (index: number) => (index % 9 === 4 ? null : `20${String(10 + ((index * 37) % 15))}-0${1 + (index % 9)}-1${index % 10}T0${index % 10}:00:00Z`)],
    ["codes of one shape but one, broken by a line separator, with missing ones", (index: number) => (index === 40 ? "EV\u20280040" : index % 7 === 3 ? undefined : `EV-${String((index * 37) % 80).padStart(4, "0")}`)],
  ])("finds the first rows of %s as the whole sort puts them", (_, value) => {
    const rows = Array.from({ length: 500 }, (_, index) => ({ index, v: value(index) as SortValue }));
    for (const dir of [1, -1] as const) {
      const sorted = sortRows(rows, (row) => row.v, dir);
      for (const count of [0, 1, 40, 500, 600]) expect(firstSortedRows(rows, (row) => row.v, dir, count)).toEqual(sorted.slice(0, count));
      // The whole list with those first, the others after them as they came.
      const first = sorted.slice(0, 40);
      expect(firstSortedOrder(rows, (row) => row.v, dir, 40)).toEqual([...first, ...rows.filter((row) => !first.includes(row))]);
    }
  });

  it("gives rows already in order, ties and missing values included, as they are and a new list", () => {
    const rows = [
      { id: "a", v: "item 2" },
      { id: "b", v: "item 2" },
      { id: "c", v: "item 10" },
      { id: "d", v: null },
      { id: "e", v: undefined },
    ];
    const ascending = sortRows(rows, (row) => row.v, 1);
    expect(ascending).not.toBe(rows);
    expect(ascending.map((row) => row.id)).toEqual(["a", "b", "c", "d", "e"]);
    // Descending, the same rows are out of order and the ties keep their order.
    expect(sortRows(rows, (row) => row.v, -1).map((row) => row.id)).toEqual(["c", "a", "b", "d", "e"]);
    expect(sortRows([{ id: "x", v: 3 }, { id: "y", v: 3 }, { id: "z", v: 1 }], (row) => row.v, -1).map((row) => row.id)).toEqual(["x", "y", "z"]);
  });

  it("sorts distinct texts, repeated ones, case and accent variants and missing values as pairwise comparison does", () => {
    const subjects = ["Purchase order", "Invoice", "Inspection report", "invoice", "Board minutes", "Böard minutes"];
    const rows = Array.from({ length: 3000 }, (_, index) => ({
      index,
      text: index % 97 === 0 ? null : index % 89 === 0 ? undefined : `${subjects[(index * 7) % subjects.length]} - lot ${(index * 13) % 40} #${(index * 7919) % 1500}`,
    }));
    for (const dir of [1, -1] as const) {
      const pairwise = [...rows].sort((a, b) => compareSortValues(a.text, b.text, dir) || a.index - b.index);
      expect(sortRows(rows, (row) => row.text, dir)).toEqual(pairwise);
    }
  });

  it.each([
    ["repeated texts with missing ones", (index: number) => [`item ${(index * 7) % 12}`, null, "Item 2", undefined, "é", "e\u0301"][index % 6]],
    ["codes already in order", (index: number) => `EV-${String(index).padStart(5, "0")}`],
    ["dates of one shape, undated ones among them", (index: number) => (index % 9 === 4 ? null : `20${10 + ((index * 37) % 15)}-0${1 + (index % 9)}-1${index % 10}`)],
    ["numbers with ties", (index: number) => (index * 37) % 23],
  ])("puts a filter's part of %s in the order sorting the part gives", (_, value) => {
    const rows = Array.from({ length: 300 }, (_, index) => ({ index, v: value(index) as SortValue }));
    const parts = [rows, rows.filter((row) => row.index % 3 === 1), rows.slice(0, 1), rows.slice(-40), []];
    for (const dir of [1, -1] as const) {
      const sorted = sortList(rows, (row) => row.v, dir);
      expect(sorted.rows).toEqual(sortRows(rows, (row) => row.v, dir));
      for (const part of parts) expect(sortedPart(sorted, part)).toEqual(sortRows(part, (row) => row.v, dir));
    }
  });

  it("takes no part that is not the list's rows in the list's order", () => {
    const rows = Array.from({ length: 20 }, (_, index) => ({ v: (index * 7) % 5 }));
    const sorted = sortList(rows, (row) => row.v, 1);
    // Out of order, ties among them, a row given twice, and an equal row that is not the list's.
    for (const part of [[rows[5], rows[2]], [rows[3], rows[3]], [rows[0], { ...rows[1] }], [...rows, rows[0]]]) expect(sortedPart(sorted, part)).toBeNull();
  });

  it("compares null with null as equal", () => {
    expect(compareSortValues(null, null)).toBe(0);
    expect(compareSortValues(null, 1, -1)).toBeGreaterThan(0);
  });

  it.each([
    [null, "name", { key: "name", dir: 1 }],
    [{ key: "name", dir: 1 }, "name", { key: "name", dir: -1 }],
    [{ key: "name", dir: -1 }, "name", { key: "name", dir: 1 }],
    [{ key: "name", dir: -1 }, "size", { key: "size", dir: 1 }],
  ] as const)("header click on %j with %s gives %j", (current, key, next) => {
    expect(nextSort(current, key)).toEqual(next);
  });
});
