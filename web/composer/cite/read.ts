// The readers of what a document carries as any JSON: the case data a paper
// draws on, the present record of cited evidence, and the snapshots a
// citation keeps of its source. Each reads with the model's `read`, so a
// field that is absent or of the wrong kind comes back empty ("" for texts
// that are always printed, null for optional ones, [] and false), and no
// reader throws.

import { boolean, enumeration, integer, list, map, nullable, object, read, text, type Infer } from "../../model";
import { isRecord } from "../document";

const optionalText = nullable(text());

/** Empty texts read as absent, so "" and a missing key compare alike. */
function present(value: string | null | undefined): string | null {
  return typeof value === "string" && value !== "" ? value : null;
}

// ---------------------------------------------------------------------------
// Case data

const Attorney = object({ id: text(), name: text(), barNumber: text(), phone: text(), email: text() });
export type Attorney = { id: string; name: string; barNumber: string; phone: string; email: string };

const CaseDataSchema = object({
  court: text(),
  division: text(),
  caseNumber: text(),
  judge: text(),
  magistrate: text(),
  plaintiffs: list(text()),
  defendants: list(text()),
  juryDemand: boolean(),
  attorneys: list(Attorney),
  defaultSignerId: optionalText,
  firm: object({ name: text(), address: text(), phone: text() }),
  representing: text(),
});

/** The matter's data for papers, as the document reply carries it. */
export interface CaseData {
  court: string;
  division: string;
  caseNumber: string;
  judge: string;
  magistrate: string;
  plaintiffs: string[];
  defendants: string[];
  juryDemand: boolean;
  attorneys: Attorney[];
  defaultSignerId: string | null;
  firm: { name: string; address: string; phone: string };
  /** Whom the firm acts for. */
  representing: string;
}

export function readCaseData(value: unknown): CaseData {
  const data = read(CaseDataSchema, value);
  return {
    court: data.court,
    division: data.division,
    caseNumber: data.caseNumber,
    judge: data.judge,
    magistrate: data.magistrate,
    plaintiffs: data.plaintiffs,
    defendants: data.defendants,
    juryDemand: data.juryDemand,
    attorneys: data.attorneys.map(({ id, name, barNumber, phone, email }) => ({ id, name, barNumber, phone, email })),
    defaultSignerId: present(data.defaultSignerId),
    firm: { name: data.firm.name, address: data.firm.address, phone: data.firm.phone },
    representing: data.representing,
  };
}

// ---------------------------------------------------------------------------
// Evidence: the snapshot a citation keeps, and the record as it is now

const SnapshotFields = {
  code: text(),
  title: text(),
  batesBegin: optionalText,
  batesEnd: optionalText,
  privilege: optionalText,
  confidentiality: optionalText,
  date: optionalText,
};

const EvidenceSnapshotSchema = object(SnapshotFields);

/** What a record citation remembers of the item it cites. */
export interface EvidenceSnapshot {
  code: string;
  title: string;
  batesBegin: string | null;
  batesEnd: string | null;
  privilege: string | null;
  confidentiality: string | null;
  /** YYYY-MM-DD, the item's own date. */
  date: string | null;
}

function snapshotOf(data: Infer<typeof EvidenceSnapshotSchema>): EvidenceSnapshot {
  return {
    code: data.code,
    title: data.title,
    batesBegin: present(data.batesBegin),
    batesEnd: present(data.batesEnd),
    privilege: present(data.privilege),
    confidentiality: present(data.confidentiality),
    date: present(data.date),
  };
}

/** A stored evidence snapshot; null when there is none (or it is no object). */
export function readEvidenceSnapshot(value: unknown): EvidenceSnapshot | null {
  if (!isRecord(value)) return null;
  return snapshotOf(read(EvidenceSnapshotSchema, value));
}

export const EvidenceState = enumeration(["present", "deleted", "restricted"], { fallback: "present" });
export type EvidenceState = Infer<typeof EvidenceState>;

const EvidenceNowSchema = object({ ...SnapshotFields, state: EvidenceState });

/** The cited item as the record holds it now. */
export interface EvidenceNow extends Omit<EvidenceSnapshot, "date"> {
  state: EvidenceState;
}

export function readEvidenceRecord(value: unknown): EvidenceNow | null {
  if (!isRecord(value)) return null;
  const data = read(EvidenceNowSchema, value);
  const { date: _date, ...fields } = snapshotOf(data);
  return { state: data.state, ...fields };
}

/** The document reply's `evidenceNow`: evidence id to its present record. */
export function readEvidenceNow(value: unknown): Record<string, EvidenceNow> {
  const records: Record<string, EvidenceNow> = {};
  for (const [id, entry] of Object.entries(read(map(null, object({})), value))) {
    const record = readEvidenceRecord(entry);
    if (record) records[id] = record;
  }
  return records;
}

// ---------------------------------------------------------------------------
// Authorities

const ParallelCitation = object({ volume: text(), reporter: text(), page: text(), type: integer() });
export type ParallelCitation = { volume: string; reporter: string; page: string; type: number };

const AuthoritySnapshotSchema = object({
  title: text(),
  shortTitle: optionalText,
  courtId: optionalText,
  decidedAt: optionalText,
  docketNumber: optionalText,
  precedential: optionalText,
  courtCitation: optionalText,
  dateApproximate: boolean(),
  citations: list(ParallelCitation),
  code: nullable(object({ cite: text(), short: text() })),
});

/** What a case or code citation remembers of its authority. */
export interface AuthoritySnapshot {
  title: string;
  shortTitle: string | null;
  /** "scotus" is the Supreme Court of the United States. */
  courtId: string | null;
  decidedAt: string | null;
  docketNumber: string | null;
  precedential: string | null;
  /** The court's abbreviation for the year parenthetical. */
  courtCitation: string | null;
  dateApproximate: boolean;
  citations: ParallelCitation[];
  /** A code provision instead of a case: its full and short forms. */
  code: { cite: string; short: string } | null;
}

export function readAuthoritySnapshot(value: unknown): AuthoritySnapshot | null {
  if (!isRecord(value)) return null;
  const data = read(AuthoritySnapshotSchema, value);
  return {
    title: data.title,
    shortTitle: present(data.shortTitle),
    courtId: present(data.courtId),
    decidedAt: present(data.decidedAt),
    docketNumber: present(data.docketNumber),
    precedential: present(data.precedential),
    courtCitation: present(data.courtCitation),
    dateApproximate: data.dateApproximate,
    citations: data.citations.filter((citation) => citation.reporter !== "").map(({ volume, reporter, page, type }) => ({ volume, reporter, page, type })),
    code: data.code ? { cite: data.code.cite, short: data.code.short } : null,
  };
}

