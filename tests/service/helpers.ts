// Small helpers for the service's own tests: PKCE values, the authorize URL the desktop builds,
// JSON calls with a bearer token, and the check that nothing broke the contract.

import assert from "node:assert/strict";
import { createHash, randomBytes } from "node:crypto";
import type { LogEntry, Service } from "./src/service.ts";

export function pkcePair(): { verifier: string; challenge: string } {
  const verifier = randomBytes(64).toString("base64url");
  return { verifier, challenge: createHash("sha256").update(verifier).digest("base64url") };
}

export const redirectUri = "http://127.0.0.1:51234/callback";

// The query the desktop sends, in its order; `changes` replaces or (with undefined) removes pairs.
export function authorizeUrl(service: Service, challenge: string, changes: Record<string, string | undefined> = {}): string {
  const pairs: Record<string, string | undefined> = {
    response_type: "code",
    client_id: "quorva-jyx-desktop",
    code_challenge: challenge,
    code_challenge_method: "S256",
    redirect_uri: redirectUri,
    state: "st4te-Value_1234567890",
    device_name: "Office PC",
    platform: "windows",
    ...changes,
  };
  const query = new URLSearchParams(Object.entries(pairs).filter((p): p is [string, string] => p[1] !== undefined));
  return `${service.url}/desktop/authorize?${query}`;
}

export interface Answer {
  status: number;
  headers: Headers;
  body: unknown;
  bytes: Buffer;
}

export async function call(
  service: Service,
  method: string,
  path: string,
  options: { token?: string; json?: unknown; body?: Buffer | string; headers?: Record<string, string> } = {},
): Promise<Answer> {
  const headers: Record<string, string> = { ...options.headers };
  if (options.token) headers.authorization = `Bearer ${options.token}`;
  let body: Buffer | string | undefined = options.body;
  if (options.json !== undefined) {
    headers["content-type"] ??= "application/json";
    body = JSON.stringify(options.json);
  }
  const reply = await fetch(`${service.url}${path}`, { method, headers, body, redirect: "manual" });
  const bytes = Buffer.from(await reply.arrayBuffer());
  let parsed: unknown = undefined;
  if ((reply.headers.get("content-type") ?? "").includes("json")) parsed = JSON.parse(bytes.toString("utf8"));
  return { status: reply.status, headers: reply.headers, body: parsed, bytes };
}

export function errorOf(answer: Answer): { code: string; message: string } {
  return (answer.body as { error: { code: string; message: string } }).error;
}

export function sha256(bytes: Buffer | string): string {
  return createHash("sha256").update(bytes).digest("hex");
}

// The sequence number of the last request the service logged, to scope later checks to what
// came after it.
export function logMark(service: Service): number {
  return service.control.log().at(-1)?.seq ?? 0;
}

// Fails the test on any request since `since` (or reply to it) that broke the contract, unless
// `expected` accepts it: a test that means to send a bad body says so, anything else is a fault.
export function assertNoBreaches(service: Service, since = 0, expected: (entry: LogEntry) => boolean = () => false): void {
  const unexpected = service.control
    .contractBreaches(since)
    .filter((entry) => !expected(entry))
    .map((entry) => `${entry.method} ${entry.url} (${entry.route ?? "no route"}) ${entry.status ?? ""}: ${entry.breach!.kind}: ${entry.breach!.message}`);
  assert.deepEqual(unexpected, [], "requests or replies broke the contract");
}
