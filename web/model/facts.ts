// Facts with their evidence and witness links, issues, and contradictions.

import { FactEvidenceRef, FactWitnessRef } from "./claims";
import {
  CodeRef,
  ContradictionStatus,
  cursorMaxLength,
  cursorPage,
  FactStatus,
  IssueStatus,
  itemList,
  KnowledgeBasis,
  LinkRelation,
  NameRef,
  Severity,
  SourceRef,
} from "./common";
import {
  boolean,
  enumeration,
  extend,
  integer,
  isoDate,
  isoDateTime,
  list,
  nullable,
  number,
  object,
  optional,
  optionalNullable,
  queryInteger,
  strict,
  text,
  trimmed,
  withDefault,
  type Infer,
  type Input,
} from "./schema";

export const IssueKind = enumeration(
  ["POSSIBLE_PLEADING_ISSUE", "PRIVILEGE", "PERSONAL_DATA", "MEDICAL", "AUTHENTICATION", "IDENTITY", "DAMAGES", "PRODUCTION", "OTHER"],
  { fallback: "OTHER" },
);
export type IssueKind = Infer<typeof IssueKind>;

export const FactSummary = object({
  id: text(),
  code: text(),
  statement: text(),
  status: FactStatus,
  occurredAt: nullable(isoDateTime()),
  dateNote: nullable(text()),
  /** Numbers of the counts the fact serves. */
  counts: list(integer()),
  elementIds: list(text()),
  /** Pleading paragraphs that allege it. */
  paragraphs: list(text()),
  evidence: list(FactEvidenceRef),
  witnesses: list(FactWitnessRef),
  /** An amount the fact states, as exact decimal text. */
  amount: nullable(text()),
  currency: nullable(text()),
});
export type FactSummary = Infer<typeof FactSummary>;

export const FactListQuery = object({
  cursor: optional(text({ max: cursorMaxLength })),
  limit: withDefault(queryInteger({ min: 1, max: 500 }), 200),
  status: optional(FactStatus),
  q: optional(text({ max: 200 })),
  /** "1": only facts without supporting links. */
  unsupported: optional(enumeration(["1"])),
});
export type FactListQuery = Input<typeof FactListQuery>;

export const FactPage = cursorPage(FactSummary);
export type FactPage = Infer<typeof FactPage>;

export const FactDetail = extend(FactSummary, {
  version: text(),
  attorneyNotes: nullable(text()),
  entities: list(text()),
  createdAt: isoDateTime(),
  evidenceLinks: list(
    object({
      /** The evidence id. */
      id: text(),
      linkId: text(),
      code: text(),
      title: text(),
      relation: LinkRelation,
      pinCite: nullable(text()),
      note: nullable(text()),
      confirmed: boolean(),
      aiConfidence: nullable(number()),
    }),
  ),
  allegations: list(object({ id: text(), pleading: text(), paragraph: text(), text: text() })),
  elements: list(object({ id: text(), countNumber: integer(), countTitle: text(), ordinal: integer(), title: text() })),
  gaps: list(object({ id: text(), title: text(), severity: Severity })),
  contradictions: list(CodeRef),
});
export type FactDetail = Infer<typeof FactDetail>;

/** The most characters a fact's statement may hold. */
export const factStatementMax = 4000;

export const FactCreate = strict({
  statement: trimmed(1, factStatementMax),
  status: withDefault(FactStatus, "ALLEGED"),
  occurredAt: optionalNullable(isoDate()),
  attorneyNotes: optionalNullable(text({ max: 8000 })),
  elementId: optionalNullable(text({ max: 40 })),
  countNumber: optionalNullable(integer()),
  /** The pleading paragraph the fact comes from. */
  paragraphId: optionalNullable(text({ max: 40 })),
});
export type FactCreate = Input<typeof FactCreate>;

export const FactPatch = strict({
  ifVersion: optional(text({ max: 40 })),
  statement: optional(trimmed(1, factStatementMax)),
  status: optional(FactStatus),
  occurredAt: optionalNullable(isoDate()),
  dateNote: optionalNullable(text({ max: 200 })),
  attorneyNotes: optionalNullable(text({ max: 8000 })),
});
export type FactPatch = Input<typeof FactPatch>;

export const FactEvidenceLinkCreate = object({
  evidenceId: text({ max: 40 }),
  relation: withDefault(LinkRelation, "SUPPORTS"),
  pinCite: optionalNullable(text({ max: 80 })),
  note: optionalNullable(text({ max: 2000 })),
});
export type FactEvidenceLinkCreate = Input<typeof FactEvidenceLinkCreate>;

export const FactEvidenceLink = object({
  linkId: text(),
  evidenceId: text(),
  code: text(),
  relation: LinkRelation,
  pinCite: nullable(text()),
  note: nullable(text()),
  confirmed: boolean(),
});
export type FactEvidenceLink = Infer<typeof FactEvidenceLink>;

export const FactWitnessLinkCreate = object({
  personId: text({ max: 40 }),
  relation: withDefault(LinkRelation, "SUPPORTS"),
  basis: withDefault(KnowledgeBasis, "UNKNOWN"),
  note: optionalNullable(text({ max: 2000 })),
});
export type FactWitnessLinkCreate = Input<typeof FactWitnessLinkCreate>;

export const FactWitnessLink = object({
  linkId: text(),
  personId: text(),
  name: text(),
  relation: LinkRelation,
  basis: KnowledgeBasis,
  note: nullable(text()),
  confirmed: boolean(),
});
export type FactWitnessLink = Infer<typeof FactWitnessLink>;

export const IssueSummary = object({
  id: text(),
  code: text(),
  kind: IssueKind,
  /** The kind of record the issue is about. */
  entityType: text(),
  entityId: nullable(text()),
  entityLabel: nullable(text()),
  countNumber: nullable(integer()),
  title: text(),
  severity: Severity,
  status: IssueStatus,
  raisedBy: text(),
  createdAt: isoDateTime(),
});
export type IssueSummary = Infer<typeof IssueSummary>;

export const IssueListQuery = object({ status: optional(IssueStatus) });
export type IssueListQuery = Input<typeof IssueListQuery>;

export const IssueList = itemList(IssueSummary);
export type IssueList = Infer<typeof IssueList>;

export const IssueDetail = extend(IssueSummary, {
  note: text(),
  resolution: nullable(text()),
  resolvedBy: nullable(text()),
  resolvedAt: nullable(isoDateTime()),
});
export type IssueDetail = Infer<typeof IssueDetail>;

export const IssueCreate = object({
  title: trimmed(1, 300),
  note: optional(text({ max: 4000 })),
  kind: withDefault(IssueKind, "OTHER"),
  severity: withDefault(Severity, "MEDIUM"),
});
export type IssueCreate = Input<typeof IssueCreate>;

export const IssuePatch = strict({
  status: IssueStatus,
  resolution: optionalNullable(text({ max: 4000 })),
});
export type IssuePatch = Input<typeof IssuePatch>;

export const ContradictionSummary = object({
  id: text(),
  code: text(),
  statementA: text(),
  statementB: text(),
  severity: Severity,
  status: ContradictionStatus,
  people: list(NameRef),
  createdAt: isoDateTime(),
});
export type ContradictionSummary = Infer<typeof ContradictionSummary>;

export const ContradictionListQuery = object({ status: optional(ContradictionStatus) });
export type ContradictionListQuery = Input<typeof ContradictionListQuery>;

export const ContradictionList = itemList(ContradictionSummary);
export type ContradictionList = Infer<typeof ContradictionList>;

export const ContradictionDetail = extend(ContradictionSummary, {
  /** Where each statement comes from. */
  sourcesA: list(SourceRef),
  sourcesB: list(SourceRef),
  whyConflict: text(),
  innocentExplanation: nullable(text()),
  attorneyNote: nullable(text()),
  resolvedBy: nullable(text()),
  resolvedAt: nullable(isoDateTime()),
  foundByAgent: boolean(),
  facts: list(CodeRef),
});
export type ContradictionDetail = Infer<typeof ContradictionDetail>;

export const ContradictionPatch = strict({
  status: ContradictionStatus,
  attorneyNote: optionalNullable(text({ max: 4000 })),
});
export type ContradictionPatch = Input<typeof ContradictionPatch>;
