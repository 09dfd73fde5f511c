import { describe, expect, it } from "vitest";
import { rowKeys, rowsInView, rowsOnScroll, scrollForRow, type DrawnKeys } from "./rowWindow";

// Rows 31 px high under a 32 px header, as the grid draws them.
const list = (count: number) => ({ count, rowHeight: 31, top: 32 });

describe("rowsInView", () => {
  it.each([
    // Rows 0 to 18 reach the view's bottom at 600 px, three more below.
    ["at the top", 10_000, 0, 600, 0, 19 + 3],
    ["an empty list", 0, 0, 600, 0, 0],
    ["an unmeasured view", 10_000, 0, 0, 0, 0],
    ["a short list", 5, 0, 600, 0, 5],
    ["one row", 1, 0, 600, 0, 1],
    // The row starting at the view's top counts as in view; so does the first one reaching its bottom.
    ["scrolled to a row's start", 10_000, 32 + 31 * 100, 31 * 10, 97, 110 + 3],
    ["scrolled into a row", 10_000, 32 + 31 * 100 + 5, 31 * 10, 97, 111 + 3],
    ["scrolled to the end", 100, 32 + 31 * 100 - 600, 600, 80 - 3, 100],
    ["scrolled past the end of a list that became shorter", 100, 31 * 5000, 600, 80 - 3, 100],
  ])("%s", (_, count, scrollTop, height, first, end) => {
    expect(rowsInView({ ...list(count), overscan: 3 }, scrollTop, height)).toEqual(
      count === 0 || height === 0 ? { first: 0, end: 0 } : { first, end: Math.min(end, count) },
    );
  });
});

describe("rowsOnScroll", () => {
  // Drawn: rows 88 to 121, a view of rows 100 to 109 with 12 more each side.
  const options = { ...list(10_000), overscan: 12 };
  const drawn = { first: 88, end: 122 };
  const at = (row: number) => 32 + 31 * row;
  it.each([
    ["a jump far away draws only the rows in view", at(5000), { first: 5000, end: 5010 }],
    // Down by 19 rows: the rows in view now reach 128; of those drawn, 100 on lie within twelve of the view.
    ["a step of 600 px draws the rows coming into view and keeps those drawn near it", at(119), { first: 107, end: 129 }],
    ["a step within the rows drawn keeps them and adds none", at(103), { first: 91, end: 122 }],
    ["a step up keeps the rows drawn on both sides of the view", at(90), { first: 88, end: 112 }],
  ])("%s", (_, scrollTop, span) => {
    expect(rowsOnScroll(options, drawn, scrollTop, 31 * 10)).toEqual(span);
  });

  it("draws nothing of an empty list or view", () => {
    expect(rowsOnScroll({ ...list(0), overscan: 12 }, drawn, 0, 600)).toEqual({ first: 0, end: 0 });
    expect(rowsOnScroll(options, drawn, 0, 0)).toEqual({ first: 0, end: 0 });
  });
});

describe("scrollForRow", () => {
  // A view of 10 rows' height below the header, scrolled so that rows 100 to 109 show.
  const height = 32 + 31 * 10;
  const scrollTop = 31 * 100;
  const view = { scrollTop, height, maxScrollTop: 31 * 1000 + 32 - height };
  it.each([
    ["a row in view", 105, null],
    ["the first row in view, where it is", 100, scrollTop],
    ["the last row in view, its bottom at the view's bottom", 109, 32 + 31 * 110 - height],
    ["a row below, its bottom to the view's bottom", 200, 32 + 31 * 201 - height],
    ["a row above, its top just under the header", 40, 31 * 40],
    ["the row just above, half under the header", 99, 31 * 99],
    ["the first row", 0, 0],
    ["the last row, to the end", 999, view.maxScrollTop],
    ["past the last row, as the last", 5000, view.maxScrollTop],
  ])("%s", (_, index, to) => {
    expect(scrollForRow(list(1000), index, view)).toBe(to);
  });

  it("never scrolls past either end, nor in an empty list", () => {
    expect(scrollForRow(list(1000), 0, { scrollTop: 10, height, maxScrollTop: 500 })).toBe(0);
    expect(scrollForRow(list(1000), 990, { scrollTop: 0, height, maxScrollTop: 500 })).toBe(500);
    expect(scrollForRow(list(0), 0, view)).toBeNull();
  });

  it("leaves a row taller than the view alone while it fills the view", () => {
    const small = { scrollTop: 31 * 10 + 10, height: 32 + 20, maxScrollTop: 10_000 };
    expect(scrollForRow(list(1000), 10, small)).toBeNull();
    expect(scrollForRow(list(1000), 12, small)).toBe(31 * 12);
  });
});

describe("rowKeys", () => {
  // Rows 10 to 14 of a list drawn with keys 0 to 4; new keys count on from 100.
  const list = ["the list"];
  const last: DrawnKeys = { list, first: 10, keys: [0, 1, 2, 3, 4] };
  it.each([
    ["the same rows again keep their keys", list, 10, 15, [0, 1, 2, 3, 4]],
    ["a step down keeps the rows still drawn and gives the new ones new keys", list, 12, 17, [2, 3, 4, 100, 101]],
    ["a step up does the same above them, so no row's element moves", list, 8, 13, [100, 101, 0, 1, 2]],
    ["a jump that keeps none of them takes the elements in their order", list, 500, 503, [0, 1, 2]],
    ["a new list takes the elements in their order, the first row the first", ["a filter's rows"], 0, 7, [0, 1, 2, 3, 4, 100, 101]],
    ["a new list of fewer rows leaves the last elements", ["a filter's rows"], 0, 2, [0, 1]],
  ])("%s", (_, of, first, end, keys) => {
    let next = 100;
    expect(rowKeys(last, of, first, end, () => next++)).toEqual(keys);
  });

  it("gives every row a new key in a grid that drew none", () => {
    let next = 0;
    expect(rowKeys(null, list, 0, 3, () => next++)).toEqual([0, 1, 2]);
  });
});
