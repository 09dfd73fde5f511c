// The shape of a route and the request it handles.

import type { IncomingHttpHeaders } from "node:http";
import { ApiError, type Reply } from "./http.ts";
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
}

export interface Route {
  method: string;
  pattern: string;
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
    if (!isJsonType(ctx.headers["content-type"])) throw new ApiError(415, "unsupported", "Send the body as JSON (application/json).");
    try {
      value = JSON.parse(ctx.body.toString("utf8"));
    } catch {
      throw new ApiError(400, "bad_request", "The request body isn't valid JSON.");
    }
  }
  const checked = validate(schema, value === null && options.nullIsEmpty ? {} : value);
  if (!checked.ok) throw new ApiError(400, "bad_request", checked.message);
  return checked.value;
}

// Calls that take no body accept none at all, JSON null or an empty object.
export function noBody(ctx: Context): void {
  if (ctx.body.length === 0) return;
  let value: unknown;
  try {
    value = JSON.parse(ctx.body.toString("utf8"));
  } catch {
    throw new ApiError(400, "bad_request", "The request body isn't valid JSON.");
  }
  const empty = value === null || (typeof value === "object" && !Array.isArray(value) && Object.keys(value as object).length === 0);
  if (!empty) throw new ApiError(400, "bad_request", "This call takes no body.");
}

export function queryOf(ctx: Context, schema: SchemaName): Record<string, unknown> {
  const raw: Record<string, string> = {};
  for (const [key, value] of ctx.query) if (!Object.hasOwn(raw, key)) raw[key] = value;
  const checked = validate(schema, raw);
  if (!checked.ok) throw new ApiError(400, "bad_request", checked.message);
  return checked.value;
}

export interface CompiledRoute extends Route {
  parts: string[];
}

export function compile(routes: Route[]): CompiledRoute[] {
  return routes.map((route) => ({ ...route, parts: route.pattern.split("/").slice(1) }));
}

// Matches a request path, already split into decoded segments, against the routes. A path that
// some route knows under another method answers 405 rather than 404.
export function match(
  routes: CompiledRoute[],
  method: string,
  segments: string[],
): { route: CompiledRoute; params: Record<string, string> } | { route: undefined; known: boolean } {
  let known = false;
  for (const route of routes) {
    if (route.parts.length !== segments.length) continue;
    const params: Record<string, string> = {};
    let fits = true;
    for (let i = 0; i < segments.length && fits; i += 1) {
      const part = route.parts[i];
      if (part.startsWith(":")) {
        if (segments[i] === "") fits = false;
        else params[part.slice(1)] = segments[i];
      } else if (part !== segments[i]) fits = false;
    }
    if (!fits) continue;
    if (route.method === method) return { route, params };
    known = true;
  }
  return { route: undefined, known };
}
