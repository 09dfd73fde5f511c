// Undoing a deletion re-creates the object, and the service gives it a new
// id; redoing a creation does the same. The table below maps each replaced id
// to its successor for the life of the page, and every write resolves the ids
// it names through it, so an older undo entry still holding an old id reaches
// the object that replaced it.

/** Old id to the id that replaced it. Never cleared. */
export const idRedirects = new Map<string, string>();

/** A chain longer than this (or a cycle) stops where it got to. */
export const redirectSteps = 100;

/** Records old → new when old is not empty and differs from new; answers new. */
export function recordRedirect(oldId: string | null | undefined, newId: string): string {
  if (oldId && oldId !== newId) idRedirects.set(oldId, newId);
  return newId;
}

/** The id that stands for `id` now, following the table at most 100 steps. */
export function resolveId(id: string): string {
  let current = id;
  for (let step = 0; step < redirectSteps; step++) {
    const next = idRedirects.get(current);
    if (next === undefined) break;
    current = next;
  }
  return current;
}
