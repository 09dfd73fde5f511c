// Small helpers for the service's own tests: PKCE values, the authorize URL the desktop builds,
// and JSON calls with a bearer token.

import { createHash, randomBytes } from "node:crypto";
import type { Service } from "./src/service.ts";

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
