// A list's selection that follows its rows: ids whose rows vanish on a reload
// leave it.

import { useEffect, useState } from "react";

/** A list's selection; ids that vanish from the rows leave it. Rows not read yet (undefined) leave it as it is. */
export function useKeptSelection(rows: readonly { id: string }[] | undefined) {
  const [selection, setSelection] = useState<string[]>([]);
  useEffect(() => {
    if (rows === undefined) return;
    // Nothing is selected as a list first shows: its 20,000 ids need no set then.
    setSelection((before) => {
      if (before.length === 0) return before;
      const ids = new Set(rows.map((row) => row.id));
      return before.every((id) => ids.has(id)) ? before : before.filter((id) => ids.has(id));
    });
  }, [rows]);
  return [selection, setSelection] as const;
}
