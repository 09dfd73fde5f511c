// What is missing or unfinished in a paper before it is filed: incomplete or
// drifted citations, unresolved changes and comments, privileged or sealed
// exhibits, a caption or signature block lacking the matter's details, a
// missing certificate of service, leftover prompts, empty footnotes and
// numbered paragraphs, uncited argument and AI-drafted inference. Nothing
// here blocks anything: the issues only inform counsel.

import { captionValues, citationDrift, readCaseData, readEvidenceNow, readEvidenceSnapshot, signatureValues } from "../cite";
import { isNumberedParagraph, topBlocks, type DocNode } from "../document";
import { blockFacts, type BlockFacts } from "./blocks";

export type IssueSeverity = "high" | "medium" | "low";

export interface FilingIssue {
  key: string;
  severity: IssueSeverity;
  title: string;
  detail?: string;
  /** The block to reveal. */
  blockId?: string;
}

export interface FilingExhibit {
  evidenceId?: string;
  label: string;
  /** The evidence item as it was when attached (any JSON). */
  snapshot: unknown;
}

export interface FilingInputs {
  /** The document's `docType`. */
  template: string;
  title: string;
  /** The matter's data for papers, as the document reply carries it. */
  caseData: unknown;
  /** Evidence id to its present record, as the document reply carries it. */
  evidenceNow: unknown;
  exhibits: readonly FilingExhibit[];
  /** Unresolved comment threads. */
  openComments: number;
}

/** Papers served on the other side, which need a certificate of service. */
export const filingTemplateKeys: readonly string[] = [
  "answer",
  "motion",
  "opposition",
  "reply",
  "brief",
  "memorandum",
  "notice",
  "interrogatories",
  "requests-for-production",
  "requests-for-admission",
  "discovery-request",
  "discovery-response",
];

/** "1 tracked change", "2 tracked changes". */
export function counted(count: number, noun: string): string {
  return `${count} ${noun}${count === 1 ? "" : "s"}`;
}

const collapse = (text: string): string => text.replace(/\s+/g, " ").trim();

function blockIdOf(node: DocNode): string | null {
  const id = node.attrs?.blockId;
  return typeof id === "string" && id !== "" ? id : null;
}

function headingLevel(node: DocNode): number {
  const level = node.attrs?.level;
  return typeof level === "number" ? level : 1;
}

/** Paragraphs of 25 words or more in the "Argument" section that cite nothing. */
export function uncitedArgumentParagraphs(doc: DocNode): { blockId: string; text: string }[] {
  const found: { blockId: string; text: string }[] = [];
  let section: number | null = null;
  for (const block of topBlocks(doc)) {
    if (block.type === "heading") {
      const level = headingLevel(block);
      if (section !== null && level <= section) section = null;
      if (blockFacts(block).text.trim().toLowerCase() === "argument") section = level;
      continue;
    }
    if (section === null || block.type !== "paragraph") continue;
    const facts = blockFacts(block);
    if (facts.cites) continue;
    const text = collapse(facts.text);
    if (text.split(" ").length < 25) continue;
    if (text.startsWith("[") && text.endsWith("]")) continue;
    const blockId = blockIdOf(block);
    if (blockId !== null) found.push({ blockId, text });
  }
  return found;
}

const severityRank: Record<IssueSeverity, number> = { high: 0, medium: 1, low: 2 };

function issue(key: string, severity: IssueSeverity, title: string, detail?: string, blockId?: string | null): FilingIssue {
  return { key, severity, title, ...(detail !== undefined ? { detail } : {}), ...(blockId ? { blockId } : {}) };
}

const spokenPrivilege = (privilege: string) => privilege.toLowerCase().replaceAll("_", " ");

const captionChecked = [
  ["court", "court"],
  ["caseNumber", "case number"],
  ["plaintiffs", "plaintiffs"],
  ["defendants", "defendants"],
] as const;

const signatureChecked = [
  ["name", "signing attorney"],
  ["barNumber", "bar number"],
  ["firm", "firm"],
  ["address", "address"],
  ["representing", "who the attorneys act for"],
] as const;

/** Every issue of the paper, the most serious first; within a severity, in the order of the checks. */
export function filingChecks(doc: DocNode, inputs: FilingInputs): FilingIssue[] {
  const issues: FilingIssue[] = [];
  const caseData = readCaseData(inputs.caseData);
  const evidenceNow = readEvidenceNow(inputs.evidenceNow);
  const facts = topBlocks(doc).map(blockFacts);
  const authorities = facts.flatMap((block) => block.authorities);

  for (const { link, snapshot, missing } of authorities) {
    if (!snapshot || missing.length === 0) continue;
    issues.push(
      issue(
        `authority-${link.linkId}`,
        "medium",
        `Citation to ${snapshot.title} is incomplete`,
        `Missing from the record: ${missing.join(", ")}. Supply it, or check it against the reporter, before filing.`,
        link.blockId,
      ),
    );
  }
  for (const { link, snapshot } of authorities) {
    if (!snapshot || snapshot.code || link.quote === null || link.pin !== null) continue;
    issues.push(
      issue(
        `authority-pin-${link.linkId}`,
        "medium",
        `Quotation from ${snapshot.title} has no pin cite`,
        "A quotation is cited to the page it appears on. Add the pin before filing.",
        link.blockId,
      ),
    );
  }
  for (const paragraph of uncitedArgumentParagraphs(doc)) {
    const quoted = paragraph.text.length > 90 ? paragraph.text.slice(0, 90) + "…" : paragraph.text;
    issues.push(
      issue(
        `argument-uncited-${paragraph.blockId}`,
        "low",
        "Argument paragraph cites no authority",
        `“${quoted}” — a legal point without a case, statute or rule behind it. Leave it if it is argument from the facts.`,
        paragraph.blockId,
      ),
    );
  }
  const changes = facts.reduce((sum, block) => sum + block.trackedChanges, 0);
  if (changes > 0) {
    issues.push(
      issue(
        "tracked-changes",
        "high",
        `${counted(changes, "tracked change")} not yet accepted or rejected`,
        "The Word export shows them as revisions; the PDF and the filing package accept them all. Resolve each before filing.",
      ),
    );
  }
  if (inputs.openComments > 0) {
    issues.push(issue("open-comments", "medium", `${counted(inputs.openComments, "comment thread")} still open`, "Resolve each in the Review tab once it has been dealt with."));
  }
  for (const { link, snapshot } of facts.flatMap((block) => block.records)) {
    if (link.evidenceId === null) continue;
    const problems = citationDrift(snapshot, evidenceNow[link.evidenceId]);
    if (problems.length === 0) continue;
    issues.push(
      issue(
        `drift-${link.linkId}`,
        problems.some((problem) => problem.severity === "high") ? "high" : "medium",
        `Citation to ${snapshot?.code || "a document"} needs looking at`,
        problems.map((problem) => problem.message).join(" "),
        link.blockId,
      ),
    );
  }
  for (const exhibit of inputs.exhibits) {
    const snapshot = readEvidenceSnapshot(exhibit.snapshot);
    // A snapshot that does not say its privilege makes no claim to report.
    if (snapshot?.privilege && snapshot.privilege !== "NON_PRIVILEGED") {
      issues.push(
        issue(
          `exhibit-privilege-${exhibit.label}`,
          "high",
          `Exhibit ${exhibit.label} is marked ${spokenPrivilege(snapshot.privilege)}`,
          `${snapshot.code} would be filed with this document. Confirm the privilege call before it is.`,
        ),
      );
    }
    const designation = snapshot?.confidentiality === "AEO" ? "Attorneys' Eyes Only" : snapshot?.confidentiality === "HIGHLY_CONFIDENTIAL" ? "Highly Confidential" : null;
    if (designation) {
      issues.push(
        issue(
          `exhibit-confidential-${exhibit.label}`,
          "medium",
          `Exhibit ${exhibit.label} is designated ${designation}`,
          "It may need to be filed under seal or redacted under the protective order.",
        ),
      );
    }
  }

  const caption = topBlocks(doc).find((block) => block.type === "caption");
  if (caption) {
    const values = captionValues(caseData, caption.attrs?.overrides, inputs.title);
    const lacking = captionChecked.filter(([key]) => values[key].missing).map(([, name]) => name);
    if (lacking.length > 0) {
      issues.push(
        issue(
          "caption",
          "high",
          `Caption is missing the ${lacking.join(", ")}`,
          "Add it to the matter under Admin, or set it for this document from the caption.",
          blockIdOf(caption),
        ),
      );
    }
    if (captionChecked.some(([key]) => values[key].overridden)) {
      issues.push(
        issue("caption-overridden", "low", "Caption differs from the matter", "Lines changed for this document do not follow later corrections to the matter.", blockIdOf(caption)),
      );
    }
  }
  const signature = topBlocks(doc).find((block) => block.type === "signatureBlock" && block.attrs?.variant !== "short");
  if (caption && !signature) issues.push(issue("signature", "high", "No signature block"));
  if (signature) {
    const signerId = typeof signature.attrs?.signerId === "string" && signature.attrs.signerId !== "" ? signature.attrs.signerId : null;
    const values = signatureValues(caseData, signerId, signature.attrs?.overrides);
    const lacking = signatureChecked.filter(([key]) => values[key].missing).map(([, name]) => name);
    if (lacking.length > 0) {
      issues.push(
        issue(
          "signature-details",
          "medium",
          `Signature block is missing the ${lacking.join(", ")}`,
          "Bar number and telephone live on each attorney's account; the firm's address under Admin, then Firm.",
          blockIdOf(signature),
        ),
      );
    }
  }
  if (filingTemplateKeys.includes(inputs.template) && !hasHeading(doc, "certificate of service")) {
    issues.push(issue("certificate", "medium", "No certificate of service"));
  }
  const prompts = facts.flatMap((block) => block.prompts);
  if (prompts.length > 0) {
    const shown = prompts.slice(0, 3).map((prompt) => prompt.text).join(" · ") + (prompts.length > 3 ? " …" : "");
    issues.push(issue("prompts", "medium", `${counted(prompts.length, "drafting prompt")} still in the text`, shown, prompts[0].blockId));
  }
  const empty = emptyFootnoteNumbers(facts);
  if (empty.length > 0) {
    issues.push(issue("footnotes", "medium", `Footnote ${empty.join(", ")} ${empty.length === 1 ? "is" : "are"} empty`));
  }
  const emptyNumbered = topBlocks(doc).filter((block, index) => isNumberedParagraph(block) && facts[index].text.trim() === "");
  if (emptyNumbered.length > 0) {
    issues.push(
      issue(
        "empty-paragraphs",
        "low",
        `${counted(emptyNumbered.length, "empty numbered paragraph")}`,
        "An empty numbered paragraph still takes a number, and shifts every one after it.",
        blockIdOf(emptyNumbered[0]),
      ),
    );
  }
  const inferred = topBlocks(doc)
    .filter((block, index) => blockIdOf(block) !== null && facts[index].inference)
    .map((block) => blockIdOf(block)!);
  if (inferred.length > 0) {
    issues.push(
      issue(
        "ai-inference",
        "medium",
        inferred.length === 1 ? "1 paragraph has AI-drafted inference" : `${inferred.length} paragraphs have AI-drafted inference`,
        "Text Quorva Jyx drafted as reasoning beyond the record, not as fact. Rewrite it in your own words or support it before filing.",
        inferred[0],
      ),
    );
  }
  // Array sorting is stable: within one severity the checks keep their order.
  return issues.sort((a, b) => severityRank[a.severity] - severityRank[b.severity]);
}

/** Whether a top-level heading's text contains `words`, in any case. */
export function hasHeading(doc: DocNode, words: string): boolean {
  return topBlocks(doc).some((block) => block.type === "heading" && blockFacts(block).text.toLowerCase().includes(words));
}

/** The numbers (by position in the paper) of footnotes with a blank text of their own. */
function emptyFootnoteNumbers(facts: readonly BlockFacts[]): number[] {
  const numbers: number[] = [];
  let before = 0;
  for (const block of facts) {
    for (const position of block.emptyFootnotes) numbers.push(before + position);
    before += block.footnotes;
  }
  return numbers;
}
