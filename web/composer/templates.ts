// The catalogue of document templates: the 42 document types a court paper is
// made from, their groups in the New Document dialog and the practice areas
// each suits. The web service makes the body and the suggested title from the
// key; the client shows and sends only what is here.

import type { PracticeArea } from "../model/common";

export const templateGroups = ["Pleadings", "Motions and briefs", "Evidence", "Discovery", "Agreements", "Other"] as const;
export type TemplateGroup = (typeof templateGroups)[number];

export interface DocumentTemplate {
  key: string;
  label: string;
  group: TemplateGroup;
  /** Offered only for these practice areas; without the list, for every one. */
  practices?: readonly PracticeArea[];
  description: string;
}

// Two entries share "separation-agreement" (family law and employment); their
// practice areas never meet, and a lookup by key finds the first.
export const documentTemplates: readonly DocumentTemplate[] = [
  { key: "complaint", label: "Complaint", group: "Pleadings", practices: ["LITIGATION"], description: "Parties, jurisdiction, facts and one count per claim in the matter, with its elements as prompts." },
  { key: "answer", label: "Answer", group: "Pleadings", practices: ["LITIGATION"], description: "A response to every paragraph of the filed complaint, then affirmative defenses." },
  { key: "motion", label: "Motion", group: "Motions and briefs", description: "Relief requested, conferral, introduction, background, standard, argument, conclusion." },
  { key: "opposition", label: "Opposition", group: "Motions and briefs", description: "Response opposing a motion." },
  { key: "reply", label: "Reply", group: "Motions and briefs", description: "Reply in support of a motion." },
  { key: "brief", label: "Brief", group: "Motions and briefs", description: "A brief with tables of contents and authorities, statement of the issues, facts, argument and conclusion." },
  { key: "memorandum", label: "Memorandum", group: "Motions and briefs", description: "Memorandum of law, or an internal legal memorandum without a caption." },
  { key: "declaration", label: "Declaration", group: "Evidence", description: "Numbered statements under penalty of perjury." },
  { key: "affidavit", label: "Affidavit", group: "Evidence", description: "Sworn statement with a notary jurat." },
  { key: "interrogatories", label: "Interrogatories", group: "Discovery", practices: ["LITIGATION"], description: "Definitions, instructions and numbered interrogatories." },
  { key: "requests-for-production", label: "Requests for production", group: "Discovery", practices: ["LITIGATION"], description: "Definitions, instructions and numbered requests for documents." },
  { key: "requests-for-admission", label: "Requests for admission", group: "Discovery", practices: ["LITIGATION"], description: "Numbered requests to admit facts or the genuineness of documents." },
  { key: "discovery-request", label: "Discovery request (other)", group: "Discovery", practices: ["LITIGATION"], description: "Any other discovery request, starting from definitions and instructions." },
  { key: "initial-disclosures", label: "Initial disclosures", group: "Discovery", practices: ["LITIGATION"], description: "Rule 26(a)(1) disclosures, filled from the record: witnesses, documents, damages, insurance." },
  { key: "discovery-response", label: "Discovery response", group: "Discovery", practices: ["LITIGATION"], description: "Objections and responses, request by request." },
  { key: "notice", label: "Notice", group: "Other", description: "Notice of appearance, hearing, deposition or filing." },
  { key: "proposed-order", label: "Proposed order", group: "Other", description: "An order for the judge to sign." },
  { key: "settlement", label: "Settlement agreement", group: "Other", description: "Settlement agreement and release. No caption." },
  { key: "motion-to-suppress", label: "Motion to suppress evidence", group: "Motions and briefs", practices: ["CRIMINAL_DEFENSE"], description: "The evidence to be suppressed, the facts of the stop, search or statement, each ground, and the relief." },
  { key: "criminal-discovery-request", label: "Request for discovery from the prosecution", group: "Discovery", practices: ["CRIMINAL_DEFENSE"], description: "A letter or request listing the material the defense asks the prosecution to disclose." },
  { key: "mitigation-memorandum", label: "Sentencing and mitigation memorandum", group: "Motions and briefs", practices: ["CRIMINAL_DEFENSE"], description: "The client's history and circumstances, support, and the outcome requested, each fact sourced." },
  { key: "separation-agreement", label: "Separation agreement", group: "Agreements", practices: ["FAMILY"], description: "Property and debts, maintenance, parenting and child support, as agreed, with the worksheet attached." },
  { key: "parenting-plan", label: "Proposed parenting plan", group: "Agreements", practices: ["FAMILY"], description: "Decision-making, the regular schedule, holidays, exchanges and communication." },
  { key: "family-disclosure-request", label: "Request for financial disclosures", group: "Discovery", practices: ["FAMILY"], description: "A letter to the other side listing the financial documents still owed." },
  { key: "diligence-request-list", label: "Due diligence request list", group: "Discovery", practices: ["CORPORATE_TRANSACTIONS"], description: "The documents asked of the target, by area, for the data room." },
  { key: "diligence-memo", label: "Due diligence memorandum", group: "Other", practices: ["CORPORATE_TRANSACTIONS"], description: "The issues found, by area and severity, with how each might be handled in the agreement." },
  { key: "board-consent", label: "Board consent approving the transaction", group: "Agreements", practices: ["CORPORATE_TRANSACTIONS", "CORPORATE"], description: "A written consent of the board approving the agreement and authorizing officers to close." },
  { key: "portfolio-report", label: "Portfolio report", group: "Other", practices: ["INTELLECTUAL_PROPERTY"], description: "The client's patents, marks and copyrights, their status, and the actions the offices have set." },
  { key: "cease-and-desist", label: "Cease-and-desist letter", group: "Other", practices: ["INTELLECTUAL_PROPERTY"], description: "A demand that the other side stop a use of the client's mark, work or invention." },
  { key: "license-summary", label: "License summary", group: "Agreements", practices: ["INTELLECTUAL_PROPERTY"], description: "One license's parties, scope, royalty, reports and term, each with its section." },
  { key: "lease-abstract", label: "Lease abstract", group: "Agreements", practices: ["REAL_ESTATE"], description: "One lease's parties, premises, term, rent, renewal and key terms, each with its section." },
  { key: "closing-memo", label: "Closing checklist memo", group: "Agreements", practices: ["REAL_ESTATE"], description: "What must happen before closing: title requirements, deliveries, payoffs and signatures." },
  { key: "title-objection", label: "Title objection letter", group: "Other", practices: ["REAL_ESTATE"], description: "The buyer's objections to the title commitment and survey, sent as the purchase agreement requires." },
  { key: "investigation-report", label: "Investigation report", group: "Other", practices: ["EMPLOYMENT"], description: "The complaint, the steps taken, what each witness said and what the records show, for counsel's conclusions." },
  { key: "separation-agreement", label: "Separation agreement", group: "Agreements", practices: ["EMPLOYMENT"], description: "The terms on which employment ends: pay, benefits, release and return of property." },
  { key: "demand-response", label: "Response to a demand letter", group: "Other", practices: ["EMPLOYMENT"], description: "The employer's reply to an employee's lawyer's demand." },
  { key: "redline-memo", label: "Redline cover memo", group: "Agreements", practices: ["COMMERCIAL_CONTRACTS"], description: "The changes in a marked draft, section by section, for the client or the other side." },
  { key: "contract-summary", label: "Contract summary", group: "Agreements", practices: ["COMMERCIAL_CONTRACTS"], description: "The parties, dates and key terms of one contract, each with its section." },
  { key: "renewal-notice", label: "Notice of non-renewal", group: "Agreements", practices: ["COMMERCIAL_CONTRACTS"], description: "Notice that the client will not renew a contract, sent as the contract's notice clause requires." },
  { key: "owner-consent", label: "Written consent of the owners", group: "Agreements", practices: ["CORPORATE"], description: "Shareholders or members acting by written consent, with the vote the governing documents require." },
  { key: "annual-minutes", label: "Minutes of the annual meeting", group: "Agreements", practices: ["CORPORATE"], description: "Who attended, the quorum, elections and the business conducted, for the minute book." },
  { key: "custom", label: "Custom document", group: "Other", description: "A caption and a blank page." },
];

export function documentTemplate(key: string): DocumentTemplate | undefined {
  return documentTemplates.find((template) => template.key === key);
}

export function templatesForPractice(practice: string): DocumentTemplate[] {
  return documentTemplates.filter((template) => !template.practices || (template.practices as readonly string[]).includes(practice));
}

/** The type's label; a type missing from the catalogue shows its raw key. */
export function templateLabel(key: string): string {
  return documentTemplate(key)?.label ?? key;
}

export interface TemplateGroupRow {
  group: TemplateGroup;
  templates: DocumentTemplate[];
}

/** The dialog's groups for a practice area ("LITIGATION" while unknown); empty groups left out. */
export function templateChoices(practice: string | null | undefined): TemplateGroupRow[] {
  const offered = templatesForPractice(practice || "LITIGATION");
  return templateGroups
    .map((group) => ({ group, templates: offered.filter((template) => template.group === group) }))
    .filter((row) => row.templates.length > 0);
}
