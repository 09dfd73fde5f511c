// The grid's pure model: column widths and fitting, and sorting. The
// DataGrid component only gathers inputs and draws what these give.

import type { ReactNode } from "react";
import { textCollation } from "./textCollation";

export type SortValue = number | string | null | undefined;
export type SortDir = 1 | -1;
export type SortState = { key: string; dir: SortDir } | null;

export interface GridColumn<Row> {
  key: string;
  label: string;
  /** A grid track: "120px", "1fr" or "minmax(200px, 1fr)". */
  width: string;
  className?: string;
  align?: "right";
  render: (row: Row) => ReactNode;
  /** Without it the column cannot be sorted. */
  sort?: (row: Row) => SortValue;
}

/** A flexible column is counted at this width when deciding what fits. */
const FLEXIBLE_MIN_PX = 240;

export function columnMinWidth(width: string): number {
  const text = width.trim();
  const pixels = /^(\d+(?:\.\d+)?)px$/.exec(text);
  let least = 0;
  if (pixels) {
    least = Number(pixels[1]);
  } else {
    const minmax = /^minmax\((\d+(?:\.\d+)?)(?:px)?/.exec(text.replace(/\s+/g, " "));
    if (minmax) least = Number(minmax[1]);
  }
  if (text.includes("fr")) least = Math.max(least, FLEXIBLE_MIN_PX);
  return least;
}

/**
 * The columns that fit `width` pixels: fixed-width columns are dropped from
 * the second-last towards the second until the rest fits. The first and last
 * columns and every flexible one always stay, so the result may still be
 * wider than the grid. A width of 0 means "not measured yet": all columns.
 */
export function fitGridColumns<C extends { width: string }>(columns: readonly C[], width: number): C[] {
  const shown = [...columns];
  if (width === 0) return shown;
  const total = () => shown.reduce((sum, column) => sum + columnMinWidth(column.width), 0);
  for (let index = shown.length - 2; index >= 1 && total() > width; index--) {
    if (!shown[index].width.includes("fr")) shown.splice(index, 1);
  }
  return shown;
}

const collation = textCollation();
const compareTexts = collation.compare;

/** Ascending comparison of two sort values; null and undefined go last. */
export function compareSortValues(a: SortValue, b: SortValue, dir: SortDir = 1): number {
  const missing = comparePresent(a, b);
  if (missing !== null) return missing;
  const order = typeof a === "number" && typeof b === "number" ? a - b : compareTexts(String(a), String(b));
  return order * dir;
}

/**
 * Rows in sorted order. Each row's value is read once and ties keep their
 * given order; the result is the same as comparing every pair with
 * `compareSortValues`. A column of texts is sorted by keys that spare the
 * collator most calls; when the keys do not cover its texts and they
 * repeat, each distinct text is ranked once, so a column of types, statuses
 * or names needs few collator calls.
 */
export function sortRows<Row>(rows: readonly Row[], value: (row: Row) => SortValue, dir: SortDir): readonly Row[] {
  return sortList(rows, value, dir).rows;
}

/** The indices of `rows` in the order `sortRows` gives; null when that is their given order. */
function sortedIndices<Row>(rows: readonly Row[], value: (row: Row) => SortValue, dir: SortDir): number[] | null {
  const keys: SortValue[] = rows.map(value);
  // Lists often arrive in the order asked for (the service sorts too): one
  // pass tells, where the engine's merge sort would compare n log n times.
  // A list out of order usually shows it within its first rows.
  const codes = codeOrder(keys);
  if (codes !== null && (dir === 1 ? codes.ascending : codes.descending)) return null;
  const compare = codes ? (a: SortValue, b: SortValue) => (a === b ? 0 : a! < b! ? -dir : dir) : (a: SortValue, b: SortValue) => compareSortValues(a, b, dir);
  if (codes === null && inOrder(keys, compare)) return null;
  const sorted = sortedTexts(keys, dir);
  if (sorted) return sorted;
  const order = rankedTexts(keys) ?? keys;
  const indices = rows.map((_, index) => index);
  indices.sort((a, b) => compare(order[a], order[b]) || a - b);
  return indices;
}

/**
 * A list sorted by one column, kept so that any part of it in its given
 * order, such as the rows a filter keeps, is put in sorted order in one pass
 * over the list instead of being sorted again (see `sortedPart`).
 */
export interface SortedList<Row> {
  /** The list as given. */
  from: readonly Row[];
  /** Its rows in sorted order. */
  rows: readonly Row[];
  /** The index in `from` of each row of `rows`; null when the orders are the same. */
  indices: readonly number[] | null;
}

export function sortList<Row>(rows: readonly Row[], value: (row: Row) => SortValue, dir: SortDir): SortedList<Row> {
  const indices = sortedIndices(rows, value, dir);
  return { from: rows, rows: indices === null ? [...rows] : indices.map((index) => rows[index]), indices };
}

/**
 * `part` in the order of the sorted list, when `part` holds rows of the
 * list in the list's given order, each at most once (what a filter of the
 * list keeps); null when it does not. The sort keeps ties in their given
 * order, so this is the order `sortRows` gives `part`: the part's rows keep
 * their places relative to each other.
 */
export function sortedPart<Row>(sorted: SortedList<Row>, part: readonly Row[]): readonly Row[] | null {
  const { from, indices } = sorted;
  if (part === from) return sorted.rows;
  if (part.length > from.length) return null;
  // The part's rows found in the list one after another, both walked once.
  const kept = new Uint8Array(from.length);
  let at = 0;
  for (const row of part) {
    while (at < from.length && from[at] !== row) at++;
    if (at === from.length) return null;
    kept[at++] = 1;
  }
  if (indices === null) return [...part];
  const result: Row[] = new Array(part.length);
  let placed = 0;
  for (const index of indices) if (kept[index] === 1) result[placed++] = from[index];
  return result;
}

/**
 * The first `count` rows of `sortRows(rows, value, dir)`, found without
 * putting the others in order: each row is held against the last of those
 * kept so far, most of them once, and a row that goes before it is put in
 * its place among them. Ties keep their given order. Texts of one shape
 * (codes, ISO dates; see `codeOrder`), missing ones among them, are compared
 * as plain strings, without the collator.
 */
export function firstSortedRows<Row>(rows: readonly Row[], value: (row: Row) => SortValue, dir: SortDir, count: number): Row[] {
  return firstSortedIndices(rows, value, dir, count).map((index) => rows[index]);
}

/**
 * All the rows, the first `count` of them as `firstSortedRows` gives them,
 * the others after them in their given order.
 */
export function firstSortedOrder<Row>(rows: readonly Row[], value: (row: Row) => SortValue, dir: SortDir, count: number): Row[] {
  const first = firstSortedIndices(rows, value, dir, count);
  const placed = new Uint8Array(rows.length);
  const order: Row[] = new Array(rows.length);
  let at = 0;
  for (const index of first) {
    placed[index] = 1;
    order[at++] = rows[index];
  }
  for (let index = 0; index < rows.length; index++) if (placed[index] === 0) order[at++] = rows[index];
  return order;
}

function firstSortedIndices<Row>(rows: readonly Row[], value: (row: Row) => SortValue, dir: SortDir, count: number): number[] {
  if (count <= 0) return [];
  const keys = rows.map(value);
  const compare = oneShape(keys) ? (a: SortValue, b: SortValue) => comparePresent(a, b) ?? (a === b ? 0 : a! < b! ? -dir : dir) : (a: SortValue, b: SortValue) => compareSortValues(a, b, dir);
  const kept: number[] = [];
  for (let index = 0; index < rows.length; index++) {
    const key = keys[index];
    if (kept.length === count && compare(key, keys[kept[count - 1]]) >= 0) continue;
    // After every kept row that does not go after it, so that ties stay in their order.
    let low = 0;
    let high = kept.length;
    while (low < high) {
      const middle = (low + high) >> 1;
      if (compare(keys[kept[middle]], key) <= 0) low = middle + 1;
      else high = middle;
    }
    kept.splice(low, 0, index);
    if (kept.length > count) kept.pop();
  }
  return kept;
}

/**
 * The order of rows whose values are all texts or missing, by the texts'
 * collation keys, missing values last; null for other values or texts the
 * keys do not cover.
 */
function sortedTexts(keys: readonly SortValue[], dir: SortDir): number[] | null {
  const texts: string[] = [];
  const at: number[] = [];
  const missing: number[] = [];
  keys.forEach((key, index) => {
    if (key === null || key === undefined) missing.push(index);
    else if (typeof key === "string") {
      texts.push(key);
      at.push(index);
    }
  });
  if (texts.length + missing.length !== keys.length) return null;
  const order = collation.sortOrder(texts, dir);
  if (!order) return null;
  const result = order.map((index) => at[index]);
  for (const index of missing) result.push(index);
  return result;
}

function inOrder(keys: readonly SortValue[], compare: (a: SortValue, b: SortValue) => number): boolean {
  for (let index = 1; index < keys.length; index++) if (compare(keys[index - 1], keys[index]) > 0) return false;
  return true;
}

/**
 * When every key is a text of one shape, the same printable ASCII
 * characters at the same places but for runs of digits (codes such as
 * "EV-00042"), whether they stand in ascending and in descending order;
 * otherwise null. Any two such texts first differ inside digit runs of the
 * same length between ASCII characters, so they compare as `digitRunOrder`
 * says, which is their order as plain strings: the whole column is checked
 * and sorted without the collator, in one pass for the check.
 */
function codeOrder(keys: readonly SortValue[]): { ascending: boolean; descending: boolean } | null {
  const first = keys[0];
  const shape = codeShape(first);
  if (shape === null) return null;
  let ascending = true;
  let descending = true;
  let previous = first as string;
  for (const key of keys) {
    if (typeof key !== "string" || !shape.test(key)) return null;
    if (key < previous) ascending = false;
    else if (key > previous) descending = false;
    previous = key;
  }
  return { ascending, descending };
}

/** The texts of the same shape as `first` (see `codeOrder`); null when it is no such text. */
function codeShape(first: SortValue): RegExp | null {
  if (typeof first !== "string" || first.length === 0 || first.length > 64 || !/^[\x20-\x7e]*\d[\x20-\x7e]*$/.test(first)) return null;
  return new RegExp(`^${first.replace(/\d+|[^\d]/g, (part) => (/\d/.test(part) ? `\\d{${part.length}}` : `\\x${part.charCodeAt(0).toString(16).padStart(2, "0")}`))}$`);
}

/** Whether every key that is not missing is a text of one shape (see `codeOrder`), and one is. */
function oneShape(keys: readonly SortValue[]): boolean {
  let shape: RegExp | null = null;
  for (const key of keys) {
    if (key === null || key === undefined) continue;
    shape ??= codeShape(key);
    if (shape === null || typeof key !== "string" || !shape.test(key)) return false;
  }
  return shape !== null;
}

/** The order of two values of which one or both are missing (missing last, whatever the direction); null when both are present. */
function comparePresent(a: SortValue, b: SortValue): number | null {
  const aMissing = a === null || a === undefined;
  const bMissing = b === null || b === undefined;
  if (!aMissing && !bMissing) return null;
  return aMissing === bMissing ? 0 : aMissing ? 1 : -1;
}

/**
 * Each text's rank among the distinct texts, in place of the text, when the
 * keys are all texts (or missing) and repeat enough for ranking to pay;
 * otherwise null. Mostly distinct texts (codes, ids) are compared directly.
 */
function rankedTexts(keys: readonly SortValue[]): SortValue[] | null {
  const distinct = new Set<string>();
  for (const key of keys) {
    if (key === null || key === undefined) continue;
    if (typeof key !== "string") return null;
    distinct.add(key);
    if (distinct.size * 2 > keys.length) return null;
  }
  const sorted = [...distinct].sort(compareTexts);
  const rank = new Map<string, number>();
  // Texts that the collator counts as equal share a rank, as they would compare as 0.
  sorted.forEach((text, index) => rank.set(text, index > 0 && compareTexts(sorted[index - 1], text) === 0 ? rank.get(sorted[index - 1])! : index));
  return keys.map((key) => (typeof key === "string" ? rank.get(key)! : key));
}

/** The sort state after a click on a sortable column's header. */
export function nextSort(current: SortState, key: string): SortState {
  if (current && current.key === key) return { key, dir: current.dir === 1 ? -1 : 1 };
  return { key, dir: 1 };
}
