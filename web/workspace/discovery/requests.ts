// Discovery request sets: the rows and details the views show, the label
// tables, the calls, the splitting of pasted requests, and the actions with
// their undo.

import { apiGet, matterPath } from "../../bridge";
import { discovery, read, validate } from "../../model";
import { readReply, type Tone } from "../../shell";
import { createWithReadBack, type UndoableAction } from "../../shell/kit";
import type { DiscoveryPerformer } from "./perform";
import { discoveryMutate, localToday } from "./shared";

export type RequestDirection = discovery.RequestDirection;
export type RequestKind = discovery.RequestKind;
export type RequestStatus = discovery.RequestStatus;
export type ServiceMethod = discovery.ServiceMethod;
export type AdmissionAnswer = discovery.AdmissionAnswer;

export interface RequestSetRow {
  id: string;
  direction: RequestDirection;
  kind: RequestKind;
  title: string;
  otherParty: string | null;
  /** Days, "YYYY-MM-DD", as the set dialog edits and the service takes them. */
  servedAt: string | null;
  servedBy: ServiceMethod | null;
  dueAt: string | null;
  respondedAt: string | null;
  status: RequestStatus;
  itemCount: number;
  answeredCount: number;
  objectedCount: number;
}

export interface RequestItem {
  id: string;
  number: number;
  text: string;
  objections: string | null;
  response: string | null;
  admission: AdmissionAnswer | null;
}

export interface RequestSetDetail extends RequestSetRow {
  notes: string | null;
  items: RequestItem[];
}

export const requestStatusTable: Readonly<Record<RequestStatus, { label: string; tone: Tone }>> = {
  DRAFT: { label: "Draft", tone: "slate" },
  PENDING: { label: "Awaiting response", tone: "brand" },
  DUE: { label: "Response due", tone: "violet" },
  ANSWERED: { label: "Answered", tone: "green" },
  OBJECTIONS: { label: "Objections", tone: "red" },
  OVERDUE: { label: "Overdue", tone: "amber" },
};

export const requestKindTable: Readonly<Record<RequestKind, { short: string; noun: string; placeholder: string }>> = {
  PRODUCTION: { short: "Production", noun: "Request for Production", placeholder: "Plaintiff’s First Requests for Production" },
  INTERROGATORIES: { short: "Interrogatories", noun: "Interrogatory", placeholder: "Plaintiff’s First Interrogatories" },
  ADMISSION: { short: "Admission", noun: "Request for Admission", placeholder: "Plaintiff’s First Requests for Admission" },
};
export const requestKindOrder: readonly RequestKind[] = ["PRODUCTION", "INTERROGATORIES", "ADMISSION"];

export const admissionTable: Readonly<Record<AdmissionAnswer, { label: string; tone: Tone }>> = {
  ADMITTED: { label: "Admitted", tone: "green" },
  DENIED: { label: "Denied", tone: "red" },
  PARTIAL: { label: "Partial", tone: "violet" },
  UNABLE: { label: "Unable to admit or deny", tone: "amber" },
};
export const admissionOrder: readonly AdmissionAnswer[] = ["ADMITTED", "DENIED", "PARTIAL", "UNABLE"];

/** The "Method" choices, in order; "" is not recorded. */
export const serviceMethodChoices: ReadonlyArray<readonly [ServiceMethod | "", string]> = [
  ["", "Not recorded"],
  ["EMAIL", "Email"],
  ["MAIL", "Mail"],
  ["HAND", "Hand"],
  ["ELECTRONIC_FILING", "E-filing"],
];

/** A method in the key values: "E-filing", else the key with only its first letter capital. */
export function serviceMethodText(method: ServiceMethod | null): string {
  if (method === null) return "";
  if (method === "ELECTRONIC_FILING") return "E-filing";
  return method.charAt(0) + method.slice(1).toLowerCase();
}

/** The day of a date-time the service sends (midnight UTC), so an untouched date is resent as a day. */
function day(value: string | null): string | null {
  return value === null || value === "" ? null : value.slice(0, 10);
}

export function requestSetRow(summary: discovery.DiscoveryRequestSummary): RequestSetRow {
  return {
    id: summary.id,
    direction: summary.direction,
    kind: summary.kind,
    title: summary.title,
    otherParty: summary.otherParty,
    servedAt: day(summary.servedAt),
    servedBy: summary.servedBy,
    dueAt: day(summary.dueAt),
    respondedAt: day(summary.respondedAt),
    status: summary.status,
    itemCount: summary.itemCount,
    answeredCount: summary.answeredCount,
    objectedCount: summary.objectedCount,
  };
}

export function requestSetDetail(reply: discovery.DiscoveryRequestDetail): RequestSetDetail {
  return {
    ...requestSetRow(reply),
    notes: reply.notes,
    items: reply.items.map((item) => ({ ...item })),
  };
}

export function requestSetPath(matterId: string, setId?: string): string {
  return matterPath(matterId, setId === undefined ? "/requests" : `/requests/${encodeURIComponent(setId)}`);
}

export function requestItemPath(matterId: string, setId: string, itemId?: string): string {
  const items = `/requests/${encodeURIComponent(setId)}/items`;
  return matterPath(matterId, itemId === undefined ? items : `${items}/${encodeURIComponent(itemId)}`);
}

export interface NewRequestSet {
  title: string;
  otherParty: string | null;
  servedAt: string | null;
  servedBy: ServiceMethod | null;
  dueAt: string | null;
  direction: RequestDirection;
  kind: RequestKind;
  requests: { number: number; text: string }[];
}

/** What the list shows of a new set as the service keeps it; its title only when one was given. */
function keptRequestSet(fields: NewRequestSet): Record<string, unknown> | null {
  const kept = validate(discovery.DiscoveryRequestCreate, fields);
  if (!kept.ok) return null;
  const { title, otherParty, servedAt, servedBy, dueAt, direction, kind, requests } = kept.value;
  return {
    ...(title ? { title } : {}),
    direction,
    kind,
    otherParty: otherParty ?? null,
    servedAt: servedAt ?? null,
    servedBy: servedBy ?? null,
    dueAt: dueAt ?? null,
    itemCount: requests.length,
  };
}

/**
 * Answers the new set's id. After a lost reply, the new set with these fields
 * among those not in `known` (the ids the window listed before) is the one made.
 */
export function createRequestSet(matterId: string, fields: NewRequestSet, known: Iterable<string> | null = null): Promise<string> {
  return createWithReadBack(() => discoveryMutate("POST", requestSetPath(matterId), fields, (reply) => read(discovery.DiscoveryRequestDetail, reply).id), {
    key: `request-sets:${matterId}`,
    sent: keptRequestSet(fields),
    known,
    list: async () => readReply(discovery.DiscoveryRequestList, await apiGet(requestSetPath(matterId))).items.map(requestSetRow),
    idOf: (row) => row.id,
    fieldsOf: (row) => ({ ...row }),
    found: (row) => row.id,
    what: "the request set",
  });
}

export type RequestSetFields = Partial<Pick<RequestSetDetail, "title" | "otherParty" | "servedAt" | "servedBy" | "dueAt" | "respondedAt" | "notes">>;

export function updateRequestSet(matterId: string, setId: string, fields: RequestSetFields): Promise<unknown> {
  const body: Record<string, unknown> = { ...fields };
  // The service keeps a title; null never clears it.
  if (body.title === null) delete body.title;
  return discoveryMutate("PATCH", requestSetPath(matterId, setId), body);
}

export function deleteRequestSet(matterId: string, setId: string): Promise<unknown> {
  return discoveryMutate("DELETE", requestSetPath(matterId, setId), {});
}

/** A run of requests that follow one another in the set, from `first` on: what one append adds. */
interface RequestRun {
  first: string;
  texts: string[];
  items: RequestItem[];
}

/** Every run of `length` requests in number order, each with the whole set's requests. */
function requestRuns(items: readonly RequestItem[], length: number): RequestRun[] {
  const ordered = [...items].sort((a, b) => a.number - b.number).map((item) => ({ ...item }));
  const runs: RequestRun[] = [];
  for (let start = 0; start + length <= ordered.length; start++) {
    runs.push({ first: ordered[start].id, texts: ordered.slice(start, start + length).map((item) => item.text), items: ordered });
  }
  return runs;
}

/**
 * Answers the set's requests after the append. The service numbers the
 * appended requests after the highest, in the order sent, so after a lost
 * reply the append is done when the set holds the texts sent as a run that
 * begins with a request not in `known` (the ids the set held before).
 */
export function addRequestItems(matterId: string, setId: string, texts: readonly string[], known: Iterable<string> | null = null): Promise<RequestItem[]> {
  const send = () =>
    discoveryMutate("POST", requestItemPath(matterId, setId), { items: texts.map((text) => ({ text })) }, (reply) =>
      read(discovery.DiscoveryRequestDetail, reply).items.map((item) => ({ ...item })),
    );
  return createWithReadBack(send, {
    key: `requests:${matterId}:${setId}`,
    sent: texts.length === 0 ? null : { texts: [...texts] },
    known,
    list: async () => requestRuns(read(discovery.DiscoveryRequestDetail, await apiGet(requestSetPath(matterId, setId))).items, texts.length),
    idOf: (run) => run.first,
    fieldsOf: (run) => ({ texts: run.texts }),
    found: (run) => run.items,
    what: texts.length === 1 ? "the request" : "the batch of requests",
  });
}

export function deleteRequestItem(matterId: string, setId: string, itemId: string): Promise<unknown> {
  return discoveryMutate("DELETE", requestItemPath(matterId, setId, itemId), {});
}

export type RequestItemFields = Partial<Pick<RequestItem, "text" | "objections" | "response" | "admission">>;

export function updateRequestItem(matterId: string, setId: string, itemId: string, fields: RequestItemFields): Promise<unknown> {
  return discoveryMutate("PATCH", requestItemPath(matterId, setId, itemId), fields);
}

// Splitting pasted requests. Horizontal white space only after a line feed,
// so a long run of blank lines is scanned once, not once per line.
const numberedLine = /\n(?=[^\S\n]*(?:(?:request|interrogatory)\s+)?(?:no\.\s*)?\d+[.):]\s)/i;
const blankLines = /\n\s*\n/;
// A number that a digit follows ("1.5 million") is text, not numbering.
const numbering = /^\s*(?:(?:request|interrogatory)\s+)?(?:no\.\s*)?\d+[.):](?!\d)\s*/i;

/** Pasted text as request texts: numbered lines start requests, else paragraphs do. */
export function splitPastedRequests(text: string): string[] {
  const cleaned = text.replace(/\r/g, "").trim();
  if (cleaned === "") return [];
  let pieces = cleaned.split(numberedLine);
  if (pieces.length <= 1) pieces = cleaned.split(blankLines);
  const requests: string[] = [];
  for (const piece of pieces) {
    const request = piece.replace(numbering, "").replace(/\s+/g, " ").trim();
    if (request !== "") requests.push(request);
  }
  return requests;
}

function quoted(title: string): string {
  return `“${title}”`;
}

function highestNumber(set: Pick<RequestSetDetail, "items">): number {
  return set.items.reduce((max, item) => Math.max(max, item.number), 0);
}

function changedKeys<T extends object>(before: T, fields: Partial<T>): (keyof T)[] {
  return (Object.keys(fields) as (keyof T)[]).filter((key) => fields[key] !== before[key]);
}

/** `held` gives the ids of the sets the window lists now, or null when it lists none. */
export function requestActions(matterId: string, performer: DiscoveryPerformer, held: () => string[] | null = () => null) {
  return {
    createSet(fields: NewRequestSet): Promise<boolean> {
      let createdId: string | null = null;
      return performer.perform({
        label: `Added ${quoted(fields.title)}`,
        run: async () => {
          createdId = await createRequestSet(matterId, fields, held());
        },
        undo: async () => {
          if (createdId !== null) await deleteRequestSet(matterId, createdId);
        },
      });
    },

    /** Sends the fields not identical to the set's; the undo sends their former values. */
    updateSet(set: RequestSetRow | RequestSetDetail, fields: RequestSetFields, label = `Edited ${quoted(set.title)}`): Promise<boolean> {
      const before = set as RequestSetDetail;
      const keys = changedKeys(before, fields);
      if (keys.length === 0) return Promise.resolve(true);
      const next: RequestSetFields = {};
      const former: Record<string, unknown> = {};
      for (const key of keys) {
        (next as Record<string, unknown>)[key] = fields[key as keyof RequestSetFields];
        former[key as string] = before[key] ?? null;
      }
      return performer.perform({
        label,
        run: () => updateRequestSet(matterId, set.id, next),
        undo: () => updateRequestSet(matterId, set.id, former as RequestSetFields),
      });
    },

    markComplete(set: RequestSetRow): Promise<boolean> {
      const former = set.respondedAt;
      return performer.perform({
        label: `Marked ${quoted(set.title)} answered`,
        run: () => updateRequestSet(matterId, set.id, { respondedAt: localToday() }),
        undo: () => updateRequestSet(matterId, set.id, { respondedAt: former }),
      });
    },

    /** The created requests are those of the reply the set did not hold; undo deletes only those. */
    addRequests(set: RequestSetDetail, texts: readonly string[]): Promise<boolean> {
      const held = new Set(set.items.map((item) => item.id));
      const label = texts.length === 1 ? `Added request No. ${highestNumber(set) + 1}` : `Added ${texts.length} requests`;
      let created: string[] = [];
      const action: UndoableAction = {
        label,
        run: async () => {
          const items = await addRequestItems(matterId, set.id, texts, held);
          created = items.filter((item) => !held.has(item.id)).map((item) => item.id);
        },
        undo: async () => {
          const removing = created;
          await Promise.all(removing.map((id) => deleteRequestItem(matterId, set.id, id)));
          created = [];
        },
      };
      return performer.perform(action);
    },

    updateItem(set: RequestSetRow, item: RequestItem, fields: RequestItemFields): Promise<boolean> {
      const keys = changedKeys(item, fields);
      if (keys.length === 0) return Promise.resolve(true);
      const next: Record<string, unknown> = {};
      const former: Record<string, unknown> = {};
      for (const key of keys) {
        next[key] = fields[key as keyof RequestItemFields];
        former[key] = item[key];
      }
      const answerOnly = !keys.includes("text");
      const label = answerOnly ? `Recorded the response to No. ${item.number}` : `Edited No. ${item.number}`;
      return performer.perform({
        label,
        run: () => updateRequestItem(matterId, set.id, item.id, next),
        undo: () => updateRequestItem(matterId, set.id, item.id, former),
      });
    },

    deleteItem(set: RequestSetRow, item: RequestItem): Promise<boolean> {
      return performer.performOnce(`Deleted No. ${item.number}`, () => deleteRequestItem(matterId, set.id, item.id));
    },
  };
}

export type RequestActions = ReturnType<typeof requestActions>;
