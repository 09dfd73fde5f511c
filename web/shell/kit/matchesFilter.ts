// The text filter of the area toolbars: a plain substring test over the
// fields a list shows. No word splitting and no accent folding, so the
// filter means exactly what the user typed.
export function matchesFilter(filter: string, ...fields: unknown[]): boolean {
  const needle = filter.trim().toLowerCase();
  if (needle === "") return true;
  return fields.some((field) => field !== null && field !== undefined && String(field).toLowerCase().includes(needle));
}
