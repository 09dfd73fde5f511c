// Whether the web service can be reached, as the requests of every window find
// it. Each answer of the shell's proxy commands is noted here: a failure for
// the network makes the program offline, any answer of the service (a success
// or its refusal) online again. The state is shared with the other windows
// through local storage, so a window that sends nothing itself still shows
// what the others found.

import type { AppError } from "./errors";
import { isAppError } from "./errors";
import { readSetting, storageKeys, writeSetting } from "./storage";

export type Connection = "online" | "offline";

/** A failure after which the service may or may not hold a write: no reply, or a gateway's 502, 503 or 504. */
export function isLostReply(failure: unknown): failure is AppError {
  if (!isAppError(failure)) return false;
  return failure.code === "network" || failure.status === 502 || failure.status === 503 || failure.status === 504;
}

/** A failure of the connection itself: the service was not reached or its reply broke off. */
export function isNetworkFailure(failure: unknown): failure is AppError {
  return isAppError(failure) && failure.code === "network";
}

// What another window found a moment ago holds for a new window too; an older
// note (left by a program that ended offline) does not.
const sharedNoteLifeMs = 60_000;

let current: Connection = readShared(sharedNoteLifeMs) ?? "online";
const watchers = new Set<(connection: Connection) => void>();

function readShared(maxAgeMs: number = Infinity): Connection | null {
  const text = readSetting(storageKeys.connection);
  if (text === null) return null;
  try {
    const { state, at } = JSON.parse(text) as { state?: unknown; at?: unknown };
    if (typeof at !== "number" || Date.now() - at > maxAgeMs) return null;
    return state === "online" || state === "offline" ? state : null;
  } catch {
    return null;
  }
}

function change(next: Connection, share: boolean): void {
  if (share) writeSetting(storageKeys.connection, JSON.stringify({ state: next, at: Date.now() }));
  if (next === current) return;
  current = next;
  for (const watcher of [...watchers]) watcher(next);
}

if (typeof window !== "undefined") {
  window.addEventListener("storage", (event) => {
    if (event.key !== storageKeys.connection) return;
    const shared = readShared();
    if (shared !== null) change(shared, false);
  });
}

export function connection(): Connection {
  return current;
}

/** Calls `watcher` whenever the connection changes; returns the function that stops it. */
export function watchConnection(watcher: (connection: Connection) => void): () => void {
  watchers.add(watcher);
  return () => void watchers.delete(watcher);
}

/** Notes how a request to the service ended: resolved, or rejected with `failure`. */
export function noteServiceOutcome(failure?: unknown): void {
  if (failure === undefined) {
    if (current !== "online") change("online", true);
    return;
  }
  if (isNetworkFailure(failure)) {
    if (current !== "offline") change("offline", true);
    return;
  }
  // The service answered, if only to refuse: it is reachable. A refusal the
  // shell makes without asking (bad_path, signed_out without a session) says
  // nothing either way, so only a reply's own status counts.
  if (isAppError(failure) && typeof failure.status === "number" && failure.status >= 400 && failure.status < 500 && current !== "online") {
    change("online", true);
  }
}

/** For tests: back to online, with no watcher, as a new window starts. */
export function resetConnectionForTest(): void {
  current = "online";
  watchers.clear();
  writeSetting(storageKeys.connection, null);
}
