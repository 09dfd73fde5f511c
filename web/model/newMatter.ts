// Opening a new matter: the firms the user may open matters in, the reading
// of a pleading's caption, the creation of the matter (from a read pleading
// or from the form), and applying what a pleading's read-in proposed.

import { itemList, PracticeArea } from "./common";
import {
  anyJson,
  boolean,
  enumeration,
  integer,
  isoDate,
  isoDateTime,
  list,
  literal,
  nullable,
  object,
  oneOf,
  optional,
  optionalNullable,
  strict,
  text,
  trimmed,
  withDefault,
  type Infer,
  type Input,
} from "./schema";

export const FirmMembershipRole = enumeration(["OWNER", "MEMBER"]);
export type FirmMembershipRole = Infer<typeof FirmMembershipRole>;

/** The side the firm represents. */
export const ReadInSide = enumeration(["PLAINTIFF", "DEFENDANT"]);
export type ReadInSide = Infer<typeof ReadInSide>;

export const IngestionApplyMode = enumeration(["apply", "review"]);
export type IngestionApplyMode = Infer<typeof IngestionApplyMode>;

export const IngestionStatus = enumeration(["REVIEW", "APPLIED", "DISCARDED"]);
export type IngestionStatus = Infer<typeof IngestionStatus>;

export const FirmChoice = object({
  id: text(),
  name: text(),
  role: nullable(FirmMembershipRole),
  /** The user may open matters in this firm. */
  canOpenCases: boolean(),
  empty: boolean(),
  practiceAreas: list(PracticeArea),
});
export type FirmChoice = Infer<typeof FirmChoice>;

export const FirmChoiceList = itemList(FirmChoice);
export type FirmChoiceList = Infer<typeof FirmChoiceList>;

/** What the service read from a pleading's first pages. */
export const CaptionReading = object({
  fields: object({
    name: text(),
    court: text(),
    caseNumber: text(),
    judge: text(),
    plaintiffs: text(),
    defendants: text(),
    juryDemand: boolean(),
  }),
  kind: text(),
  title: nullable(text()),
  /** The file is a scan (image pages). */
  scanned: boolean(),
  paragraphs: integer(),
  counts: integer(),
});
export type CaptionReading = Infer<typeof CaptionReading>;

/** The most characters a case's name may hold. */
export const matterNameMax = 200;

export const MatterFromPleading = strict({
  from: literal("pleading"),
  name: trimmed(1, matterNameMax),
  plaintiffs: trimmed(1, 600),
  defendants: trimmed(1, 600),
  side: ReadInSide,
  court: withDefault(text({ trim: true, max: 300 }), ""),
  caseNumber: withDefault(text({ trim: true, max: 120 }), ""),
  judge: withDefault(text({ trim: true, max: 160 }), ""),
  juryDemand: withDefault(boolean(), false),
});
export type MatterFromPleading = Input<typeof MatterFromPleading>;

export const MatterFromForm = strict({
  from: literal("form"),
  practiceArea: optional(PracticeArea),
  name: trimmed(1, matterNameMax),
  caption: optionalNullable(text({ trim: true, max: 1000 })),
  /** An existing client. */
  clientId: optional(text({ max: 40 })),
  /** A client to create. */
  newClient: optional(trimmed(1, 200)),
  /** The prefix of the matter's evidence codes. */
  evidencePrefix: text({ trim: true, max: 12 }),
  court: optionalNullable(text({ trim: true, max: 300 })),
  courtId: optionalNullable(text({ max: 80 })),
  caseNumber: optionalNullable(text({ trim: true, max: 120 })),
  judge: optionalNullable(text({ trim: true, max: 160 })),
  filedAt: optionalNullable(isoDate()),
  description: optionalNullable(text({ max: 4000 })),
});
export type MatterFromForm = Input<typeof MatterFromForm>;

export const MatterCreate = oneOf([MatterFromPleading, MatterFromForm], { discriminator: "from" });
export type MatterCreate = Input<typeof MatterCreate>;

export const IngestionApplyQuery = object({ mode: withDefault(IngestionApplyMode, "apply") });
export type IngestionApplyQuery = Input<typeof IngestionApplyQuery>;

/** The events of a pleading's reading stream. */
export const readingStreamEvents = ["parsed", "part", "stage", "done", "error", "end"] as const;

export const IngestionPicks = strict({
  caseDetails: boolean(),
  pleading: boolean(),
  referenced: boolean(),
  /** Names of proposed parties. */
  parties: list(text({ max: 600 }), { max: 500 }),
  counts: list(integer(), { max: 500 }),
  /** Full names of proposed people. */
  people: list(text({ max: 600 }), { max: 2000 }),
  /** Positions in the proposal's lists. */
  facts: list(integer({ min: 0 }), { max: 5000 }),
  dates: list(integer({ min: 0 }), { max: 5000 }),
});
export type IngestionPicks = Input<typeof IngestionPicks>;

export const IngestionApply = strict({ picks: IngestionPicks });
export type IngestionApply = Input<typeof IngestionApply>;

/** Counts of what was applied. */
export const IngestionApplied = object({
  caseDetails: list(text()),
  paragraphs: integer(),
  parties: integer(),
  counts: integer(),
  elements: integer(),
  people: integer(),
  facts: integer(),
  dates: integer(),
  referenced: integer(),
});
export type IngestionApplied = Infer<typeof IngestionApplied>;

export const Ingestion = object({
  ingestionId: text(),
  status: IngestionStatus,
  kind: text(),
  filename: text(),
  evidenceId: nullable(text()),
  createdAt: isoDateTime(),
  /** The proposed case data. */
  proposal: anyJson(),
  notes: list(text()),
  applied: nullable(IngestionApplied),
});
export type Ingestion = Infer<typeof Ingestion>;

// The data of a pleading's reading stream, by event. The reading reads each
// finding leniently (a finding of an unknown type is skipped); the service
// sends them in these forms.

export const ReadingParsed = object({
  paragraphs: list(object({ n: integer(), text: text() })),
  /** Count headings found in the text; `first` is the paragraph the heading stands at. */
  headings: list(object({ number: integer(), title: text(), first: nullable(integer()) })),
  /** Sums as written, with the paragraph that states them. */
  money: list(object({ amount: text(), paragraph: nullable(integer()) })),
});
export type ReadingParsed = Infer<typeof ReadingParsed>;

export const ReadingPartyRole = enumeration([
  "PLAINTIFF",
  "DEFENDANT",
  "COUNTERCLAIMANT",
  "COUNTERDEFENDANT",
  "THIRD_PARTY_PLAINTIFF",
  "THIRD_PARTY_DEFENDANT",
  "NOMINAL",
  "NON_PARTY",
]);

export const ReadingPart = oneOf(
  [
    object({ type: literal("party"), name: text(), role: ReadingPartyRole }),
    /** `index` is the reading's own number for the count; `number` the pleading's, when it has one. */
    object({ type: literal("count"), index: integer(), number: nullable(integer()), title: text() }),
    object({ type: literal("against"), index: integer(), against: list(text()) }),
    object({ type: literal("element"), count: integer(), title: text(), paragraphs: list(integer()) }),
    object({ type: literal("person"), fullName: text(), role: nullable(text()) }),
    object({ type: literal("fact"), statement: text(), paragraphs: list(integer()) }),
    object({ type: literal("date"), title: text(), iso: nullable(isoDate()), display: text(), paragraphs: list(integer()) }),
  ],
  { discriminator: "type" },
);
export type ReadingPart = Infer<typeof ReadingPart>;

/** "ocr" while a scan is recognised; anything else while the findings are saved. */
export const ReadingStage = object({ stage: text() });

export const ReadingError = object({ error: text() });

/** The findings in the form the review offers them. */
export const ReadingProposal = object({
  parties: list(object({ name: text(), role: text(), kind: withDefault(enumeration(["ENTITY", "INDIVIDUAL"]), "INDIVIDUAL") })),
  counts: list(
    object({
      number: integer(),
      title: text(),
      against: withDefault(list(text()), []),
      elements: withDefault(list(object({ title: text(), paragraphs: list(integer()) })), []),
    }),
  ),
  people: list(object({ fullName: text(), role: nullable(text()) })),
  facts: list(object({ statement: text(), paragraphs: list(integer()) })),
  dates: list(object({ title: text(), iso: nullable(isoDate()), display: text(), paragraphs: list(integer()) })),
});
export type ReadingProposal = Infer<typeof ReadingProposal>;

/** A document the pleading refers to, added as not yet located. */
export const ReadingReferenced = object({ title: text(), paragraph: nullable(integer()) });

/** What "Your Case" shows of a reading applied to a new case. */
export const ReadingLook = object({
  stats: object({ claims: integer(), elements: integer(), people: integer(), dates: integer(), allegations: integer(), paragraphs: integer() }),
  sought: nullable(object({ amount: text(), paragraph: integer() })),
  claims: list(object({ number: integer(), title: text(), elements: list(object({ paragraphs: list(integer()) })), against: list(text()) })),
  /** Gaps found by rule; "red" is the serious tone. */
  look: list(object({ tone: text(), title: text(), detail: text(), where: text() })),
  money: list(object({ amount: text(), paragraph: integer() })),
});
export type ReadingLook = Infer<typeof ReadingLook>;

export const ReadingDone = object({
  ingestionId: text(),
  proposal: optional(ReadingProposal),
  referenced: withDefault(list(ReadingReferenced), []),
  /** Only when the reading was applied. */
  look: optional(ReadingLook),
});
export type ReadingDone = Infer<typeof ReadingDone>;
