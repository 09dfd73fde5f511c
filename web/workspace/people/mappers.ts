// Replies of the web service turned into the records the people views draw.
// Replies are read with the model's `read` (missing fields take defaults,
// unknown enumeration values the model's fallback) and then mapped; nothing
// is validated here.

import { people, read, type SourceRef } from "../../model";
import { emptyValue, formatDate } from "../../shell";

type WitnessSummary = people.WitnessSummary;
type PersonSummary = people.PersonSummary;
type Party = people.Party;

// ---------------------------------------------------------------------------
// Witnesses

export interface WitnessRow {
  id: string;
  fullName: string;
  initials: string;
  role: string | null;
  organization: string | null;
  stance: string;
  disclosureStatus: string;
  facts: number;
  evidence: number;
  contradictions: number;
  /** The service sends no deposition date. */
  deposedOn: string | null;
  /** The service sends no testimony count. */
  testimony: number;
}

export interface KnowledgeEntry {
  id: string;
  subject: string;
  /** One of the five bases, or null when the service sent other text (kept in basisText). */
  basis: string | null;
  basisText: string | null;
  evidence: { id: string; code: string }[];
  aiDrafted: boolean;
  confirmedByWitness: boolean;
  confirmedByAttorney: boolean;
}

export interface ContradictionSideView {
  statement: string;
  source: string;
  evidenceId: string | null;
}

export interface QuestionRow {
  id: string;
  /** Its 1-based place in the list as sent. */
  ordinal: number;
  /** The service's own ordinal. */
  position: number;
  category: string;
  question: string;
  rationale: string | null;
  leading: boolean;
  aiDrafted: boolean;
  answer: string | null;
}

export interface InterviewSection {
  id: string;
  heading: string;
  items: string[];
}

export interface ExpectedItem {
  id: string;
  subject: string;
  summary: string;
  source: string;
  status: string;
  basis: string;
  sourceType: string;
  knowledgeType: string;
}

export interface WitnessView extends WitnessRow {
  relationship: string | null;
  address: string | null;
  email: string | null;
  phone: string | null;
  contactSource: string | null;
  designations: string[];
  attorneyApproved: boolean;
  factLinks: people.WitnessDetail["factLinks"];
  knowledge: KnowledgeEntry[];
  counts: { id: string; number: number; title: string }[];
  documents: { id: string; code: string; title: string; privilege: string; canAuthenticate: boolean }[];
  contradictionRecords: {
    id: string;
    code: string;
    a: ContradictionSideView;
    b: ContradictionSideView;
    whyConflict: string;
    status: string;
  }[];
  affidavits: { id: string; title: string; status: string }[];
  expected: ExpectedItem[];
  questions: QuestionRow[];
  interviewNotes: InterviewSection[];
  expectedWithheld?: true;
  interviewsWithheld?: true;
  questionsWithheld?: true;
  version: string;
}

const initialSegmenter = typeof Intl.Segmenter === "function" ? new Intl.Segmenter(undefined, { granularity: "grapheme" }) : null;

/** The first whole character of a word (a letter with its accents, never half of a pair). */
function firstCharacter(word: string): string {
  if (initialSegmenter) {
    for (const { segment } of initialSegmenter.segment(word)) return segment;
    return "";
  }
  return Array.from(word)[0] ?? "";
}

/**
 * Initials of the first two words that begin with an upper-case letter of any
 * script, a leading "Hon." left out; "?" when no such word is left.
 */
export function witnessInitials(fullName: string | null | undefined): string {
  const name = (fullName ?? "").trim().replace(/^Hon\.\s*/, "");
  const words = name.split(/[\s,]+/).filter((word) => /^\p{Lu}/u.test(word));
  const initials = words
    .slice(0, 2)
    .map(firstCharacter)
    .join("");
  return initials === "" ? "?" : initials;
}

export function witnessRow(summary: WitnessSummary): WitnessRow {
  return {
    id: summary.id,
    fullName: summary.fullName,
    initials: summary.initials ? summary.initials : witnessInitials(summary.fullName),
    role: summary.role,
    organization: summary.organization,
    stance: summary.stance,
    disclosureStatus: summary.disclosureStatus,
    facts: summary.facts,
    evidence: summary.evidence,
    contradictions: summary.contradictions,
    deposedOn: null,
    testimony: 0,
  };
}

const knowledgeBases = new Set(["DIRECT", "DOCUMENT_SUPPORTED", "SECONDHAND", "INFERENCE", "UNKNOWN"]);

/** The basis as one of the five values, or the text as sent when it is none of them. */
export function basisOf(sent: string | null): { basis: string | null; basisText: string | null } {
  const value = (sent ?? "").trim().toUpperCase();
  return knowledgeBases.has(value) ? { basis: value, basisText: null } : { basis: null, basisText: sent };
}

/** "<label> p. <page> ¶ <paragraph>", each part only when the source has it (page 0 counts). */
export function sourceCiteText(source: Pick<SourceRef, "label" | "page" | "paragraph">): string {
  const parts = [source.label];
  if (source.page !== null && source.page !== undefined) parts.push(`p. ${source.page}`);
  if (source.paragraph) parts.push(`¶ ${source.paragraph}`);
  return parts.join(" ");
}

function rawKinds(raw: unknown): unknown[] {
  const sources = (raw as { sources?: unknown } | null)?.sources;
  return Array.isArray(sources) ? sources.map((source) => (source as { kind?: unknown } | null)?.kind) : [];
}

/**
 * One side of a contradiction. `raw` is that side as the service sent it:
 * reading turns an unknown source kind into EVIDENCE, so the evidence link
 * is decided on the kind that arrived.
 */
export function contradictionSide(side: people.ContradictionSide, raw?: unknown): ContradictionSideView {
  const kinds = raw === undefined ? side.sources.map((source) => source.kind) : rawKinds(raw);
  const evidenceAt = side.sources.findIndex((_, index) => kinds[index] === "EVIDENCE");
  return {
    statement: side.statement,
    source: side.sources.length === 0 ? emptyValue : side.sources.map(sourceCiteText).join("; "),
    evidenceId: evidenceAt < 0 ? null : side.sources[evidenceAt].id,
  };
}

export function simplePrivilege(privilege: string): string {
  switch (privilege) {
    case "NON_PRIVILEGED":
      return "NON_PRIVILEGED";
    case "ATTORNEY_CLIENT":
    case "COMMON_INTEREST":
      return "PRIVILEGED";
    case "ATTORNEY_WORK_PRODUCT":
      return "WORK_PRODUCT";
    default:
      return "POTENTIALLY_PRIVILEGED";
  }
}

export function questionRow(question: people.InterviewQuestion, index: number): QuestionRow {
  return {
    id: question.id,
    ordinal: index + 1,
    position: question.ordinal,
    category: question.category,
    question: question.question,
    rationale: question.rationale,
    leading: question.leading,
    aiDrafted: question.aiDrafted,
    answer: question.answer,
  };
}

type Interview = NonNullable<people.WitnessDetail["interviews"]>[number];

export function interviewSection(interview: Interview): InterviewSection {
  const heading = [interview.occurredAt ? formatDate(interview.occurredAt) : "Undated", interview.interviewer, interview.location]
    .filter((part) => part !== null && part !== undefined && part !== "")
    .join(" · ");
  const items = (interview.notes ?? "")
    .split(/\r?\n/)
    .map((line) => line.replace(/^\s*[-•*]\s*/, "").trim())
    .filter((line) => line !== "");
  return { id: interview.id, heading, items };
}

function rawContradictions(raw: unknown): unknown[] {
  const list = (raw as { contradictions?: unknown } | null)?.contradictions;
  return Array.isArray(list) ? list : [];
}

/** The witness item's record; `raw` is the reply as sent. */
export function witnessDetail(raw: unknown): WitnessView {
  const detail = read(people.WitnessDetail, raw);
  const sentContradictions = rawContradictions(raw);
  const view: WitnessView = {
    ...witnessRow({ ...detail, contradictions: detail.contradictions.length }),
    relationship: detail.relationship,
    address: detail.address,
    email: detail.email,
    phone: detail.phone,
    contactSource: detail.contactSource,
    designations: detail.designations,
    attorneyApproved: detail.attorneyApproved,
    factLinks: detail.factLinks,
    knowledge: detail.knowledge.map((entry) => ({
      id: entry.id,
      subject: entry.subject,
      ...basisOf(entry.basis),
      evidence: entry.evidence,
      aiDrafted: entry.aiDrafted,
      confirmedByWitness: entry.confirmedByWitness,
      confirmedByAttorney: entry.confirmedByAttorney,
    })),
    counts: detail.counts.map((count) => ({ id: String(count.number), number: count.number, title: count.title })),
    documents: detail.documents.map((document) => ({
      id: document.id,
      code: document.code,
      title: document.title,
      privilege: simplePrivilege(document.privilege),
      canAuthenticate: document.canAuthenticate,
    })),
    contradictionRecords: detail.contradictions.map((record, index) => {
      const sent = sentContradictions[index] as { a?: unknown; b?: unknown } | undefined;
      return {
        id: record.id,
        code: record.code,
        a: contradictionSide(record.a, sent?.a ?? null),
        b: contradictionSide(record.b, sent?.b ?? null),
        whyConflict: record.whyConflict,
        status: record.status,
      };
    }),
    affidavits: detail.affidavits.map((affidavit) => ({ id: affidavit.id, title: affidavit.title, status: affidavit.status })),
    expected: (detail.expectedTestimony ?? []).map((item) => ({
      id: item.id,
      subject: item.subject,
      summary: item.summary,
      source: [item.basis, item.sourceType].filter((part) => part !== "").join(" · "),
      status: item.status,
      basis: item.basis,
      sourceType: item.sourceType,
      knowledgeType: item.knowledgeType,
    })),
    questions: (detail.questions ?? []).map(questionRow),
    interviewNotes: (detail.interviews ?? []).map(interviewSection),
    version: detail.version,
  };
  if (detail.expectedTestimony === null) view.expectedWithheld = true;
  if (detail.interviews === null) view.interviewsWithheld = true;
  if (detail.questions === null) view.questionsWithheld = true;
  return view;
}

// ---------------------------------------------------------------------------
// People

export const partyIdPrefix = "party:";

export interface PersonRow {
  id: string;
  fullName: string;
  role: string | null;
  organization: string | null;
  facts: number;
  evidence: number;
  partyRole: string | null;
  category: string | null;
  kind: string;
  identity: string | null;
  witnessId: string | null;
  partyOnly?: true;
}

export interface PersonView extends PersonRow {
  aliases: string[];
  email: string | null;
  phone: string | null;
  address: string | null;
  verificationSource: string | null;
  notes: string | null;
  mentionedIn: { id: string; code: string; title: string }[];
  /** Null for a party without a person record. */
  version: string | null;
}

// The two below run for each of a list's rows: plain loops and lookups, no
// callback per row.

/** The first role that is not NON_PARTY, else the first role, else null. */
export function primaryPartyRole(roles: readonly string[]): string | null {
  for (const role of roles) if (role !== "NON_PARTY") return role;
  return roles.length > 0 ? roles[0] : null;
}

/** The matter's parties by the person each stands for, the first party of a person in list order; made once per list. */
export function partiesByPerson(parties: readonly Party[]): ReadonlyMap<string, Party> {
  const byPerson = new Map<string, Party>();
  for (const party of parties) if (party.personId !== null && !byPerson.has(party.personId)) byPerson.set(party.personId, party);
  return byPerson;
}

export function personRow(person: PersonSummary, parties: ReadonlyMap<string, Party>, witnessIds: ReadonlySet<string> | null): PersonRow {
  const partyRole = primaryPartyRole(person.partyRoles);
  const party = parties.get(person.id);
  return {
    id: person.id,
    fullName: person.fullName,
    role: person.role,
    organization: person.organization,
    facts: person.facts,
    evidence: person.evidence,
    partyRole,
    category: partyRole !== null && partyRole !== "NON_PARTY" ? "PARTY" : null,
    kind: party?.kind === "ENTITY" ? "ENTITY" : "INDIVIDUAL",
    identity: person.identity === "VERIFIED" ? "RESOLVED" : person.identity,
    witnessId: witnessIds?.has(person.id) ? person.id : null,
  };
}

/** A party of the matter that has no person record of its own. */
export function partyOnlyPerson(party: Party): PersonView {
  return {
    id: partyIdPrefix + party.id,
    fullName: party.name,
    kind: party.kind,
    category: "PARTY",
    partyRole: party.role,
    role: null,
    organization: null,
    identity: null,
    witnessId: null,
    facts: 0,
    evidence: 0,
    partyOnly: true,
    aliases: [],
    email: null,
    phone: null,
    address: null,
    verificationSource: null,
    notes: null,
    mentionedIn: [],
    version: null,
  };
}

export function personDetail(detail: people.PersonDetail, parties: ReadonlyMap<string, Party>, witnessIds: ReadonlySet<string> | null): PersonView {
  return {
    ...personRow(detail, parties, witnessIds),
    aliases: detail.aliases,
    email: detail.email,
    phone: detail.phone,
    address: detail.address,
    verificationSource: detail.verificationSource,
    notes: detail.notes,
    mentionedIn: detail.mentionedIn,
    version: detail.version,
  };
}
