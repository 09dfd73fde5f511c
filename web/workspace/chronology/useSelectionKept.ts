// A list's selection that lets go of ids no longer among the rows shown.

import { useEffect, useState } from "react";

export function useSelectionKept<Row extends { id: string }>(rows: readonly Row[]): [string[], (ids: string[]) => void] {
  const [selection, setSelection] = useState<string[]>([]);
  useEffect(() => {
    const shown = new Set(rows.map((row) => row.id));
    setSelection((ids) => (ids.every((id) => shown.has(id)) ? ids : ids.filter((id) => shown.has(id))));
  }, [rows]);
  return [selection, setSelection];
}
