// The request bodies and query strings this service accepts, by name. Routes call `validate` only,
// so these local definitions can be replaced by the shared data model's in one place.

import {
  integer,
  isoDateTime,
  list,
  number,
  object,
  oneOf,
  optional,
  optionalNullable,
  required,
  text,
  type Checked,
  type Schema,
} from "./contract.ts";

export const maxUploadBytes = 100 * 1024 * 1024;

export const platforms = ["mac", "windows", "ios", "android"] as const;
export const evidenceTypes = [
  "EMAIL", "TEXT_MESSAGE", "TELEGRAM", "SIGNAL", "SLACK", "CONTRACT", "AGREEMENT", "BANK_STATEMENT",
  "ACCOUNTING_RECORD", "FINANCIAL_STATEMENT", "INVOICE", "BLOCKCHAIN_RECORD", "TRANSACTION_RECORD", "SCREENSHOT",
  "PHOTOGRAPH", "AUDIO", "VIDEO", "TRANSCRIPT", "CORPORATE_DOCUMENT", "PLEADING", "CORRESPONDENCE", "SPREADSHEET",
  "NOTE", "OTHER",
] as const;
export const privileges = [
  "NON_PRIVILEGED", "POTENTIALLY_PRIVILEGED", "ATTORNEY_CLIENT", "ATTORNEY_WORK_PRODUCT", "COMMON_INTEREST",
  "ATTORNEY_REVIEW_REQUIRED",
] as const;
export const productionStatuses = [
  "COLLECTED", "INGESTED", "REVIEWED", "RELEVANT", "POTENTIALLY_RESPONSIVE", "PRIVILEGE_REVIEW", "ATTORNEY_APPROVED",
  "BATES_ASSIGNED", "PRODUCED", "WITHHELD", "LOGGED",
] as const;
export const evidenceSortKeys = ["code", "title", "uploadedAt", "dateCreated", "custodian"] as const;
export const askFocusKinds = ["witness", "count", "evidence", "fact", "damage", "composer"] as const;
export const reportFormats = ["xlsx", "docx", "csv"] as const;

const lowerHex64 = text({ pattern: /^[0-9a-f]{64}$/, message: "sha256 must be 64 lowercase hex characters" });
const anyHex64 = text({ pattern: /^[0-9a-fA-F]{64}$/, message: "sha256 must be 64 hex characters" });
const id = text({ max: 40 });

const captureInfo = object(
  {
    capturedAt: required(isoDateTime()),
    device: required(text({ max: 120 })),
    appVersion: required(text({ max: 40 })),
    location: optional(
      object({
        latitude: required(number({ min: -90, max: 90 })),
        longitude: required(number({ min: -180, max: 180 })),
        accuracyMeters: required(number({ min: 0, max: 100_000 })),
      }),
    ),
    sessionId: optional(text({ max: 100 })),
  },
  { strict: true },
);

const schemas = {
  TokenRequest: object({
    code: required(text({ min: 16, max: 200 })),
    codeVerifier: required(text({ min: 43, max: 128, pattern: /^[A-Za-z0-9._~-]+$/ })),
    redirectUri: required(text({ max: 200 })),
    clientId: optional(text({ max: 100 })),
    clientSecret: optional(text({ max: 200 })),
  }),
  RefreshRequest: object({
    refreshToken: required(text({ min: 16, max: 200 })),
    clientId: optional(text({ max: 100 })),
    clientSecret: optional(text({ max: 200 })),
  }),
  RevokeRequest: object(
    {
      token: optional(text({ min: 16, max: 200 })),
      refreshToken: optional(text({ min: 16, max: 200 })),
    },
    { refine: (body) => (body.token === undefined && body.refreshToken === undefined ? "Send the token to revoke." : undefined) },
  ),
  UploadStartRequest: object({
    filename: required(text({ min: 1, max: 255 })),
    size: required(integer({ min: 1, max: maxUploadBytes })),
    sha256: required(lowerHex64),
    mimeType: optional(text({ max: 200 }), "application/octet-stream"),
    lastModified: optional(isoDateTime()),
  }),
  UploadFields: object({
    custodian: optional(text({ max: 300 })),
    source: optional(text({ max: 300 })),
    capture: optional(captureInfo),
  }),
  DriveRegisterRequest: object(
    {
      filename: required(text({ min: 1, max: 255 })),
      size: required(integer({ min: 0 })),
      sha256: required(anyHex64),
      mimeType: optional(text({ max: 200 }), "application/octet-stream"),
      relativePath: required(text({ min: 1, max: 1000 })),
      custodian: optional(text({ max: 300 })),
      source: optional(text({ max: 300 })),
    },
    { strict: true },
  ),
  AskRequest: object({
    question: required(text({ trim: true, min: 3, max: 2000 })),
    conversationId: optionalNullable(text({ max: 40 })),
    focus: optionalNullable(object({ kind: required(oneOf(askFocusKinds)), id: required(id) })),
    localContext: optional(
      list(
        object(
          {
            evidenceId: required(id),
            sha256: required(anyHex64),
            text: required(text({ max: 200_000 })),
          },
          { strict: true },
        ),
        { max: 10 },
      ),
    ),
  }),
  EvidenceListQuery: object({
    cursor: optional(text({ max: 200 })),
    limit: optional(integer({ min: 1, max: 200, coerce: true }), 100),
    sort: optional(oneOf(evidenceSortKeys), "code"),
    order: optional(oneOf(["asc", "desc"] as const), "asc"),
    custodian: optional(text({ max: 200 })),
    type: optional(oneOf(evidenceTypes)),
    status: optional(oneOf(productionStatuses)),
    privilege: optional(oneOf(privileges)),
    q: optional(text({ max: 200 })),
  }),
  ReportQuery: object({ format: optional(oneOf(reportFormats)) }),
  DownloadQuery: object({ inline: optional(oneOf(["0", "1"] as const)) }),
} satisfies Record<string, Schema<Record<string, unknown>>>;

export type SchemaName = keyof typeof schemas;

// The one place a request's input meets the contract.
export function validate(name: SchemaName, value: unknown): Checked<Record<string, unknown>> {
  return schemas[name].check(value, "");
}
