// Legal authority attached to a matter: the list, the case-law search, the
// reader with its opinions, folders of saved items, propositions linked to
// authorities, and the citation map.

import { itemList, numberedPage } from "./common";
import {
  anyJson,
  anyObject,
  boolean,
  enumeration,
  extend,
  integer,
  isoDateTime,
  list,
  nullable,
  object,
  optional,
  optionalNullable,
  partial,
  queryInteger,
  strict,
  text,
  trimmed,
  withDefault,
  type Infer,
  type Input,
  type Schema,
} from "./schema";

export const AuthorityType = enumeration(
  ["CASE", "STATUTE", "REGULATION", "COURT_RULE", "CONSTITUTION", "ADMINISTRATIVE", "SECONDARY", "OTHER"],
  { fallback: "OTHER" },
);
export type AuthorityType = Infer<typeof AuthorityType>;

export const AuthorityRelation = enumeration(
  ["SUPPORTS", "CONTRADICTS", "DISTINGUISHES", "DEFINES_STANDARD", "PROVIDES_RULE", "BACKGROUND", "OTHER"],
  { fallback: "OTHER" },
);
export type AuthorityRelation = Infer<typeof AuthorityRelation>;

export const FolderVisibility = enumeration(["PRIVATE", "TEAM", "ATTORNEYS", "CLIENT_SHARED"]);
export type FolderVisibility = Infer<typeof FolderVisibility>;

/** What a body may set: sharing with the client is done on the web. */
export const FolderVisibilityChoice = enumeration(["TEAM", "ATTORNEYS", "PRIVATE"]);
export type FolderVisibilityChoice = Infer<typeof FolderVisibilityChoice>;

/** How much the authority binds the matter's court. */
export const AuthorityWeight = enumeration(["controlling", "potentially", "persuasive", "outside", "unknown"], { fallback: "unknown" });
export type AuthorityWeight = Infer<typeof AuthorityWeight>;

export const AuthoritySearchMode = enumeration(["keywords", "citation", "party", "judge"]);
export type AuthoritySearchMode = Infer<typeof AuthoritySearchMode>;

export const AuthoritySearchScope = enumeration(["cases", "law", "all"]);
export type AuthoritySearchScope = Infer<typeof AuthoritySearchScope>;

export const FolderItemKind = enumeration(["AUTHORITY", "PASSAGE", "NOTE", "QUERY"]);
export type FolderItemKind = Infer<typeof FolderItemKind>;

export const PropositionStanding = enumeration(["NEEDS_AUTHORITY", "SUPPORTED", "CONTESTED"]);
export type PropositionStanding = Infer<typeof PropositionStanding>;

// ---------------------------------------------------------------------------
// Replies

export const AuthorityStanding = object({ weight: AuthorityWeight, label: text(), detail: text() });
export type AuthorityStanding = Infer<typeof AuthorityStanding>;

export const AuthoritySummary = object({
  id: text(),
  type: AuthorityType,
  title: text(),
  shortTitle: nullable(text()),
  courtId: nullable(text()),
  court: nullable(text()),
  state: nullable(text()),
  decidedAt: nullable(isoDateTime()),
  citation: nullable(text()),
  fullCitation: text(),
  precedential: nullable(text()),
  standing: AuthorityStanding,
  citationCount: integer(),
});
export type AuthoritySummary = Infer<typeof AuthoritySummary>;

export const AuthorityList = itemList(AuthoritySummary);
export type AuthorityList = Infer<typeof AuthorityList>;

export const AuthoritySearchQuery = object({
  q: trimmed(1, 300),
  mode: withDefault(AuthoritySearchMode, "keywords"),
  type: withDefault(AuthoritySearchScope, "cases"),
  court: withDefault(text({ max: 40 }), "all"),
  from: optional(queryInteger({ min: 1700, max: 2100 })),
  to: optional(queryInteger({ min: 1700, max: 2100 })),
  published: optional(enumeration(["1"])),
  page: withDefault(queryInteger({ min: 1, max: 50 }), 1),
});
export type AuthoritySearchQuery = Input<typeof AuthoritySearchQuery>;

export const AuthorityHit = extend(AuthoritySummary, {
  relevance: integer(),
  excerpt: nullable(text()),
  reasons: list(text()),
  paragraph: nullable(integer()),
});
export type AuthorityHit = Infer<typeof AuthorityHit>;

export const AuthoritySearchResult = numberedPage(AuthorityHit);
export type AuthoritySearchResult = Infer<typeof AuthoritySearchResult>;

/** A one-line citation of another authority. */
export const CitingRef = object({ id: text(), title: text(), line: text() });
export type CitingRef = Infer<typeof CitingRef>;

/** A page marker: the character offset in the paragraph's text where a printed page begins, and its label. */
const PageMarker: Schema<[number, string], [number, string], "required"> = {
  kind: "pageMarker",
  presence: "required",
  check: (value) => value as [number, string],
  accepts: (value) => Array.isArray(value) && value.length === 2 && typeof value[0] === "number" && typeof value[1] === "string",
  decode: (value) => [(value as [number, string])[0], (value as [number, string])[1]],
  blank: () => [0, ""],
};

export const OpinionParagraph = object({ t: text(), p: optional(list(PageMarker)) });
export type OpinionParagraph = Infer<typeof OpinionParagraph>;

export const Opinion = object({
  id: text(),
  kind: text(),
  author: nullable(text()),
  perCuriam: boolean(),
  paragraphs: list(OpinionParagraph),
});
export type Opinion = Infer<typeof Opinion>;

export const AuthorityDetail = extend(AuthoritySummary, {
  fullTitle: nullable(text()),
  docketNumber: nullable(text()),
  judges: nullable(text()),
  disposition: nullable(text()),
  syllabus: nullable(text()),
  citations: list(object({ volume: text(), reporter: text(), page: text() })),
  opinions: list(Opinion),
  /** Authorities that cite this one. */
  citing: list(CitingRef),
  citingTotal: integer(),
  cites: list(CitingRef),
  parentheticals: list(object({ id: text(), text: text(), by: nullable(CitingRef) })),
  treatment: list(
    object({ propositionId: text(), proposition: text(), relation: AuthorityRelation, pinCite: nullable(text()) }),
  ),
  saved: list(object({ itemId: text(), folderId: text(), folderName: text(), kind: FolderItemKind, page: nullable(text()) })),
  /** Composer documents that cite it. */
  usedIn: list(object({ documentId: text(), title: text() })),
  dataAsOf: isoDateTime(),
});
export type AuthorityDetail = Infer<typeof AuthorityDetail>;

export const FolderSummary = object({
  id: text(),
  name: text(),
  visibility: FolderVisibility,
  createdBy: nullable(text()),
  createdAt: isoDateTime(),
  updatedAt: isoDateTime(),
  itemCount: integer(),
});
export type FolderSummary = Infer<typeof FolderSummary>;

export const FolderList = itemList(FolderSummary);
export type FolderList = Infer<typeof FolderList>;

export const FolderItem = object({
  id: text(),
  kind: FolderItemKind,
  authorityId: nullable(text()),
  title: nullable(text()),
  citation: nullable(text()),
  paragraph: nullable(integer()),
  page: nullable(text()),
  text: nullable(text()),
  note: nullable(text()),
  /** A saved search. */
  query: anyJson(),
  createdBy: nullable(text()),
  createdAt: isoDateTime(),
});
export type FolderItem = Infer<typeof FolderItem>;

export const FolderDetail = extend(FolderSummary, { items: list(FolderItem) });
export type FolderDetail = Infer<typeof FolderDetail>;

export const PropositionLink = object({
  id: text(),
  authorityId: text(),
  title: text(),
  citation: nullable(text()),
  relation: AuthorityRelation,
  pinCite: nullable(text()),
  weight: nullable(text()),
  aiSuggested: boolean(),
  verified: boolean(),
});
export type PropositionLink = Infer<typeof PropositionLink>;

export const Proposition = object({
  id: text(),
  text: text(),
  issue: nullable(text()),
  place: nullable(text()),
  standing: PropositionStanding,
  source: nullable(object({ documentId: text(), title: text() })),
  links: list(PropositionLink),
});
export type Proposition = Infer<typeof Proposition>;

export const PropositionList = itemList(Proposition);
export type PropositionList = Infer<typeof PropositionList>;

export const AuthorityMap = object({
  nodes: list(object({ id: text(), title: text(), court: nullable(text()), year: nullable(integer()), weight: AuthorityWeight })),
  edges: list(object({ from: text(), to: text() })),
});
export type AuthorityMap = Infer<typeof AuthorityMap>;

// ---------------------------------------------------------------------------
// Bodies

export const FolderCreate = strict({
  name: trimmed(1, 120),
  visibility: withDefault(FolderVisibilityChoice, "TEAM"),
});
export type FolderCreate = Input<typeof FolderCreate>;

export const FolderPatch = partial(FolderCreate);
export type FolderPatch = Input<typeof FolderPatch>;

export const FolderItemCreate = strict({
  authorityId: optionalNullable(text({ max: 40 })),
  opinionId: optionalNullable(text({ max: 40 })),
  paragraph: optionalNullable(integer()),
  page: optionalNullable(text({ max: 40 })),
  text: optionalNullable(text({ max: 5000 })),
  note: optionalNullable(text({ max: 5000 })),
  kind: optional(enumeration(["QUERY"])),
  /** A saved search. */
  query: optional(anyObject()),
});
export type FolderItemCreate = Input<typeof FolderItemCreate>;

export const PropositionCreate = strict({
  text: trimmed(10, 1000),
  issue: optionalNullable(text({ trim: true, max: 120 })),
  countId: optionalNullable(text({ max: 40 })),
  elementId: optionalNullable(text({ max: 40 })),
});
export type PropositionCreate = Input<typeof PropositionCreate>;

export const PropositionPatch = partial(PropositionCreate);
export type PropositionPatch = Input<typeof PropositionPatch>;

export const PropositionLinkCreate = strict({
  authorityId: text({ max: 40 }),
  relation: AuthorityRelation,
  pinCite: optionalNullable(text({ max: 40 })),
});
export type PropositionLinkCreate = Input<typeof PropositionLinkCreate>;

export const PropositionLinkPatch = strict({
  relation: optional(AuthorityRelation),
  pinCite: optionalNullable(text({ max: 40 })),
});
export type PropositionLinkPatch = Input<typeof PropositionLinkPatch>;

