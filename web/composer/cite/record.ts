// Citations of the record: the Bates label of a page, the short citation in
// parentheses, exhibit labels and citations, the long form an evidence
// footnote prints, the snapshot taken when an item is cited and the drift
// between that snapshot and the record as it is now.

import type { evidence } from "../../model";
import type { EvidenceNow, EvidenceSnapshot } from "./read";

/** A page of the cited item counts only when it is a finite number, read as a whole page. */
function pageOf(page: number | null | undefined): number | null {
  return typeof page === "number" && Number.isFinite(page) ? Math.trunc(page) : null;
}

function pinOf(pinCite: string | null | undefined): string | null {
  return typeof pinCite === "string" && pinCite.trim() !== "" ? pinCite.trim() : null;
}

const finalDigits = /^(.*?)(\d+)$/;

/** The Bates label of one page of a stamped item; the range (or the only number) without a page. */
export function batesForPage(snapshot: Pick<EvidenceSnapshot, "batesBegin" | "batesEnd"> | null, page: number | null): string | null {
  const begin = snapshot?.batesBegin ?? null;
  if (!begin) return null;
  const end = snapshot?.batesEnd || null;
  const wanted = pageOf(page);
  if (wanted === null || wanted < 1) return end && end !== begin ? `${begin}–${end}` : begin;
  const first = finalDigits.exec(begin);
  const last = finalDigits.exec(end ?? begin);
  if (!first || !last) return begin;
  // Whole numbers of any length: stamps are often longer than a double holds exactly.
  const number = BigInt(first[2]) + BigInt(wanted - 1);
  if (number > BigInt(last[2])) return null;
  return first[1] + number.toString().padStart(first[2].length, "0");
}

function atTail(separator: string, page: number | null, pin: string | null): string {
  if (pin !== null) return `${separator}at ${pin}`;
  if (page !== null) return `${separator}at ${page}`;
  return "";
}

/** "(ABC000104)", "(ABC000104 at 4:12)", "(DOC-7 at 3)". */
export function evidenceCiteText(snapshot: EvidenceSnapshot, page: number | null, pinCite: string | null): string {
  const wanted = pageOf(page);
  const pin = pinOf(pinCite);
  const bates = batesForPage(snapshot, wanted);
  if (bates !== null && pin === null) return `(${bates})`;
  return `(${bates ?? snapshot.code}${atTail(" ", wanted, pin)})`;
}

export type ExhibitStyle = "number" | "letter";

/** The label of the exhibit at `position` (from 1): 1, 2, 3 … or A … Z, AA, AB …. */
export function exhibitLabel(position: number, style: string): string {
  if (style !== "letter" || !Number.isInteger(position) || position < 1) return String(position);
  let rest = position;
  let label = "";
  while (rest > 0) {
    const digit = (rest - 1) % 26;
    label = String.fromCharCode(65 + digit) + label;
    rest = (rest - 1 - digit) / 26;
  }
  return label;
}

/** "(Ex. A)", "(Ex. A at 3)". */
export function exhibitCiteText(label: string, page: number | null, pinCite: string | null): string {
  return `(Ex. ${label}${atTail(" ", pageOf(page), pinOf(pinCite))})`;
}

/** The sentence an evidence footnote prints. */
export function evidenceLongCite(snapshot: EvidenceSnapshot, page: number | null, pinCite: string | null, label: string | null): string {
  const wanted = pageOf(page);
  const pin = pinOf(pinCite);
  const tail = atTail(", ", wanted, pin);
  if (label !== null && label !== "") return `Ex. ${label} (${snapshot.title})${tail}.`;
  if (pin === null && wanted !== null) {
    const bates = batesForPage(snapshot, wanted);
    if (bates !== null) return `${bates} (${snapshot.title}).`;
  }
  const stamped = wanted === null ? batesForPage(snapshot, null) : null;
  return `${stamped ?? snapshot.code} (${snapshot.title})${tail}.`;
}

export type DriftSeverity = "high" | "medium" | "low";

export interface DriftProblem {
  severity: DriftSeverity;
  message: string;
}

/** What changed in the record since the citation was made, most serious kinds first. */
export function citationDrift(snapshot: EvidenceSnapshot | null, now: EvidenceNow | null | undefined): DriftProblem[] {
  if (!now) return [];
  if (now.state === "deleted") return [{ severity: "high", message: "The cited document is no longer in the vault." }];
  if (now.state === "restricted") return [];
  if (!snapshot) return [{ severity: "low", message: "This citation has no record of what it pointed to." }];
  const problems: DriftProblem[] = [];
  // A present record that does not say what it is now is no evidence of a change.
  if (snapshot.privilege === "NON_PRIVILEGED" && now.privilege !== null && now.privilege !== "NON_PRIVILEGED") {
    problems.push({ severity: "high", message: `Marked ${now.privilege.toLowerCase().replaceAll("_", " ")} since it was cited.` });
  }
  if (now.code !== "" && now.code !== snapshot.code) {
    problems.push({ severity: "medium", message: `Its code is now ${now.code}.` });
  }
  if (snapshot.batesBegin !== now.batesBegin || snapshot.batesEnd !== now.batesEnd) {
    const severity = snapshot.batesBegin !== null ? "medium" : "low";
    if (now.batesBegin !== null) {
      const end = now.batesEnd !== null && now.batesEnd !== now.batesBegin ? `–${now.batesEnd}` : "";
      problems.push({ severity, message: `Bates-stamped ${now.batesBegin}${end} since it was cited.` });
    } else {
      problems.push({ severity, message: "Its Bates number has been removed." });
    }
  }
  if (now.confidentiality === "AEO" && snapshot.confidentiality !== "AEO") {
    problems.push({ severity: "medium", message: "Designated Attorneys' Eyes Only since it was cited." });
  }
  return problems;
}

/** The snapshot a citation keeps of an evidence row, taken when it is cited. */
export function evidenceSnapshot(row: evidence.EvidenceSummary): EvidenceSnapshot {
  return {
    code: row.code,
    title: row.title,
    batesBegin: row.batesBegin || null,
    batesEnd: row.batesEnd || null,
    privilege: row.privilege,
    confidentiality: row.confidentiality,
    date: row.dateCreated ? row.dateCreated.slice(0, 10) : null,
  };
}
