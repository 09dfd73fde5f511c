// Small hooks the three areas' lists and sheets share.

import { useEffect, useMemo, useState } from "react";

/** A sheet's text fields and a setter for each, by name. */
export function useFields<F extends Record<string, string>>(initial: F) {
  const [fields, setFields] = useState(initial);
  const set = (key: keyof F) => (value: string) => setFields((before) => ({ ...before, [key]: value }));
  return [fields, set] as const;
}

/** A list's selection; ids that vanish from the rows leave it. */
export function useKeptSelection(rows: readonly { id: string }[]) {
  const [selection, setSelection] = useState<string[]>([]);
  useEffect(() => {
    const ids = new Set(rows.map((row) => row.id));
    setSelection((before) => (before.every((id) => ids.has(id)) ? before : before.filter((id) => ids.has(id))));
  }, [rows]);
  return [selection, setSelection] as const;
}

/**
 * The rows whose shown fields hold the filter's text, as the toolbar filter
 * means it (a plain substring, case aside). Each row's fields are lowered
 * once per list, not once a keystroke: a keystroke is one search per row.
 * `fields` must be a stable function. The joining line break never matches:
 * a filter field holds one line.
 */
export function useFilteredRows<Row>(rows: readonly Row[], filter: string, fields: (row: Row) => readonly unknown[]): readonly Row[] {
  const haystacks = useMemo(
    () => rows.map((row) => fields(row).filter((field) => field !== null && field !== undefined).map(String).join("\n").toLowerCase()),
    [rows, fields],
  );
  return useMemo(() => {
    const needle = filter.trim().toLowerCase();
    return needle === "" ? rows : rows.filter((_, index) => haystacks[index].includes(needle));
  }, [rows, haystacks, filter]);
}
