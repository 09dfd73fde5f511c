// Scripted faults: rules that tests put on a route to make its next replies fail in a chosen way.

import { anyJson, boolean, enumeration, integer, map, optional, strict, text } from "../../../web/model/schema";
import { checkWith } from "./schemas.ts";

export interface FaultRule {
  // HTTP method the rule applies to; any method when absent.
  method?: string;
  // Request path without the query: exact, with "*" for any text within one segment and "**" for
  // any rest of the path.
  path: string;
  // Matching requests to let through before the rule starts to apply.
  skip?: number;
  // How many requests the rule applies to (default 1); 0 keeps it until it is removed.
  times?: number;
  // Answer with this status instead of running the route. The body defaults to the error body
  // with the status's code; a text body is sent as it is, any other value as JSON.
  status?: number;
  body?: unknown;
  headers?: Record<string, string>;
  // Wait this long before answering.
  delayMs?: number;
  // Never answer: the connection stays open until the client gives up or the service resets.
  hang?: boolean;
  // Close the connection before any reply is sent.
  cutBeforeHeaders?: boolean;
  // Send the headers and this many bytes of the body, then close the connection.
  cutAfterBytes?: number;
  // Send the body this many bytes at a time, pausing between pieces.
  dripBytes?: number;
  dripIntervalMs?: number;
  // With hang or cutBeforeHeaders: let the route handle the request first, so it takes effect on
  // the service and only its reply is lost.
  afterHandling?: boolean;
}

export interface FaultEntry extends FaultRule {
  id: string;
  // Matching requests seen so far, skipped ones included.
  seen: number;
  applied: number;
}

// A rule as it is applied: with its reply body's bytes, encoded once when the rule is added, so a
// large scripted reply (the benchmarks' answers of megabytes) costs each send no more than writing
// those bytes.
export interface AppliedFault extends FaultEntry {
  bodyBytes?: Buffer;
}

// The bytes a rule's body is sent as: a text as it is, any other value as JSON.
function bodyBytesOf(rule: FaultRule): Buffer | undefined {
  if (rule.status === undefined || rule.body === undefined) return undefined;
  return Buffer.from(typeof rule.body === "string" ? rule.body : JSON.stringify(rule.body));
}

const count = integer({ min: 0, max: 1_000_000 });
const millis = integer({ min: 0, max: 600_000 });
const headerValue = text({ max: 4096, pattern: /^[^\r\n]*$/, message: "Header values must be one line of text." });

const ruleSchema = strict({
  method: optional(enumeration(["GET", "POST", "PUT", "PATCH", "DELETE"])),
  path: text({ min: 1, max: 500, pattern: /^\//, message: "path must begin with /." }),
  skip: optional(count),
  times: optional(count),
  status: optional(integer({ min: 100, max: 599 })),
  body: optional(anyJson()),
  headers: optional(map(null, headerValue)),
  delayMs: optional(millis),
  hang: optional(boolean()),
  cutBeforeHeaders: optional(boolean()),
  cutAfterBytes: optional(integer({ min: 0 })),
  dripBytes: optional(integer({ min: 1 })),
  dripIntervalMs: optional(millis),
  afterHandling: optional(boolean()),
});

export function checkRule(value: unknown): { ok: true; value: FaultRule } | { ok: false; message: string } {
  const result = checkWith(ruleSchema, value);
  if (!result.ok) return result;
  const badHeader = Object.keys((result.value.headers as object | undefined) ?? {}).find((name) => !/^[!#$%&'*+.^_`|~0-9A-Za-z-]+$/.test(name));
  if (badHeader !== undefined) return { ok: false, message: `${badHeader} isn't a header name.` };
  return { ok: true, value: result.value as unknown as FaultRule };
}

function globToRegExp(pattern: string): RegExp {
  const escaped = pattern.replace(/[.+?^${}()|[\]\\]/g, "\\$&").replace(/\*\*|\*/g, (star) => (star === "**" ? ".*" : "[^/]*"));
  return new RegExp(`^${escaped}$`);
}

export class Faults {
  private rules: (AppliedFault & { pattern: RegExp })[] = [];
  private counter = 0;

  add(rule: FaultRule): string {
    this.counter += 1;
    const id = `fault_${this.counter}`;
    this.rules.push({ ...rule, id, seen: 0, applied: 0, pattern: globToRegExp(rule.path), bodyBytes: bodyBytesOf(rule) });
    return id;
  }

  list(): FaultEntry[] {
    return this.rules.map(({ pattern: _pattern, bodyBytes: _bytes, ...entry }) => entry);
  }

  remove(id: string): boolean {
    const before = this.rules.length;
    this.rules = this.rules.filter((r) => r.id !== id);
    return this.rules.length < before;
  }

  clear(): void {
    this.rules = [];
  }

  // The first rule that applies to this request, counted as used; spent rules are dropped.
  take(method: string, pathname: string): AppliedFault | undefined {
    for (const rule of this.rules) {
      if (rule.method !== undefined && rule.method !== method) continue;
      if (!rule.pattern.test(pathname)) continue;
      rule.seen += 1;
      if (rule.seen <= (rule.skip ?? 0)) continue;
      rule.applied += 1;
      const times = rule.times ?? 1;
      if (times !== 0 && rule.applied >= times) this.rules = this.rules.filter((r) => r !== rule);
      const { pattern: _pattern, ...entry } = rule;
      return entry;
    }
    return undefined;
  }
}
