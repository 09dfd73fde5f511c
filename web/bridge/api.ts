// The API client: every request to the web service goes through the shell's
// `api_request`, which holds the tokens. Nothing here retries, times out or
// validates on its own; the query cache retries reads once and the shell's
// limit is 120 seconds.

import { noteServiceOutcome } from "./connection";
import type { AppError } from "./errors";
import { invoke, type InvokeOptions } from "./qj";
import { serverOrigin } from "./storage";

export type HttpMethod = "GET" | "POST" | "PUT" | "PATCH" | "DELETE";

/** A change the web service accepted: the request's method and path. */
export interface ApiWrite {
  method: string;
  path: string;
  /** When the service's answer came (milliseconds since the epoch). */
  at: number;
}

// Whoever must know that the service's records changed (the query cache, so
// that every view of them reads again) watches here rather than each caller
// announcing its own writes.
const writeWatchers = new Set<(write: ApiWrite) => void>();

/** Calls `watcher` after every write the service accepted; returns the function that stops it. */
export function watchApiWrites(watcher: (write: ApiWrite) => void): () => void {
  writeWatchers.add(watcher);
  return () => void writeWatchers.delete(watcher);
}

/** Tells the watchers of a write made by a command other than `api_request` (an upload). */
export function noteApiWrite(write: ApiWrite): void {
  for (const watcher of [...writeWatchers]) watcher(write);
}

// Every answer says whether the service can be reached.
function noted<T>(request: Promise<T>): Promise<T> {
  return request.then(
    (reply) => {
      noteServiceOutcome();
      return reply;
    },
    (failure: unknown) => {
      noteServiceOutcome(failure);
      throw failure;
    },
  );
}

function send<T>(method: string, path: string, body: unknown, options?: InvokeOptions): Promise<T> {
  return noted(invoke<T>("api_request", { method, path, body: body === undefined ? null : body }, options));
}

/** Resolves with the reply's JSON (null for 204); rejects with the shell's error value unchanged. */
export function apiRequest<T = unknown>(method: HttpMethod | string, path: string, body?: unknown): Promise<T> {
  const sent = send<T>(method, path, body);
  // A read is answered as the shell answers it, without a step of its own.
  if (method.toUpperCase() === "GET") return sent;
  return sent.then((reply) => {
    noteApiWrite({ method, path, at: Date.now() });
    return reply;
  });
}

/**
 * A request after which no view needs to read again, though it is not a GET:
 * a search or a suggestion sent as a POST, a ping recording activity that no
 * view shows, or a paper's autosave, whose caller refreshes what shows it. A
 * query may read with it without setting itself off again.
 */
export function apiSendUnseen<T = unknown>(method: HttpMethod | string, path: string, body?: unknown): Promise<T> {
  return send<T>(method, path, body);
}

/** A read; `options.onHead` gets the plain members at the end of a large answer ahead of it. */
export function apiGet<T = unknown>(path: string, options?: InvokeOptions): Promise<T> {
  return send<T>("GET", path, undefined, options);
}

export function apiSend<T = unknown>(method: HttpMethod | string, path: string, body?: unknown): Promise<T> {
  return apiRequest<T>(method, path, body);
}

/** "/api/v1/matters/<matter id as a URI component><suffix>". */
export function matterPath(matterId: string, suffix: string = ""): string {
  return `/api/v1/matters/${encodeURIComponent(matterId)}${suffix}`;
}

/** The service's metadata (read without a token), from the saved server. */
export function apiMeta<T = unknown>(): Promise<T> {
  return noted(invoke<T>("api_meta", { server: serverOrigin() }));
}

/** Signs out, closes every window but "main" and tells the launcher. */
export function lockIdle(): Promise<void> {
  return invoke<void>("lock_idle", {});
}

export const authCommands = {
  /** True when a stored sign-in for the saved server was refreshed. */
  restore: (): Promise<boolean> => invoke<boolean>("auth_restore", { server: serverOrigin() }),
  signIn: (): Promise<void> => invoke<void>("auth_sign_in", { server: serverOrigin() }),
  signOut: (): Promise<void> => invoke<void>("auth_sign_out", {}),
};

/** Reading the evidence list stops once this many rows are held (the page crossing it stays whole). */
export const evidencePageCap = 20_000;
export const evidencePageSize = 200;

export interface EvidencePage<Row = unknown> {
  items: Row[];
  nextCursor: string | null;
  total: number;
}

// A reply without the list it must carry is reported, not read as "nothing":
// an empty case list and a broken answer must not look alike.
export function unreadableReply(): AppError {
  return { status: 0, code: "bad_response", message: "The server’s answer couldn’t be read." };
}

function evidenceQuery(q: string | undefined, cursor: string | null): string {
  const params = new URLSearchParams({ limit: String(evidencePageSize), sort: "code", order: "asc" });
  if (q !== undefined && q.trim() !== "") params.set("q", q);
  if (cursor !== null) params.set("cursor", cursor);
  return params.toString();
}

/** One page of a list read in cursor pages, as the walk sees it. */
export interface CursorPage {
  /** The page's cursor as the service gave it (null or "" on the last page). */
  nextCursor: string | null;
  /** How many rows the page holds. */
  rows: number;
  /** Takes the page's rows in (decoding them), while the next page is on its way. */
  keep: () => void;
}

// A page that has gone (reloaded, or left for another) asks for no further
// pages: the shell still answers the requests it sent, and the page's scripts
// still run on those answers, so its walks would otherwise go on reading a
// list of 20,000 rows beside the page that took its place.
let pageGone = false;
if (typeof window !== "undefined") {
  window.addEventListener("pagehide", (event) => {
    if (!event.persisted) pageGone = true;
  });
}

/** Called with the plain members at the end of a page's answer, before the answer itself (see `InvokeOptions`). */
export type PageHead = (head: Readonly<Record<string, unknown>>) => void;

/**
 * Reads a list in cursor pages until the last one or until `cap` rows are
 * held (the page crossing it stays whole). Each page is opened for its cursor
 * and the next page asked for before its rows are kept, so decoding overlaps
 * the reads instead of following them. Answers the last cursor (null at the
 * end); a page that has gone stops where it is.
 *
 * With `pageRows` (the most rows a page holds, the limit asked for), `ask`
 * is handed a `PageHead`: when the shell sends a page's `nextCursor` ahead of
 * its answer, the next page is asked for at once, while this one is still
 * taken and parsed, unless this page could bring the rows to the cap. The
 * cursor the answer itself holds decides: a page asked for with another one
 * is dropped. (An empty page with a cursor, which ends the walk, may so have
 * asked for one page that is never read.)
 */
export async function readCursorPages(
  ask: (cursor: string | null, onHead?: PageHead) => Promise<unknown>,
  cap: number,
  open: (reply: unknown) => CursorPage,
  pageRows?: number,
): Promise<string | null> {
  let held = 0;
  let cursor: string | null = null;
  interface Asked {
    cursor: string | null;
    reply: Promise<unknown>;
  }
  // The page awaited, and the one asked for on its head.
  const walk: { awaited: Asked | null; ahead: Asked | null } = { awaited: null, ahead: null };
  const request = (at: string | null): Asked => {
    if (pageRows === undefined) return { cursor: at, reply: ask(at) };
    const asked: Asked = { cursor: at, reply: Promise.resolve(null) };
    asked.reply = ask(at, (head) => {
      // Only the awaited page's head: a page dropped asks for nothing more.
      const next = head.nextCursor;
      if (walk.awaited !== asked || walk.ahead !== null || typeof next !== "string" || next === "" || held + pageRows >= cap || pageGone) return;
      walk.ahead = request(next);
      // Awaited once its page is opened, or dropped; until then its failure is not an unhandled one.
      walk.ahead.reply.catch(() => undefined);
    });
    return asked;
  };
  walk.awaited = request(null);
  while (walk.awaited !== null) {
    const page = open(await walk.awaited.reply);
    const early = walk.ahead;
    walk.awaited = null;
    walk.ahead = null;
    held += page.rows;
    cursor = page.nextCursor !== null && page.nextCursor !== "" ? page.nextCursor : null;
    // An empty page with a cursor would never get closer to the end.
    if (cursor !== null && held < cap && page.rows > 0 && !pageGone) {
      walk.awaited = early !== null && early.cursor === cursor ? early : request(cursor);
      // Awaited on the next turn; until then its failure is not an unhandled one.
      walk.awaited.reply.catch(() => undefined);
    }
    page.keep();
  }
  return cursor;
}

/** Every page of the evidence list, up to the cap, rows decoded with `decode` (else taken as they came). */
async function readEvidence<Row = unknown>(
  matterId: string,
  options: { q?: string; decode?: (row: unknown) => Row } = {},
): Promise<EvidencePage<Row>> {
  const items: Row[] = [];
  let total = 0;
  const ask = (cursor: string | null, onHead?: PageHead) => apiGet(matterPath(matterId, `/evidence?${evidenceQuery(options.q, cursor)}`), { onHead });
  const nextCursor = await readCursorPages(ask, evidencePageCap, (reply) => {
    const page = reply as Partial<EvidencePage<unknown>> | null;
    if (!page || !Array.isArray(page.items)) throw unreadableReply();
    const rows = page.items;
    total = typeof page.total === "number" ? page.total : items.length + rows.length;
    return {
      nextCursor: typeof page.nextCursor === "string" ? page.nextCursor : null,
      rows: rows.length,
      keep: () => {
        const decode = options.decode;
        if (decode) for (const row of rows) items.push(decode(row));
        else items.push(...(rows as Row[]));
      },
    };
  }, evidencePageSize);
  return { items, nextCursor, total };
}

/** The five reads the shell's own windows make; views decode what they get. */
export const liveClient = {
  me: <T = unknown>(): Promise<T> => apiGet<T>("/api/v1/me"),
  matters: async <Row = unknown>(): Promise<Row[]> => {
    const reply = await apiGet<{ matters?: unknown } | null>("/api/v1/matters");
    if (!reply || !Array.isArray(reply.matters)) throw unreadableReply();
    return reply.matters as Row[];
  },
  matter: <T = unknown>(id: string): Promise<T> => apiGet<T>(matterPath(id)),
  evidence: readEvidence,
  evidenceItem: <T = unknown>(matterId: string, id: string): Promise<T> =>
    apiGet<T>(matterPath(matterId, `/evidence/${encodeURIComponent(id)}`)),
};

export type LiveClient = typeof liveClient;

/** The data source of the desktop program. */
export function backend(): LiveClient {
  return liveClient;
}
