// The request log: what reached the service, for tests to assert on.

import { EventEmitter } from "node:events";
import type { IncomingHttpHeaders } from "node:http";
import { sha256Hex } from "./state.ts";

// A request (or one of this service's replies) that broke the contract of web/model: a body,
// query or path id its schemas refuse, a path or method the route table lacks, or a reply that
// does not read cleanly as the table's reply.
export interface Breach {
  kind: "body" | "query" | "params" | "route" | "reply";
  message: string;
}

export interface LogEntry {
  seq: number;
  at: string;
  method: string;
  // The request target as sent, query included.
  url: string;
  pathname: string;
  query: Record<string, string>;
  // The headers that matter to the contract, by lower-case name. The bearer token is kept as
  // sent, so tests can tell which token a request carried (the tokens are this service's own).
  headers: Record<string, string>;
  bodyLength: number;
  bodySha256: string;
  // JSON and form bodies up to 64 KiB, as text.
  bodyText?: string;
  // The reply's status once its headers went out; absent while pending, when hung or cut before headers.
  status?: number;
  // "hung", "cut" (the connection was closed by a fault) or "aborted" (the client went away).
  outcome?: string;
  fault?: string;
  // Route-specific facts (an upload chunk's offset, the parts of a multipart post).
  notes?: Record<string, unknown>;
  // The name of the call in the contract's route table the request matched.
  route?: string;
  // Set when the request or its reply broke the contract.
  breach?: Breach;
}

const keptHeaders = ["authorization", "content-type", "content-length", "transfer-encoding", "accept", "user-agent", "origin"];
const textLimit = 64 * 1024;
const entryLimit = 10_000;

export class RequestLog {
  private entries: LogEntry[] = [];
  private seq = 0;
  private events = new EventEmitter();

  constructor(private readonly now: () => number) {
    this.events.setMaxListeners(0);
  }

  add(method: string, url: string, pathname: string, query: URLSearchParams, headers: IncomingHttpHeaders, body: Buffer): LogEntry {
    this.seq += 1;
    const kept: Record<string, string> = {};
    for (const name of keptHeaders) {
      const value = headers[name];
      if (value !== undefined) kept[name] = Array.isArray(value) ? value.join(", ") : value;
    }
    const type = (kept["content-type"] ?? "").toLowerCase();
    const readable = type.includes("json") || type.startsWith("application/x-www-form-urlencoded");
    const entry: LogEntry = {
      seq: this.seq,
      at: new Date(this.now()).toISOString(),
      method,
      url,
      pathname,
      query: Object.fromEntries(query),
      headers: kept,
      bodyLength: body.length,
      bodySha256: sha256Hex(body),
      ...(readable && body.length <= textLimit ? { bodyText: body.toString("utf8") } : {}),
    };
    this.entries.push(entry);
    if (this.entries.length > entryLimit) this.entries.splice(0, this.entries.length - entryLimit);
    this.events.emit("entry", entry);
    return entry;
  }

  list(since = 0): LogEntry[] {
    return this.entries.filter((e) => e.seq > since);
  }

  clear(): void {
    this.entries = [];
  }

  // Resolves with the first entry, logged already or later, that the predicate accepts.
  waitFor(predicate: (entry: LogEntry) => boolean, timeoutMs = 10_000): Promise<LogEntry> {
    const present = this.entries.find(predicate);
    if (present) return Promise.resolve(present);
    return new Promise((resolve, reject) => {
      const timer = setTimeout(() => {
        this.events.off("entry", listener);
        reject(new Error(`No matching request reached the service within ${timeoutMs} ms.`));
      }, timeoutMs);
      const listener = (entry: LogEntry) => {
        if (!predicate(entry)) return;
        clearTimeout(timer);
        this.events.off("entry", listener);
        resolve(entry);
      };
      this.events.on("entry", listener);
    });
  }
}
