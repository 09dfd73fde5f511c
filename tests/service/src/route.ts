// The shape of a route and the request it handles.

import type { IncomingHttpHeaders } from "node:http";
import { ApiError, type Reply } from "./http.ts";
import type { Breach } from "./log.ts";
import { validate, type SchemaName } from "./schemas.ts";
import type { World } from "./state.ts";

export interface Session {
  userId: string;
  sessionId: string;
}

export interface Context {
  method: string;
  pathname: string;
  params: Record<string, string>;
  query: URLSearchParams;
  headers: IncomingHttpHeaders;
  body: Buffer;
  ip: string;
  world: World;
  // Set before the handler runs on every route behind the token check.
  session: Session;
  // Adds facts about the request to its log entry (a multipart part, an upload's offset).
  note(extra: Record<string, unknown>): void;
  // Marks the request in the log as breaking the contract (a body, query or path id the
  // contract refuses), so a test can fail on breaches it did not expect.
  flag(breach: Breach): void;
  // The call of the contract's route table the request matched, if any.
  routeName?: string;
  // The request's body and query as the contract's schemas admitted them (routes of the table
  // whose input the dispatcher checks).
  input: { body: any; query: any };
}

export interface Route {
  method: string;
  pattern: string;
  // The call's name in the contract's route table.
  name?: string;
  // Whether the route needs a valid bearer token.
  auth: boolean;
  // Largest request body the route reads; bigger ones are refused before the handler runs.
  bodyLimit?: number;
  handle(ctx: Context): Promise<Reply> | Reply;
}

export const jsonBodyLimit = 16 * 1024 * 1024;

function isJsonType(value: string | undefined): boolean {
  const type = (value ?? "").split(";")[0].trim().toLowerCase();
  return type === "application/json" || type.endsWith("+json");
}

// The request's JSON body as the named schema admits it. An empty body reads as null; with
// `nullIsEmpty` (a body whose every key is optional) null reads as an empty object.
export function jsonBody(ctx: Context, schema: SchemaName, options: { nullIsEmpty?: boolean } = {}): Record<string, unknown> {
  let value: unknown = null;
  if (ctx.body.length > 0) {
    value = parseJson(ctx);
  }
  const checked = validate(schema, value === null && options.nullIsEmpty ? {} : value);
  if (!checked.ok) throw refusal(ctx, "body", checked.message);
  return checked.value;
}

// A refusal of input that breaks the contract, flagged in the request log.
export function refusal(ctx: Context, kind: Breach["kind"], message: string, status = 400, code = "bad_request"): ApiError {
  ctx.flag({ kind, message });
  return new ApiError(status, code, message);
}

// The request's body as JSON; a body that is not JSON is refused (and flagged).
export function parseJson(ctx: Context): unknown {
  if (!isJsonType(ctx.headers["content-type"])) throw refusal(ctx, "body", "Send the body as JSON (application/json).", 415, "unsupported");
  try {
    return JSON.parse(ctx.body.toString("utf8"));
  } catch {
    throw refusal(ctx, "body", "The request body isn't valid JSON.");
  }
}

// Calls that take no body accept none at all, JSON null or an empty object.
export function noBody(ctx: Context): void {
  if (ctx.body.length === 0) return;
  let value: unknown;
  try {
    value = JSON.parse(ctx.body.toString("utf8"));
  } catch {
    throw refusal(ctx, "body", "The request body isn't valid JSON.");
  }
  const empty = value === null || (typeof value === "object" && !Array.isArray(value) && Object.keys(value as object).length === 0);
  if (!empty) throw refusal(ctx, "body", "This call takes no body.");
}

export function queryOf(ctx: Context, schema: SchemaName): Record<string, unknown> {
  const checked = validate(schema, firstValues(ctx.query));
  if (!checked.ok) throw refusal(ctx, "query", checked.message);
  return checked.value;
}

// The query as the first value of each key, the way the contract's query schemas read it.
export function firstValues(query: URLSearchParams): Record<string, string> {
  const raw: Record<string, string> = {};
  for (const [key, value] of query) if (!Object.hasOwn(raw, key)) raw[key] = value;
  return raw;
}

export interface CompiledRoute extends Route {
  parts: string[];
}

export function compile(routes: Route[]): CompiledRoute[] {
  return routes.map((route) => ({ ...route, parts: route.pattern.split("/").slice(1) }));
}

// Matches a request path, already split into decoded segments, against the routes. A path that
// some route knows under another method answers 405 rather than 404. Where a fixed segment and an
// id could both match ("/pleadings/matrix" and "/pleadings/:pleadingId"), the fixed segment wins.
export function match(
  routes: CompiledRoute[],
  method: string,
  segments: string[],
): { route: CompiledRoute; params: Record<string, string> } | { route: undefined; known: boolean } {
  let known = false;
  let best: { route: CompiledRoute; params: Record<string, string>; rank: string } | undefined;
  for (const route of routes) {
    if (route.parts.length !== segments.length) continue;
    const params: Record<string, string> = {};
    let fits = true;
    let rank = "";
    for (let i = 0; i < segments.length && fits; i += 1) {
      const part = route.parts[i];
      if (part.startsWith(":")) {
        if (segments[i] === "") fits = false;
        else params[part.slice(1)] = segments[i];
        rank += "0";
      } else {
        if (part !== segments[i]) fits = false;
        rank += "1";
      }
    }
    if (!fits) continue;
    if (route.method !== method) {
      known = true;
      continue;
    }
    if (!best || rank > best.rank) best = { route, params, rank };
  }
  return best ? { route: best.route, params: best.params } : { route: undefined, known };
}
