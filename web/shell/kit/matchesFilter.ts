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
}

const SEPARATOR = "\u0000";

function rowText(fields: readonly unknown[]): RowText {
  const lower: string[] = [];
  for (const field of fields) if (field !== null && field !== undefined) lower.push(String(field).toLowerCase());
  return lower.some((text) => text.includes(SEPARATOR)) ? lower : lower.join(SEPARATOR);
}

/**
 * The rows that `matchesFilter` keeps, for a list filtered on every
 * keystroke: each row's fields are read and lower-cased once, and a needle
 * that extends the last one (typing on) searches only the last matches, since
 * a field holding the longer text holds the shorter one too. A match never
 * spans two fields: a needle holding the separator matches no joined text,
 * as no field of one holds it.
 */
export function filterRows<Row extends object>(rows: readonly Row[], filter: string, fields: (row: Row) => readonly unknown[], last?: RowFilter<Row>): RowFilter<Row> {
  const texts = last?.texts ?? new WeakMap<Row, RowText>();
  const needle = filter.trim().toLowerCase();
  if (needle === "") return { rows, needle, shown: rows, texts };
  const from = last && last.rows === rows && last.needle !== "" && needle.includes(last.needle) ? last.shown : rows;
  const joinedMayHold = !needle.includes(SEPARATOR);
  const shown: Row[] = [];
  for (let index = 0; index < from.length; index++) {
    const row = from[index];
    let text = texts.get(row);
    if (text === undefined) {
      text = rowText(fields(row));
      texts.set(row, text);
    }
    if (typeof text === "string" ? joinedMayHold && text.includes(needle) : text.some((field) => field.includes(needle))) shown.push(row);
  }
  // A key that keeps every row gives back the same list, so the grid keeps
  // its order and its measurements instead of sorting all of them again.
  return { rows, needle, shown: shown.length === from.length ? from : shown, texts };
}

/**
 * Reads the rows' texts into `texts` ahead of the first keystroke, a few
 * milliseconds at a time between the page's other work; returns the function
 * that stops it. The first letter typed then only searches.
 */
export function readTextsAhead<Row extends object>(rows: readonly Row[], fields: (row: Row) => readonly unknown[], texts: RowFilter<Row>["texts"]): () => void {
  let at = 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const slice = () => {
    const until = performance.now() + 4;
    while (at < rows.length && performance.now() < until) {
      for (const end = Math.min(rows.length, at + 100); at < end; at++) {
        const row = rows[at];
        if (!texts.has(row)) texts.set(row, rowText(fields(row)));
      }
    }
    timer = at < rows.length ? setTimeout(slice, 0) : undefined;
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
    return texts ? readTextsAhead(rows, fields, texts) : undefined;
  }, [rows, fields]);
  return shown;
}
