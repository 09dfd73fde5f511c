// What every group of the web service's contract shares: limits, list shapes,
// shared references and the enumerations used across groups (values in the
// contract's order).

import {
  enumeration,
  integer,
  list,
  literal,
  nullable,
  object,
  optionalNullable,
  text,
  type AnySchema,
  type Infer,
  type Schema,
} from "./schema";

// ---------------------------------------------------------------------------
// Limits

/** The largest evidence file an upload may announce: 100 MiB. */
export const maxUploadBytes = 100 * 1024 * 1024;
/** Ids in request bodies are at most this long unless a field says otherwise. */
export const idMaxLength = 40;
/** A cursor of a cursor page is at most this long. */
export const cursorMaxLength = 200;

/** An id field of a request body. */
export function id(max: number = idMaxLength): Schema<string, string, "required"> {
  return text({ max });
}

// ---------------------------------------------------------------------------
// Lists

/** `{items, total}`: most collections. */
export function itemList<S extends AnySchema>(item: S) {
  return object({ items: list(item), total: integer() });
}

/** `{items, nextCursor, total}`: read in pages; `nextCursor` is null on the last page. */
export function cursorPage<S extends AnySchema>(item: S) {
  return object({ items: list(item), nextCursor: nullable(text()), total: integer() });
}

/** `{items, total, page, pageSize}`: the authority search. */
export function numberedPage<S extends AnySchema>(item: S) {
  return object({ items: list(item), total: integer(), page: integer(), pageSize: integer() });
}

// ---------------------------------------------------------------------------
// Replies and bodies without content

/** `{ok: true}`: deletions, unlinking, removals. */
export const OkReply = object({ ok: literal(true) });
export type OkReply = Infer<typeof OkReply>;

/**
 * The body of a call that carries nothing: an empty object or JSON null. It
 * is not a strict body, so stray keys are dropped, not refused.
 */
export const EmptyBody: Schema<Record<string, never>, Record<string, never> | null, "required"> = {
  kind: "empty",
  presence: "required",
  check(value, path, issues) {
    if (value !== null && (typeof value !== "object" || Array.isArray(value))) {
      issues.push({ path, code: "bad_request", message: "The body must be an empty object." });
    }
    return {};
  },
  accepts: () => true,
  decode: () => ({}),
  blank: () => ({}),
};

/** `{id}`: the reply of calls that create a small record. */
export const IdReply = object({ id: text() });
export type IdReply = Infer<typeof IdReply>;

// ---------------------------------------------------------------------------
// Shared enumerations

export const SourceKind = enumeration([
  "EVIDENCE",
  "PLEADING",
  "TRANSACTION",
  "FACT",
  "PERSON",
  "EVENT",
  "DAMAGE",
  "ELEMENT",
  "COUNT",
  "CONTRADICTION",
  "CHARGE",
  "SUPPRESSION",
  "MARITAL_ITEM",
  "DEAL_ISSUE",
  "CLOSING_ITEM",
]);
export type SourceKind = Infer<typeof SourceKind>;

export const UserRole = enumeration(["WITNESS", "CLIENT", "PARALEGAL", "EXPERT", "ATTORNEY", "LEAD_ATTORNEY", "ADMINISTRATOR"]);
export type UserRole = Infer<typeof UserRole>;

/** The roles that may use the desktop application. */
export const DesktopRole = enumeration(["ATTORNEY", "LEAD_ATTORNEY", "PARALEGAL", "ADMINISTRATOR"]);
export type DesktopRole = Infer<typeof DesktopRole>;

export const PracticeArea = enumeration([
  "LITIGATION",
  "CRIMINAL_DEFENSE",
  "FAMILY",
  "CORPORATE_TRANSACTIONS",
  "CORPORATE",
  "COMMERCIAL_CONTRACTS",
  "EMPLOYMENT",
  "REAL_ESTATE",
  "INTELLECTUAL_PROPERTY",
]);
export type PracticeArea = Infer<typeof PracticeArea>;

export const EvidenceType = enumeration(
  [
    "EMAIL",
    "TEXT_MESSAGE",
    "TELEGRAM",
    "SIGNAL",
    "SLACK",
    "CONTRACT",
    "AGREEMENT",
    "BANK_STATEMENT",
    "ACCOUNTING_RECORD",
    "FINANCIAL_STATEMENT",
    "INVOICE",
    "BLOCKCHAIN_RECORD",
    "TRANSACTION_RECORD",
    "SCREENSHOT",
    "PHOTOGRAPH",
    "AUDIO",
    "VIDEO",
    "TRANSCRIPT",
    "CORPORATE_DOCUMENT",
    "PLEADING",
    "CORRESPONDENCE",
    "SPREADSHEET",
    "NOTE",
    "OTHER",
  ],
  { fallback: "OTHER" },
);
export type EvidenceType = Infer<typeof EvidenceType>;

// Every value but NON_PRIVILEGED counts as privileged, so a value this build
// does not know must not read as "not privileged".
export const Privilege = enumeration(
  ["NON_PRIVILEGED", "POTENTIALLY_PRIVILEGED", "ATTORNEY_CLIENT", "ATTORNEY_WORK_PRODUCT", "COMMON_INTEREST", "ATTORNEY_REVIEW_REQUIRED"],
  { fallback: "ATTORNEY_REVIEW_REQUIRED" },
);
export type Privilege = Infer<typeof Privilege>;

// A level this build does not know must not read as public.
export const Confidentiality = enumeration(["PUBLIC", "CONFIDENTIAL", "HIGHLY_CONFIDENTIAL", "AEO"], { fallback: "CONFIDENTIAL" });
export type Confidentiality = Infer<typeof Confidentiality>;

export const ProductionStatus = enumeration([
  "COLLECTED",
  "INGESTED",
  "REVIEWED",
  "RELEVANT",
  "POTENTIALLY_RESPONSIVE",
  "PRIVILEGE_REVIEW",
  "ATTORNEY_APPROVED",
  "BATES_ASSIGNED",
  "PRODUCED",
  "WITHHELD",
  "LOGGED",
]);
export type ProductionStatus = Infer<typeof ProductionStatus>;

/** TAMBERON: kept by the web service; FIRM_DRIVE: kept in the case folder on the firm's drive. */
export const StorageLocation = enumeration(["TAMBERON", "FIRM_DRIVE"]);
export type StorageLocation = Infer<typeof StorageLocation>;

export const ElementStatus = enumeration(["EVIDENCE_NEEDED", "PARTIALLY_SUPPORTED", "SUPPORTED", "CONTRADICTED", "ATTORNEY_REVIEW"]);
export type ElementStatus = Infer<typeof ElementStatus>;

export const FactStatus = enumeration(["ALLEGED", "CORROBORATED", "DISPUTED", "ADMITTED", "UNRESOLVED"]);
export type FactStatus = Infer<typeof FactStatus>;

export const LinkRelation = enumeration(["SUPPORTS", "CORROBORATES", "CONTRADICTS", "CONTEXT"]);
export type LinkRelation = Infer<typeof LinkRelation>;

export const KnowledgeBasis = enumeration(["DIRECT", "DOCUMENT_SUPPORTED", "SECONDHAND", "INFERENCE", "UNKNOWN"], { fallback: "UNKNOWN" });
export type KnowledgeBasis = Infer<typeof KnowledgeBasis>;

export const Severity = enumeration(["LOW", "MEDIUM", "HIGH", "CRITICAL"], { fallback: "MEDIUM" });
export type Severity = Infer<typeof Severity>;

/** Status of gaps and issues. */
export const IssueStatus = enumeration(["OPEN", "IN_PROGRESS", "RESOLVED", "WONT_FIX"]);
export type IssueStatus = Infer<typeof IssueStatus>;

export const ContradictionStatus = enumeration(["OPEN", "EXPLAINED", "CONFIRMED", "DISMISSED"]);
export type ContradictionStatus = Infer<typeof ContradictionStatus>;

export const DisclosureStatus = enumeration(["NOT_EVALUATED", "DISCOVERABLE_INFORMATION_ONLY", "POTENTIAL_TRIAL_WITNESS", "BOTH", "EXCLUDED"]);
export type DisclosureStatus = Infer<typeof DisclosureStatus>;

// ---------------------------------------------------------------------------
// Shared references

export const CodeRef = object({ id: text(), code: text() });
export type CodeRef = Infer<typeof CodeRef>;

export const NameRef = object({ id: text(), name: text() });
export type NameRef = Infer<typeof NameRef>;

export const LabelRef = object({ id: text(), label: text() });
export type LabelRef = Infer<typeof LabelRef>;

export const NumberRef = object({ id: text(), number: integer() });
export type NumberRef = Infer<typeof NumberRef>;

export const ItemLink = object({ kind: text(), id: text(), label: text() });
export type ItemLink = Infer<typeof ItemLink>;

export const SourceRef = object({
  kind: SourceKind,
  id: text(),
  label: text(),
  page: optionalNullable(integer()),
  paragraph: optionalNullable(text()),
  detail: optionalNullable(text()),
});
export type SourceRef = Infer<typeof SourceRef>;

/** `{id, code, title}`: an evidence item as other records name it. */
export const EvidenceRef = object({ id: text(), code: text(), title: text() });
export type EvidenceRef = Infer<typeof EvidenceRef>;

