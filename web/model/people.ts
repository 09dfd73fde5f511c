// People, witnesses (designations, knowledge, expected testimony, interview
// questions, contradictions) and affidavits.

import {
  CodeRef,
  ContradictionStatus,
  DisclosureStatus,
  EvidenceRef,
  FactStatus,
  itemList,
  KnowledgeBasis,
  LinkRelation,
  Privilege,
  SourceRef,
} from "./common";
import {
  anyJson,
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
  strict,
  text,
  trimmed,
  withDefault,
  type Infer,
  type Input,
} from "./schema";

export const AffidavitStatus = enumeration(["DRAFT", "SUBMITTED", "UNDER_REVIEW", "RETURNED_FOR_REVISION", "ACCEPTED", "SIGNED"]);
export type AffidavitStatus = Infer<typeof AffidavitStatus>;

export const TestimonyStatus = enumeration(["AI_DRAFT_UNCONFIRMED", "WITNESS_CONFIRMED", "ATTORNEY_APPROVED"]);
export type TestimonyStatus = Infer<typeof TestimonyStatus>;

export const PartyRole = enumeration([
  "PLAINTIFF",
  "DEFENDANT",
  "COUNTERCLAIMANT",
  "COUNTERDEFENDANT",
  "THIRD_PARTY_PLAINTIFF",
  "THIRD_PARTY_DEFENDANT",
  "NOMINAL",
  "NON_PARTY",
]);
export type PartyRole = Infer<typeof PartyRole>;

export const PartyKind = enumeration(["INDIVIDUAL", "ENTITY"]);
export type PartyKind = Infer<typeof PartyKind>;

/** The values are the display words themselves. */
export const WitnessDesignation = enumeration([
  "Fact witness",
  "Party witness",
  "Potential trial witness",
  "Adverse",
  "Custodian",
  "Expert",
  "Possible impeachment",
]);
export type WitnessDesignation = Infer<typeof WitnessDesignation>;

export const Stance = enumeration(["CLIENT", "FAVORABLE", "NEUTRAL", "ADVERSE", "EXPERT"], { fallback: "NEUTRAL" });
export type Stance = Infer<typeof Stance>;

export const IdentityState = enumeration(["VERIFIED", "UNVERIFIED", "INITIALS_ONLY"], { fallback: "UNVERIFIED" });
export type IdentityState = Infer<typeof IdentityState>;

export const QuestionCategory = enumeration([
  "BACKGROUND",
  "FOUNDATION",
  "CHRONOLOGY",
  "PERSONAL_KNOWLEDGE",
  "TRANSACTIONS",
  "COMMUNICATIONS",
  "AUTHENTICATION",
  "REPRESENTATIONS",
  "RELIANCE",
  "DAMAGES",
  "CONTRADICTIONS",
  "FOLLOW_UP",
  "CROSS_EXAMINATION",
]);
export type QuestionCategory = Infer<typeof QuestionCategory>;

export const KnowledgeSourceType = enumeration([
  "WITNESS_INTERVIEW",
  "EMAIL",
  "TEXT",
  "TELEGRAM",
  "CONTRACT",
  "FINANCIAL_RECORD",
  "BLOCKCHAIN_TRANSACTION",
  "PLEADING_ALLEGATION",
  "THIRD_PARTY_ACCOUNT",
  "ATTORNEY_NOTE",
  "INFERENCE",
]);
export type KnowledgeSourceType = Infer<typeof KnowledgeSourceType>;

export const AffidavitDecision = enumeration(["REVIEWING", "ACCEPT", "RETURN"]);
export type AffidavitDecision = Infer<typeof AffidavitDecision>;

// ---------------------------------------------------------------------------
// Witnesses

export const WitnessSummary = object({
  id: text(),
  fullName: text(),
  initials: nullable(text()),
  role: nullable(text()),
  organization: nullable(text()),
  designations: list(WitnessDesignation),
  stance: Stance,
  disclosureStatus: DisclosureStatus,
  attorneyApproved: boolean(),
  /** Counts of linked facts, evidence and contradictions. */
  facts: integer(),
  evidence: integer(),
  contradictions: integer(),
  testimony: nullable(integer()),
  affidavitStatus: nullable(AffidavitStatus),
});
export type WitnessSummary = Infer<typeof WitnessSummary>;

export const WitnessList = itemList(WitnessSummary);
export type WitnessList = Infer<typeof WitnessList>;

export const ContradictionSide = object({ statement: text(), sources: list(SourceRef) });
export type ContradictionSide = Infer<typeof ContradictionSide>;

export const ExpectedTestimony = object({
  id: text(),
  subject: text(),
  summary: text(),
  basis: text(),
  sourceType: text(),
  knowledgeType: KnowledgeBasis,
  status: TestimonyStatus,
  evidence: list(extend(CodeRef, { relation: LinkRelation })),
});
export type ExpectedTestimony = Infer<typeof ExpectedTestimony>;

export const InterviewQuestion = object({
  id: text(),
  category: text(),
  question: text(),
  rationale: nullable(text()),
  status: text(),
  aiDrafted: boolean(),
  leading: boolean(),
  ordinal: integer(),
  answer: nullable(text()),
  answeredAt: nullable(isoDateTime()),
  interviewId: nullable(text()),
});
export type InterviewQuestion = Infer<typeof InterviewQuestion>;

export const WitnessDetail = extend(WitnessSummary, {
  relationship: nullable(text()),
  address: nullable(text()),
  email: nullable(text()),
  phone: nullable(text()),
  contactSource: nullable(text()),
  contactVerified: boolean(),
  knowledge: list(
    object({
      id: text(),
      subject: text(),
      basis: nullable(text()),
      evidence: list(CodeRef),
      aiDrafted: boolean(),
      confirmedByWitness: boolean(),
      confirmedByAttorney: boolean(),
    }),
  ),
  counts: list(object({ id: text(), number: integer(), title: text() })),
  factLinks: list(
    object({ id: text(), code: text(), statement: text(), relation: LinkRelation, basis: KnowledgeBasis, factStatus: FactStatus }),
  ),
  documents: list(object({ id: text(), code: text(), title: text(), privilege: Privilege, linked: boolean(), canAuthenticate: boolean() })),
  /** Null when the user may not see it. */
  expectedTestimony: nullable(list(ExpectedTestimony)),
  contradictions: list(
    object({ id: text(), code: text(), a: ContradictionSide, b: ContradictionSide, whyConflict: text(), status: ContradictionStatus }),
  ),
  affidavits: list(object({ id: text(), title: text(), status: AffidavitStatus, submittedAt: nullable(isoDateTime()) })),
  /** Null when the user may not see them. */
  interviews: nullable(
    list(
      object({
        id: text(),
        occurredAt: nullable(isoDateTime()),
        interviewer: text(),
        location: text(),
        notes: nullable(text()),
        privileged: boolean(),
      }),
    ),
  ),
  /** Null when the user may not see them. */
  questions: nullable(list(InterviewQuestion)),
  version: text(),
});
export type WitnessDetail = Infer<typeof WitnessDetail>;

/** An id the client proposes; the reply carries the id kept. */
const proposedId = optional(text({ max: 40 }));

export const WitnessCreate = object({
  id: proposedId,
  fullName: trimmed(1, 300),
  role: optionalNullable(text({ max: 300 })),
  organization: optionalNullable(text({ max: 300 })),
  stance: withDefault(Stance, "NEUTRAL"),
});
export type WitnessCreate = Input<typeof WitnessCreate>;

const contactFields = {
  address: optionalNullable(text({ max: 600 })),
  email: optionalNullable(text({ max: 320 })),
  phone: optionalNullable(text({ max: 60 })),
};

export const WitnessPatch = strict({
  ifVersion: optional(text({ max: 40 })),
  fullName: optional(trimmed(1, 300)),
  role: optionalNullable(text({ max: 300 })),
  organization: optionalNullable(text({ max: 300 })),
  relationship: optionalNullable(text({ max: 300 })),
  contactSource: optionalNullable(text({ max: 300 })),
  ...contactFields,
});
export type WitnessPatch = Input<typeof WitnessPatch>;

export const WitnessDesignationUpdate = strict({
  stance: optional(Stance),
  disclosureStatus: DisclosureStatus,
  designations: list(WitnessDesignation),
  attorneyApproved: boolean(),
});
export type WitnessDesignationUpdate = Input<typeof WitnessDesignationUpdate>;

/** The outline and interview notes: sections whose shape the service owns. */
export const WitnessSections = object({ sections: anyJson() });
export type WitnessSections = Infer<typeof WitnessSections>;

export const QuestionCreate = object({
  id: proposedId,
  category: QuestionCategory,
  question: trimmed(1, 4000),
  rationale: optionalNullable(text({ max: 4000 })),
  leading: withDefault(boolean(), false),
  ordinal: optional(integer({ min: 0, max: 100000 })),
  countId: optionalNullable(text({ max: 40 })),
});
export type QuestionCreate = Input<typeof QuestionCreate>;

export const QuestionMove = strict({ ordinal: integer({ min: 0, max: 100000 }) });
export type QuestionMove = Input<typeof QuestionMove>;

/**
 * A question PATCH: the views send what they edit. `ordinal` keeps its
 * bounds; the other question fields are checked as on create.
 */
export const QuestionPatch = object({
  ordinal: optional(integer({ min: 0, max: 100000 })),
  category: optional(QuestionCategory),
  question: optional(trimmed(1, 4000)),
  rationale: optionalNullable(text({ max: 4000 })),
  leading: optional(boolean()),
  answer: optionalNullable(text()),
});
export type QuestionPatch = Input<typeof QuestionPatch>;

export const TestimonyCreate = object({
  id: proposedId,
  subject: trimmed(1, 300),
  summary: trimmed(1, 8000),
  source: optionalNullable(text({ max: 2000 })),
  sourceType: optional(KnowledgeSourceType),
  knowledgeType: optional(KnowledgeBasis),
  status: optional(TestimonyStatus),
});
export type TestimonyCreate = Input<typeof TestimonyCreate>;

export const TestimonyStatusUpdate = strict({ status: TestimonyStatus });
export type TestimonyStatusUpdate = Input<typeof TestimonyStatusUpdate>;

// ---------------------------------------------------------------------------
// People

export const PersonSummary = object({
  id: text(),
  fullName: text(),
  initials: nullable(text()),
  role: nullable(text()),
  organization: nullable(text()),
  partyRoles: list(PartyRole),
  identity: IdentityState,
  facts: integer(),
  evidence: integer(),
});
export type PersonSummary = Infer<typeof PersonSummary>;

export const Party = object({ id: text(), name: text(), kind: PartyKind, role: PartyRole, personId: nullable(text()) });
export type Party = Infer<typeof Party>;

export const PersonList = object({ items: list(PersonSummary), total: integer(), parties: list(Party) });
export type PersonList = Infer<typeof PersonList>;

export const PersonDetail = extend(PersonSummary, {
  aliases: list(text()),
  email: nullable(text()),
  phone: nullable(text()),
  address: nullable(text()),
  verificationSource: nullable(text()),
  pseudonymRequired: boolean(),
  notes: nullable(text()),
  /** Evidence that names the person. */
  mentionedIn: list(EvidenceRef),
  version: text(),
});
export type PersonDetail = Infer<typeof PersonDetail>;

export const PersonCreate = strict({
  id: proposedId,
  fullName: trimmed(1, 300),
  role: optionalNullable(text({ max: 300 })),
  organization: optionalNullable(text({ max: 300 })),
  email: optionalNullable(text({ max: 320 })),
  phone: optionalNullable(text({ max: 60 })),
});
export type PersonCreate = Input<typeof PersonCreate>;

export const PersonPatch = strict({
  ifVersion: optional(text({ max: 40 })),
  fullName: optional(trimmed(1, 300)),
  role: optionalNullable(text({ max: 300 })),
  organization: optionalNullable(text({ max: 300 })),
  aliases: optional(list(trimmed(1, 200), { max: 20 })),
  notes: optionalNullable(text({ max: 8000 })),
  identityVerified: optional(boolean()),
  verificationSource: optionalNullable(text({ max: 2000 })),
  ...contactFields,
});
export type PersonPatch = Input<typeof PersonPatch>;

export const IdentityVerification = strict({
  fullName: trimmed(1, 300),
  verificationSource: trimmed(1, 2000),
  pseudonymRequired: withDefault(boolean(), false),
});
export type IdentityVerification = Input<typeof IdentityVerification>;

export const PersonMerge = strict({
  /** The person that remains. */
  intoId: text({ max: 40 }),
});
export type PersonMerge = Input<typeof PersonMerge>;

// ---------------------------------------------------------------------------
// Affidavits

export const AffidavitSummary = object({
  id: text(),
  title: text(),
  witnessId: nullable(text()),
  witnessName: text(),
  status: AffidavitStatus,
  submittedAt: nullable(isoDateTime()),
  words: integer(),
  reviewedBy: nullable(text()),
  updatedAt: isoDateTime(),
});
export type AffidavitSummary = Infer<typeof AffidavitSummary>;

export const AffidavitList = itemList(AffidavitSummary);
export type AffidavitList = Infer<typeof AffidavitList>;

export const AffidavitDetail = extend(AffidavitSummary, {
  /** Paragraph texts. */
  body: list(text()),
  authorEmail: text(),
  reviewedAt: nullable(isoDateTime()),
  reviewNote: nullable(text()),
  signedName: nullable(text()),
  signedPlace: nullable(text()),
  signedAt: nullable(isoDateTime()),
  signedHash: nullable(text()),
  signedClause: nullable(text()),
});
export type AffidavitDetail = Infer<typeof AffidavitDetail>;

export const AffidavitReview = strict({
  decision: AffidavitDecision,
  reviewNote: optionalNullable(text({ max: 4000 })),
});
export type AffidavitReview = Input<typeof AffidavitReview>;
