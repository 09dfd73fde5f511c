// A write whose reply was lost (no reply once the request went out, or a
// gateway's 502, 503 or 504) may or may not have been carried out by the
// service. Before anything is reported, what the service holds is read back:
// a write it holds is done, and only one it does not hold is a failure, so a
// retry sends only what is left. A read-back that fails too leaves the first
// failure as the answer: nothing is reported done that was not seen done, and
// nothing is reported failed that may have been carried out.

import { isLostReply } from "../../bridge";

/** What the service holds after a lost reply: the write done (with what it would have answered), or not. */
export type ReadBack<T> = { done: true; value: T } | { done: false };

/** The failure of a write whose outcome could not be read: what failed, with a message that claims no outcome. */
function outcomeUnknown(failure: unknown, message: string): unknown {
  return typeof failure === "object" && failure !== null ? { ...failure, message } : failure;
}

/**
 * Sends the write; after a lost reply, reads back. With `unknown`, a read-back
 * that fails too reports the first failure with that message, which must say
 * the outcome is not known (the caller makes a retry check first).
 */
export async function sendWithReadBack<T>(send: () => Promise<T>, readBack: () => Promise<ReadBack<T>>, unknown?: string): Promise<T> {
  try {
    return await send();
  } catch (failure) {
    if (!isLostReply(failure)) throw failure;
    let held: ReadBack<T>;
    try {
      held = await readBack();
    } catch {
      throw unknown === undefined ? failure : outcomeUnknown(failure, unknown);
    }
    if (held.done) return held.value;
    throw failure;
  }
}

/** The message of a create whose outcome could not be read: `what` is the item as in "the fact". */
export function createUnknownMessage(what: string): string {
  return `Couldn’t tell whether ${what} was added. Try again to check first.`;
}

/** The message of a create checked again that finds more than one new item with its fields. */
export function createAmbiguousMessage(what: string): string {
  return `More than one new item matches ${what} you typed, so it may have been added. Look in the list before adding it again.`;
}

export type Created<Row> = { found: Row; candidates: 1 } | { found: null; candidates: number };

/** Whether two values are the same JSON value; key order does not count. */
export function sameValue(a: unknown, b: unknown): boolean {
  if (a === b) return true;
  if (a === null || b === null || typeof a !== "object" || typeof b !== "object") return false;
  if (Array.isArray(a) !== Array.isArray(b)) return false;
  if (Array.isArray(a) && Array.isArray(b)) return a.length === b.length && a.every((item, index) => sameValue(item, b[index]));
  const left = a as Record<string, unknown>;
  const right = b as Record<string, unknown>;
  const keys = Object.keys(left).filter((key) => left[key] !== undefined);
  return keys.length === Object.keys(right).filter((key) => right[key] !== undefined).length && keys.every((key) => sameValue(left[key], right[key]));
}

/**
 * The item a lost create made, among the rows the service lists now: the one
 * row not known before the send whose fields are those sent. None is a create
 * not carried out; two or more leave it open which one (if any) is ours.
 */
export function findCreated<Row>(
  rows: readonly Row[],
  known: ReadonlySet<string>,
  sent: Readonly<Record<string, unknown>>,
  idOf: (row: Row) => string,
  fieldsOf: (row: Row) => Readonly<Record<string, unknown>>,
): Created<Row> {
  const candidates = rows.filter((row) => {
    if (known.has(idOf(row))) return false;
    const held = fieldsOf(row);
    return Object.entries(sent).every(([key, value]) => sameValue(held[key], value));
  });
  return candidates.length === 1 ? { found: candidates[0], candidates: 1 } : { found: null, candidates: candidates.length };
}

export interface CreateReadBack<Row, T> {
  /** What kind of item in which matter, e.g. "facts:<matter id>". */
  key: string;
  /**
   * The fields sent, as the service stores them (trimmed, defaults filled), in
   * the shape `fieldsOf` gives; null for a body the service refuses anyway,
   * which is sent without a read-back.
   */
  sent: Readonly<Record<string, unknown>> | null;
  /**
   * Ids of the items the view held before the send; null to read the list
   * before sending (a list that can't be read then leaves the create without
   * a read-back).
   */
  known: Iterable<string> | null;
  /** Every item of the kind the service holds now. */
  list: () => Promise<readonly Row[]>;
  idOf: (row: Row) => string;
  fieldsOf: (row: Row) => Readonly<Record<string, unknown>>;
  /** What the create would have answered, for the item found. */
  found: (row: Row) => T | Promise<T>;
  /** The item as in "the fact", for the message of an outcome not known. */
  what: string;
}

// Creates whose outcome could not be read, by their key and fields, with the
// ids known before their send: the next attempt with the same fields reads
// back first and sends only when the item is not there. Per window, for the
// window's life.
const uncertain = new Map<string, ReadonlySet<string>>();

/**
 * Creates an item that has no id of the client's choosing. After a lost reply
 * the list is read back: the one new item with the sent fields is the one
 * created (answered as if the reply had come); none is the failure, so the
 * sheet keeps what was typed and a retry creates it once. When the list cannot
 * be read, or more than one new item fits, the outcome is reported as not
 * known, and the next attempt with the same fields checks before it sends.
 */
export async function createWithReadBack<Row, T>(send: () => Promise<T>, plan: CreateReadBack<Row, T>): Promise<T> {
  const sent = plan.sent;
  if (sent === null) return send();
  const memo = `${plan.key}\n${JSON.stringify(sent)}`;
  const unknownMessage = createUnknownMessage(plan.what);
  const look = async (known: ReadonlySet<string>) => {
    const rows = await plan.list();
    return { rows, created: findCreated(rows, known, sent, plan.idOf, plan.fieldsOf) };
  };
  const ids = (rows: readonly Row[]) => new Set(rows.map(plan.idOf));

  let known: ReadonlySet<string>;
  const earlier = uncertain.get(memo);
  if (earlier) {
    let seen: Awaited<ReturnType<typeof look>>;
    let answer: T | undefined;
    try {
      seen = await look(earlier);
      if (seen.created.found !== null) answer = await plan.found(seen.created.found);
    } catch (failure) {
      throw outcomeUnknown(failure, unknownMessage);
    }
    if (seen.created.found !== null) {
      uncertain.delete(memo);
      return answer as T;
    }
    if (seen.created.candidates > 1) throw { status: 409, code: "conflict", message: createAmbiguousMessage(plan.what) };
    uncertain.delete(memo);
    known = ids(seen.rows);
  } else if (plan.known !== null) {
    known = new Set(plan.known);
  } else {
    try {
      known = ids(await plan.list());
    } catch {
      // Nothing to tell a new item by: the create goes as it would without a read-back.
      return send();
    }
  }

  try {
    return await send();
  } catch (failure) {
    if (!isLostReply(failure)) throw failure;
    let created: Created<Row>;
    try {
      created = (await look(known)).created;
    } catch {
      uncertain.set(memo, known);
      throw outcomeUnknown(failure, unknownMessage);
    }
    if (created.found !== null) {
      const found = created.found;
      try {
        return await plan.found(found);
      } catch {
        uncertain.set(memo, known);
        throw outcomeUnknown(failure, unknownMessage);
      }
    }
    if (created.candidates > 1) {
      uncertain.set(memo, known);
      throw outcomeUnknown(failure, unknownMessage);
    }
    throw failure;
  }
}
