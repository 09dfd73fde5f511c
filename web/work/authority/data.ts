// The readers of the authority resources under ["authority", …]: decoders
// that give the views their own shapes, the request paths, and the seven
// queries. The composer's Authority panel reads four of them through the
// area's index.

import { keepPreviousData, useQuery } from "@tanstack/react-query";
import { apiGet } from "../../bridge";
import { fillPath, read, routes, withQuery } from "../../model";
import { readReply } from "../../shell";
import * as model from "../../model/authority";

export type AuthorityType = model.AuthorityType;
export type AuthorityRelation = model.AuthorityRelation;
export type AuthorityWeight = model.AuthorityWeight;
export type FolderVisibility = model.FolderVisibility;
export type FolderItemKind = model.FolderItemKind;

export interface AuthoritySummary {
  id: string;
  type: AuthorityType;
  title: string;
  shortTitle: string | null;
  courtId: string | null;
  court: string | null;
  state: string | null;
  decidedAt: string | null;
  citation: string | null;
  fullCitation: string;
  precedential: string | null;
  standing: { weight: AuthorityWeight; label: string };
  citationCount: number;
}

export interface AuthorityHit extends AuthoritySummary {
  /** 0 to 100. */
  relevance: number;
  /** Matched words stand between « and ». */
  excerpt: string | null;
  /** Why it matched, as the composer's hit cards show it. */
  reasons: string[];
  paragraph: number | null;
}

/** A row of the Research grid: a hit while searching, else an authority of the matter. */
export type AuthorityRow = AuthoritySummary & Partial<Pick<AuthorityHit, "relevance" | "excerpt" | "reasons" | "paragraph">>;

export type CitingRef = model.CitingRef;
/** [character offset in the paragraph's text, page label]. */
export type StarPage = [number, string];
export interface Paragraph {
  t: string;
  p?: StarPage[];
}
export interface Opinion {
  id: string;
  kind: string;
  author: string | null;
  perCuriam: boolean;
  paragraphs: Paragraph[];
}

export interface SavedEntry {
  itemId: string;
  folderId: string;
  folderName: string;
  kind: FolderItemKind;
  page: string | null;
}

export interface AuthorityDetail extends AuthoritySummary {
  fullTitle: string | null;
  docketNumber: string | null;
  judges: string | null;
  disposition: string | null;
  syllabus: string | null;
  citations: { volume: string; reporter: string; page: string }[];
  opinions: Opinion[];
  citing: CitingRef[];
  citingTotal: number;
  cites: CitingRef[];
  parentheticals: { id: string; text: string; by: CitingRef | null }[];
  treatment: { propositionId: string; proposition: string; relation: AuthorityRelation; pinCite: string | null }[];
  saved: SavedEntry[];
  dataAsOf: string;
}

export interface FolderSummary {
  id: string;
  name: string;
  visibility: FolderVisibility;
  createdBy: string | null;
  createdAt: string;
  updatedAt: string;
  itemCount: number;
}

export interface FolderItem {
  id: string;
  kind: FolderItemKind;
  authorityId: string | null;
  title: string | null;
  citation: string | null;
  paragraph: number | null;
  page: string | null;
  text: string | null;
  note: string | null;
  createdBy: string | null;
  createdAt: string;
  /** A saved search. */
  query: Record<string, unknown> | null;
}

export interface FolderDetail extends FolderSummary {
  items: FolderItem[];
}

export interface PropositionLink {
  id: string;
  authorityId: string;
  title: string;
  citation: string | null;
  relation: AuthorityRelation;
  pinCite: string | null;
  weight: string | null;
}

export interface Proposition {
  id: string;
  text: string;
  issue: string | null;
  place: string | null;
  standing: model.PropositionStanding;
  links: PropositionLink[];
}

export interface MapNode {
  id: string;
  title: string;
  court: string | null;
  year: number | null;
  weight: AuthorityWeight;
}

export interface CitationMapData {
  nodes: MapNode[];
  edges: { from: string; to: string }[];
}

export interface Listed<T> {
  items: T[];
  total: number;
}

const folderItemKinds: readonly string[] = model.FolderItemKind.values;

function summaryOf(row: model.AuthoritySummary): AuthoritySummary {
  return {
    id: row.id,
    type: row.type,
    title: row.title,
    shortTitle: row.shortTitle,
    courtId: row.courtId,
    court: row.court,
    state: row.state,
    decidedAt: row.decidedAt,
    citation: row.citation,
    fullCitation: row.fullCitation,
    precedential: row.precedential,
    standing: { weight: row.standing.weight, label: row.standing.label },
    citationCount: row.citationCount,
  };
}

export function decodeAuthoritySummary(value: unknown): AuthoritySummary {
  return summaryOf(read(model.AuthoritySummary, value));
}

function hitOf(row: model.AuthorityHit): AuthorityHit {
  return {
    ...summaryOf(row),
    relevance: Math.max(0, Math.min(100, row.relevance)),
    excerpt: row.excerpt,
    reasons: row.reasons,
    paragraph: row.paragraph,
  };
}

function folderSummaryOf(row: model.FolderSummary): FolderSummary {
  return {
    id: row.id,
    name: row.name,
    visibility: row.visibility,
    createdBy: row.createdBy,
    createdAt: row.createdAt,
    updatedAt: row.updatedAt,
    itemCount: row.itemCount,
  };
}

function folderItemOf(row: model.FolderItem): FolderItem {
  const query = row.query !== null && typeof row.query === "object" && !Array.isArray(row.query) ? (row.query as Record<string, unknown>) : null;
  return {
    id: row.id,
    kind: row.kind,
    authorityId: row.authorityId,
    title: row.title,
    citation: row.citation,
    paragraph: row.paragraph,
    page: row.page,
    text: row.text,
    note: row.note,
    createdBy: row.createdBy,
    createdAt: row.createdAt,
    query,
  };
}

function linkOf(row: model.PropositionLink): PropositionLink {
  return {
    id: row.id,
    authorityId: row.authorityId,
    title: row.title,
    citation: row.citation,
    relation: row.relation,
    pinCite: row.pinCite,
    weight: row.weight,
  };
}

function propositionOf(row: model.Proposition): Proposition {
  return { id: row.id, text: row.text, issue: row.issue, place: row.place, standing: row.standing, links: row.links.map(linkOf) };
}

/** The raw list under `key`, or an empty one. */
function rawList(value: unknown, key: string): unknown[] {
  if (typeof value !== "object" || value === null) return [];
  const list = (value as Record<string, unknown>)[key];
  return Array.isArray(list) ? list : [];
}

export function decodeAuthorityDetail(value: unknown): AuthorityDetail {
  const row = read(model.AuthorityDetail, value);
  // The model's enumeration reads an unknown kind as its first value; a saved
  // entry of a kind this client does not know is shown as a note instead.
  const rawSaved = rawList(value, "saved");
  return {
    ...summaryOf(row),
    fullTitle: row.fullTitle,
    docketNumber: row.docketNumber,
    judges: row.judges,
    disposition: row.disposition,
    syllabus: row.syllabus,
    citations: row.citations,
    opinions: row.opinions.map((opinion) => ({
      id: opinion.id,
      kind: opinion.kind,
      author: opinion.author,
      perCuriam: opinion.perCuriam,
      paragraphs: opinion.paragraphs.map((paragraph) => (paragraph.p ? { t: paragraph.t, p: paragraph.p } : { t: paragraph.t })),
    })),
    citing: row.citing,
    citingTotal: row.citingTotal,
    cites: row.cites,
    parentheticals: row.parentheticals,
    treatment: row.treatment,
    saved: row.saved.map((entry, index) => {
      const raw = rawSaved[index] as { kind?: unknown } | undefined;
      const kind = typeof raw?.kind === "string" && folderItemKinds.includes(raw.kind) ? (raw.kind as FolderItemKind) : "NOTE";
      return { itemId: entry.itemId, folderId: entry.folderId, folderName: entry.folderName, kind, page: entry.page };
    }),
    dataAsOf: row.dataAsOf,
  };
}

export const authorityDecoders = {
  summary: decodeAuthoritySummary,
  list: (value: unknown): Listed<AuthoritySummary> => {
    const list = readReply(model.AuthorityList, value);
    return { items: list.items.map(summaryOf), total: list.total };
  },
  hit: (value: unknown): AuthorityHit => hitOf(read(model.AuthorityHit, value)),
  search: (value: unknown): Listed<AuthorityHit> => {
    const result = readReply(model.AuthoritySearchResult, value);
    return { items: result.items.map(hitOf), total: result.total };
  },
  citingRef: (value: unknown): CitingRef => read(model.CitingRef, value),
  detail: decodeAuthorityDetail,
  folderSummary: (value: unknown): FolderSummary => folderSummaryOf(read(model.FolderSummary, value)),
  folders: (value: unknown): Listed<FolderSummary> => {
    const list = readReply(model.FolderList, value);
    return { items: list.items.map(folderSummaryOf), total: list.total };
  },
  folderItem: (value: unknown): FolderItem => folderItemOf(read(model.FolderItem, value)),
  folder: (value: unknown): FolderDetail => {
    const row = read(model.FolderDetail, value);
    return { ...folderSummaryOf(row), items: row.items.map(folderItemOf) };
  },
  proposition: (value: unknown): Proposition => propositionOf(read(model.Proposition, value)),
  propositions: (value: unknown): Listed<Proposition> => {
    const list = readReply(model.PropositionList, value);
    return { items: list.items.map(propositionOf), total: list.total };
  },
  link: (value: unknown): PropositionLink => linkOf(read(model.PropositionLink, value)),
  map: (value: unknown): CitationMapData => read(model.AuthorityMap, value),
};

/** The longest search text sent. */
export const searchTextMax = 300;

export function searchText(q: string): string {
  return q.trim().slice(0, searchTextMax);
}

export const authorityPaths = {
  list: (matterId: string) => fillPath(routes.authorities.path, { matterId }),
  search: (matterId: string, q: string) => withQuery(fillPath(routes.authoritySearch.path, { matterId }), { q: searchText(q) }),
  item: (matterId: string, authorityId: string) => fillPath(routes.authorityGet.path, { matterId, authorityId }),
  folders: (matterId: string) => fillPath(routes.folders.path, { matterId }),
  folder: (matterId: string, folderId: string) => fillPath(routes.folderGet.path, { matterId, folderId }),
  folderItems: (matterId: string, folderId: string) => fillPath(routes.folderItemCreate.path, { matterId, folderId }),
  folderItem: (matterId: string, folderId: string, itemId: string) => fillPath(routes.folderItemDelete.path, { matterId, folderId, itemId }),
  propositions: (matterId: string) => fillPath(routes.propositions.path, { matterId }),
  proposition: (matterId: string, propositionId: string) => fillPath(routes.propositionDelete.path, { matterId, propositionId }),
  links: (matterId: string, propositionId: string) => fillPath(routes.propositionLinkCreate.path, { matterId, propositionId }),
  link: (matterId: string, propositionId: string, linkId: string) => fillPath(routes.propositionLinkDelete.path, { matterId, propositionId, linkId }),
  map: (matterId: string) => fillPath(routes.authorityMap.path, { matterId }),
};

export const authorityKeys = {
  all: ["authority"] as const,
  list: (matterId: string) => ["authority", "list", matterId] as const,
  search: (matterId: string, q: string) => ["authority", "search", matterId, q] as const,
  item: (matterId: string, id: string | null) => ["authority", "item", matterId, id] as const,
  folders: (matterId: string) => ["authority", "folders", matterId] as const,
  folder: (matterId: string, id: string) => ["authority", "folder", matterId, id] as const,
  propositions: (matterId: string) => ["authority", "propositions", matterId] as const,
  map: (matterId: string) => ["authority", "map", matterId] as const,
};

export function authoritiesQuery(matterId: string) {
  return {
    queryKey: authorityKeys.list(matterId),
    queryFn: async () => authorityDecoders.list(await apiGet(authorityPaths.list(matterId))),
  };
}

/** The matter's authorities. */
export function useAuthorities(matterId: string) {
  return useQuery(authoritiesQuery(matterId));
}

/** A case-law search; nothing is asked while q is blank, and the last results stay while the next load. */
export function useAuthoritySearch(matterId: string, q: string) {
  const text = searchText(q);
  return useQuery({
    queryKey: authorityKeys.search(matterId, text),
    queryFn: async () => authorityDecoders.search(await apiGet(authorityPaths.search(matterId, text))),
    enabled: text !== "",
    placeholderData: keepPreviousData,
  });
}

/** One decision with its opinions; the previous decision stays while the next loads. */
export function useAuthority(matterId: string, authorityId: string | null | undefined) {
  const id = authorityId ?? null;
  return useQuery({
    queryKey: authorityKeys.item(matterId, id),
    queryFn: async () => decodeAuthorityDetail(await apiGet(authorityPaths.item(matterId, id ?? ""))),
    enabled: id !== null && id !== "",
    placeholderData: keepPreviousData,
  });
}

export function useResearchFolders(matterId: string) {
  return useQuery({
    queryKey: authorityKeys.folders(matterId),
    queryFn: async () => authorityDecoders.folders(await apiGet(authorityPaths.folders(matterId))),
  });
}

/**
 * A folder read with the matter's authority list at once: an item naming a
 * listed authority takes the list's citation. A failed list read is ignored.
 */
export async function readResearchFolder(matterId: string, folderId: string): Promise<FolderDetail> {
  const [folder, list] = await Promise.all([
    apiGet(authorityPaths.folder(matterId, folderId)).then(authorityDecoders.folder),
    apiGet(authorityPaths.list(matterId))
      .then(authorityDecoders.list)
      .catch(() => null),
  ]);
  if (!list) return folder;
  const citations = new Map(list.items.map((row) => [row.id, row.citation]));
  return {
    ...folder,
    items: folder.items.map((item) =>
      item.authorityId !== null && citations.has(item.authorityId) ? { ...item, citation: citations.get(item.authorityId) ?? null } : item,
    ),
  };
}

export function useResearchFolder(matterId: string, folderId: string) {
  return useQuery({
    queryKey: authorityKeys.folder(matterId, folderId),
    queryFn: () => readResearchFolder(matterId, folderId),
    enabled: folderId !== "",
  });
}

/** The matter's propositions with their authority links. */
export function useAuthorityPropositions(matterId: string) {
  return useQuery({
    queryKey: authorityKeys.propositions(matterId),
    queryFn: async () => authorityDecoders.propositions(await apiGet(authorityPaths.propositions(matterId))),
  });
}

export function useCitationMap(matterId: string) {
  return useQuery({
    queryKey: authorityKeys.map(matterId),
    queryFn: async () => authorityDecoders.map(await apiGet(authorityPaths.map(matterId))),
  });
}
