// Display labels of the server's enumerations that more than one area shows.

/** Stylesheet colour names for pills and dots. */
export type Tone = "green" | "amber" | "red" | "violet" | "brand" | "slate";

export interface Pill {
  label: string;
  tone: Tone;
}

export const roleLabels: Readonly<Record<string, string>> = {
  LEAD_ATTORNEY: "Lead attorney",
  ATTORNEY: "Attorney",
  PARALEGAL: "Paralegal",
  ADMINISTRATOR: "Administrator",
};

export const productionStatusLabels: Readonly<Record<string, Pill>> = {
  COLLECTED: { label: "Collected", tone: "slate" },
  INGESTED: { label: "Ingested", tone: "slate" },
  REVIEWED: { label: "Reviewed", tone: "brand" },
  RELEVANT: { label: "Relevant", tone: "brand" },
  POTENTIALLY_RESPONSIVE: { label: "Responsive?", tone: "amber" },
  PRIVILEGE_REVIEW: { label: "Privilege review", tone: "amber" },
  ATTORNEY_APPROVED: { label: "Approved", tone: "green" },
  BATES_ASSIGNED: { label: "Bates assigned", tone: "green" },
  PRODUCED: { label: "Produced", tone: "green" },
  WITHHELD: { label: "Withheld", tone: "red" },
  LOGGED: { label: "Logged", tone: "red" },
};

export const privilegeLabels: Readonly<Record<string, string>> = {
  NON_PRIVILEGED: "Not privileged",
  POTENTIALLY_PRIVILEGED: "Possibly privileged",
  ATTORNEY_CLIENT: "Attorney–client",
  ATTORNEY_WORK_PRODUCT: "Work product",
  COMMON_INTEREST: "Common interest",
  ATTORNEY_REVIEW_REQUIRED: "Needs attorney review",
};

/** No pill for a document that is not privileged; amber while undecided, red when claimed. */
export function privilegePill(value: string): Pill | null {
  if (value === "NON_PRIVILEGED") return null;
  const tone: Tone = value === "POTENTIALLY_PRIVILEGED" || value === "ATTORNEY_REVIEW_REQUIRED" ? "amber" : "red";
  return { label: privilegeLabels[value] ?? value, tone };
}

const evidenceTypeLabels: Readonly<Record<string, string>> = {
  EMAIL: "Email",
  CORRESPONDENCE: "Letter",
  SPREADSHEET: "Sheet",
  TEXT_MESSAGE: "Text",
  BANK_STATEMENT: "Bank stmt.",
  ACCOUNTING_RECORD: "Accounting",
  FINANCIAL_STATEMENT: "Financials",
  BLOCKCHAIN_RECORD: "Blockchain",
  TRANSACTION_RECORD: "Transaction",
  CORPORATE_DOCUMENT: "Corporate",
  PHOTOGRAPH: "Photo",
};

/** The short label of an evidence type; others read as words ("LEGAL_FILING" gives "Legal filing"). */
export function evidenceTypeLabel(value: string): string {
  const known = evidenceTypeLabels[value];
  if (known !== undefined) return known;
  return (value.slice(0, 1) + value.slice(1).toLowerCase()).replaceAll("_", " ");
}
