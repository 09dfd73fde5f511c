// The text filter of the area toolbars: a plain substring test over the
// fields a list shows. No word splitting and no accent folding, so the
// filter means exactly what the user typed.

import { useEffect, useMemo, useRef } from "react";

export function matchesFilter(filter: string, ...fields: unknown[]): boolean {
  const needle = filter.trim().toLowerCase();
  if (needle === "") return true;
  return fields.some((field) => field !== null && field !== undefined && String(field).toLowerCase().includes(needle));
}

/**
 * A row's fields, lower-cased: one text, the fields joined by SEPARATOR,
 * when no field holds it (nearly always), so that a row is searched in one
 * call; otherwise each field apart.
 */
export type RowText = string | readonly string[];

/** The last filtering of a list, from which the next keystroke can narrow. */
export interface RowFilter<Row extends object> {
  rows: readonly Row[];
  needle: string;
  shown: readonly Row[];
  /** Each row's text, read the first time the row is filtered. */
  texts: WeakMap<Row, RowText>;
  /** The texts of `rows`, in their order, once the whole list has been searched or read ahead. */
  rowTexts?: readonly RowText[];
  /** The texts of `shown`, in its order, when it holds the matches of a needle. */
  shownTexts?: readonly RowText[];
}

const SEPARATOR = "\u0000";

function rowText(fields: readonly unknown[]): RowText {
  const lower: string[] = [];
  for (const field of fields) if (field !== null && field !== undefined) lower.push(String(field).toLowerCase());
  return lower.some((text) => text.includes(SEPARATOR)) ? lower : lower.join(SEPARATOR);
}

// A row's text, read once and kept for as long as the row lives.
function textOf<Row extends object>(row: Row, fields: (row: Row) => readonly unknown[], texts: RowFilter<Row>["texts"]): RowText {
  let text = texts.get(row);
  if (text === undefined) {
    text = rowText(fields(row));
    texts.set(row, text);
  }
  return text;
}

function textsOf<Row extends object>(rows: readonly Row[], fields: (row: Row) => readonly unknown[], texts: RowFilter<Row>["texts"]): RowText[] {
  const list: RowText[] = new Array(rows.length);
  for (let index = 0; index < rows.length; index++) list[index] = textOf(rows[index], fields, texts);
  return list;
}

/**
 * The rows that `matchesFilter` keeps, for a list filtered on every
 * keystroke: each row's fields are read and lower-cased once, and a needle
 * that extends the last one (typing on) searches only the last matches, since
 * a field holding the longer text holds the shorter one too. The texts are
 * kept in the order of the rows they belong to, so a keystroke walks plain
 * lists. A match never spans two fields: a needle holding the separator
 * matches no joined text, as no field of one holds it.
 */
export function filterRows<Row extends object>(rows: readonly Row[], filter: string, fields: (row: Row) => readonly unknown[], last?: RowFilter<Row>): RowFilter<Row> {
  const texts = last?.texts ?? new WeakMap<Row, RowText>();
  const same = last !== undefined && last.rows === rows;
  let rowTexts = same ? last.rowTexts : undefined;
  const needle = filter.trim().toLowerCase();
  if (needle === "") return { rows, needle, shown: rows, texts, rowTexts };
  const narrowing = same && last.needle !== "" && needle.includes(last.needle) && last.shownTexts !== undefined;
  const from = narrowing ? last.shown : rows;
  const fromTexts = narrowing ? last.shownTexts! : (rowTexts ??= textsOf(rows, fields, texts));
  const joinedMayHold = !needle.includes(SEPARATOR);
  const matched = new Uint32Array(from.length);
  let count = 0;
  for (let index = 0; index < from.length; index++) {
    const text = fromTexts[index];
    if (typeof text === "string" ? joinedMayHold && text.includes(needle) : text.some((field) => field.includes(needle))) matched[count++] = index;
  }
  // A key that keeps every row gives back the same list, so the grid keeps
  // its order and its measurements instead of sorting all of them again.
  if (count === from.length) return { rows, needle, shown: from, texts, rowTexts, shownTexts: fromTexts };
  const shown: Row[] = new Array(count);
  const shownTexts: RowText[] = new Array(count);
  for (let at = 0; at < count; at++) {
    shown[at] = from[matched[at]];
    shownTexts[at] = fromTexts[matched[at]];
  }
  return { rows, needle, shown, texts, rowTexts, shownTexts };
}

/**
 * Reads the rows' texts into `texts` ahead of the first keystroke, a few
 * milliseconds at a time between the page's other work, and hands them to
 * `done` in the rows' order once all are read; returns the function that
 * stops it. The first letter typed then only searches.
 */
export function readTextsAhead<Row extends object>(rows: readonly Row[], fields: (row: Row) => readonly unknown[], texts: RowFilter<Row>["texts"], done?: (rowTexts: RowText[]) => void): () => void {
  let at = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const list: RowText[] = new Array(rows.length);
  const slice = () => {
    const until = performance.now() + 4;
    while (at < rows.length && performance.now() < until) {
      for (const end = Math.min(rows.length, at + 100); at < end; at++) list[at] = textOf(rows[at], fields, texts);
    }
    timer = at < rows.length ? setTimeout(slice, 0) : undefined;
    if (timer === undefined) done?.(list);
  };
  if (rows.length > 0) timer = setTimeout(slice, 0);
  return () => clearTimeout(timer);
}

/** `filterRows` in a view; `fields` must be the same function on every render (declared outside the view). */
export function useFilteredRows<Row extends object>(rows: readonly Row[], filter: string, fields: (row: Row) => readonly unknown[]): readonly Row[] {
  const last = useRef<{ fields: typeof fields; filter: RowFilter<Row> } | null>(null);
  const shown = useMemo(() => {
    const previous = last.current?.fields === fields ? last.current.filter : undefined;
    const next = filterRows(rows, filter, fields, previous);
    last.current = { fields, filter: next };
    return next.shown;
  }, [rows, filter, fields]);
  // Once the rows are shown, their texts are read before anyone types.
  useEffect(() => {
    const texts = last.current?.fields === fields ? last.current.filter.texts : undefined;
    if (!texts) return undefined;
    return readTextsAhead(rows, fields, texts, (rowTexts) => {
      const current = last.current;
      if (current?.fields === fields && current.filter.rows === rows && current.filter.rowTexts === undefined) last.current = { fields, filter: { ...current.filter, rowTexts } };
    });
  }, [rows, fields]);
  return shown;
}
