// Evidence items: the list query and rows, the detail, field edits,
// significance and flags, annotations, and the two calls for files kept on
// the firm's drive.

import {
  Confidentiality,
  cursorMaxLength,
  cursorPage,
  EvidenceRef,
  EvidenceType,
  Privilege,
  ProductionStatus,
  StorageLocation,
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

export const Significance = enumeration(["CRITICAL", "IMPORTANT", "SUPPORTING"]);
export type Significance = Infer<typeof Significance>;

/** Who wrote an annotation. */
export const AnnotationLayer = enumeration(["AI", "ATTORNEY", "PARALEGAL", "CLIENT", "EXPERT"]);
export type AnnotationLayer = Infer<typeof AnnotationLayer>;

/** The field names the evidence list sorts by. */
export const EvidenceSortKey = enumeration(["code", "title", "uploadedAt", "dateCreated", "custodian"]);
export type EvidenceSortKey = Infer<typeof EvidenceSortKey>;

export const SortOrder = enumeration(["asc", "desc"]);
export type SortOrder = Infer<typeof SortOrder>;

export const EvidenceListQuery = object({
  cursor: optional(text({ max: cursorMaxLength })),
  limit: withDefault(queryInteger({ min: 1, max: 200 }), 100),
  sort: withDefault(EvidenceSortKey, "code"),
  order: withDefault(SortOrder, "asc"),
  custodian: optional(text({ max: 200 })),
  type: optional(EvidenceType),
  status: optional(ProductionStatus),
  privilege: optional(Privilege),
  q: optional(text({ max: 200 })),
});
export type EvidenceListQuery = Input<typeof EvidenceListQuery>;

export const EvidenceSummary = object({
  id: text(),
  code: text(),
  title: text(),
  custodian: nullable(text()),
  evidenceType: EvidenceType,
  privilege: Privilege,
  confidentiality: Confidentiality,
  productionStatus: ProductionStatus,
  significance: nullable(Significance),
  mimeType: text(),
  byteSize: integer(),
  pageCount: nullable(integer()),
  /** The date of the document itself. */
  dateCreated: nullable(isoDateTime()),
  uploadedAt: isoDateTime(),
  batesBegin: nullable(text()),
  batesEnd: nullable(text()),
  linkCounts: object({ facts: integer(), counts: integer() }),
  location: StorageLocation,
  /** For FIRM_DRIVE: the relative path inside the case folder, components joined by "/". */
  path: nullable(text()),
});
export type EvidenceSummary = Infer<typeof EvidenceSummary>;

export const EvidencePage = cursorPage(EvidenceSummary);
export type EvidencePage = Infer<typeof EvidencePage>;

export const Annotation = object({
  id: text(),
  layer: AnnotationLayer,
  page: nullable(integer()),
  text: text(),
  createdAt: isoDateTime(),
  createdBy: nullable(text()),
});
export type Annotation = Infer<typeof Annotation>;

export const EvidenceDetail = extend(EvidenceSummary, {
  description: nullable(text()),
  originalFilename: text(),
  /** SHA-256 of the file, hexadecimal. */
  sha256: text(),
  source: nullable(text()),
  dateReceived: nullable(isoDateTime()),
  dateNote: nullable(text()),
  notes: nullable(text()),
  significanceNote: nullable(text()),
  flagged: nullable(object({ by: nullable(text()), at: isoDateTime() })),
  uploadedBy: nullable(text()),
  /** The stored file still matches `sha256`. */
  integrityOk: nullable(boolean()),
  ingestState: text(),
  textAvailable: boolean(),
  downloadable: boolean(),
  previewable: boolean(),
  family: object({ parent: nullable(EvidenceRef), members: list(EvidenceRef) }),
  links: object({
    counts: list(object({ id: text(), number: integer(), title: text() })),
    facts: list(object({ id: text(), code: text(), relation: text(), confirmed: boolean() })),
    people: list(object({ id: text(), fullName: text() })),
  }),
  /** Sent back as `ifVersion`. */
  version: text(),
  authenticationNote: nullable(text()),
  annotations: list(Annotation),
});
export type EvidenceDetail = Infer<typeof EvidenceDetail>;

export const EvidencePatch = strict({
  ifVersion: optional(text({ max: 40 })),
  title: optional(trimmed(1, 300)),
  description: optionalNullable(text({ max: 4000 })),
  custodian: optionalNullable(text({ max: 200 })),
  source: optionalNullable(text({ max: 300 })),
  evidenceType: optional(EvidenceType),
  dateCreated: optionalNullable(isoDate()),
  dateReceived: optionalNullable(isoDate()),
  dateNote: optionalNullable(text({ max: 200 })),
  authenticationNote: optionalNullable(text({ max: 2000 })),
  privilege: optional(Privilege),
  confidentiality: optional(Confidentiality),
  productionStatus: optional(ProductionStatus),
  batesBegin: optionalNullable(text({ max: 60 })),
  batesEnd: optionalNullable(text({ max: 60 })),
});
export type EvidencePatch = Input<typeof EvidencePatch>;

export const SignificanceUpdate = object({
  significance: Significance,
  note: optionalNullable(text({ max: 2000 })),
});
export type SignificanceUpdate = Input<typeof SignificanceUpdate>;

export const AnnotationCreate = object({
  text: trimmed(1, 10000),
  page: optionalNullable(integer({ min: 1 })),
  paragraph: optionalNullable(text({ max: 40 })),
});
export type AnnotationCreate = Input<typeof AnnotationCreate>;

export const AnnotationCreated = object({ id: text() });
export type AnnotationCreated = Infer<typeof AnnotationCreated>;

export const FingerprintMismatch = strict({
  found: text({ pattern: /^[0-9a-fA-F]{64}$/, message: "found must be 64 hex characters" }),
});
export type FingerprintMismatch = Input<typeof FingerprintMismatch>;

/** The number of people told. */
export const NotifiedCount = object({ notified: integer() });
export type NotifiedCount = Infer<typeof NotifiedCount>;

export const DownloadQuery = object({ inline: optional(enumeration(["1"])) });
