// What a form of the panes saves: each field's trimmed value, and the fields
// that differ from what the service keeps with their old values for Undo.

/** A field's value to save: its trimmed text, or null when nothing is left. */
export function fieldValue(typed: string): string | null {
  const trimmed = typed.trim();
  return trimmed === "" ? null : trimmed;
}

/** The service's value of each field against the typed one: the fields that differ, and what they were. */
export function changedFields<K extends string>(
  stored: Readonly<Record<K, string | null>>,
  typed: Readonly<Record<K, string | null>>,
  keys: readonly K[],
): { change: Partial<Record<K, string | null>>; inverse: Partial<Record<K, string | null>> } | null {
  const change: Partial<Record<K, string | null>> = {};
  const inverse: Partial<Record<K, string | null>> = {};
  for (const key of keys) {
    if (typed[key] !== stored[key]) {
      change[key] = typed[key];
      inverse[key] = stored[key];
    }
  }
  return Object.keys(change).length > 0 ? { change, inverse } : null;
}
