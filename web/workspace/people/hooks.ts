// Small hooks the three areas' lists and sheets share.

import { useEffect, useState } from "react";

/** Runs a sheet's action with the sheet busy; closes it only when the action succeeded. */
export function useSubmit(onDone: () => void) {
  const [busy, setBusy] = useState(false);
  const submit = async (action: () => Promise<unknown>) => {
    setBusy(true);
    const outcome = await action();
    if (outcome === false || outcome === null) setBusy(false);
    else onDone();
  };
  return { busy, submit };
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
