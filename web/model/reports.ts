// Case reports, the case export in numbered ZIP parts, and the audit log.

import { cursorMaxLength, cursorPage } from "./common";
import {
  anyJson,
  boolean,
  enumeration,
  integer,
  isoDate,
  isoDateTime,
  list,
  nullable,
  object,
  optional,
  queryInteger,
  text,
  withDefault,
  type Infer,
  type Input,
  type Schema,
} from "./schema";

export const ReportFormat = enumeration(["xlsx", "docx", "csv"]);
export type ReportFormat = Infer<typeof ReportFormat>;

/** Where an audited action came from. */
export const ActivityChannel = enumeration(["web", "desktop", "mobile", "office", "system"], { fallback: "system" });
export type ActivityChannel = Infer<typeof ActivityChannel>;

/** Without `format` the report comes as JSON; with it, as a file. */
export const ReportQuery = object({ format: optional(ReportFormat) });
export type ReportQuery = Input<typeof ReportQuery>;

/** A report cell: text, a number or null. */
const ReportCell: Schema<string | number | null, string | number | null, "required"> = {
  kind: "cell",
  presence: "required",
  check(value, path, issues) {
    if (value !== null && typeof value !== "string" && !(typeof value === "number" && Number.isFinite(value))) {
      issues.push({ path, code: "bad_request", message: `${path} must be text, a number or null.` });
    }
    return value as string | number | null;
  },
  accepts: (value) => value === null || typeof value === "string" || (typeof value === "number" && Number.isFinite(value)),
  decode: (value) => value as string | number | null,
  blank: () => null,
};

export const ReportTable = object({
  caption: optional(text()),
  columns: list(text()),
  rows: list(list(ReportCell)),
  note: optional(text()),
});
export type ReportTable = Infer<typeof ReportTable>;

export const Report = object({
  slug: text(),
  title: text(),
  blurb: text(),
  /** The capability a user needs to run it. */
  capability: text(),
  /** Attorney work product, as opposed to material that may be produced. */
  workProduct: boolean(),
  tables: list(ReportTable),
});
export type Report = Infer<typeof Report>;

export const ExportPart = object({
  /** Numbered from 1. */
  part: integer(),
  /** The evidence codes the part starts and ends with. */
  first: text(),
  last: text(),
  documents: integer(),
  bytes: integer(),
});
export type ExportPart = Infer<typeof ExportPart>;

export const ExportPlan = object({
  documents: integer(),
  bytes: integer(),
  parts: list(ExportPart),
  /** Items kept on the firm's drive, which the export does not carry. */
  firmDrive: object({ count: integer() }),
});
export type ExportPlan = Infer<typeof ExportPlan>;

export const AuditQuery = object({
  cursor: optional(text({ max: cursorMaxLength })),
  limit: withDefault(queryInteger({ min: 1, max: 200 }), 100),
  from: optional(isoDate()),
  to: optional(isoDate()),
  /** An actor's id; "none" for actions no person took. */
  user: optional(text({ max: 100 })),
  action: optional(text({ max: 100 })),
});
export type AuditQuery = Input<typeof AuditQuery>;

export const AuditEvent = object({
  id: text(),
  at: isoDateTime(),
  /** Null when no person acted. */
  actorId: nullable(text()),
  actorLabel: text(),
  /** A dotted action name such as "evidence.upload". */
  action: text(),
  entityType: text(),
  entityId: nullable(text()),
  channel: ActivityChannel,
  ip: nullable(text()),
  previousValue: anyJson(),
  newValue: anyJson(),
});
export type AuditEvent = Infer<typeof AuditEvent>;

export const AuditPage = cursorPage(AuditEvent);
export type AuditPage = Infer<typeof AuditPage>;

