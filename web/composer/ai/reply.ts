// The replies of the AI commands and of the deep search, read from what the
// service sent: anything missing or of the wrong kind reads as empty, so a
// reply in an unexpected shape shows as "nothing came back" rather than a
// broken panel. Also the checks on a proposed passage and the texts of its
// trust badge.

import { readEvidenceSnapshot, type EvidenceSnapshot } from "../cite";
import { isRecord } from "../document";
import { aiCommand, type AiCommandKey } from "./commands";

export interface AiCitation {
  kind: string;
  id: string;
  page: number | null;
  label: string;
}

export interface AiTrust {
  status: string;
  failures: { message: string }[];
  notes: string[];
  second: { support: string; reason: string | null } | null;
}

export interface AiSegment {
  /** May hold markers "[[cite:<n>]]" standing for atom n of the selection. */
  text: string;
  newParagraph: boolean;
  /** The passage reasons beyond the record. */
  inference: boolean;
  citations: AiCitation[];
  trust: AiTrust | null;
  violations: { rule: string; message: string }[];
}

export interface AiReply {
  actionId: string;
  /** The command answered; null when the service named none we know. */
  command: AiCommandKey | null;
  /** True only for a known editing command that sent text to enter. */
  proposes: boolean;
  segments: AiSegment[];
  evidence: Record<string, EvidenceSnapshot>;
  missing: string | null;
  notes: string | null;
}

export type SearchRelation = "supports" | "contradicts" | "related";

export interface DeepSearchResult {
  evidenceId: string;
  snapshot: EvidenceSnapshot | null;
  relation: SearchRelation;
  reason: string;
}

export interface DeepSearchReply {
  results: DeepSearchResult[];
  missing: string | null;
}

type Json = Record<string, unknown>;

function textOf(value: unknown): string {
  return typeof value === "string" ? value : "";
}

function presentText(value: unknown): string | null {
  return typeof value === "string" && value.trim() !== "" ? value : null;
}

function objectsOf(value: unknown): Json[] {
  return Array.isArray(value) ? value.filter(isRecord) : [];
}

/** `missing` comes as a text or as a list of texts; blank reads as none. */
function readMissing(value: unknown): string | null {
  if (Array.isArray(value)) {
    const items = value.map(presentText).filter((item): item is string => item !== null);
    return items.length > 0 ? items.join("; ") : null;
  }
  return presentText(value);
}

function readPage(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) && value >= 1 ? Math.trunc(value) : null;
}

function readTrust(value: unknown): AiTrust | null {
  if (!isRecord(value)) return null;
  const second = isRecord(value.second) ? { support: textOf(value.second.support), reason: presentText(value.second.reason) } : null;
  return {
    status: textOf(value.status),
    failures: objectsOf(value.failures).map((failure) => ({ message: textOf(failure.message) })).filter((failure) => failure.message !== ""),
    notes: Array.isArray(value.notes) ? value.notes.filter((note): note is string => typeof note === "string" && note !== "") : [],
    second,
  };
}

function readSegment(value: Json): AiSegment {
  return {
    text: textOf(value.text),
    newParagraph: value.newParagraph === true,
    inference: value.inference === true,
    citations: objectsOf(value.citations)
      .map((citation) => ({ kind: textOf(citation.kind), id: textOf(citation.id), page: readPage(citation.page), label: textOf(citation.label) }))
      .filter((citation) => citation.id !== "" || citation.label !== ""),
    trust: readTrust(value.trust),
    violations: objectsOf(value.violations).map((violation) => ({ rule: textOf(violation.rule), message: textOf(violation.message) })),
  };
}

export function readAiReply(value: unknown): AiReply {
  const reply = isRecord(value) ? value : {};
  const command = aiCommand(textOf(reply.command));
  const segments = objectsOf(reply.segments)
    .map(readSegment)
    .filter((segment) => segment.text.trim() !== "" || segment.citations.length > 0);
  const evidence: Record<string, EvidenceSnapshot> = {};
  if (isRecord(reply.evidence)) {
    for (const [id, entry] of Object.entries(reply.evidence)) {
      const snapshot = readEvidenceSnapshot(entry);
      if (snapshot) evidence[id] = snapshot;
    }
  }
  const editing = command !== null && command.edits && command.key !== "search";
  return {
    actionId: textOf(reply.actionId),
    command: command?.key ?? null,
    proposes: reply.proposes === true && editing && segments.length > 0,
    segments,
    evidence,
    missing: readMissing(reply.missing),
    notes: presentText(reply.notes),
  };
}

function readRelation(value: unknown): SearchRelation {
  return value === "supports" || value === "contradicts" ? value : "related";
}

export function readDeepSearchReply(value: unknown): DeepSearchReply {
  const reply = isRecord(value) ? value : {};
  return {
    results: objectsOf(reply.results)
      .map((result) => ({
        evidenceId: textOf(result.evidenceId),
        snapshot: readEvidenceSnapshot(result.snapshot),
        relation: readRelation(result.relation),
        reason: textOf(result.reason),
      }))
      .filter((result) => result.evidenceId !== ""),
    missing: readMissing(reply.missing),
  };
}

/** Nothing to show: no passage, nothing missing, no notes. */
export function replyIsEmpty(reply: AiReply): boolean {
  return reply.segments.length === 0 && reply.missing === null && reply.notes === null;
}

// ---------------------------------------------------------------------------
// Checks on a proposed passage

/** A passage that cites law or breaks a FAM-1 rule never enters the document. */
export function segmentBlocked(segment: AiSegment): boolean {
  return segment.violations.some((violation) => violation.rule === "No legal authorities" || violation.rule.startsWith("FAM-1"));
}

const doubtedSupport = new Set(["UNSUPPORTED", "CONTRADICTED"]);

/** A passage that enters only with a reason: it failed a check, broke a rule, or a second reading doubts it. */
export function segmentFlagged(segment: AiSegment): boolean {
  if (segmentBlocked(segment)) return false;
  return (
    segment.trust?.status === "FAILED" ||
    segment.violations.length > 0 ||
    (segment.trust?.second !== null && segment.trust?.second !== undefined && doubtedSupport.has(segment.trust.second.support))
  );
}

export const minimumReasonLength = 10;

export function reasonGiven(reason: string): boolean {
  return reason.trim().length >= minimumReasonLength;
}

export const everyPassageFailedText = "Every passage failed a check. Give a reason to insert them anyway.";

/** The passages to enter: never the blocked ones, the flagged ones only with a reason. */
export function segmentsToInsert(segments: readonly AiSegment[], reason: string): AiSegment[] {
  const withReason = reasonGiven(reason);
  return segments.filter((segment) => !segmentBlocked(segment) && (withReason || !segmentFlagged(segment)));
}

/** Drawn struck through: blocked, or flagged while no reason is given. */
export function segmentStruck(segment: AiSegment, reason: string): boolean {
  return segmentBlocked(segment) || (segmentFlagged(segment) && !reasonGiven(reason));
}

// ---------------------------------------------------------------------------
// The trust badge

export const secondTrustTexts: Readonly<Record<"UNSUPPORTED" | "CONTRADICTED", string>> = {
  UNSUPPORTED: "A second AI did not find it supported by its sources.",
  CONTRADICTED: "A second AI found its sources contradict it.",
};

export const verifiedTrustNote =
  "Every quotation, date, amount and long number was found in a cited record. It does not say the statement is true, or that it cites the right document.";

export interface TrustBadge {
  tone: "amber" | "green" | "red";
  label: string;
  tooltip: string;
}

export function trustBadge(trust: AiTrust | null): TrustBadge | null {
  if (!trust) return null;
  const support = trust.second?.support;
  if (trust.status !== "FAILED" && (support === "UNSUPPORTED" || support === "CONTRADICTED")) {
    const reason = trust.second?.reason;
    return { tone: "amber", label: "Unverified", tooltip: secondTrustTexts[support] + (reason ? " " + reason : "") };
  }
  if (trust.status === "VERIFIED") return { tone: "green", label: "Quotes and figures checked", tooltip: verifiedTrustNote };
  if (trust.status === "FAILED") return { tone: "red", label: "Failed a check", tooltip: trust.failures.map((failure) => failure.message).join(" ") };
  return { tone: "amber", label: "Not fully checked", tooltip: trust.notes.join(" ") };
}

// ---------------------------------------------------------------------------
// Markers standing for the selection's citations

export const citeMarker = /\[\[cite:(\d+)\]\]/g;

/** The atom numbers the passages refer to, each once. */
export function referencedAtoms(segments: readonly AiSegment[]): Set<number> {
  const numbers = new Set<number>();
  for (const segment of segments) for (const match of segment.text.matchAll(citeMarker)) numbers.add(Number(match[1]));
  return numbers;
}

/** How many of the selection's citations no passage refers to (they are kept at the end). */
export function droppedAtomCount(segments: readonly AiSegment[], atomCount: number): number {
  const referenced = referencedAtoms(segments);
  let dropped = 0;
  for (let n = 1; n <= atomCount; n += 1) if (!referenced.has(n)) dropped += 1;
  return dropped;
}

export function droppedCitationsText(count: number): string {
  return `${count} ${count === 1 ? "citation" : "citations"} dropped; kept at the end`;
}
