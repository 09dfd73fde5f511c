// The control API over HTTP, under /__control/: the same operations as the importable Control.

import { anyJson, boolean, enumeration, integer, list, optional, strict, text, withDefault, type AnySchema } from "../../../web/model/schema";
import { checkRule } from "./faults.ts";
import { errorReply, json, type Reply } from "./http.ts";
import type { Control } from "./service.ts";
import type { ReadingScript, Settings } from "./state.ts";
import { checkWith, platforms } from "./schemas.ts";
import { maxVolumeEvidence, maxVolumeTime, type VolumeOptions } from "./volume.ts";

const tuple2 = list(anyJson(), { min: 2, max: 2 });
const seconds = integer({ min: 0, max: 10 * 365 * 24 * 3600 });

const schemas: Record<string, AnySchema> = {
  settings: strict({
    accessTokenSeconds: optional(seconds),
    refreshTokenSeconds: optional(seconds),
    authorize: optional(enumeration(["page", "approve", "deny"])),
    signInAs: optional(text({ min: 1, max: 40 })),
    apiVersion: optional(integer({ min: 0 })),
    minDesktopVersion: optional(text({ min: 1, max: 40, pattern: /^\d+(\.\d+)*$/, message: "minDesktopVersion must be numbers joined by dots." })),
    streamDelayMs: optional(integer({ min: 0, max: 60_000 })),
  }),
  unauthorized: strict({ count: withDefault(integer({ min: 0, max: 1_000_000 }), 1) }),
  expire: strict({ refresh: optional(boolean()) }),
  volume: strict({
    matterId: optional(text({ min: 1, max: 100 })),
    evidence: optional(integer({ min: 0, max: maxVolumeEvidence })),
    timeEntries: optional(integer({ min: 0, max: maxVolumeTime })),
    expenses: optional(integer({ min: 0, max: maxVolumeTime })),
    timelineEvents: optional(integer({ min: 0, max: maxVolumeTime })),
    authority: optional(boolean()),
    facts: optional(integer({ min: 0, max: maxVolumeEvidence })),
  }),
  assistantStream: strict({
    events: list(tuple2, { max: 100_000 }),
    intervalMs: withDefault(integer({ min: 0, max: 60_000 }), 0),
    // The events sent this many times over: a flood of a million from a short script.
    repeat: withDefault(integer({ min: 1, max: 1000 }), 1),
  }),
  readingStream: strict({
    events: optional(list(tuple2, { max: 100_000 })),
    intervalMs: withDefault(integer({ min: 0, max: 60_000 }), 0),
    ending: optional(enumeration(["error", "none"])),
    error: optional(text({ min: 1, max: 500 })),
  }),
  audit: strict({ count: integer({ min: 0, max: 100_000 }), matterId: optional(text({ min: 1, max: 100 })) }),
  reportRows: strict({ rows: integer({ min: 0, max: 20_000 }) }),
  signIn: strict({
    deviceName: optional(text({ min: 1, max: 200 })),
    platform: optional(enumeration(platforms as unknown as [string, ...string[]])),
    userId: optional(text({ min: 1, max: 40 })),
  }),
};

function bodyOf(raw: Buffer): unknown {
  if (raw.length === 0) return {};
  return JSON.parse(raw.toString("utf8"));
}

function checked(name: string, raw: Buffer): Record<string, unknown> | Reply {
  let value: unknown;
  try {
    value = bodyOf(raw);
  } catch {
    return errorReply(400, "bad_request", "The request body isn't valid JSON.");
  }
  const result = checkWith(schemas[name], value);
  return result.ok ? result.value : errorReply(400, "bad_request", result.message);
}

const isReply = (value: unknown): value is Reply => typeof value === "object" && value !== null && "status" in value && "headers" in value;

export async function controlRequest(control: Control, method: string, pathname: string, query: URLSearchParams, raw: Buffer): Promise<Reply> {
  const route = `${method} ${pathname.replace(/\/+$/, "")}`;
  switch (route) {
    case "POST /__control/reset":
      control.reset();
      return json(200, { ok: true });
    case "GET /__control/settings":
      return json(200, control.settings());
    case "POST /__control/settings": {
      const body = checked("settings", raw);
      return isReply(body) ? body : json(200, control.settings(body as Partial<Settings>));
    }
    case "GET /__control/faults":
      return json(200, { faults: control.faults() });
    case "POST /__control/faults": {
      let value: unknown;
      try {
        value = bodyOf(raw);
      } catch {
        return errorReply(400, "bad_request", "The request body isn't valid JSON.");
      }
      const rules = Array.isArray(value) ? value : [value];
      const ids: string[] = [];
      const valid = [];
      for (const rule of rules) {
        const result = checkRule(rule);
        if (!result.ok) return errorReply(400, "bad_request", result.message);
        valid.push(result.value);
      }
      for (const rule of valid) ids.push(control.addFault(rule));
      return json(201, { ids });
    }
    case "DELETE /__control/faults":
      control.clearFaults();
      return json(200, { ok: true });
    case "POST /__control/unauthorized": {
      const body = checked("unauthorized", raw);
      if (isReply(body)) return body;
      control.unauthorizedNext(body.count as number);
      return json(200, { ok: true });
    }
    case "POST /__control/tokens/expire": {
      const body = checked("expire", raw);
      if (isReply(body)) return body;
      control.expireTokens({ refresh: body.refresh === true });
      return json(200, { ok: true });
    }
    case "POST /__control/sign-in": {
      const body = checked("signIn", raw);
      if (isReply(body)) return body;
      try {
        return json(200, control.signIn(body as { deviceName?: string; platform?: string; userId?: string }));
      } catch (error) {
        return errorReply(404, "not_found", (error as Error).message);
      }
    }
    case "GET /__control/log": {
      const since = Number(query.get("since") ?? "0");
      return json(200, { entries: control.log(Number.isSafeInteger(since) ? since : 0) });
    }
    case "GET /__control/breaches": {
      const since = Number(query.get("since") ?? "0");
      return json(200, { entries: control.contractBreaches(Number.isSafeInteger(since) ? since : 0) });
    }
    case "DELETE /__control/log":
      control.clearLog();
      return json(200, { ok: true });
    case "POST /__control/volume": {
      const body = checked("volume", raw);
      if (isReply(body)) return body;
      try {
        return json(200, control.volume(body as unknown as VolumeOptions));
      } catch (error) {
        return errorReply(404, "not_found", (error as Error).message);
      }
    }
    case "POST /__control/assistant-stream": {
      const body = checked("assistantStream", raw);
      if (isReply(body)) return body;
      const events = body.events as unknown[][];
      if (events.some(([name]) => typeof name !== "string" || !/^[a-z]+$/.test(name))) return errorReply(400, "bad_request", "Event names must be lower-case words.");
      control.scriptAssistant({ events: events as [string, unknown][], intervalMs: body.intervalMs as number, repeat: body.repeat as number });
      return json(200, { ok: true });
    }
    case "POST /__control/reading-stream": {
      const body = checked("readingStream", raw);
      if (isReply(body)) return body;
      control.scriptReading(body as ReadingScript);
      return json(200, { ok: true });
    }
    case "GET /__control/assistant-stream":
      return json(200, { writes: control.streamWrites() });
    case "POST /__control/audit": {
      const body = checked("audit", raw);
      if (isReply(body)) return body;
      try {
        return json(200, control.addAuditEvents(body.count as number, body.matterId as string | undefined));
      } catch (error) {
        return errorReply(404, "not_found", (error as Error).message);
      }
    }
    case "POST /__control/report-rows": {
      const body = checked("reportRows", raw);
      if (isReply(body)) return body;
      control.reportRows(body.rows as number);
      return json(200, { ok: true });
    }
    case "GET /__control/uploads":
      return json(200, { uploads: control.uploads() });
  }
  const fault = /^DELETE \/__control\/faults\/([^/]+)$/.exec(route);
  if (fault) return control.removeFault(decodeURIComponent(fault[1])) ? json(200, { ok: true }) : errorReply(404, "not_found", "No such fault.");
  return errorReply(404, "not_found", "No such control call.");
}
