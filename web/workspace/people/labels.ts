// Label tables of the people module's enumerations. A value the table does
// not know is shown as it comes (see `labelOf`).

import type { Pill } from "../../shell";

type PillTable = Readonly<Record<string, Pill>>;
type TextTable = Readonly<Record<string, string>>;

export const stanceLabels: PillTable = {
  CLIENT: { label: "Client", tone: "brand" },
  FAVORABLE: { label: "Favorable", tone: "green" },
  NEUTRAL: { label: "Neutral", tone: "slate" },
  ADVERSE: { label: "Adverse", tone: "red" },
  EXPERT: { label: "Expert", tone: "violet" },
};

/** The stances a user may choose; the others are shown when sent but never offered. */
export const liveStances = ["NEUTRAL", "ADVERSE", "EXPERT"] as const;
export type LiveStance = (typeof liveStances)[number];

export function isLiveStance(stance: string | null | undefined): stance is LiveStance {
  return (liveStances as readonly string[]).includes(stance ?? "");
}

export const disclosureStatusLabels: PillTable = {
  NOT_EVALUATED: { label: "Not evaluated", tone: "slate" },
  DISCOVERABLE_INFORMATION_ONLY: { label: "Discoverable information only", tone: "brand" },
  POTENTIAL_TRIAL_WITNESS: { label: "Potential trial witness", tone: "violet" },
  BOTH: { label: "Both", tone: "violet" },
  EXCLUDED: { label: "Excluded", tone: "slate" },
};

export const knowledgeBasisLabels: PillTable = {
  DIRECT: { label: "Direct knowledge", tone: "green" },
  DOCUMENT_SUPPORTED: { label: "Document-supported", tone: "brand" },
  SECONDHAND: { label: "Secondhand", tone: "amber" },
  INFERENCE: { label: "Inference", tone: "violet" },
  UNKNOWN: { label: "Unknown", tone: "slate" },
};

export const linkRelationLabels: PillTable = {
  SUPPORTS: { label: "Supports", tone: "green" },
  CORROBORATES: { label: "Corroborates", tone: "green" },
  CONTRADICTS: { label: "Contradicts", tone: "red" },
  CONTEXT: { label: "Context", tone: "slate" },
};

export const factStatusLabels: PillTable = {
  ALLEGED: { label: "Alleged", tone: "slate" },
  CORROBORATED: { label: "Corroborated", tone: "green" },
  DISPUTED: { label: "Disputed", tone: "amber" },
  ADMITTED: { label: "Admitted", tone: "green" },
  UNRESOLVED: { label: "Unresolved", tone: "violet" },
};

export const documentPrivilegeLabels: PillTable = {
  NON_PRIVILEGED: { label: "Not privileged", tone: "green" },
  POTENTIALLY_PRIVILEGED: { label: "Potentially privileged", tone: "amber" },
  PRIVILEGED: { label: "Privileged", tone: "red" },
  WORK_PRODUCT: { label: "Work product", tone: "red" },
};

export const contradictionStatusLabels: PillTable = {
  OPEN: { label: "Open", tone: "amber" },
  EXPLAINED: { label: "Explained", tone: "slate" },
  CONFIRMED: { label: "Confirmed", tone: "red" },
  DISMISSED: { label: "Dismissed", tone: "slate" },
};

export const affidavitStatusLabels: PillTable = {
  DRAFT: { label: "Draft", tone: "slate" },
  SUBMITTED: { label: "Awaiting attorney review", tone: "amber" },
  UNDER_REVIEW: { label: "Under review", tone: "amber" },
  RETURNED_FOR_REVISION: { label: "Returned", tone: "violet" },
  ACCEPTED: { label: "Accepted · awaiting signature", tone: "brand" },
  SIGNED: { label: "Signed", tone: "green" },
};

export const expectedStatusLabels: PillTable = {
  AI_DRAFT_UNCONFIRMED: { label: "Unconfirmed", tone: "slate" },
  WITNESS_CONFIRMED: { label: "Witness confirmed", tone: "brand" },
  ATTORNEY_APPROVED: { label: "Attorney approved", tone: "green" },
};

/** In the order of the category select. */
export const questionCategoryLabels: TextTable = {
  BACKGROUND: "Background",
  FOUNDATION: "Foundation",
  CHRONOLOGY: "Chronology",
  PERSONAL_KNOWLEDGE: "Personal knowledge",
  TRANSACTIONS: "Transactions",
  COMMUNICATIONS: "Communications",
  AUTHENTICATION: "Authentication",
  REPRESENTATIONS: "Representations",
  RELIANCE: "Reliance",
  DAMAGES: "Damages",
  CONTRADICTIONS: "Contradictions",
  FOLLOW_UP: "Follow-up",
  CROSS_EXAMINATION: "Cross-examination",
};

export const identityLabels: PillTable = {
  RESOLVED: { label: "Resolved", tone: "green" },
  POSSIBLE_DUPLICATE: { label: "Possible duplicate", tone: "amber" },
  INITIALS_ONLY: { label: "Initials only", tone: "red" },
  UNVERIFIED: { label: "Unverified", tone: "slate" },
};

export const personCategoryLabels: TextTable = {
  PARTY: "Party",
  WITNESS: "Witness",
  COUNSEL: "Counsel",
  COMPANY: "Company",
  COURT: "Court",
  OTHER: "Unresolved",
};

export const partyRoleLabels: TextTable = {
  PLAINTIFF: "Plaintiff",
  DEFENDANT: "Defendant",
  COUNTERCLAIMANT: "Counterclaimant",
  COUNTERDEFENDANT: "Counterdefendant",
  THIRD_PARTY_PLAINTIFF: "Third-party plaintiff",
  THIRD_PARTY_DEFENDANT: "Third-party defendant",
  NOMINAL: "Nominal party",
  NON_PARTY: "Non-party",
};

/** The pill of a value, or a slate pill with the value itself when the table has none. */
export function pillOf(table: PillTable, value: string): Pill {
  return Object.hasOwn(table, value) ? table[value] : { label: value, tone: "slate" };
}

/** The label of a value, or the value itself when the table has none. */
export function labelOf(table: TextTable, value: string): string {
  return Object.hasOwn(table, value) ? table[value] : value;
}
