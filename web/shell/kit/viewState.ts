// What a list or item view shows of its reading, decided in one place so that
// every area tells the same truth: a failed first read is a failure with its
// message (never an empty list), a failed refresh keeps what was read and
// says so quietly, and an empty answer shows the area's own empty text.

import { errorMessage } from "../../bridge";

/** The parts of a query's result that decide what a view shows. */
export interface Reading<T> {
  /** What was read, or undefined before the first answer. */
  data: T | undefined;
  /** The last read's failure, or null. */
  error: unknown;
  /** True while a read (a first one, a retry or a refresh) is on its way. */
  isFetching: boolean;
}

export type ViewState<T> =
  | { kind: "loading" }
  | { kind: "failed"; message: string; notFound: boolean }
  | { kind: "empty"; data: T; notice: string | null }
  | { kind: "loaded"; data: T; notice: string | null };

export const readFailedSentence = "This couldn’t be read.";

function isFailure(error: unknown): boolean {
  return error !== null && error !== undefined;
}

function statusOf(error: unknown): unknown {
  return typeof error === "object" && error !== null ? (error as { status?: unknown }).status : undefined;
}

/** The notice over data that a later read failed to bring up to date. */
export function refreshNotice(error: unknown): string {
  return `Couldn’t refresh: ${errorMessage(error, readFailedSentence)} Showing what was read before.`;
}

/**
 * The state a view shows. `isEmpty` tells an answer with nothing in it (a
 * list without rows); without it an answer is always loaded.
 */
export function viewState<T>(reading: Reading<T>, isEmpty?: (data: T) => boolean): ViewState<T> {
  const failedNow = isFailure(reading.error) && !reading.isFetching;
  if (reading.data === undefined) {
    if (!failedNow) return { kind: "loading" };
    return { kind: "failed", message: errorMessage(reading.error, readFailedSentence), notFound: statusOf(reading.error) === 404 };
  }
  const notice = failedNow ? refreshNotice(reading.error) : null;
  return isEmpty?.(reading.data) ? { kind: "empty", data: reading.data, notice } : { kind: "loaded", data: reading.data, notice };
}
