// The new-case window's rules, kept apart from its views: the steps, the
// file types a pleading may have, the practice areas' labels, the evidence
// prefix, and when each stage may go on.

import { BriefcaseBusiness, FileUp, ListChecks, Scale, ScanText, type LucideIcon } from "lucide-react";
import type { DialogFilter } from "../../bridge";
import type { PracticeArea } from "../../model/common";
import type { CaptionReading, MatterFromForm, MatterFromPleading, ReadInSide } from "../../model/newMatter";
import type { CaseFields } from "./calls";

export type NewCaseStepKey = "pleading" | "details" | "side" | "reading" | "reveal";
export type NewCaseStage = NewCaseStepKey | "form";

export interface NewCaseStep {
  key: NewCaseStepKey;
  label: string;
  icon: LucideIcon;
}

export const newCaseSteps: readonly NewCaseStep[] = [
  { key: "pleading", label: "Pleading", icon: FileUp },
  { key: "details", label: "Details", icon: ListChecks },
  { key: "side", label: "Side", icon: Scale },
  { key: "reading", label: "Reading", icon: ScanText },
  { key: "reveal", label: "Your Case", icon: BriefcaseBusiness },
];

export type StepMark = "current" | "passed" | "ahead" | "dimmed";

/** How the rail marks each step; hand entry counts as the details step with nothing after it. */
export function stepMarks(stage: NewCaseStage): StepMark[] {
  const current = stage === "form" ? 1 : newCaseSteps.findIndex((step) => step.key === stage);
  return newCaseSteps.map((_step, index) => {
    if (index === current) return "current";
    if (index < current) return "passed";
    return stage === "form" ? "dimmed" : "ahead";
  });
}

export const pleadingFileTypes: DialogFilter[] = [
  { name: "Pleading", extensions: ["pdf", "docx", "doc", "txt", "rtf", "png", "jpg", "jpeg", "tif", "tiff", "heic"] },
];

export const practiceAreaLabels: Readonly<Record<PracticeArea, string>> = {
  LITIGATION: "Litigation",
  CRIMINAL_DEFENSE: "Criminal Defense",
  FAMILY: "Family",
  CORPORATE_TRANSACTIONS: "Corporate Transactions",
  CORPORATE: "Corporate",
  COMMERCIAL_CONTRACTS: "Commercial Contracts",
  EMPLOYMENT: "Employment",
  REAL_ESTATE: "Real Estate",
  INTELLECTUAL_PROPERTY: "Intellectual Property",
};

/** The client's first word in capitals, A to Z and digits only, 2 to 12 characters. */
export function evidencePrefixFrom(text: string): string {
  const word =
    text
      .toUpperCase()
      .replace(/[^A-Z0-9 ]/g, "")
      .split(" ")
      .find((part) => part !== "") ?? "";
  return word.slice(0, 12).padEnd(2, "X");
}

/** The prefix a hand-entered case gets: the typed one, else one made from the client. */
export function effectiveEvidencePrefix(typed: string, client: string): string {
  const own = typed.toUpperCase().trim();
  if (own !== "") return own;
  return client.trim() === "" ? "" : evidencePrefixFrom(client);
}

export function isValidEvidencePrefix(prefix: string): boolean {
  return /^[A-Z0-9-]{2,12}$/.test(prefix);
}

export const noParagraphsProblem = "No numbered paragraphs found. Choose a complaint or petition.";

/** A reading that found nothing to work with; a scan goes on, since its text may still be recognised. */
export function captionProblem(reading: CaptionReading): string | null {
  return reading.paragraphs === 0 && reading.counts === 0 && !reading.scanned ? noParagraphsProblem : null;
}

export function canContinueDetails(fields: CaseFields, readingCaption: boolean, problem: string | null): boolean {
  return !readingCaption && problem === null && [fields.name, fields.plaintiffs, fields.defendants].every((value) => value.trim() !== "");
}

export function pleadingBody(fields: CaseFields, side: ReadInSide): MatterFromPleading {
  return { from: "pleading", ...fields, side };
}

export interface HandEntry {
  practiceArea: PracticeArea;
  name: string;
  client: string;
  caption: string;
  court: string;
  caseNumber: string;
  prefix: string;
  /** "YYYY-MM-DD", or "". */
  filedAt: string;
}

export function canOpenHandEntry(entry: HandEntry, opening: boolean): boolean {
  return !opening && entry.name.trim() !== "" && entry.client.trim() !== "" && isValidEvidencePrefix(effectiveEvidencePrefix(entry.prefix, entry.client));
}

export function handEntryBody(entry: HandEntry): MatterFromForm {
  const body: MatterFromForm = {
    from: "form",
    practiceArea: entry.practiceArea,
    name: entry.name.trim(),
    newClient: entry.client.trim(),
    evidencePrefix: effectiveEvidencePrefix(entry.prefix, entry.client),
  };
  const optionalTexts = { caption: entry.caption, court: entry.court, caseNumber: entry.caseNumber, filedAt: entry.filedAt } as const;
  for (const [key, value] of Object.entries(optionalTexts) as [keyof typeof optionalTexts, string][]) {
    if (value.trim() !== "") body[key] = value.trim();
  }
  return body;
}

/** The case details card's chips after the caption was read. */
export function captionChips(summary: { title: string | null; paragraphs: number; counts: number; scanned: boolean }): string[] {
  const chips = summary.title ? [summary.title] : [];
  if (summary.scanned) chips.push("Scan");
  else {
    chips.push(`${summary.paragraphs} paragraphs`);
    if (summary.counts > 0) chips.push(summary.counts === 1 ? "1 count" : `${summary.counts} counts`);
  }
  return chips;
}

/** The last component of a path, for either separator. */
export function fileNameOf(path: string): string {
  return path.split(/[\\/]/).filter((part) => part !== "").pop() ?? path;
}
