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

export const MatterFromPleading = strict({
  from: literal("pleading"),
  name: trimmed(1, 200),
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
  name: trimmed(1, 200),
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
