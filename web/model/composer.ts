// Composer documents: the list, one document with its content and exhibits,
// saves with optimistic versions, the one-editor lock, versions, review,
// exhibits, comparison, exports, and the AI and evidence aids. The content is
// the composer's document JSON, carried here as any JSON value.

import { itemList, StorageLocation } from "./common";
import {
  anyJson,
  boolean,
  enumeration,
  integer,
  isoDate,
  isoDateTime,
  list,
  literal,
  map,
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
  type Schema,
} from "./schema";

export const DocumentStatus = enumeration(["DRAFT", "ATTORNEY_REVIEW", "PARTNER_REVIEW", "CLIENT_REVIEW", "APPROVED", "READY_FOR_FILING", "FILED"]);
export type DocumentStatus = Infer<typeof DocumentStatus>;

export const ExhibitStyle = enumeration(["number", "letter"]);
export type ExhibitStyle = Infer<typeof ExhibitStyle>;

export const DocumentExportFormat = enumeration(["docx", "pdf"]);
export type DocumentExportFormat = Infer<typeof DocumentExportFormat>;

export const AiCommand = enumeration(["draft", "rewrite", "persuasive", "concise", "supports", "contradicts", "unsupported", "footnote", "ask"]);
export type AiCommand = Infer<typeof AiCommand>;

export const AcceptOrReject = enumeration(["accept", "reject"]);
export type AcceptOrReject = Infer<typeof AcceptOrReject>;

// ---------------------------------------------------------------------------
// Replies

/** The one-editor lock; it lapses at `until` unless renewed. */
export const EditLock = object({ userId: text(), name: text(), until: isoDateTime(), mine: boolean() });
export type EditLock = Infer<typeof EditLock>;

export const DocumentMeta = object({
  id: text(),
  title: text(),
  docType: text(),
  status: DocumentStatus,
  /** The court format. */
  formatKey: text(),
  updatedAt: isoDateTime(),
  updatedBy: nullable(text()),
  lock: nullable(EditLock),
  /** The current revision: the first `baseVersionId` of a save. */
  revision: integer(),
  words: integer(),
  location: StorageLocation,
  /** For FIRM_DRIVE: the file's relative path in the case folder. */
  path: nullable(text()),
});
export type DocumentMeta = Infer<typeof DocumentMeta>;

export const DocumentList = itemList(DocumentMeta);
export type DocumentList = Infer<typeof DocumentList>;

export const Exhibit = object({
  evidenceId: text(),
  label: text(),
  description: nullable(text()),
  /** The evidence item as it was when attached. */
  snapshot: anyJson(),
});
export type Exhibit = Infer<typeof Exhibit>;

export const ExhibitRef = object({ evidenceId: text(), label: text() });
export type ExhibitRef = Infer<typeof ExhibitRef>;

export const ExhibitList = object({ style: ExhibitStyle, items: list(Exhibit) });
export type ExhibitList = Infer<typeof ExhibitList>;

export const ComposerDocument = object({
  meta: DocumentMeta,
  content: anyJson(),
  /** The matter's data the document draws on. */
  caseData: anyJson(),
  /** The court format record. */
  format: anyJson(),
  trackChanges: boolean(),
  exhibitStyle: ExhibitStyle,
  exhibits: list(Exhibit),
  /** The current state of cited evidence, by evidence id. */
  evidenceNow: map(null, anyJson()),
  /** The user may read but not change it. */
  restricted: boolean(),
  filedAt: nullable(isoDateTime()),
  filedReference: nullable(text()),
});
export type ComposerDocument = Infer<typeof ComposerDocument>;

export const Version = object({
  id: text(),
  number: integer(),
  reason: text(),
  label: nullable(text()),
  createdAt: isoDateTime(),
  createdBy: nullable(text()),
});
export type Version = Infer<typeof Version>;

export const VersionList = itemList(Version);
export type VersionList = Infer<typeof VersionList>;

export const VersionContent = object({ versionId: text(), content: anyJson() });
export type VersionContent = Infer<typeof VersionContent>;

/** A court format row; keys beyond these are kept as they come. */
export const CourtFormat = object({
  key: text(),
  label: text(),
  system: text(),
  level: text(),
  status: text(),
  state: nullable(text()),
  firmId: nullable(text()),
});
export type CourtFormat = Infer<typeof CourtFormat>;

export const CourtFormatList = itemList(CourtFormat);
export type CourtFormatList = Infer<typeof CourtFormatList>;

const Person = object({ id: text(), name: text() });

export const CommentReply = object({ id: text(), body: text(), author: Person, createdAt: isoDateTime() });
export type CommentReply = Infer<typeof CommentReply>;

export const CommentThread = object({
  id: text(),
  blockId: nullable(text()),
  quote: nullable(text()),
  body: text(),
  author: Person,
  aiReview: anyJson(),
  createdAt: isoDateTime(),
  resolvedAt: nullable(isoDateTime()),
  resolvedBy: nullable(text()),
  assignee: nullable(Person),
  visibleToClient: boolean(),
  replies: list(CommentReply),
});
export type CommentThread = Infer<typeof CommentThread>;

export const Approval = object({
  id: text(),
  status: text(),
  approver: nullable(Person),
  requestedBy: nullable(Person),
  note: nullable(text()),
  decisionNote: nullable(text()),
  version: nullable(integer()),
  revision: integer(),
  createdAt: isoDateTime(),
  decidedAt: nullable(isoDateTime()),
});
export type Approval = Infer<typeof Approval>;

export const DocumentReview = object({
  status: DocumentStatus,
  statusLabel: text(),
  revision: integer(),
  trackChanges: boolean(),
  filedAt: nullable(isoDateTime()),
  filedReference: nullable(text()),
  comments: list(CommentThread),
  approvals: list(Approval),
  people: list(object({ id: text(), name: text(), approves: boolean() })),
});
export type DocumentReview = Infer<typeof DocumentReview>;

export const ExportQuery = object({
  as: withDefault(DocumentExportFormat, "docx"),
  /** "1": the final copy. */
  final: optional(enumeration(["1"])),
});
export type ExportQuery = Input<typeof ExportQuery>;

export const CompareQuery = object({
  from: optional(text({ max: 100 })),
  to: optional(text({ max: 100 })),
  as: optional(enumeration(["docx"])),
});
export type CompareQuery = Input<typeof CompareQuery>;

/** How a block fared between the two versions; a kind this client doesn't know reads as a change. */
export const CompareChange = enumeration(["same", "added", "removed", "changed"], { fallback: "changed" });
export type CompareChange = Infer<typeof CompareChange>;

/** A run of a block's text: kept, inserted or deleted; an unknown kind reads as kept. */
export const ComparePiece = object({ kind: enumeration(["same", "ins", "del"]), text: text() });
export type ComparePiece = Infer<typeof ComparePiece>;

export const CompareBlock = object({ blockId: text(), change: CompareChange, label: text(), pieces: list(ComparePiece) });
export type CompareBlock = Infer<typeof CompareBlock>;

export const CompareSummary = object({
  changed: integer(),
  added: integer(),
  removed: integer(),
  /** Numbered paragraphs in the earlier and the later version. */
  numberedBefore: integer(),
  numberedAfter: integer(),
  /** The citations and figures (amounts, percentages) that only one side holds, as they read. */
  citationsAdded: list(text()),
  citationsRemoved: list(text()),
  figuresAdded: list(text()),
  figuresRemoved: list(text()),
});
export type CompareSummary = Infer<typeof CompareSummary>;

/** Two versions compared block by block; `from` and `to` are their labels. */
export const CompareResult = object({ from: text(), to: text(), diff: list(CompareBlock), summary: CompareSummary });
export type CompareResult = Infer<typeof CompareResult>;

export const SaveResult = object({ versionId: text(), savedAt: isoDateTime(), words: integer() });
export type SaveResult = Infer<typeof SaveResult>;

export const LockReply = object({ lock: EditLock });
export type LockReply = Infer<typeof LockReply>;

/** The result of an AI command, whose shape the composer owns. */
export const AiCommandResult = anyJson();

export const DeepSearchResult = object({ results: list(anyJson()), missing: list(anyJson()) });
export type DeepSearchResult = Infer<typeof DeepSearchResult>;

export const EvidenceSuggestions = object({ related: list(anyJson()), potential: list(anyJson()), terms: list(anyJson()) });
export type EvidenceSuggestions = Infer<typeof EvidenceSuggestions>;

// ---------------------------------------------------------------------------
// Bodies

export const DocumentCreate = strict({
  templateKey: text({ min: 1, max: 100 }),
  title: withDefault(text({ max: 300 }), ""),
  formatKey: text({ min: 1, max: 100 }),
  location: optional(StorageLocation),
});
export type DocumentCreate = Input<typeof DocumentCreate>;

/** A revision: 1 to 9 digits as text, or a whole number of at least 0. */
export const RevisionId: Schema<string | number, string | number, "required"> = {
  kind: "revisionId",
  presence: "required",
  check(value, path, issues) {
    const ok = (typeof value === "string" && /^\d{1,9}$/.test(value)) || (typeof value === "number" && Number.isInteger(value) && value >= 0);
    if (!ok) issues.push({ path, code: "bad_request", message: `${path} must be a revision number.` });
    return value as string | number;
  },
  accepts: (value) => typeof value === "string" || typeof value === "number",
  decode: (value) => value as string | number,
  blank: () => "0",
};

export const ContentSha256 = text({ pattern: /^[0-9a-fA-F]{64}$/, message: "contentSha256 must be 64 hex characters" });

/** A save of a document kept on the firm drive: its fingerprint, not its content. */
export const DriveSaveBody = strict({
  baseVersionId: RevisionId,
  location: literal("FIRM_DRIVE"),
  contentSha256: ContentSha256,
  words: integer({ min: 0 }),
});
export type DriveSaveBody = Input<typeof DriveSaveBody>;

export const ServiceSaveBody = strict({ baseVersionId: RevisionId, content: anyJson() });
export type ServiceSaveBody = Input<typeof ServiceSaveBody>;

export const DocumentSave = oneOf([DriveSaveBody, ServiceSaveBody]);
export type DocumentSave = Input<typeof DocumentSave>;

export const DocumentLocationBody = oneOf([strict({ location: literal("FIRM_DRIVE"), contentSha256: ContentSha256 }), strict({})]);
export type DocumentLocationBody = Input<typeof DocumentLocationBody>;

export const DocumentPatch = strict({
  title: optional(trimmed(1, 300)),
  formatKey: optional(text({ min: 1, max: 100 })),
  status: optional(DocumentStatus),
  trackChanges: optional(boolean()),
  filedAt: optional(isoDate()),
  reference: optionalNullable(text({ max: 200 })),
});
export type DocumentPatch = Input<typeof DocumentPatch>;

export const VersionLabel = strict({ label: optionalNullable(text({ trim: true, max: 120 })) });
export type VersionLabel = Input<typeof VersionLabel>;

export const ExhibitAdd = strict({ evidenceId: text({ max: 40 }) });
export type ExhibitAdd = Input<typeof ExhibitAdd>;

export const ExhibitOrder = strict({
  order: optional(list(text({ max: 40 }), { max: 1000 })),
  style: optional(ExhibitStyle),
});
export type ExhibitOrder = Input<typeof ExhibitOrder>;

/** The key is required; null clears the description. */
export const ExhibitDescription = strict({ description: nullable(text({ max: 500 })) });
export type ExhibitDescription = Input<typeof ExhibitDescription>;

export const CommentCreate = strict({
  body: trimmed(1, 5000),
  blockId: optionalNullable(text({ max: 100 })),
  quote: optionalNullable(text({ max: 2000 })),
  /** The thread a reply belongs to. */
  parentId: optionalNullable(text({ max: 100 })),
});
export type CommentCreate = Input<typeof CommentCreate>;

export const CommentResolve = strict({ resolved: boolean() });
export type CommentResolve = Input<typeof CommentResolve>;

export const AiCommandRequest = strict({
  command: AiCommand,
  instruction: optionalNullable(text({ max: 2000 })),
  section: optionalNullable(text({ max: 300 })),
  paragraph: withDefault(text({ max: 8000 }), ""),
  selection: withDefault(text({ max: 8000 }), ""),
  blockId: optionalNullable(text({ max: 100 })),
});
export type AiCommandRequest = Input<typeof AiCommandRequest>;

export const SuggestionDecision = strict({
  decision: AcceptOrReject,
  override: optional(trimmed(10, 1000)),
});
export type SuggestionDecision = Input<typeof SuggestionDecision>;

export const DeepSearchRequest = strict({ query: trimmed(3, 500) });
export type DeepSearchRequest = Input<typeof DeepSearchRequest>;

export const EvidenceSuggestRequest = strict({
  text: withDefault(text({ max: 4000 }), ""),
  query: optionalNullable(text({ max: 200 })),
});
export type EvidenceSuggestRequest = Input<typeof EvidenceSuggestRequest>;
