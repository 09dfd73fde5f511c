// The text filter of the area toolbars: a plain substring test over the
// fields a list shows. No word splitting and no accent folding, so the
// filter means exactly what the user typed.

import { useMemo, useRef } from "react";

export function matchesFilter(filter: string, ...fields: unknown[]): boolean {
  const needle = filter.trim().toLowerCase();
  if (needle === "") return true;
  return fields.some((field) => field !== null && field !== undefined && String(field).toLowerCase().includes(needle));
}

/** The last filtering of a list, from which the next keystroke can narrow. */
export interface RowFilter<Row extends object> {
  rows: readonly Row[];
  needle: string;
  shown: readonly Row[];
  /** Each row's fields, lower-cased, read the first time the row is filtered. */
  texts: WeakMap<Row, string[]>;
}

/**
 * The rows that `matchesFilter` keeps, for a list filtered on every
 * keystroke: each row's fields are read and lower-cased once, and a needle
 * that extends the last one (typing on) searches only the last matches, since
 * a field holding the longer text holds the shorter one too.
 */
export function filterRows<Row extends object>(rows: readonly Row[], filter: string, fields: (row: Row) => readonly unknown[], last?: RowFilter<Row>): RowFilter<Row> {
  const texts = last?.texts ?? new WeakMap<Row, string[]>();
  const needle = filter.trim().toLowerCase();
  if (needle === "") return { rows, needle, shown: rows, texts };
  const from = last && last.rows === rows && last.needle !== "" && needle.includes(last.needle) ? last.shown : rows;
  const shown = from.filter((row) => {
    let lower = texts.get(row);
    if (!lower) {
      lower = [];
      for (const field of fields(row)) if (field !== null && field !== undefined) lower.push(String(field).toLowerCase());
      texts.set(row, lower);
    }
    return lower.some((text) => text.includes(needle));
  });
  return { rows, needle, shown, texts };
}

/** `filterRows` in a view; `fields` must be the same function on every render (declared outside the view). */
export function useFilteredRows<Row extends object>(rows: readonly Row[], filter: string, fields: (row: Row) => readonly unknown[]): readonly Row[] {
  const last = useRef<{ fields: typeof fields; filter: RowFilter<Row> } | null>(null);
  return useMemo(() => {
    const previous = last.current?.fields === fields ? last.current.filter : undefined;
    const next = filterRows(rows, filter, fields, previous);
    last.current = { fields, filter: next };
    return next.shown;
  }, [rows, filter, fields]);
}
