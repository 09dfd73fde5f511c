// The readers of the discovery areas: each turns the service's replies into
// the rows the views show. Every read is a GET under the matter; ids in
// paths are URI-encoded. Readers of the other discovery areas join this
// object.

import { apiGet, matterPath, notFoundError } from "../../bridge";
import { claims, discovery, read } from "../../model";
import { disclosureSummary, draftDisclosure, draftDisclosureId, type Disclosure, type DisclosureSummary } from "./disclosures";
import { mergeGapLists, type GapView } from "./gaps";
import { requestSetDetail, requestSetRow, type RequestSetDetail, type RequestSetRow } from "./requests";

export interface Rows<Row> {
  items: Row[];
  total: number;
}

function get(matterId: string, suffix: string): Promise<unknown> {
  return apiGet(matterPath(matterId, suffix));
}

async function readDisclosure(matterId: string): Promise<Disclosure> {
  return draftDisclosure(read(discovery.DisclosureDraft, await get(matterId, "/disclosures")));
}

export const discoveryLiveReader = {
  /** The open, resolved and set-aside lists at once, each gap once, from the first list that holds it. */
  async gaps(matterId: string): Promise<Rows<GapView>> {
    const replies = await Promise.all(["/gaps", "/gaps?status=RESOLVED", "/gaps?status=WONT_FIX"].map((suffix) => get(matterId, suffix)));
    const items = mergeGapLists(replies.map((reply) => read(claims.GapList, reply).items));
    return { items, total: items.length };
  },

  async requests(matterId: string): Promise<Rows<RequestSetRow>> {
    const reply = read(discovery.DiscoveryRequestList, await get(matterId, "/requests"));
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
};

export type DiscoveryReader = typeof discoveryLiveReader;
