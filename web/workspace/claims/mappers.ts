// The claims views' own shapes, made from the service's replies after the data
// model has read them. Every mapper takes what `read` gives, so a reply that
// lacks a list or a field maps to empty values rather than failing.

import type { CountDetail as WireCountDetail, CountSummary, ElementDetail as WireElementDetail, ElementSummary, Gap } from "../../model/claims";
import type {
  ContradictionDetail as WireContradictionDetail,
  ContradictionSummary,
  FactDetail as WireFactDetail,
  FactSummary,
  IssueDetail as WireIssueDetail,
  IssueSummary,
} from "../../model/facts";
import type { SourceRef } from "../../model";

/** Every non-digit removed and the rest read as a number; 0 when nothing is left ("F-012" gives 12). */
export function numberFromCode(code: string | null | undefined): number {
  const digits = (code ?? "").replace(/\D+/g, "");
  return digits === "" ? 0 : Number(digits);
}

const allDigits = /^\d+$/;

function followsOn(label: string, next: string): boolean {
  return allDigits.test(label) && allDigits.test(next) && Number(next) === Number(label) + 1;
}

/** "¶ 7", "¶¶ 3–5, 9", "¶¶ 12, 13", "¶¶ 4a, 5"; "" for no paragraphs. */
export function paragraphRangeText(labels: readonly string[]): string {
  if (labels.length === 0) return "";
  const pieces: string[] = [];
  let start = 0;
  while (start < labels.length) {
    let end = start;
    while (end + 1 < labels.length && followsOn(labels[end], labels[end + 1])) end++;
    const run = end - start + 1;
    if (run >= 3) pieces.push(`${labels[start]}–${labels[end]}`);
    else if (run === 2) pieces.push(`${labels[start]}, ${labels[end]}`);
    else pieces.push(labels[start]);
    start = end + 1;
  }
  return `${labels.length === 1 ? "¶" : "¶¶"} ${pieces.join(", ")}`;
}

// ---------------------------------------------------------------------------
// Counts and elements

export interface CountRow {
  id: string;
  number: number;
  title: string;
  claimText: string;
  assertedBy: string[];
  assertedAgainst: string[];
  paragraphs: string;
  alternativeTo: number | null;
  assessment: string | null;
  elementCount: number;
  elementsSupported: number;
  allegationCount: number;
  factCount: number;
  evidenceCount: number;
  witnessCount: number;
  openGaps: number;
}

export function toCountSummary(c: CountSummary): CountRow {
  return {
    id: c.id,
    number: c.number,
    title: c.title,
    claimText: c.claimText,
    assertedBy: c.assertedBy,
    assertedAgainst: c.assertedAgainst,
    paragraphs: paragraphRangeText(c.paragraphs),
    alternativeTo: c.alternativeTo,
    assessment: c.assessment,
    elementCount: c.elementCount,
    elementsSupported: c.elementsSupported,
    allegationCount: c.allegationCount,
    factCount: c.factCount,
    evidenceCount: c.evidenceViaFacts,
    witnessCount: c.witnessesViaFacts,
    openGaps: c.openGaps,
  };
}

export interface ElementRow {
  id: string;
  countNumber: number;
  countTitle: string;
  ordinal: number;
  title: string;
  statement: string;
  source: string;
  status: string;
  supportLevel: number | null;
  allegationCount: number;
  factCount: number;
  evidenceCount: number;
  witnessCount: number;
  gapCount: number;
}

export function toElementSummary(e: ElementSummary): ElementRow {
  return {
    id: e.id,
    countNumber: e.countNumber,
    countTitle: e.countTitle,
    ordinal: e.ordinal,
    title: e.title,
    statement: e.statement,
    source: e.source,
    status: e.status,
    supportLevel: Number.isFinite(e.supportLevel) ? e.supportLevel : null,
    allegationCount: e.allegationCount,
    factCount: e.factCount,
    evidenceCount: e.evidenceCount,
    witnessCount: e.witnessCount,
    gapCount: e.gapCount,
  };
}

export interface ElementView extends ElementRow {
  attorneyAssessment: string | null;
  assessedBy: string | null;
  assessedAt: string | null;
  confirmedBy: string | null;
  confirmedAt: string | null;
  aiAnalysis: string | null;
  aiSuggestedStatus: string | null;
  allegationIds: string[];
  factIds: string[];
  witnessIds: string[];
  gapIds: string[];
}

export function toElementDetail(e: WireElementDetail): ElementView {
  return {
    ...toElementSummary(e),
    attorneyAssessment: e.attorneyAssessment,
    assessedBy: e.assessedBy,
    assessedAt: e.assessedAt,
    confirmedBy: e.confirmedBy,
    confirmedAt: e.confirmedAt,
    aiAnalysis: e.aiAnalysis,
    aiSuggestedStatus: e.aiSuggestedStatus,
    allegationIds: e.allegationIds,
    factIds: e.factIds,
    witnessIds: e.witnessIds,
    gapIds: e.gapIds,
  };
}

export interface EvidenceLinkRef {
  id: string;
  code: string;
  relation: string;
  linkId: string;
}

export interface CountAllegationView {
  id: string;
  pleading: string;
  filedAt: string | null;
  paragraph: string;
  text: string;
  elementIds: string[];
  factIds: string[];
}

export interface CountFactView {
  id: string;
  number: number;
  statement: string;
  status: string;
  elementIds: string[];
  evidence: EvidenceLinkRef[];
  witnesses: { id: string; name: string; basis: string; linkId: string }[];
}

export interface CountEvidenceView {
  id: string;
  code: string;
  title: string;
  date: string | null;
  relation: string | null;
  elementIds: string[];
  factIds: string[];
}

export interface CountWitnessView {
  id: string;
  name: string;
  role: string | null;
  stance: string | null;
  basis: string | null;
  elementIds: string[];
  factIds: string[];
}

export type GapView = Gap;

export function toGapView(gap: Gap): GapView {
  return { ...gap };
}

export interface CountView extends CountRow {
  theory: string | null;
  notes: string | null;
  elements: ElementView[];
  allegations: CountAllegationView[];
  facts: CountFactView[];
  evidence: CountEvidenceView[];
  witnesses: CountWitnessView[];
  gaps: GapView[];
}

export function toCountDetail(c: WireCountDetail): CountView {
  return {
    ...toCountSummary(c),
    theory: c.theory,
    notes: c.notes,
    elements: c.elements.map(toElementDetail),
    allegations: c.allegations.map((a) => ({
      id: a.id,
      pleading: a.pleading,
      filedAt: a.filedAt,
      paragraph: a.paragraph,
      text: a.text,
      elementIds: a.elementIds,
      factIds: a.factIds,
    })),
    facts: c.facts.map((f) => ({
      id: f.id,
      number: numberFromCode(f.code),
      statement: f.statement,
      status: f.status,
      elementIds: f.elementIds,
      evidence: f.evidence.map((e) => ({ id: e.id, code: e.code, relation: e.relation, linkId: e.linkId })),
      witnesses: f.witnesses.map((w) => ({ id: w.id, name: w.name, basis: w.basis, linkId: w.linkId })),
    })),
    evidence: c.evidence.map((e) => ({
      id: e.id,
      code: e.code,
      title: e.title,
      date: e.dateCreated ? e.dateCreated.slice(0, 10) : null,
      relation: e.relation,
      elementIds: e.elementIds,
      factIds: e.factIds,
    })),
    witnesses: c.witnesses.map((w) => ({
      id: w.id,
      name: w.name,
      role: w.role,
      stance: null,
      basis: null,
      elementIds: w.elementIds,
      factIds: w.factIds,
    })),
    gaps: c.gaps.map(toGapView),
  };
}

// ---------------------------------------------------------------------------
// Facts

export interface FactWitnessRef {
  id: string;
  name: string;
  basis: string;
  relation: string;
  linkId: string;
}

export interface FactRow {
  id: string;
  number: number;
  statement: string;
  status: string;
  occurredAt: string | null;
  dateNote: string | null;
  counts: number[];
  elementIds: string[];
  paragraphs: string[];
  evidence: EvidenceLinkRef[];
  witnesses: FactWitnessRef[];
  amount: string | null;
  currency: string | null;
}

export function toFactRow(f: FactSummary): FactRow {
  return {
    id: f.id,
    number: numberFromCode(f.code),
    statement: f.statement,
    status: f.status,
    occurredAt: f.occurredAt,
    dateNote: f.dateNote,
    counts: f.counts,
    elementIds: f.elementIds,
    paragraphs: f.paragraphs,
    evidence: f.evidence.map((e) => ({ id: e.id, code: e.code, relation: e.relation, linkId: e.linkId })),
    witnesses: f.witnesses.map((w) => ({ id: w.id, name: w.name, basis: w.basis, relation: w.relation, linkId: w.linkId })),
    amount: f.amount,
    currency: f.currency,
  };
}

export interface FactEvidenceLinkView {
  /** The link's own id. */
  id: string;
  evidenceId: string;
  code: string;
  title: string;
  relation: string;
  pinCite: string | null;
  note: string | null;
  confirmed: boolean;
  aiConfidence: number | null;
}

export interface FactView extends FactRow {
  version: string;
  attorneyNotes: string | null;
  entities: string[];
  createdAt: string;
  evidenceLinks: FactEvidenceLinkView[];
  allegations: WireFactDetail["allegations"];
  elements: WireFactDetail["elements"];
  gaps: WireFactDetail["gaps"];
  contradictions: WireFactDetail["contradictions"];
}

export function toFactDetail(f: WireFactDetail): FactView {
  return {
    ...toFactRow(f),
    version: f.version,
    attorneyNotes: f.attorneyNotes,
    entities: f.entities,
    createdAt: f.createdAt,
    evidenceLinks: f.evidenceLinks.map((l) => ({
      id: l.linkId,
      evidenceId: l.id,
      code: l.code,
      title: l.title,
      relation: l.relation,
      pinCite: l.pinCite,
      note: l.note,
      confirmed: l.confirmed,
      aiConfidence: l.aiConfidence,
    })),
    allegations: f.allegations,
    elements: f.elements,
    gaps: f.gaps,
    contradictions: f.contradictions,
  };
}

// ---------------------------------------------------------------------------
// Issues

export type IssueEntityType = "MATTER" | "FACT" | "EVIDENCE" | "PERSON" | "PLEADING" | "COUNT" | "DAMAGE" | "PRODUCTION" | "REQUEST";

/** The service's entity words, without underscores or blanks and in lower case, to what an issue concerns. */
export const issueEntityTypes: Readonly<Record<string, IssueEntityType>> = {
  matter: "MATTER",
  fact: "FACT",
  evidence: "EVIDENCE",
  person: "PERSON",
  pleading: "PLEADING",
  pleadingparagraph: "PLEADING",
  count: "COUNT",
  damage: "DAMAGE",
  damageitem: "DAMAGE",
  production: "PRODUCTION",
  productionset: "PRODUCTION",
  request: "REQUEST",
  discoveryset: "REQUEST",
  discoveryitem: "REQUEST",
};

export function issueEntityType(word: string): IssueEntityType {
  const key = word.replace(/[_\s]+/g, "").toLowerCase();
  return Object.hasOwn(issueEntityTypes, key) ? issueEntityTypes[key] : "MATTER";
}

/** "DamageItem" and "damage_item" give "Damage item". */
export function readableEntityWord(word: string): string {
  const spaced = word
    .replace(/([a-z])([A-Z])/g, "$1 $2")
    .replace(/_/g, " ")
    .trim()
    .toLowerCase();
  return spaced.charAt(0).toUpperCase() + spaced.slice(1);
}

export interface IssueRow {
  id: string;
  code: string;
  kind: string;
  entityType: IssueEntityType;
  entityId: string | null;
  entityLabel: string | null;
  title: string;
  severity: string;
  status: string;
  raisedBy: string;
  createdAt: string;
}

export function toIssueRow(i: IssueSummary): IssueRow {
  const entityType = issueEntityType(i.entityType);
  const entityId = entityType === "COUNT" ? (i.countNumber === null ? null : String(i.countNumber)) : i.entityId;
  let entityLabel: string | null = i.entityLabel !== null && i.entityLabel !== "" ? i.entityLabel : null;
  if (entityLabel === null && !(entityType === "MATTER" && i.entityType.toLowerCase() === "matter")) {
    const readable = readableEntityWord(i.entityType);
    entityLabel = readable === "" ? null : readable;
  }
  return {
    id: i.id,
    code: i.code,
    kind: i.kind,
    entityType,
    entityId,
    entityLabel,
    title: i.title,
    severity: i.severity,
    status: i.status,
    raisedBy: i.raisedBy,
    createdAt: i.createdAt,
  };
}

export interface IssueView extends IssueRow {
  note: string;
  resolution: string | null;
  resolvedBy: string | null;
  resolvedAt: string | null;
}

export function toIssueDetail(i: WireIssueDetail): IssueView {
  return { ...toIssueRow(i), note: i.note, resolution: i.resolution, resolvedBy: i.resolvedBy, resolvedAt: i.resolvedAt };
}

export function isOpenIssue(issue: { status: string }): boolean {
  return issue.status === "OPEN" || issue.status === "IN_PROGRESS";
}

// ---------------------------------------------------------------------------
// Contradictions

export interface ContradictionRow {
  id: string;
  code: string;
  statementA: string;
  statementB: string;
  severity: string;
  status: string;
  people: { id: string; name: string }[];
  createdAt: string;
}

export function toContradictionRow(c: ContradictionSummary): ContradictionRow {
  return {
    id: c.id,
    code: c.code,
    statementA: c.statementA,
    statementB: c.statementB,
    severity: c.severity,
    status: c.status,
    people: c.people,
    createdAt: c.createdAt,
  };
}

/** A source as shown: `kind` is the kind the service sent, also one the model does not know. */
export interface SourceView extends Omit<SourceRef, "kind"> {
  kind: string;
}

export interface ContradictionView extends ContradictionRow {
  sourcesA: SourceView[];
  sourcesB: SourceView[];
  whyConflict: string;
  innocentExplanation: string | null;
  attorneyNote: string | null;
  resolvedBy: string | null;
  resolvedAt: string | null;
  foundByAgent: boolean;
  facts: { id: string; number: number }[];
}

// Reading turns a source kind the model lacks into EVIDENCE; a chip must
// not open a document by the id of something else, so the sent kind stays.
function sentKinds(sources: readonly SourceRef[], raw: unknown): SourceView[] {
  const sent = Array.isArray(raw) ? raw : [];
  return sources.map((source, index) => {
    const kind = (sent[index] as { kind?: unknown } | null | undefined)?.kind;
    return typeof kind === "string" && kind !== "" ? { ...source, kind } : source;
  });
}

/** `raw` is the reply as the service sent it, for the sources' kinds. */
export function toContradictionDetail(c: WireContradictionDetail, raw?: unknown): ContradictionView {
  const sent = (raw ?? null) as { sourcesA?: unknown; sourcesB?: unknown } | null;
  return {
    ...toContradictionRow(c),
    sourcesA: sentKinds(c.sourcesA, sent?.sourcesA),
    sourcesB: sentKinds(c.sourcesB, sent?.sourcesB),
    whyConflict: c.whyConflict,
    innocentExplanation: c.innocentExplanation,
    attorneyNote: c.attorneyNote,
    resolvedBy: c.resolvedBy,
    resolvedAt: c.resolvedAt,
    foundByAgent: c.foundByAgent,
    facts: c.facts.map((f) => ({ id: f.id, number: numberFromCode(f.code) })),
  };
}

/** "<code> · <first person>", or "<code> · Contradiction" when no one is named. */
export function contradictionTitle(c: { code: string; people: readonly { name: string }[] }): string {
  return `${c.code} · ${c.people[0]?.name || "Contradiction"}`;
}
