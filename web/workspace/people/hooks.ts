// Small hooks the three areas' lists and sheets share.

import { useEffect, useState } from "react";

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
    // Nothing is selected as a list first shows: its 20,000 ids need no set then.
    setSelection((before) => {
      if (before.length === 0) return before;
      const ids = new Set(rows.map((row) => row.id));
      return before.every((id) => ids.has(id)) ? before : before.filter((id) => ids.has(id));
    });
  }, [rows]);
  return [selection, setSelection] as const;
}
