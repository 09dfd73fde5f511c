// Productions (sets of evidence handed to the other side, with Bates numbers,
// withheld items and the privilege log) and pleadings (filed papers split
// into numbered paragraphs, with the answers that meet them and their links
// to counts and facts).

import { EvidenceType, FactStatus, itemList, LabelRef, NumberRef, Privilege, ProductionStatus } from "./common";
import {
  anyJson,
  boolean,
  enumeration,
  extend,
  integer,
  isoDate,
  isoDateTime,
  list,
  literal,
  nullable,
  object,
  oneOf,
  optionalNullable,
  strict,
  text,
  trimmed,
  withDefault,
  type Infer,
  type Input,
} from "./schema";

export const PleadingKind = enumeration(
  ["COMPLAINT", "ANSWER", "COUNTERCLAIM", "THIRD_PARTY_COMPLAINT", "REPLY", "AMENDED_PLEADING", "MOTION", "OTHER"],
  { fallback: "OTHER" },
);
export type PleadingKind = Infer<typeof PleadingKind>;

export const ResponseKind = enumeration(["ADMITTED", "DENIED", "PARTIAL", "LACKS_KNOWLEDGE", "NO_RESPONSE_REQUIRED", "UNCLEAR"], {
  fallback: "UNCLEAR",
});
export type ResponseKind = Infer<typeof ResponseKind>;

// ---------------------------------------------------------------------------
// Productions

export const ProductionSummary = object({
  id: text(),
  name: text(),
  recipient: nullable(text()),
  /** Null until produced. */
  producedAt: nullable(isoDateTime()),
  batesBegin: nullable(text()),
  batesEnd: nullable(text()),
  documents: integer(),
  pages: integer(),
  withheld: integer(),
});
export type ProductionSummary = Infer<typeof ProductionSummary>;

export const ProductionList = itemList(ProductionSummary);
export type ProductionList = Infer<typeof ProductionList>;

export const ProductionItem = object({
  id: text(),
  evidenceId: text(),
  code: text(),
  description: text(),
  privilege: Privilege,
  custodian: nullable(text()),
  dateCreated: nullable(isoDateTime()),
  type: EvidenceType,
  pages: nullable(integer()),
  batesBegin: nullable(text()),
  batesEnd: nullable(text()),
  withheld: boolean(),
});
export type ProductionItem = Infer<typeof ProductionItem>;

export const PrivilegeLogEntry = object({
  id: text(),
  evidenceId: text(),
  code: text(),
  bates: nullable(text()),
  dateCreated: nullable(isoDateTime()),
  privilege: Privilege,
  description: nullable(text()),
});
export type PrivilegeLogEntry = Infer<typeof PrivilegeLogEntry>;

export const ProductionDetail = extend(ProductionSummary, {
  notes: nullable(text()),
  items: list(ProductionItem),
  privilegeLog: list(PrivilegeLogEntry),
});
export type ProductionDetail = Infer<typeof ProductionDetail>;

export const ProductionCreate = strict({
  name: trimmed(1, 300),
  recipient: optionalNullable(text({ max: 300 })),
  notes: optionalNullable(text({ max: 4000 })),
});
export type ProductionCreate = Input<typeof ProductionCreate>;

export const ProductionItemsAdd = strict({ evidenceIds: list(text({ max: 40 }), { min: 1, max: 2000 }) });
export type ProductionItemsAdd = Input<typeof ProductionItemsAdd>;

/** Withheld and logged with a reason, or released. */
export const WithholdingUpdate = oneOf(
  [strict({ withheld: literal(true), logReason: trimmed(1, 4000) }), strict({ withheld: literal(false) })],
  { discriminator: "withheld" },
);
export type WithholdingUpdate = Input<typeof WithholdingUpdate>;

/** A privilege-log entry's changed fields; the service owns their shape. */
export const PrivilegeLogPatch = anyJson();

/** Bates numbers are `prefix` and the running number with at least `width` digits, from `start`. */
export const BatesAssignment = strict({
  prefix: withDefault(text({ max: 40 }), ""),
  width: withDefault(integer({ min: 1, max: 12 }), 6),
  start: integer({ min: 1, max: 999_999_999_999 }),
});
export type BatesAssignment = Input<typeof BatesAssignment>;

export const ProductionProduced = strict({ producedAt: optionalNullable(isoDate()) });
export type ProductionProduced = Input<typeof ProductionProduced>;

// ---------------------------------------------------------------------------
// Pleadings

export const PleadingSummary = object({
  id: text(),
  title: text(),
  kind: PleadingKind,
  filedAt: nullable(isoDateTime()),
  court: nullable(text()),
  docketNo: nullable(text()),
  paragraphs: integer(),
  /** The pleading it answers. */
  respondsTo: nullable(LabelRef),
  /** The pleading's file in evidence. */
  evidenceId: nullable(text()),
});
export type PleadingSummary = Infer<typeof PleadingSummary>;

export const PleadingList = itemList(PleadingSummary);
export type PleadingList = Infer<typeof PleadingList>;

export const ParagraphResponse = object({
  kind: ResponseKind,
  confirmed: boolean(),
  /** The answering pleading. */
  pleading: LabelRef,
  number: nullable(text()),
  text: nullable(text()),
  note: nullable(text()),
});
export type ParagraphResponse = Infer<typeof ParagraphResponse>;

export const PleadingParagraph = object({
  id: text(),
  /** As printed. */
  number: text(),
  ordinal: integer(),
  page: nullable(integer()),
  text: text(),
  /** An affirmative defense. */
  defense: boolean(),
  counts: list(NumberRef),
  facts: list(LabelRef),
  responses: list(ParagraphResponse),
  /** The paragraph this one answers. */
  answers: nullable(object({ pleading: LabelRef, number: text() })),
});
export type PleadingParagraph = Infer<typeof PleadingParagraph>;

export const PleadingDetail = extend(PleadingSummary, {
  notes: nullable(text()),
  paragraphList: list(PleadingParagraph),
});
export type PleadingDetail = Infer<typeof PleadingDetail>;

export const MatrixRow = object({
  id: text(),
  code: text(),
  statement: text(),
  status: FactStatus,
  paragraphs: list(object({ id: text(), number: text() })),
  counts: list(integer()),
  elements: list(object({ id: text(), title: text(), countNumber: integer() })),
  supporting: list(LabelRef),
  contrary: list(LabelRef),
  witnesses: list(LabelRef),
  authenticated: boolean(),
  disclosure: list(ProductionStatus),
  openGaps: integer(),
  timelineEvents: integer(),
});
export type MatrixRow = Infer<typeof MatrixRow>;

export const PleadingMatrix = object({ items: list(MatrixRow), total: integer(), paragraphsWithoutFacts: integer() });
export type PleadingMatrix = Infer<typeof PleadingMatrix>;

/** How an answer met an allegation: a ResponseKind, or NOT_ANSWERED when no answer met it. */
export const ResponseRowKind = enumeration(
  ["ADMITTED", "DENIED", "PARTIAL", "LACKS_KNOWLEDGE", "NO_RESPONSE_REQUIRED", "UNCLEAR", "NOT_ANSWERED"],
  { fallback: "UNCLEAR" },
);
export type ResponseRowKind = Infer<typeof ResponseRowKind>;

const paragraphText = object({ id: text(), number: text(), text: text() });

export const ResponseRow = object({
  answer: LabelRef,
  complaint: LabelRef,
  allegation: paragraphText,
  response: nullable(paragraphText),
  /** A ResponseKind, or "NOT_ANSWERED" when no answer met the allegation. */
  kind: ResponseRowKind,
  confirmed: boolean(),
  note: nullable(text()),
});
export type ResponseRow = Infer<typeof ResponseRow>;

export const ResponseMatrix = object({
  items: list(ResponseRow),
  total: integer(),
  defenses: list(object({ answer: LabelRef, id: text(), number: text(), text: text() })),
});
export type ResponseMatrix = Infer<typeof ResponseMatrix>;

export const ResponseConfirmation = strict({
  answerId: text({ max: 40 }),
  kind: ResponseKind,
  note: optionalNullable(text({ max: 4000 })),
});
export type ResponseConfirmation = Input<typeof ResponseConfirmation>;

/** Sent as the query of the DELETE that removes a confirmation. */
export const ResponseUnconfirm = object({ answerId: text({ max: 40 }) });
export type ResponseUnconfirm = Input<typeof ResponseUnconfirm>;

export const CountNumberBody = strict({ countNumber: integer() });
export type CountNumberBody = Input<typeof CountNumberBody>;

export const FactIdBody = strict({ factId: text({ max: 40 }) });
export type FactIdBody = Input<typeof FactIdBody>;
