// The service's routes come from the contract's one route table (web/model/routes.ts): every
// call of the table is served, by a hand-written route of this service or by a handler named
// after the call. In front of each handler the request's path ids, body and query are checked
// with the table's schemas, and every reply of a table call is checked against the table's
// reply, so that the request log shows each breach of the contract, whichever side made it.

import { maxUploadBytes } from "../../../web/model/common";
import { ErrorBody } from "../../../web/model/errors";
import { routeList, routes as table, validateParams, type Route as TableRoute, type RouteName } from "../../../web/model/routes";
import type { AnySchema } from "../../../web/model/schema";
import { errorReply, type Reply } from "./http.ts";
import type { Breach } from "./log.ts";
import { firstValues, jsonBodyLimit, parseJson, refusal, type Context, type Route } from "./route.ts";
import { checkWith } from "./schemas.ts";

export type Handler = (ctx: Context) => Promise<Reply> | Reply;
export type Handlers = Partial<Record<RouteName, Handler>>;

// The desktop sends 4 MiB pieces; allow some room for other clients.
export const chunkLimit = 8 * 1024 * 1024;

function isSchema(value: unknown): value is AnySchema {
  return typeof value === "object" && value !== null;
}

function bodyLimit(route: TableRoute): number {
  if (route.body === "bytes") return chunkLimit;
  // The whole file travels in one request: the upload limit plus room for the part headers.
  if (route.body === "multipart") return maxUploadBytes + 64 * 1024;
  return jsonBodyLimit;
}

// The body and query of a request as the route's schemas admit them. An empty body is JSON
// null; a body whose keys are all optional may also be left out altogether.
function readInput(ctx: Context, route: TableRoute): { body: unknown; query: Record<string, unknown> } {
  let body: unknown = undefined;
  if (isSchema(route.body)) {
    const value = ctx.body.length > 0 ? parseJson(ctx) : null;
    let checked = checkWith(route.body, value);
    if (!checked.ok && value === null) {
      const empty = checkWith(route.body, {});
      if (empty.ok) checked = empty;
    }
    if (!checked.ok) throw refusal(ctx, "body", checked.message);
    body = checked.value;
  }
  let query: Record<string, unknown> = {};
  if (route.query) {
    const checked = checkWith(route.query, firstValues(ctx.query));
    if (!checked.ok) throw refusal(ctx, "query", checked.message);
    query = checked.value;
  }
  return { body, query };
}

function unhandled(name: string): Handler {
  return () => errorReply(501, "unsupported", `The stand-in service doesn't serve ${name} yet.`);
}

export interface Built {
  routes: Route[];
  // Calls of the table that no handler serves.
  unhandled: RouteName[];
}

// One service route per call of the table, plus the hand-written routes outside the table (the
// sign-in page). A hand-written route reads its own input with the same schemas (route.ts).
export function buildRoutes(own: Route[], handlers: Handlers, onChange?: (ctx: Context, name: RouteName) => void): Built {
  const missing: RouteName[] = [];
  const served = new Set<Route>();
  const built: Route[] = routeList.map(({ name, route }) => {
    const ownRoute = own.find((r) => r.method === route.method && r.pattern === route.path);
    if (ownRoute) served.add(ownRoute);
    const handler = ownRoute?.handle ?? handlers[name] ?? (missing.push(name), unhandled(name));
    return {
      method: route.method,
      pattern: route.path,
      name,
      auth: !route.anonymous,
      bodyLimit: ownRoute?.bodyLimit ?? bodyLimit(route),
      handle: async (ctx: Context) => {
        const issues = validateParams(ctx.params);
        if (issues.length > 0) throw refusal(ctx, "params", issues[0].message);
        if (!ownRoute) ctx.input = readInput(ctx, route) as Context["input"];
        const reply = await handler(ctx);
        if (route.method !== "GET" && reply.status < 300 && onChange) onChange(ctx, name);
        return reply;
      },
    };
  });
  return { routes: [...built, ...own.filter((r) => !served.has(r))], unhandled: missing };
}

function jsonOf(reply: Reply): { ok: true; value: unknown } | { ok: false } {
  if (!Buffer.isBuffer(reply.body)) return { ok: false };
  try {
    return { ok: true, value: JSON.parse(reply.body.toString("utf8")) };
  } catch {
    return { ok: false };
  }
}

const breach = (message: string): Breach => ({ kind: "reply", message });

// The verdicts on reply bodies sent again as they are (a kept large read): checking 16 MB of
// JSON takes most of a second, and the same bytes of the same call have the same verdict.
const verdictsOf = new WeakMap<Buffer, Map<string, Breach | undefined>>();

// What is wrong with a reply of a table call, if anything: an error that is not the error body,
// a file or stream where JSON belongs (or the reverse), or JSON that does not satisfy the
// table's reply schema (a missing required key, a wrong type, an enum value outside the set, a
// date in the wrong form).
export function replyBreach(name: string, reply: Reply, query: URLSearchParams): Breach | undefined {
  if (!Buffer.isBuffer(reply.body)) return checkReply(name, reply, query);
  const key = JSON.stringify([name, reply.status, reply.headers["content-type"] ?? "", query.toString()]);
  let verdicts = verdictsOf.get(reply.body);
  if (verdicts?.has(key)) return verdicts.get(key);
  const verdict = checkReply(name, reply, query);
  if (!verdicts) verdictsOf.set(reply.body, (verdicts = new Map()));
  verdicts.set(key, verdict);
  return verdict;
}

function checkReply(name: string, reply: Reply, query: URLSearchParams): Breach | undefined {
  const route = (table as Record<string, TableRoute>)[name];
  if (!route) return undefined;
  const type = (reply.headers["content-type"] ?? "").split(";")[0].trim().toLowerCase();
  if (reply.status >= 400) {
    const parsed = type === "application/json" ? jsonOf(reply) : { ok: false as const };
    if (!parsed.ok) return breach(`The ${reply.status} reply isn't the JSON error body.`);
    const checked = checkWith(ErrorBody, parsed.value);
    return checked.ok ? undefined : breach(`The ${reply.status} reply isn't the error body: ${checked.message}`);
  }
  if (reply.status >= 300 || reply.status === 204) return undefined;
  const expected = route.fileWith && query.has(route.fileWith) ? "file" : route.reply;
  if (expected === "none") return undefined;
  if (expected === "stream") return type === "text/event-stream" ? undefined : breach("The reply isn't a server-sent event stream.");
  if (expected === "file") return type === "application/json" ? breach("The reply is JSON where a file belongs.") : undefined;
  if (type !== "application/json") return breach("The reply isn't JSON.");
  const parsed = jsonOf(reply);
  if (!parsed.ok) return breach("The reply isn't valid JSON.");
  const checked = checkWith(expected, parsed.value);
  return checked.ok ? undefined : breach(checked.message);
}
