// The strict reader of replies that a view shows as a list. The model's `read`
// turns a wrongly shaped reply into blanks, which for a page is an empty list:
// a broken answer would look like an empty case. Here the reply's top level
// must be what the schema takes (an object with each of its required keys in
// the right shape) before `read` decodes it; otherwise the read fails with the
// same error as the shell's own list reads, and the view says so.

import { unreadableReply } from "../bridge";
import { read, type AnySchema, type Infer } from "../model/schema";

function topLevelAccepted(schema: AnySchema, value: unknown): boolean {
  if (!schema.accepts(value)) return false;
  const shape = (schema as { shape?: Record<string, AnySchema> }).shape;
  if (shape === undefined || value === null) return true;
  const given = value as Record<string, unknown>;
  return Object.entries(shape).every(([key, field]) => field.presence !== "required" || (given[key] !== undefined && field.accepts(given[key])));
}

/** Reads a reply as `read` does, or throws "bad_response" when its top level is not what `schema` takes. */
export function readReply<S extends AnySchema>(schema: S, value: unknown): Infer<S> {
  if (!topLevelAccepted(schema, value)) throw unreadableReply();
  return read(schema, value);
}

/**
 * `readReply` for a list reply whose rows the caller reads itself: the top
 * level checked and read as `readReply` reads it, `items` left as the service
 * sent them (a list, as the check requires), so no row is decoded twice.
 */
export function readReplyHead<S extends AnySchema>(schema: S, value: unknown): Omit<Infer<S>, "items"> & { items: unknown[] } {
  if (!topLevelAccepted(schema, value)) throw unreadableReply();
  const items = (value as { items: unknown[] }).items;
  return { ...read(schema, { ...(value as object), items: [] }), items };
}

/** One page of a list read in cursor pages, its rows not decoded yet. */
export interface PageHead<Row> {
  /** The page's cursor as `read` gives it (null on the last page). */
  nextCursor: string | null;
  total: number;
  /** The page's entries that decode as rows, still as the service sent them. */
  rows: unknown[];
  /** Decodes one of `rows`. */
  decode: (row: unknown) => Row;
}

/**
 * A cursor page read for its cursor before its rows, so that the next page
 * can be asked for while this one is decoded. The top level is checked as
 * `readReply` checks it; `rows` are the entries a list decode keeps, and
 * decoding each with `decode` gives what `readReply(schema, value).items` holds
 * (`schema` is a cursor page of `row`).
 */
export function readPageHead<R extends AnySchema>(schema: AnySchema, row: R, value: unknown): PageHead<Infer<R>> {
  const head = readReplyHead(schema, value) as { items: unknown[]; nextCursor: string | null; total: number };
  return {
    nextCursor: head.nextCursor,
    total: head.total,
    rows: head.items.filter((entry) => row.accepts(entry)),
    decode: (entry) => row.decode(entry) as Infer<R>,
  };
}
