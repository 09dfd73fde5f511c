// The words and tones of the claims enumerations, in the order the selects
// offer them, and the small naming rules the claims views share.

import type { Pill, Tone } from "../../shell";
import { romanNumeral } from "../../shell";
import type { SelectOption } from "../../shell/kit";

export type LabelTable = Readonly<Record<string, Pill>>;
export type WordTable = Readonly<Record<string, string>>;

export const elementStatusLabels: LabelTable = {
  SUPPORTED: { label: "Supported", tone: "green" },
  PARTIALLY_SUPPORTED: { label: "Partially supported", tone: "amber" },
  EVIDENCE_NEEDED: { label: "Evidence needed", tone: "red" },
  CONTRADICTED: { label: "Contradicted", tone: "violet" },
  ATTORNEY_REVIEW: { label: "Attorney review", tone: "brand" },
};

export const factStatusLabels: LabelTable = {
  ALLEGED: { label: "Alleged", tone: "slate" },
  CORROBORATED: { label: "Corroborated", tone: "green" },
  DISPUTED: { label: "Disputed", tone: "amber" },
  ADMITTED: { label: "Admitted", tone: "green" },
  UNRESOLVED: { label: "Unresolved", tone: "violet" },
};

export const claimsSeverityLabels: LabelTable = {
  LOW: { label: "Low", tone: "slate" },
  MEDIUM: { label: "Medium", tone: "amber" },
  HIGH: { label: "High", tone: "red" },
  CRITICAL: { label: "Critical", tone: "red" },
};

/** Statuses of an issue or of a gap. */
export const issueStatusLabels: LabelTable = {
  OPEN: { label: "Open", tone: "amber" },
  IN_PROGRESS: { label: "In progress", tone: "brand" },
  RESOLVED: { label: "Resolved", tone: "green" },
  WONT_FIX: { label: "Won’t fix", tone: "slate" },
};

export const contradictionStatusLabels: LabelTable = {
  OPEN: { label: "Open", tone: "amber" },
  EXPLAINED: { label: "Explained", tone: "slate" },
  CONFIRMED: { label: "Confirmed", tone: "red" },
  DISMISSED: { label: "Dismissed", tone: "slate" },
};

export const stanceLabels: LabelTable = {
  CLIENT: { label: "Client", tone: "brand" },
  FAVORABLE: { label: "Favorable", tone: "green" },
  NEUTRAL: { label: "Neutral", tone: "slate" },
  ADVERSE: { label: "Adverse", tone: "red" },
  EXPERT: { label: "Expert", tone: "violet" },
};

export const relationLabels: WordTable = {
  SUPPORTS: "Supports",
  CORROBORATES: "Corroborates",
  CONTRADICTS: "Contradicts",
  CONTEXT: "Context",
};

export const knowledgeLabels: WordTable = {
  DIRECT: "Direct knowledge",
  DOCUMENT_SUPPORTED: "From documents",
  SECONDHAND: "Secondhand",
  INFERENCE: "Inference",
  UNKNOWN: "Unknown",
};

export const issueKindLabels: WordTable = {
  POSSIBLE_PLEADING_ISSUE: "Pleading",
  PRIVILEGE: "Privilege",
  PERSONAL_DATA: "Personal data",
  MEDICAL: "Medical",
  AUTHENTICATION: "Authentication",
  IDENTITY: "Identity",
  DAMAGES: "Damages",
  PRODUCTION: "Production",
  OTHER: "Other",
};

export const gapKindLabels: WordTable = {
  MISSING_EVIDENCE: "Missing evidence",
  MISSING_WITNESS_CONFIRMATION: "Witness needed",
  MISSING_CONTACT_INFORMATION: "Contact missing",
  UNSUPPORTED_ALLEGATION: "Unsupported allegation",
  UNAUTHENTICATED_EVIDENCE: "Unauthenticated",
  MISSING_REFERENCED_DOCUMENT: "Missing document",
  UNDOCUMENTED_DAMAGES: "Undocumented damages",
  IDENTITY_UNRESOLVED: "Identity",
  MISSING_TRANSACTION_LINK: "Transaction link",
  CONTRADICTION: "Contradiction",
  OTHER: "Other",
};

/** An ascending sort by this puts the gravest first. */
export const severityRank: Readonly<Record<string, number>> = { CRITICAL: 0, HIGH: 1, MEDIUM: 2, LOW: 3 };

export function rankOfSeverity(severity: string): number {
  return severityRank[severity] ?? 4;
}

/** The tone of a relation pill. */
export function relationTone(relation: string | null | undefined): Tone {
  if (relation === "CONTRADICTS") return "red";
  if (relation === "CONTEXT") return "slate";
  return "green";
}

/** A value the table lacks is shown as it is, in slate, rather than as nothing. */
export function labelOf(table: LabelTable, value: string | null | undefined): Pill {
  if (value === null || value === undefined) return { label: "—", tone: "slate" };
  return table[value] ?? { label: value, tone: "slate" };
}

export function wordOf(table: WordTable, value: string | null | undefined): string {
  if (value === null || value === undefined || value === "") return "";
  return table[value] ?? value;
}

function options(table: LabelTable | WordTable): SelectOption[] {
  return Object.entries(table).map(([value, entry]) => ({ value, label: typeof entry === "string" ? entry : entry.label }));
}

export const factStatusOptions = options(factStatusLabels);
export const relationOptions = options(relationLabels);
export const knowledgeOptions = options(knowledgeLabels);
export const elementStatusOptions = options(elementStatusLabels);
export const severityOptions = options(claimsSeverityLabels);
export const issueKindOptions = options(issueKindLabels);
export const contradictionStatusOptions = options(contradictionStatusLabels);

/** "II.3": the count's Roman number, a point and the element's ordinal. */
export function elementLabel(countNumber: number, ordinal: number): string {
  return `${romanNumeral(countNumber)}.${ordinal}`;
}

/** An issue's code, or its title when it has none. */
export function issueCaption(issue: { code: string; title: string }): string {
  return issue.code !== "" ? issue.code : issue.title;
}

export function factTitle(number: number): string {
  return `Fact ${number}`;
}

/** The trimmed text, or null when nothing is left. */
export function trimmedOrNull(text: string): string | null {
  return text.trim() === "" ? null : text.trim();
}
