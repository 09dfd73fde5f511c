// Counts (addressed by their number), their elements, and gaps.

import {
  CodeRef,
  DisclosureStatus,
  ElementStatus,
  FactStatus,
  IssueStatus,
  KnowledgeBasis,
  LabelRef,
  LinkRelation,
  NameRef,
  Severity,
  itemList,
} from "./common";
import {
  boolean,
  enumeration,
  extend,
  integer,
  isoDateTime,
  list,
  map,
  nullable,
  object,
  optional,
  optionalNullable,
  partial,
  strict,
  text,
  trimmed,
  withDefault,
  type Infer,
  type Input,
} from "./schema";

export const ElementSource = enumeration(["PLEADING", "ATTORNEY", "AI_SUGGESTED"]);
export type ElementSource = Infer<typeof ElementSource>;

export const GapKind = enumeration(
  [
    "MISSING_EVIDENCE",
    "MISSING_WITNESS_CONFIRMATION",
    "MISSING_CONTACT_INFORMATION",
    "UNSUPPORTED_ALLEGATION",
    "UNAUTHENTICATED_EVIDENCE",
    "MISSING_REFERENCED_DOCUMENT",
    "UNDOCUMENTED_DAMAGES",
    "IDENTITY_UNRESOLVED",
    "MISSING_TRANSACTION_LINK",
    "CONTRADICTION",
    "OTHER",
  ],
  { fallback: "OTHER" },
);
export type GapKind = Infer<typeof GapKind>;

/** The support colour of a count or of the case (the dashboard's ReadinessBand). */
export const ReadinessBand = enumeration(["green", "amber", "red", "empty"], { fallback: "empty" });
export type ReadinessBand = Infer<typeof ReadinessBand>;

export const CountSummary = object({
  id: text(),
  /** The count's number: its address in paths. */
  number: integer(),
  title: text(),
  claimText: text(),
  assertedBy: list(text()),
  assertedAgainst: list(text()),
  paragraphs: list(text()),
  alternativeTo: nullable(integer()),
  elementCount: integer(),
  elementsSupported: integer(),
  statuses: map(ElementStatus, integer()),
  band: ReadinessBand,
  allegationCount: integer(),
  factCount: integer(),
  evidenceCount: integer(),
  witnessCount: integer(),
  evidenceViaFacts: integer(),
  witnessesViaFacts: integer(),
  openGaps: integer(),
  assessment: nullable(ElementStatus),
});
export type CountSummary = Infer<typeof CountSummary>;

export const CountList = itemList(CountSummary);
export type CountList = Infer<typeof CountList>;

export const ElementSummary = object({
  id: text(),
  countNumber: integer(),
  countTitle: text(),
  /** Position within the count. */
  ordinal: integer(),
  title: text(),
  statement: text(),
  source: ElementSource,
  status: ElementStatus,
  allegationCount: integer(),
  factCount: integer(),
  evidenceCount: integer(),
  witnessCount: integer(),
  gapCount: integer(),
  supportLevel: integer(),
});
export type ElementSummary = Infer<typeof ElementSummary>;

export const ElementList = itemList(ElementSummary);
export type ElementList = Infer<typeof ElementList>;

export const ElementDetail = extend(ElementSummary, {
  attorneyAssessment: nullable(text()),
  assessedBy: nullable(text()),
  assessedAt: nullable(isoDateTime()),
  aiSuggestedStatus: nullable(ElementStatus),
  confirmedBy: nullable(text()),
  confirmedAt: nullable(isoDateTime()),
  aiAnalysis: nullable(text()),
  authenticationNote: nullable(text()),
  allegationIds: list(text()),
  factIds: list(text()),
  witnessIds: list(text()),
  evidenceIds: list(text()),
  gapIds: list(text()),
});
export type ElementDetail = Infer<typeof ElementDetail>;

/** Evidence linked to a fact: `CodeRef` plus the link. */
export const FactEvidenceRef = extend(CodeRef, { relation: LinkRelation, linkId: text() });
export type FactEvidenceRef = Infer<typeof FactEvidenceRef>;

/** A witness linked to a fact: `NameRef` plus the link. */
export const FactWitnessRef = extend(NameRef, { basis: KnowledgeBasis, relation: LinkRelation, linkId: text() });
export type FactWitnessRef = Infer<typeof FactWitnessRef>;

export const CountAllegation = object({
  id: text(),
  pleading: text(),
  filedAt: nullable(isoDateTime()),
  paragraph: text(),
  page: nullable(integer()),
  text: text(),
  factIds: list(text()),
  elementIds: list(text()),
});
export type CountAllegation = Infer<typeof CountAllegation>;

export const CountFact = object({
  id: text(),
  code: text(),
  statement: text(),
  status: FactStatus,
  elementIds: list(text()),
  evidence: list(FactEvidenceRef),
  witnesses: list(FactWitnessRef),
});
export type CountFact = Infer<typeof CountFact>;

export const CountEvidence = object({
  id: text(),
  code: text(),
  title: text(),
  dateCreated: nullable(isoDateTime()),
  attached: boolean(),
  relation: nullable(LinkRelation),
  elementIds: list(text()),
  factIds: list(text()),
});
export type CountEvidence = Infer<typeof CountEvidence>;

export const CountWitness = object({
  id: text(),
  name: text(),
  role: nullable(text()),
  designations: list(text()),
  disclosureStatus: DisclosureStatus,
  factIds: list(text()),
  elementIds: list(text()),
});
export type CountWitness = Infer<typeof CountWitness>;

export const Gap = object({
  id: text(),
  kind: GapKind,
  title: text(),
  description: text(),
  suggestedAction: nullable(text()),
  severity: Severity,
  status: IssueStatus,
  aiGenerated: boolean(),
  countNumber: nullable(integer()),
  elementId: nullable(text()),
  factId: nullable(text()),
  personId: nullable(text()),
  createdAt: isoDateTime(),
});
export type Gap = Infer<typeof Gap>;

export const CountDetail = extend(CountSummary, {
  theory: nullable(text()),
  notes: nullable(text()),
  elements: list(ElementDetail),
  allegations: list(CountAllegation),
  facts: list(CountFact),
  evidence: list(CountEvidence),
  witnesses: list(CountWitness),
  gaps: list(Gap),
});
export type CountDetail = Infer<typeof CountDetail>;

export const CountPatch = strict({
  title: optional(trimmed(1, 300)),
  claimText: optional(trimmed(1, 8000)),
  theory: optionalNullable(text({ max: 8000 })),
  notes: optionalNullable(text({ max: 8000 })),
});
export type CountPatch = Input<typeof CountPatch>;

export const ElementPatch = strict({
  status: optional(ElementStatus),
  attorneyAssessment: optionalNullable(text({ max: 8000 })),
});
export type ElementPatch = Input<typeof ElementPatch>;

/** A row of the gaps list: what the gap is about, by reference. */
export const GapRow = extend(Gap, {
  count: nullable(LabelRef),
  element: nullable(LabelRef),
  fact: nullable(LabelRef),
  person: nullable(LabelRef),
  assignee: nullable(text()),
  resolvedAt: nullable(isoDateTime()),
});
export type GapRow = Infer<typeof GapRow>;

export const GapList = itemList(GapRow);
export type GapList = Infer<typeof GapList>;

/** Without `status` the list holds the gaps not yet resolved or set aside. */
export const GapListQuery = object({ status: optional(IssueStatus), kind: optional(GapKind) });
export type GapListQuery = Input<typeof GapListQuery>;

export const GapCreate = strict({
  kind: withDefault(GapKind, "OTHER"),
  title: trimmed(1, 300),
  description: trimmed(1, 8000),
  suggestedAction: optionalNullable(text({ max: 4000 })),
  severity: withDefault(Severity, "MEDIUM"),
  countNumber: optionalNullable(integer()),
  elementId: optionalNullable(text({ max: 40 })),
  factId: optionalNullable(text({ max: 40 })),
  personId: optionalNullable(text({ max: 40 })),
});
export type GapCreate = Input<typeof GapCreate>;

export const GapPatch = extend(partial(GapCreate), { status: optional(IssueStatus) });
export type GapPatch = Input<typeof GapPatch>;
