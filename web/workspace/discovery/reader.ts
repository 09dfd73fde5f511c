// The readers of the discovery areas: each turns the service's replies into
// the rows the views show. Every read is a GET under the matter; ids in
// paths are URI-encoded. Readers of the other discovery areas join this
// object.

import { apiGet, liveClient, matterPath, notFoundError } from "../../bridge";
import { claims, discovery, evidence, productions, read } from "../../model";
import { readReply } from "../../shell";
import { disclosureSummary, draftDisclosure, draftDisclosureId, type Disclosure, type DisclosureSummary } from "./disclosures";
import { mergeGapLists, type GapView } from "./gaps";
import { buildMatrix, complaintAndAnswer, pleadingDetail, pleadingRow, responseRows, type MatrixRowView, type PleadingDetail, type PleadingRow, type ResponseRowView } from "./pleadings";
import { productionDetail, productionRow, type ProductionDetail, type ProductionRow, type VaultDocument } from "./productions";
import { requestSetDetail, requestSetRow, type RequestSetDetail, type RequestSetRow } from "./requests";

export interface Rows<Row> {
  items: Row[];
  total: number;
}

/** Where a set's read stands, for the benchmark: asked, its reply in the page, read with the model, mapped to the views' rows. */
const productionMarks = { asked: "production-asked", read: "production-read", decoded: "production-decoded", mapped: "production-mapped" } as const;

function get(matterId: string, suffix: string): Promise<unknown> {
  return apiGet(matterPath(matterId, suffix));
}

async function readPleadings(matterId: string): Promise<Rows<PleadingRow>> {
  const reply = readReply(productions.PleadingList, await get(matterId, "/pleadings"));
  return { items: reply.items.map(pleadingRow), total: reply.total };
}

async function readPleading(matterId: string, id: string): Promise<PleadingDetail> {
  return pleadingDetail(read(productions.PleadingDetail, await get(matterId, `/pleadings/${encodeURIComponent(id)}`)));
}

async function readResponses(matterId: string): Promise<productions.ResponseRow[]> {
  return readReply(productions.ResponseMatrix, await get(matterId, "/pleadings/responses")).items;
}

async function readDisclosure(matterId: string): Promise<Disclosure> {
  return draftDisclosure(read(discovery.DisclosureDraft, await get(matterId, "/disclosures")));
}

export const discoveryLiveReader = {
  /** The open, resolved and set-aside lists at once, each gap once, from the first list that holds it. */
  async gaps(matterId: string): Promise<Rows<GapView>> {
    const replies = await Promise.all(["/gaps", "/gaps?status=RESOLVED", "/gaps?status=WONT_FIX"].map((suffix) => get(matterId, suffix)));
    const items = mergeGapLists(replies.map((reply) => readReply(claims.GapList, reply).items));
    return { items, total: items.length };
  },

  async requests(matterId: string): Promise<Rows<RequestSetRow>> {
    const reply = readReply(discovery.DiscoveryRequestList, await get(matterId, "/requests"));
    return { items: reply.items.map(requestSetRow), total: reply.total };
  },

  async request(matterId: string, id: string): Promise<RequestSetDetail> {
    return requestSetDetail(read(discovery.DiscoveryRequestDetail, await get(matterId, `/requests/${encodeURIComponent(id)}`)));
  },

  async disclosures(matterId: string): Promise<Rows<DisclosureSummary>> {
    return { items: [disclosureSummary(await readDisclosure(matterId))], total: 1 };
  },

  /** The matter has one disclosure, the draft; any other id is not found, without asking. */
  async disclosure(matterId: string, id: string): Promise<Disclosure> {
    if (id !== draftDisclosureId) throw { ...notFoundError };
    return readDisclosure(matterId);
  },

  async productions(matterId: string): Promise<Rows<ProductionRow>> {
    const reply = readReply(productions.ProductionList, await get(matterId, "/productions"));
    return { items: reply.items.map(productionRow), total: reply.total };
  },

  async production(matterId: string, id: string): Promise<ProductionDetail> {
    performance.mark(productionMarks.asked);
    const reply = await get(matterId, `/productions/${encodeURIComponent(id)}`);
    performance.mark(productionMarks.read);
    const detail = read(productions.ProductionDetail, reply);
    performance.mark(productionMarks.decoded);
    const view = productionDetail(detail);
    performance.mark(productionMarks.mapped);
    return view;
  },

  pleadings: readPleadings,
  pleading: readPleading,

  /** The complaint's allegations against its answer; empty when no complaint has an answer. */
  async matrix(matterId: string): Promise<Rows<MatrixRowView>> {
    const pair = complaintAndAnswer((await readPleadings(matterId)).items);
    if (pair === null) return { items: [], total: 0 };
    const [responses, complaint, facts] = await Promise.all([
      readResponses(matterId),
      readPleading(matterId, pair.complaint.id),
      get(matterId, "/pleadings/matrix").then((reply) => readReply(productions.PleadingMatrix, reply).items),
    ]);
    const items = buildMatrix(complaint, pair.answer.id, responses, facts);
    return { items, total: items.length };
  },

  async responses(matterId: string): Promise<Rows<ResponseRowView>> {
    const items = responseRows(await readResponses(matterId));
    return { items, total: items.length };
  },

  /** The case's evidence by code, every page up to the list's cap, no search text. */
  async vault(matterId: string): Promise<VaultDocument[]> {
    const page = await liveClient.evidence<unknown>(matterId);
    return page.items.map((row) => {
      const doc = read(evidence.EvidenceSummary, row);
      return { id: doc.id, code: doc.code, title: doc.title };
    });
  },
};

export type DiscoveryReader = typeof discoveryLiveReader;
