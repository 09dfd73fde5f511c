// A stale-version refusal of a person or witness edit, reworded once the
// other user's version is on screen.

/** "Someone else changed <name> while you had it open. …" */
export function conflictMessage(name: string): string {
  return `Someone else changed ${name} while you had it open. Their version is now on screen; make your change again if it is still needed.`;
}

function isConflict(failure: unknown): boolean {
  return typeof failure === "object" && failure !== null && (failure as { status?: unknown }).status === 409;
}

/**
 * Runs the request; a 409 refreshes the people queries first and is then
 * reported with the conflict sentence. Other failures pass unchanged.
 */
export async function withPeopleConflictMessage<T>(request: () => Promise<T>, refresh: () => unknown, name: string): Promise<T> {
  try {
    return await request();
  } catch (failure) {
    if (!isConflict(failure)) throw failure;
    try {
      await refresh();
    } catch {
      // The reload is a courtesy; the conflict is reported either way.
    }
    throw { ...(failure as object), message: conflictMessage(name) };
  }
}
