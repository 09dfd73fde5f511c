// Reading and writing the matter's claims on the web service. Every reply is
// read with the data model before it is mapped, so the views only ever see
// the shapes of mappers.ts.

import { apiGet, apiSend, matterPath, readCursorPages } from "../../bridge";
import { read, validate } from "../../model";
import { readPageHead, readReply, type PageHead } from "../../shell";
import { CountDetail, CountList, ElementDetail, ElementList, Gap } from "../../model/claims";
import { createWithReadBack } from "../../shell/kit";
import {
  ContradictionDetail,
  ContradictionList,
  FactCreate,
  FactDetail,
  FactEvidenceLink,
  FactPage,
  FactSummary,
  FactWitnessLink,
  IssueCreate,
  IssueDetail,
  IssueList,
} from "../../model/facts";
import {
  toContradictionDetail,
  toContradictionRow,
  toCountDetail,
  toCountSummary,
  toElementDetail,
  toElementSummary,
  toFactDetail,
  toFactRow,
  toGapView,
  toIssueDetail,
  toIssueRow,
  type ContradictionRow,
  type CountRow,
  type ElementRow,
  type FactEvidenceLinkView,
  type FactRow,
  type IssueRow,
} from "./mappers";

/** Reading the facts stops once this many are held. */
export const factsPageCap = 20_000;
export const factsPageSize = 500;
/** Set when every page of the facts is read and mapped, for the benchmark. */
const factsReadMark = "facts-list-read";

export interface Listed<Row> {
  items: Row[];
  total: number;
}

const id = encodeURIComponent;

/** The issue lists, read together and merged in this order. */
const issueListPaths = ["/issues", "/issues?status=RESOLVED", "/issues?status=WONT_FIX"] as const;

export const claimsLiveApi = {
  async counts(m: string): Promise<Listed<CountRow>> {
    const reply = readReply(CountList, await apiGet(matterPath(m, "/counts")));
    return { items: reply.items.map(toCountSummary), total: reply.total };
  },
  async count(m: string, n: string | number) {
    return toCountDetail(read(CountDetail, await apiGet(matterPath(m, `/counts/${id(String(n))}`))));
  },
  async elements(m: string): Promise<Listed<ElementRow>> {
    const reply = readReply(ElementList, await apiGet(matterPath(m, "/elements")));
    return { items: reply.items.map(toElementSummary), total: reply.total };
  },
  async facts(m: string): Promise<Listed<FactRow>> {
    const items: FactRow[] = [];
    const pagePath = (cursor: string | null) => matterPath(m, `/facts?limit=${factsPageSize}${cursor === null ? "" : `&cursor=${id(cursor)}`}`);
    let total = 0;
    await readCursorPages((cursor) => apiGet(pagePath(cursor)), factsPageCap, (reply) => {
      const page: PageHead<FactSummary> = readPageHead(FactPage, FactSummary, reply);
      total = page.total;
      return {
        nextCursor: page.nextCursor,
        rows: page.rows.length,
        keep: () => {
          for (const row of page.rows) items.push(toFactRow(page.decode(row)));
        },
      };
    });
    performance.mark(factsReadMark);
    return { items, total };
  },
  async fact(m: string, factId: string) {
    return toFactDetail(read(FactDetail, await apiGet(matterPath(m, `/facts/${id(factId)}`))));
  },
  async issues(m: string): Promise<Listed<IssueRow>> {
    const lists = await Promise.all(issueListPaths.map(async (path) => readReply(IssueList, await apiGet(matterPath(m, path)))));
    const seen = new Set<string>();
    const items: IssueRow[] = [];
    for (const list of lists) {
      for (const row of list.items) {
        if (seen.has(row.id)) continue;
        seen.add(row.id);
        items.push(toIssueRow(row));
      }
    }
    return { items, total: items.length };
  },
  async issue(m: string, issueId: string) {
    return toIssueDetail(read(IssueDetail, await apiGet(matterPath(m, `/issues/${id(issueId)}`))));
  },
  async contradictions(m: string): Promise<Listed<ContradictionRow>> {
    const reply = readReply(ContradictionList, await apiGet(matterPath(m, "/contradictions")));
    return { items: reply.items.map(toContradictionRow), total: reply.total };
  },
  async contradiction(m: string, contradictionId: string) {
    const raw = await apiGet(matterPath(m, `/contradictions/${id(contradictionId)}`));
    return toContradictionDetail(read(ContradictionDetail, raw), raw);
  },
  /** The raw reply of the people list, for pickers. */
  peoplePick(m: string): Promise<unknown> {
    return apiGet(matterPath(m, "/people"));
  },
};

export type ClaimsApi = typeof claimsLiveApi;

/** "2024-03-01T00:00:00Z" to "2024-03-01"; null stays null. */
function dayOf(value: string | null | undefined): string | null | undefined {
  return typeof value === "string" ? value.slice(0, 10) : value;
}

export interface NewFactFields {
  statement: string;
  status: string;
  occurredAt: string | null;
  attorneyNotes: string | null;
  elementId: string | null;
}

export interface FactChanges {
  statement?: string;
  status?: string;
  occurredAt?: string | null;
  dateNote?: string | null;
  attorneyNotes?: string | null;
}

export interface EvidenceLinkFields {
  evidenceId: string;
  code: string;
  title: string;
  relation: string;
  pinCite: string | null;
  /** Sent back when an unlink is undone, so the link's note is not lost. */
  note?: string | null;
}

export interface WitnessLinkFields {
  personId: string;
  relation: string;
  basis: string;
}

export interface NewIssueFields {
  title: string;
  note: string;
  kind: string;
  severity: string;
}

export const claimsMutate = {
  /** Creates the fact; after a lost reply, the new fact with these fields among the ids `known` before is the one made. */
  async createFact(m: string, fields: NewFactFields, known: Iterable<string> | null = null) {
    const body = {
      statement: fields.statement,
      status: fields.status,
      occurredAt: dayOf(fields.occurredAt) ?? null,
      attorneyNotes: fields.attorneyNotes,
      elementId: fields.elementId ?? null,
    };
    // What the list shows of the fact as the service keeps it: trimmed, with its defaults.
    const kept = validate(FactCreate, body);
    const sent = kept.ok
      ? { statement: kept.value.statement, status: kept.value.status, occurredAt: kept.value.occurredAt ?? null, elementIds: kept.value.elementId ? [kept.value.elementId] : [] }
      : null;
    return createWithReadBack(async () => toFactDetail(read(FactDetail, await apiSend("POST", matterPath(m, "/facts"), body))), {
      key: `facts:${m}`,
      sent,
      known,
      list: async () => (await claimsLiveApi.facts(m)).items,
      idOf: (row) => row.id,
      fieldsOf: (row) => ({ statement: row.statement, status: row.status, occurredAt: dayOf(row.occurredAt) ?? null, elementIds: row.elementIds }),
      found: (row) => claimsLiveApi.fact(m, row.id),
      what: "the fact",
    });
  },
  async deleteFact(m: string, factId: string): Promise<void> {
    await apiSend("DELETE", matterPath(m, `/facts/${id(factId)}`), {});
  },
  async patchFact(m: string, factId: string, changes: FactChanges, version: string | null | undefined) {
    const body: Record<string, unknown> = { ...changes };
    if ("occurredAt" in changes) body.occurredAt = dayOf(changes.occurredAt) ?? null;
    if (version) body.ifVersion = version;
    return toFactDetail(read(FactDetail, await apiSend("PATCH", matterPath(m, `/facts/${id(factId)}`), body)));
  },
  async linkFactEvidence(m: string, factId: string, link: EvidenceLinkFields): Promise<FactEvidenceLinkView> {
    const body: Record<string, unknown> = { evidenceId: link.evidenceId, relation: link.relation, pinCite: link.pinCite };
    if (link.note !== undefined && link.note !== null) body.note = link.note;
    const reply = read(FactEvidenceLink, await apiSend("POST", matterPath(m, `/facts/${id(factId)}/evidence`), body));
    return {
      id: reply.linkId,
      evidenceId: reply.evidenceId,
      code: reply.code,
      title: link.title,
      relation: reply.relation,
      pinCite: reply.pinCite,
      note: reply.note,
      confirmed: reply.confirmed,
      aiConfidence: null,
    };
  },
  async unlinkFactEvidence(m: string, factId: string, linkId: string): Promise<void> {
    await apiSend("DELETE", matterPath(m, `/facts/${id(factId)}/evidence/${id(linkId)}`), {});
  },
  async linkFactWitness(m: string, factId: string, link: WitnessLinkFields): Promise<{ id: string }> {
    const body = { personId: link.personId, relation: link.relation, basis: link.basis };
    const reply = read(FactWitnessLink, await apiSend("POST", matterPath(m, `/facts/${id(factId)}/witnesses`), body));
    return { id: reply.linkId };
  },
  async unlinkFactWitness(m: string, factId: string, linkId: string): Promise<void> {
    await apiSend("DELETE", matterPath(m, `/facts/${id(factId)}/witnesses/${id(linkId)}`), {});
  },
  async patchCount(m: string, number: number, changes: Record<string, unknown>) {
    return toCountDetail(read(CountDetail, await apiSend("PATCH", matterPath(m, `/counts/${number}`), changes)));
  },
  async patchElement(m: string, elementId: string, changes: Record<string, unknown>) {
    return toElementDetail(read(ElementDetail, await apiSend("PATCH", matterPath(m, `/elements/${id(elementId)}`), changes)));
  },
  async patchGapStatus(m: string, gapId: string, status: string) {
    return toGapView(read(Gap, await apiSend("PATCH", matterPath(m, `/gaps/${id(gapId)}`), { status })));
  },
  async createIssue(m: string, fields: NewIssueFields, known: Iterable<string> | null = null) {
    const body = { title: fields.title, note: fields.note, kind: fields.kind, severity: fields.severity };
    const kept = validate(IssueCreate, body);
    return createWithReadBack(async () => toIssueDetail(read(IssueDetail, await apiSend("POST", matterPath(m, "/issues"), body))), {
      key: `issues:${m}`,
      sent: kept.ok ? { title: kept.value.title, kind: kept.value.kind, severity: kept.value.severity } : null,
      known,
      list: async () => (await claimsLiveApi.issues(m)).items,
      idOf: (row) => row.id,
      fieldsOf: (row) => ({ title: row.title, kind: row.kind, severity: row.severity }),
      found: (row) => claimsLiveApi.issue(m, row.id),
      what: "the issue",
    });
  },
  async deleteIssue(m: string, issueId: string): Promise<void> {
    await apiSend("DELETE", matterPath(m, `/issues/${id(issueId)}`), {});
  },
  async patchIssue(m: string, issueId: string, change: { status: string; resolution: string | null }) {
    return toIssueDetail(read(IssueDetail, await apiSend("PATCH", matterPath(m, `/issues/${id(issueId)}`), change)));
  },
  async patchContradiction(m: string, contradictionId: string, change: { status: string; attorneyNote: string | null }) {
    const raw = await apiSend("PATCH", matterPath(m, `/contradictions/${id(contradictionId)}`), change);
    return toContradictionDetail(read(ContradictionDetail, raw), raw);
  },
};
