// The proof of a matter: timeline events, transactions, damages with their
// calculation inputs, and the case graph. Amounts are exact decimal text.

import { itemList, LabelRef, LinkRelation, NumberRef } from "./common";
import {
  boolean,
  enumeration,
  exactDecimal,
  integer,
  isoDate,
  isoDateTime,
  list,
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

export const DatePrecision = enumeration(["EXACT", "DAY", "MONTH", "YEAR", "UNKNOWN"], { fallback: "UNKNOWN" });
export type DatePrecision = Infer<typeof DatePrecision>;

export const TransactionKind = enumeration(
  [
    "FIAT_WIRE",
    "FIAT_ACH",
    "FIAT_CHECK",
    "INTERNAL_TRANSFER",
    "CRYPTO",
    "TOKEN_TRANSFER",
    "NODE_PURCHASE",
    "EQUITY",
    "LOAN",
    "GRANT",
    "COMMISSION",
    "OTHER",
  ],
  { fallback: "OTHER" },
);
export type TransactionKind = Infer<typeof TransactionKind>;

export const TransactionStatus = enumeration(["DOCUMENTED", "ASSERTED", "UNVERIFIED", "MISSING_LINK"], { fallback: "UNVERIFIED" });
export type TransactionStatus = Infer<typeof TransactionStatus>;

export const DamageCategory = enumeration(
  [
    "UNPAID_LOANS",
    "INTEREST",
    "LATE_FEES",
    "ASSET_VALUE",
    "EQUITY_VALUE",
    "LOST_BUSINESS",
    "LOST_REVENUE",
    "REPUTATIONAL",
    "COMPANY_DERIVATIVE",
    "FIDUCIARY_DUTY",
    "DEFAMATION",
    "LEGAL_EXPENSES",
    "OTHER",
  ],
  { fallback: "OTHER" },
);
export type DamageCategory = Infer<typeof DamageCategory>;

export const CaseGraphNodeKind = enumeration(["PERSON", "EVIDENCE", "FACT", "COUNT"]);
export type CaseGraphNodeKind = Infer<typeof CaseGraphNodeKind>;

/** The item kind a node opens. */
export const CaseGraphRefKind = enumeration(["witness", "evidence", "fact", "count"]);
export type CaseGraphRefKind = Infer<typeof CaseGraphRefKind>;

// ---------------------------------------------------------------------------
// Replies

export const TimelineEvent = object({
  id: text(),
  occurredAt: nullable(isoDateTime()),
  endAt: nullable(isoDateTime()),
  /** How exact `occurredAt` is. */
  precision: DatePrecision,
  /** The date as shown, at its precision. */
  displayDate: text(),
  title: text(),
  description: nullable(text()),
  sourceNote: nullable(text()),
  aiGenerated: boolean(),
  confirmed: boolean(),
  /** Other dates that sources give for the event. */
  dateConflicts: list(
    object({ displayDate: text(), sources: list(object({ kind: text(), id: text(), label: text() })) }),
  ),
  counts: list(NumberRef),
  facts: list(LabelRef),
  people: list(LabelRef),
  evidence: list(LabelRef),
  transactions: list(LabelRef),
});
export type TimelineEvent = Infer<typeof TimelineEvent>;

export const TimelineEventList = itemList(TimelineEvent);
export type TimelineEventList = Infer<typeof TimelineEventList>;

export const Transaction = object({
  id: text(),
  code: text(),
  kind: TransactionKind,
  occurredAt: nullable(isoDateTime()),
  dateNote: nullable(text()),
  /** Exact decimal text, up to 8 places. */
  amount: nullable(text()),
  convertedAmount: nullable(text()),
  currency: nullable(text()),
  convertedCurrency: nullable(text()),
  /** A person of the matter, or free text. */
  senderId: nullable(text()),
  senderText: nullable(text()),
  receiverId: nullable(text()),
  receiverText: nullable(text()),
  senderWallet: nullable(text()),
  receiverWallet: nullable(text()),
  txHash: nullable(text()),
  chain: nullable(text()),
  exchange: nullable(text()),
  bank: nullable(text()),
  accountRef: nullable(text()),
  purpose: nullable(text()),
  status: TransactionStatus,
  notes: nullable(text()),
  evidence: list(LabelRef),
  facts: list(LabelRef),
  people: list(LabelRef),
  counts: list(NumberRef),
  version: text(),
});
export type Transaction = Infer<typeof Transaction>;

export const TransactionList = itemList(Transaction);
export type TransactionList = Infer<typeof TransactionList>;

export const DamageInput = object({
  ordinal: integer(),
  label: text(),
  value: text(),
  unit: nullable(text()),
  evidence: nullable(LabelRef),
  note: nullable(text()),
});
export type DamageInput = Infer<typeof DamageInput>;

export const Damage = object({
  id: text(),
  code: text(),
  category: DamageCategory,
  claimantId: nullable(text()),
  claimantText: nullable(text()),
  theory: text(),
  calculation: nullable(text()),
  formula: nullable(text()),
  /** Exact decimal text, up to 2 places. */
  amountClaimed: nullable(text()),
  amountMin: nullable(text()),
  amountMax: nullable(text()),
  currency: text(),
  calculatedAt: nullable(isoDateTime()),
  assumptions: nullable(text()),
  expertNeeded: boolean(),
  attorneyApproved: boolean(),
  disclosureReady: boolean(),
  notes: nullable(text()),
  counts: list(NumberRef),
  evidence: list(LabelRef),
  witnesses: list(LabelRef),
  /** The inputs of the formula, by `ordinal`. */
  inputs: list(DamageInput),
  version: text(),
});
export type Damage = Infer<typeof Damage>;

export const DamageList = itemList(Damage);
export type DamageList = Infer<typeof DamageList>;

export const CaseGraphNode = object({
  id: text(),
  kind: CaseGraphNodeKind,
  label: text(),
  sublabel: nullable(text()),
  ref: object({ kind: CaseGraphRefKind, id: text() }),
});
export type CaseGraphNode = Infer<typeof CaseGraphNode>;

export const CaseGraphEdge = object({ from: text(), to: text(), relation: LinkRelation, label: nullable(text()) });
export type CaseGraphEdge = Infer<typeof CaseGraphEdge>;

export const CaseGraphData = object({ nodes: list(CaseGraphNode), edges: list(CaseGraphEdge) });
export type CaseGraphData = Infer<typeof CaseGraphData>;

// ---------------------------------------------------------------------------
// Bodies

/** Evidence codes; one that names no item of the matter fails the body with `unknown_evidence`. */
export const EvidenceCodeList = list(trimmed(1, 60), { max: 500 });

/** Text of at most `max` characters, optional and nullable. */
function optionalText(max: number) {
  return optionalNullable(text({ max }));
}

const timelineEventFields = {
  occurredAt: optionalNullable(isoDate()),
  precision: optional(DatePrecision),
  title: trimmed(1, 500),
  description: optionalText(8000),
  sourceNote: optionalText(2000),
  confirmed: optional(boolean()),
  evidenceCodes: optional(EvidenceCodeList),
  peopleIds: optional(list(text({ max: 40 }), { max: 500 })),
};

export const TimelineEventCreate = strict(timelineEventFields);
export type TimelineEventCreate = Input<typeof TimelineEventCreate>;

export const TimelineEventPatch = strict({ ...timelineEventFields, title: optional(trimmed(1, 500)) });
export type TimelineEventPatch = Input<typeof TimelineEventPatch>;

const transactionFields = {
  kind: TransactionKind,
  status: TransactionStatus,
  occurredAt: optionalNullable(isoDate()),
  dateNote: optionalText(500),
  amount: optionalNullable(exactDecimal(8)),
  convertedAmount: optionalNullable(exactDecimal(8)),
  currency: optionalText(20),
  convertedCurrency: optionalText(20),
  senderText: optionalText(500),
  receiverText: optionalText(500),
  senderWallet: optionalText(200),
  receiverWallet: optionalText(200),
  txHash: optionalText(200),
  exchange: optionalText(200),
  bank: optionalText(200),
  accountRef: optionalText(200),
  chain: optionalText(100),
  purpose: optionalText(2000),
  notes: optionalText(8000),
  evidenceCodes: optional(EvidenceCodeList),
};

export const TransactionCreate = strict(transactionFields);
export type TransactionCreate = Input<typeof TransactionCreate>;

export const TransactionPatch = strict({
  ...transactionFields,
  kind: optional(TransactionKind),
  status: optional(TransactionStatus),
  ifVersion: optional(text({ max: 40 })),
});
export type TransactionPatch = Input<typeof TransactionPatch>;

const countNumbers = list(integer(), { max: 200 });

export const DamageCreate = strict({
  category: DamageCategory,
  theory: trimmed(1, 8000),
  claimantId: optionalNullable(text({ max: 40 })),
  claimantText: optionalText(500),
  countNumbers: withDefault(countNumbers, []),
  expertNeeded: withDefault(boolean(), false),
  notes: optionalText(8000),
});
export type DamageCreate = Input<typeof DamageCreate>;

export const DamagePatch = strict({
  ifVersion: optional(text({ max: 40 })),
  theory: optional(trimmed(1, 8000)),
  calculation: optionalText(8000),
  assumptions: optionalText(8000),
  notes: optionalText(8000),
  formula: optionalText(2000),
  amountClaimed: optionalNullable(exactDecimal(2)),
  amountMin: optionalNullable(exactDecimal(2)),
  amountMax: optionalNullable(exactDecimal(2)),
  expertNeeded: optional(boolean()),
  countNumbers: optional(countNumbers),
});
export type DamagePatch = Input<typeof DamagePatch>;

const damageInputFields = {
  label: trimmed(1, 300),
  value: trimmed(1, 300),
  unit: optionalText(60),
  evidenceCode: optionalNullable(text({ trim: true, max: 60 })),
  note: optionalText(2000),
};

export const DamageInputCreate = strict({ ...damageInputFields, ordinal: optional(integer({ min: 1, max: 10000 })) });
export type DamageInputCreate = Input<typeof DamageInputCreate>;

export const DamageInputPatch = partial(strict(damageInputFields));
export type DamageInputPatch = Input<typeof DamageInputPatch>;

/** Both flags always travel: approving keeps the current `disclosureReady`. */
export const DamageApprovalBody = strict({ attorneyApproved: boolean(), disclosureReady: boolean() });
export type DamageApprovalBody = Input<typeof DamageApprovalBody>;
