// What is missing or unfinished in a paper before it is filed: incomplete or
// drifted citations, unresolved changes and comments, privileged or sealed
// exhibits, a caption or signature block lacking the matter's details, a
// missing certificate of service, leftover prompts, empty footnotes and
// numbered paragraphs, uncited argument and AI-drafted inference. Nothing
// here blocks anything: the issues only inform counsel.

import {
  captionValues,
  citationDrift,
  formatCaseCitation,
  readAuthoritySnapshot,
  readCaseData,
  readEvidenceNow,
  readEvidenceSnapshot,
  signatureValues,
} from "../cite";
import {
  authorityCiteList,
  bracketPlaceholders,
  documentBlocks,
  evidenceCiteList,
  nodeText,
  trackedChangeCount,
  type DocNode,
} from "../document";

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

function blocks(doc: DocNode): DocNode[] {
  return Array.isArray(doc.content) ? doc.content : [];
}

function contains(node: DocNode, found: (node: DocNode) => boolean): boolean {
  if (found(node)) return true;
  return Array.isArray(node.content) && node.content.some((child) => contains(child, found));
}

const citationTypes: ReadonlySet<string> = new Set(["authorityCite", "evidenceCite", "footnote"]);

function headingLevel(node: DocNode): number {
  const level = node.attrs?.level;
  return typeof level === "number" ? level : 1;
}

/** Paragraphs of 25 words or more in the "Argument" section that cite nothing. */
export function uncitedArgumentParagraphs(doc: DocNode): { blockId: string; text: string }[] {
  const found: { blockId: string; text: string }[] = [];
  let section: number | null = null;
  for (const block of blocks(doc)) {
    if (block.type === "heading") {
      const level = headingLevel(block);
      if (section !== null && level <= section) section = null;
      if (nodeText(block).trim().toLowerCase() === "argument") section = level;
      continue;
    }
    if (section === null || block.type !== "paragraph") continue;
    const text = collapse(nodeText(block));
    if (text.split(" ").length < 25) continue;
    if (text.startsWith("[") && text.endsWith("]")) continue;
    if (contains(block, (node) => citationTypes.has(node.type))) continue;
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

function isInference(node: DocNode): boolean {
  return (node.marks ?? []).some((mark) => mark.type === "aiOrigin" && (mark.attrs as { kind?: unknown } | undefined)?.kind === "inference");
}

/** Every issue of the paper, the most serious first; within a severity, in the order of the checks. */
export function filingChecks(doc: DocNode, inputs: FilingInputs): FilingIssue[] {
  const issues: FilingIssue[] = [];
  const caseData = readCaseData(inputs.caseData);
  const evidenceNow = readEvidenceNow(inputs.evidenceNow);
  const authorities = authorityCiteList(doc).map((link) => ({ link, snapshot: readAuthoritySnapshot(link.snapshot) }));

  for (const { link, snapshot } of authorities) {
    if (!snapshot) continue;
    const { missing } = formatCaseCitation(snapshot, { form: "full", pin: link.pin });
    if (missing.length === 0) continue;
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
  const changes = trackedChangeCount(doc);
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
  for (const link of evidenceCiteList(doc)) {
    if (link.evidenceId === null) continue;
    const snapshot = readEvidenceSnapshot(link.snapshot);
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

  const caption = blocks(doc).find((block) => block.type === "caption");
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
  const signature = blocks(doc).find((block) => block.type === "signatureBlock" && block.attrs?.variant !== "short");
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
  const prompts = bracketPlaceholders(doc);
  if (prompts.length > 0) {
    const shown = prompts.slice(0, 3).map((prompt) => prompt.text).join(" · ") + (prompts.length > 3 ? " …" : "");
    issues.push(issue("prompts", "medium", `${counted(prompts.length, "drafting prompt")} still in the text`, shown, prompts[0].blockId));
  }
  const empty = emptyFootnoteNumbers(doc);
  if (empty.length > 0) {
    issues.push(issue("footnotes", "medium", `Footnote ${empty.join(", ")} ${empty.length === 1 ? "is" : "are"} empty`));
  }
  const emptyNumbered = documentBlocks(doc).filter((row) => row.kind === "numbered" && row.text === "");
  if (emptyNumbered.length > 0) {
    issues.push(
      issue(
        "empty-paragraphs",
        "low",
        `${counted(emptyNumbered.length, "empty numbered paragraph")}`,
        "An empty numbered paragraph still takes a number, and shifts every one after it.",
        emptyNumbered[0].blockId,
      ),
    );
  }
  const inferred = blocks(doc)
    .filter((block) => blockIdOf(block) !== null && contains(block, isInference))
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
  return blocks(doc).some((block) => block.type === "heading" && nodeText(block).toLowerCase().includes(words));
}

/**
 * The numbers (by position, as the footnote list gives them) of footnotes with
 * a blank text of their own. An evidence footnote prints its citation
 * whatever its own text, so it is never empty.
 */
function emptyFootnoteNumbers(doc: DocNode): number[] {
  const numbers: number[] = [];
  let position = 0;
  const walk = (node: DocNode) => {
    if (node.type === "footnote") {
      position += 1;
      const evidenceId = node.attrs?.evidenceId;
      const text = node.attrs?.text;
      const isEvidence = typeof evidenceId === "string" && evidenceId !== "";
      if (!isEvidence && (typeof text !== "string" || text.trim() === "")) numbers.push(position);
    }
    if (Array.isArray(node.content)) node.content.forEach(walk);
  };
  walk(doc);
  return numbers;
}
