// The chronology module's data layer: the readers of the matter's timeline,
// transactions, damages and case graph with the records the views draw, the
// cached queries under ["chronology", …], and what every chronology write
// shares (sending, picking and comparing fields, the refresh, the wording of
// a conflict).

import { keepPreviousData, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { useCallback, useEffect } from "react";
import { apiGet, apiSend, isAppError, matterPath } from "../../bridge";
import { read } from "../../model";
import { CountList } from "../../model/claims";
import {
  Damage,
  DamageList,
  TimelineEvent,
  TimelineEventList,
  Transaction,
  TransactionList,
  type DatePrecision,
} from "../../model/chronology";
import { PersonList } from "../../model/people";
import { readReply, readReplyHead, romanCount } from "../../shell";
import { sameAmount } from "./money";

export { romanCount };

export interface Ref {
  id: string;
  label: string;
}

/** A linked count: its number as text for opening it, and the number. */
export interface CountRef {
  id: string;
  number: number;
}

// ---------------------------------------------------------------------------
// Records

export const precisionLabels: Readonly<Record<DatePrecision, string>> = {
  EXACT: "Exact",
  DAY: "Day",
  MONTH: "Month (approx.)",
  YEAR: "Year (approx.)",
  UNKNOWN: "Unknown",
};

/**
 * "Fact <n>" from the first run of digits of a label ("F-004 Ordered 4,800
 * bearings" is "Fact 4"); a label without digits stays as it is.
 */
export function factLabel(label: string): string {
  const digits = /\d+/.exec(label);
  return digits ? `Fact ${BigInt(digits[0]).toString()}` : label;
}

function relabelFacts(facts: readonly Ref[]): Ref[] {
  return facts.map((fact) => ({ id: fact.id, label: factLabel(fact.label) }));
}

function countRefs(counts: readonly { number: number }[]): CountRef[] {
  return counts.map((count) => ({ id: String(count.number), number: count.number }));
}

/** The calendar date "YYYY-MM-DD" of a date-time, or null. */
export function calendarDate(when: string | null | undefined): string | null {
  return when ? when.slice(0, 10) : null;
}

export interface TimelineEntry {
  id: string;
  precision: DatePrecision;
  displayDate: string;
  title: string;
  description: string | null;
  sourceNote: string | null;
  aiGenerated: boolean;
  confirmed: boolean;
  people: Ref[];
  evidence: Ref[];
  transactions: Ref[];
  occurredAt: string | null;
  endAt: string | null;
  counts: CountRef[];
  facts: Ref[];
  dateConflicts: { displayDate: string; sources: Ref[] }[];
  /** The service sends no kind and no dispute flag for an entry. */
  category: null;
  disputed: null;
  disputeNote: null;
}

export function timelineEntryView(raw: unknown): TimelineEntry {
  const event = read(TimelineEvent, raw);
  return {
    id: event.id,
    precision: event.precision,
    displayDate: event.displayDate,
    title: event.title,
    description: event.description,
    sourceNote: event.sourceNote,
    aiGenerated: event.aiGenerated,
    confirmed: event.confirmed,
    people: event.people,
    evidence: event.evidence,
    transactions: event.transactions,
    occurredAt: calendarDate(event.occurredAt),
    endAt: calendarDate(event.endAt),
    counts: countRefs(event.counts),
    facts: relabelFacts(event.facts),
    dateConflicts: event.dateConflicts.map((conflict) => ({
      displayDate: conflict.displayDate,
      sources: conflict.sources.map((source) => ({ id: source.id, label: source.kind.toUpperCase() === "FACT" ? factLabel(source.label) : source.label })),
    })),
    category: null,
    disputed: null,
    disputeNote: null,
  };
}

export type TransactionRecord = Omit<Transaction, "counts" | "facts"> & { counts: CountRef[]; facts: Ref[] };

/** Zeros after the second decimal that end the text go: "1500.12300" is "1500.123", "1500.00000000" is "1500.00". */
export function trimAmount(amount: string | null): string | null {
  return amount === null ? null : amount.replace(/^(-?\d*\.\d{2}\d*?)0+$/, "$1");
}

export function transactionView(raw: unknown): TransactionRecord {
  const transaction = read(Transaction, raw);
  return {
    ...transaction,
    occurredAt: calendarDate(transaction.occurredAt),
    amount: trimAmount(transaction.amount),
    counts: countRefs(transaction.counts),
    facts: relabelFacts(transaction.facts),
  };
}

export type DamageLine = Omit<Damage, "counts"> & {
  counts: CountRef[];
  /** Lines computed from other lines: the service sends none. */
  computed: null;
};

export function damageView(raw: unknown): DamageLine {
  const damage = read(Damage, raw);
  return { ...damage, counts: countRefs(damage.counts), computed: null };
}

export interface GraphNode {
  id: string;
  /** As sent: a kind outside the four is kept so that the graph can leave the node out. */
  kind: string;
  label: string;
  sublabel: string | null;
  ref: { kind: string; id: string };
}

export interface GraphEdge {
  from: string;
  to: string;
  kind: string;
  label: string | null;
}

export interface GraphData {
  nodes: GraphNode[];
  edges: GraphEdge[];
}

function textOf(value: unknown): string | null {
  return typeof value === "string" ? value : typeof value === "number" ? String(value) : null;
}

function fieldOf(value: unknown, key: string): unknown {
  return value !== null && typeof value === "object" ? (value as Record<string, unknown>)[key] : undefined;
}

export function graphNodeView(raw: unknown): GraphNode {
  // The kinds are read from the raw reply: decoding would turn an unknown kind into a person.
  const kind = textOf(fieldOf(raw, "kind")) ?? "";
  const label = textOf(fieldOf(raw, "label")) ?? "";
  const ref = fieldOf(raw, "ref");
  const refId = textOf(fieldOf(ref, "id")) ?? "";
  let shown = label;
  if (kind === "COUNT" && /^\d+$/.test(refId)) shown = `Count ${romanCount(Number(refId))}`;
  else if (kind === "FACT") shown = factLabel(label);
  return {
    id: textOf(fieldOf(raw, "id")) ?? "",
    kind,
    label: shown,
    sublabel: textOf(fieldOf(raw, "sublabel")),
    ref: { kind: textOf(fieldOf(ref, "kind")) ?? "", id: refId },
  };
}

function graphView(raw: unknown): GraphData {
  const nodes = fieldOf(raw, "nodes");
  const edges = fieldOf(raw, "edges");
  return {
    nodes: Array.isArray(nodes) ? nodes.map(graphNodeView) : [],
    edges: graphEdgesView(edges),
  };
}

/** The edges with both ends named; a large matter sends 76,000, so one pass and no array an edge. */
function graphEdgesView(raw: unknown): GraphEdge[] {
  const edges: GraphEdge[] = [];
  if (!Array.isArray(raw)) return edges;
  for (const edge of raw) {
    const from = textOf(fieldOf(edge, "from"));
    const to = textOf(fieldOf(edge, "to"));
    if (from !== null && to !== null) edges.push({ from, to, kind: textOf(fieldOf(edge, "relation")) ?? "CONTEXT", label: textOf(fieldOf(edge, "label")) });
  }
  return edges;
}

// ---------------------------------------------------------------------------
// Reader and queries

const enc = encodeURIComponent;

async function listOf<T>(schema: typeof TimelineEventList | typeof TransactionList | typeof DamageList, path: string, view: (raw: unknown) => T) {
  // The top level is checked and read; the rows are read once, by their view.
  const list = readReplyHead(schema, await apiGet(path));
  return { items: list.items.map(view), total: list.total };
}

export const chronologyLiveReader = {
  timeline: (matterId: string) => listOf(TimelineEventList, matterPath(matterId, "/timeline"), timelineEntryView),
  transactions: (matterId: string) => listOf(TransactionList, matterPath(matterId, "/transactions"), transactionView),
  transaction: async (matterId: string, id: string) => transactionView(await apiGet(matterPath(matterId, `/transactions/${enc(id)}`))),
  damages: (matterId: string) => listOf(DamageList, matterPath(matterId, "/damages"), damageView),
  damage: async (matterId: string, id: string) => damageView(await apiGet(matterPath(matterId, `/damages/${enc(id)}`))),
  graph: async (matterId: string) => graphView(await apiGet(matterPath(matterId, "/graph"))),
};

export const chronologyKeys = {
  all: ["chronology"] as const,
  timeline: (matterId: string) => ["chronology", "timeline", matterId] as const,
  transactions: (matterId: string) => ["chronology", "transactions", matterId] as const,
  transaction: (matterId: string, id: string) => ["chronology", "transaction", matterId, id] as const,
  damages: (matterId: string) => ["chronology", "damages", matterId] as const,
  damage: (matterId: string, id: string) => ["chronology", "damage", matterId, id] as const,
  graph: (matterId: string) => ["chronology", "graph", matterId] as const,
  people: (matterId: string) => ["chronology", "people", matterId] as const,
  counts: (matterId: string) => ["chronology", "counts", matterId] as const,
};

export function useTimeline(matterId: string) {
  return useQuery({ queryKey: chronologyKeys.timeline(matterId), queryFn: () => chronologyLiveReader.timeline(matterId) });
}

export function useTransactions(matterId: string) {
  return useQuery({ queryKey: chronologyKeys.transactions(matterId), queryFn: () => chronologyLiveReader.transactions(matterId) });
}

export function useTransaction(matterId: string, id: string | null) {
  return useQuery({
    queryKey: chronologyKeys.transaction(matterId, id ?? ""),
    queryFn: () => chronologyLiveReader.transaction(matterId, id ?? ""),
    enabled: Boolean(id),
    placeholderData: keepPreviousData,
  });
}

export function useDamages(matterId: string) {
  return useQuery({ queryKey: chronologyKeys.damages(matterId), queryFn: () => chronologyLiveReader.damages(matterId) });
}

export function useDamage(matterId: string, id: string | null) {
  return useQuery({
    queryKey: chronologyKeys.damage(matterId, id ?? ""),
    queryFn: () => chronologyLiveReader.damage(matterId, id ?? ""),
    enabled: Boolean(id),
    placeholderData: keepPreviousData,
  });
}

/** How long the graph waits after the last invalidation elsewhere before it refetches. */
export const GRAPH_REFRESH_MS = 150;

/**
 * While a graph view is mounted, each invalidation of a query outside
 * ["chronology", "graph"] restarts a timer that then invalidates the graph,
 * so an edit in any area shows in the graph once.
 */
export function watchForGraphRefresh(client: QueryClient, matterId: string): () => void {
  let timer: ReturnType<typeof setTimeout> | null = null;
  // Whether the graph was invalidated itself while the timer ran (a refresh of every chronology
  // query includes it): then it is being read again already, and a second read would be waste.
  let graphRefreshed = false;
  const unsubscribe = client.getQueryCache().subscribe((event) => {
    if (event.type !== "updated" || event.action.type !== "invalidate") return;
    const key = event.query.queryKey;
    if (key[0] === "chronology" && key[1] === "graph") {
      graphRefreshed = true;
      return;
    }
    if (timer === null) graphRefreshed = false;
    else clearTimeout(timer);
    timer = setTimeout(() => {
      timer = null;
      if (!graphRefreshed) void client.invalidateQueries({ queryKey: chronologyKeys.graph(matterId) });
    }, GRAPH_REFRESH_MS);
  });
  return () => {
    unsubscribe();
    if (timer !== null) clearTimeout(timer);
  };
}

export function useCaseGraph(matterId: string) {
  const client = useQueryClient();
  useEffect(() => watchForGraphRefresh(client, matterId), [client, matterId]);
  return useQuery({ queryKey: chronologyKeys.graph(matterId), queryFn: () => chronologyLiveReader.graph(matterId), refetchOnMount: "always" });
}

export function useChronologyPeople(matterId: string) {
  return useQuery({
    queryKey: chronologyKeys.people(matterId),
    queryFn: async (): Promise<Ref[]> =>
      readReply(PersonList, await apiGet(matterPath(matterId, "/people"))).items.map((person) => ({ id: person.id, label: person.fullName })),
  });
}

export function useCountNumbers(matterId: string) {
  return useQuery({
    queryKey: chronologyKeys.counts(matterId),
    queryFn: async (): Promise<number[]> => readReply(CountList, await apiGet(matterPath(matterId, "/counts"))).items.map((count) => count.number),
  });
}

// ---------------------------------------------------------------------------
// Writes

export async function chronologyMutate<T>(method: string, path: string, body: unknown, mapping: (raw: unknown) => T): Promise<T> {
  return mapping(await apiSend(method, path, body));
}

/** The listed keys whose values are defined: undefined is not sent, null is. */
export function pickDefined<T extends object, K extends keyof T>(object: T, keys: readonly K[]): Partial<Pick<T, K>> {
  const picked: Partial<Pick<T, K>> = {};
  for (const key of keys) if (object[key] !== undefined) picked[key] = object[key];
  return picked;
}

/** Keys that hold amounts: they differ only when their values do ("1500.5" is "1500.50"). */
const amountKeys: ReadonlySet<string> = new Set(["amount", "amountClaimed", "amountMin", "amountMax"]);

function sameValue(key: string, a: unknown, b: unknown): boolean {
  if (amountKeys.has(key) && (typeof a === "string" || a === null) && (typeof b === "string" || b === null)) return sameAmount(a, b);
  return JSON.stringify(a ?? null) === JSON.stringify(b ?? null);
}

export interface FieldChanges<T> {
  after: Partial<T>;
  old: Partial<T>;
}

/** The keys of `next` that are defined and differ from `current` by content; null when none does. */
export function fieldChanges<T extends object>(current: T, next: Partial<T>): FieldChanges<T> | null {
  const after: Partial<T> = {};
  const old: Partial<T> = {};
  let changed = false;
  for (const key of Object.keys(next) as (keyof T)[]) {
    const value = next[key];
    if (value === undefined || sameValue(String(key), current[key], value)) continue;
    after[key] = value;
    old[key] = current[key];
    changed = true;
  }
  return changed ? { after, old } : null;
}

/** The refresh of every chronology action: the whole ["chronology"] prefix, the graph included. */
export function useChronologyRefresh(): () => Promise<void> {
  const client = useQueryClient();
  return useCallback(() => client.invalidateQueries({ queryKey: chronologyKeys.all }), [client]);
}

/** Text over 40 characters cut to 39 and "…"; characters, not UTF-16 units. */
export function truncateLabel(text: string, limit = 40): string {
  const chars = Array.from(text);
  return chars.length > limit ? `${chars.slice(0, limit - 1).join("")}…` : text;
}

/** Evidence codes typed in a field: split at blanks, commas and semicolons, upper-cased, repeats dropped. */
export function parseCodeList(text: string): string[] {
  const codes: string[] = [];
  for (const part of text.split(/[\s,;]+/)) {
    const code = part.toUpperCase();
    if (code !== "" && !codes.includes(code)) codes.push(code);
  }
  return codes;
}

export const CONFLICT_SUFFIX = " It has been reloaded with their changes. Make yours again.";

/** A 409 refreshes first, then fails with the service's message and the request to try again. */
export async function withChronologyConflictMessage<T>(request: () => Promise<T>, refresh: () => unknown): Promise<T> {
  try {
    return await request();
  } catch (failure) {
    if (isAppError(failure) && failure.status === 409) {
      await Promise.resolve(refresh()).catch(() => undefined);
      throw { ...failure, message: `${failure.message}${CONFLICT_SUFFIX}` };
    }
    throw failure;
  }
}
