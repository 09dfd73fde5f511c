// What the discovery areas share below the views: the conflict wording of a
// refused write, the write call with its reply adapter, the rights test,
// the fact look-up, today's date, and the names of saved files.

import { apiGet, apiSend, isAppError, matterPath, type AppError, type HttpMethod } from "../../bridge";
import { facts, read, withQuery } from "../../model";
import type { AreaContext } from "../../shell";

export { toCsv } from "../../shell/kit";

/** Added to the server's sentence when a write was refused as stale. */
export const reloadedSentence = " The case has been reloaded to show where it stands.";

/**
 * Wraps a write: a refusal with status 409 first reloads the case, then fails
 * with the server's sentence followed by the reload sentence. Other failures
 * pass unchanged.
 */
export function withConflictRule<T>(call: () => Promise<T>, refresh: () => unknown): () => Promise<T> {
  return async () => {
    try {
      return await call();
    } catch (failure) {
      if (isAppError(failure) && failure.status === 409) {
        try {
          refresh();
        } catch {
          // The reload is a courtesy; the refusal is what the user must see.
        }
        throw { ...failure, message: `${failure.message}${reloadedSentence}` } satisfies AppError;
      }
      throw failure;
    }
  };
}

/** A write under the matter; its reply goes through `adapter` before it is returned. */
export async function discoveryMutate<T = unknown>(
  method: HttpMethod,
  path: string,
  body: unknown,
  adapter: (reply: unknown) => T = (reply) => reply as T,
): Promise<T> {
  return adapter(await apiSend(method, path, body));
}

/** The user holds the capability and the case is open. */
export function canEdit(ctx: Pick<AreaContext, "can" | "readOnly">, capability: string): boolean {
  return ctx.can(capability) && !ctx.readOnly;
}

export interface FactRef {
  id: string;
  label: string;
}

/** The first run of digits of a label as a number ("Fact 46" is 46), or null. */
export function labelNumber(label: string | null | undefined): number | null {
  const digits = /\d+/.exec(label ?? "");
  return digits ? Number(digits[0]) : null;
}

/** The fact whose code has this number; fails with "unknown_fact" when the case has none. */
export async function findFact(matterId: string, number: number): Promise<FactRef> {
  const reply = read(facts.FactPage, await apiGet(matterPath(matterId, withQuery("/facts", { q: String(number), limit: 100 }))));
  const found = reply.items.find((fact) => fact.code.replace(/\D/g, "") !== "" && Number(fact.code.replace(/\D/g, "")) === number);
  if (!found) {
    throw { status: 422, code: "unknown_fact", message: `There is no Fact ${number} in this case.` } satisfies AppError;
  }
  return { id: found.id, label: found.code };
}

function twoDigits(value: number): string {
  return String(value).padStart(2, "0");
}

/** Today in the user's own time zone, "YYYY-MM-DD". */
export function localToday(now: Date = new Date()): string {
  return `${now.getFullYear()}-${twoDigits(now.getMonth() + 1)}-${twoDigits(now.getDate())}`;
}

/**
 * A file name's stem from a title: apostrophes dropped, every run of other
 * characters than ASCII letters, digits and "-" one space. A title with no
 * letter or digit left gives "export", never an empty or hidden name.
 */
export function discoveryFileStem(name: string): string {
  const stem = name
    .replace(/[’']/g, "")
    .replace(/[^A-Za-z0-9-]+/g, " ")
    .trim()
    .replace(/ {2,}/g, " ");
  return /[A-Za-z0-9]/.test(stem) ? stem : "export";
}
