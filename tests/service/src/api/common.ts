// What the handlers of the case data share: access to a matter's data with the capability a
// change needs, lookups that answer 404, optimistic versions, patch semantics, cursor pages and
// the references records make to one another.

import type { DemoMatter } from "../demo.ts";
import { ApiError, json, type Reply } from "../http.ts";
import type { CaseData } from "../records.ts";
import type { Context } from "../route.ts";
import type { EvidenceRecord, World } from "../state.ts";
import { requireCapability, requireMatter, requireOpen, visibleEvidence } from "./matters.ts";

export interface Access {
  matter: DemoMatter;
  data: CaseData;
}

// The matter in the path and its data, for reading.
export function readCase(ctx: Context, ...capabilities: string[]): Access {
  const matter = requireMatter(ctx);
  if (capabilities.length > 0 && !capabilities.some((c) => can(ctx, matter, c))) requireCapability(ctx, matter, capabilities[0]);
  return { matter, data: ctx.world.caseData(matter.id) };
}

// The matter in the path and its data, for a change that needs every capability named.
export function writeCase(ctx: Context, ...capabilities: string[]): Access {
  const matter = requireMatter(ctx);
  requireOpen(matter);
  for (const capability of capabilities) requireCapability(ctx, matter, capability);
  return { matter, data: ctx.world.caseData(matter.id) };
}

export function can(ctx: Context, matter: DemoMatter, capability: string): boolean {
  return ctx.world.capabilities(matter, ctx.session.userId).includes(capability);
}

export function demand(ctx: Context, matter: DemoMatter, capability: string): void {
  requireCapability(ctx, matter, capability);
}

export function notFound(message: string): ApiError {
  return new ApiError(404, "not_found", message);
}

export function conflict(message: string, code = "conflict"): ApiError {
  return new ApiError(409, code, message);
}

export function find<T>(list: T[], test: (item: T) => boolean, message: string): T {
  const found = list.find(test);
  if (found === undefined) throw notFound(message);
  return found;
}

export function byId<T extends { id: string }>(list: T[], id: string, what: string): T {
  return find(list, (item) => item.id === id, `That ${what} isn't in this case.`);
}

export function remove<T>(list: T[], test: (item: T) => boolean): number {
  let removed = 0;
  for (let i = list.length - 1; i >= 0; i -= 1) {
    if (test(list[i])) {
      list.splice(i, 1);
      removed += 1;
    }
  }
  return removed;
}

// A change carrying the version its sender last read is refused once someone else changed the
// record since; the record's version moves on with every accepted change.
export function checkVersion(record: { version: string }, body: { ifVersion?: unknown }, what: string): void {
  if (typeof body.ifVersion === "string" && body.ifVersion !== record.version) {
    throw conflict(`Someone else changed ${what} since you read it.`);
  }
}

export function bump(record: { version: string }): void {
  record.version = String(Number(record.version) + 1 || 2);
}

// Patch semantics: a key the body carries replaces the stored value (null clears it); a key it
// leaves out keeps the stored value. `convert` maps a body key to the record's key and value.
export function patch<T extends object>(
  record: T,
  body: Record<string, unknown>,
  convert: Record<string, (value: unknown) => [string, unknown] | undefined> = {},
): void {
  for (const [key, value] of Object.entries(body)) {
    if (key === "ifVersion" || value === undefined) continue;
    const converted: [string, unknown] | undefined = Object.hasOwn(convert, key) ? convert[key](value) : [key, value];
    if (converted && Object.hasOwn(record, converted[0])) (record as Record<string, unknown>)[converted[0]] = converted[1];
  }
}

// A calendar date of a body as the date-time of a reply (midnight UTC).
export function dateTime(date: unknown): string | null {
  return typeof date === "string" ? `${date}T00:00:00Z` : null;
}

export const asDateTime = (key: string) => (value: unknown): [string, unknown] => [key, dateTime(value)];

export function ok(): Reply {
  return json(200, { ok: true });
}

export function created(value: unknown): Reply {
  return json(201, value);
}

export function noContent(): Reply {
  return { status: 204, headers: {}, body: Buffer.alloc(0) };
}

export function encodeCursor(offset: number): string {
  return Buffer.from(`o:${offset}`).toString("base64url");
}

export function decodeCursor(cursor: string): number {
  const found = /^o:(\d{1,9})$/.exec(Buffer.from(cursor, "base64url").toString("utf8"));
  if (!found) throw new ApiError(400, "bad_request", "cursor isn't one this service gave out.");
  return Number(found[1]);
}

// One cursor page of rows; the limit's bounds and default come from the query's schema.
export function page<T, R>(rows: T[], query: { cursor?: unknown; limit?: unknown }, shape: (row: T) => R) {
  const start = typeof query.cursor === "string" ? decodeCursor(query.cursor) : 0;
  const end = start + (typeof query.limit === "number" ? query.limit : 100);
  return { items: rows.slice(start, end).map(shape), nextCursor: end < rows.length ? encodeCursor(end) : null, total: rows.length };
}

export function itemList<T>(items: T[]) {
  return { items, total: items.length };
}

// The next code of a numbered series ("F-016" after "F-015").
export function nextCode(codes: string[], prefix: string, width: number): string {
  const highest = codes.map((c) => (c.startsWith(prefix) ? Number(c.slice(prefix.length)) || 0 : 0)).reduce((a, b) => Math.max(a, b), 0);
  return `${prefix}${String(highest + 1).padStart(width, "0")}`;
}

export function unique<T>(values: T[]): T[] {
  return [...new Set(values)];
}

export function wordCount(text: string): number {
  return (text.match(/\S+/g) ?? []).length;
}

// Where each document sits in the world's list, for lookups by id: a large case looks its
// documents up once per link. A slot that no longer holds the id (the list changed) is looked
// for again.
let evidenceSlots: { list: EvidenceRecord[]; at: Map<string, number> } | null = null;

function evidenceById(world: World, id: string): EvidenceRecord | undefined {
  const list = world.evidence;
  if (evidenceSlots?.list !== list) evidenceSlots = { list, at: new Map(list.map((e, index) => [e.id, index])) };
  const at = evidenceSlots.at.get(id);
  if (at !== undefined && list[at]?.id === id) return list[at];
  const found = list.findIndex((e) => e.id === id);
  if (found < 0) return undefined;
  evidenceSlots.at.set(id, found);
  return list[found];
}

export function evidenceOf(world: World, matterId: string, id: string): EvidenceRecord | undefined {
  const item = evidenceById(world, id);
  return item && item.matterId === matterId && !item.screened ? item : undefined;
}

export function requireEvidenceItem(world: World, matterId: string, id: string): EvidenceRecord {
  const item = evidenceOf(world, matterId, id);
  if (!item) throw notFound("That document isn't in this case.");
  return item;
}

export function evidenceLabel(item: EvidenceRecord): { id: string; label: string } {
  return { id: item.id, label: `${item.code} ${item.title}` };
}

// Evidence ids as labels, leaving out what the user may not see.
export function evidenceLabels(world: World, matterId: string, ids: string[]): { id: string; label: string }[] {
  return ids.flatMap((id) => {
    const item = evidenceOf(world, matterId, id);
    return item ? [evidenceLabel(item)] : [];
  });
}

// Evidence codes of a body turned into ids; a code that names no item of the matter fails the
// whole body.
export function evidenceIdsOf(world: World, matterId: string, codes: string[]): string[] {
  const items = visibleEvidence(world, matterId);
  return codes.map((code) => {
    const item = items.find((e) => e.code.toLowerCase() === code.toLowerCase());
    if (!item) throw new ApiError(422, "unknown_evidence", `No evidence item of this case has the code ${code}.`);
    return item.id;
  });
}

export function countLabel(data: CaseData, number: number): { id: string; label: string } | null {
  const count = data.counts.find((c) => c.number === number);
  return count ? { id: count.id, label: `Count ${count.number} — ${count.title}` } : null;
}

export function countRefs(data: CaseData, numbers: number[]): { id: string; number: number }[] {
  return unique(numbers)
    .sort((a, b) => a - b)
    .flatMap((n) => {
      const count = data.counts.find((c) => c.number === n);
      return count ? [{ id: count.id, number: count.number }] : [];
    });
}

export function requireCounts(data: CaseData, numbers: number[]): void {
  for (const n of numbers) if (!data.counts.some((c) => c.number === n)) throw notFound(`Count ${n} isn't in this case.`);
}

export function factLabel(data: CaseData, id: string): { id: string; label: string } | null {
  const found = data.facts.find((f) => f.id === id);
  return found ? { id: found.id, label: `${found.code} ${found.statement}` } : null;
}

export function personLabel(data: CaseData, id: string): { id: string; label: string } | null {
  const found = data.people.find((p) => p.id === id);
  return found ? { id: found.id, label: found.fullName } : null;
}

export function labels(ids: string[], label: (id: string) => { id: string; label: string } | null): { id: string; label: string }[] {
  return ids.flatMap((id) => {
    const found = label(id);
    return found ? [found] : [];
  });
}

// The signed-in user as the contract's records name people.
export function me(ctx: Context): { id: string; name: string } {
  return { id: ctx.session.userId, name: ctx.world.userName(ctx.session.userId) };
}
