// Citations of the law: the snapshot a case citation keeps, the pin page of
// an opinion paragraph, the order of parallel reporters, the full, short and
// "Id." forms of case and code citations with what each one lacks, the form
// each citation takes in document order, introductory signals and the runs
// of a citation drawn in italics.

import type { authority } from "../../model";
import type { CiteFormInput } from "../document";
import type { AuthoritySnapshot, ParallelCitation } from "./read";

// ---------------------------------------------------------------------------
// Snapshot and pin

const yearParenthetical = /\(([^()]*)\)\s*$/;
const federalReporter = /^(?:U\.S\.|S\.\s?Ct\.|L\.\s?Ed|F\.)/;

/** The court abbreviation of a citation's final year parenthetical: "(10th Cir. 1997)" gives "10th Cir.". */
function courtOfCitation(citation: string | null): string | null {
  const parenthetical = citation ? yearParenthetical.exec(citation) : null;
  if (!parenthetical) return null;
  const court = /^(.*?)\s*\d{4}$/.exec(parenthetical[1].trim());
  if (!court) return null;
  const text = court[1].trim();
  return text === "" ? null : text;
}

/**
 * What a citation reads of an authority reply: any decoding of it that keeps
 * these fields will do (the authority area's own does).
 */
export type CitedAuthority = Pick<
  authority.AuthorityDetail,
  "id" | "title" | "shortTitle" | "courtId" | "decidedAt" | "docketNumber" | "precedential" | "citation" | "citations"
> & { opinions: readonly { paragraphs: readonly { p?: readonly (readonly [number, string])[] }[] }[] };

/** What a case citation keeps of the authority it was made from. */
export function authoritySnapshot(detail: CitedAuthority): AuthoritySnapshot {
  return {
    title: detail.title,
    shortTitle: detail.shortTitle,
    courtId: detail.courtId,
    decidedAt: detail.decidedAt,
    docketNumber: detail.docketNumber,
    precedential: detail.precedential,
    courtCitation: courtOfCitation(detail.citation),
    dateApproximate: false,
    citations: detail.citations.map(({ volume, reporter, page }) => ({
      volume,
      reporter,
      page,
      type: federalReporter.test(reporter) ? 1 : 3,
    })),
    code: null,
  };
}

/** The page on which a paragraph of an opinion begins, from the star-page markers before it. */
export function pinForParagraph(detail: CitedAuthority, opinionIndex: number, paragraphIndex: number): string | null {
  let page: string | null = detail.citations[0]?.page || null;
  const paragraphs = detail.opinions[opinionIndex]?.paragraphs ?? [];
  for (let index = 0; index <= paragraphIndex && index < paragraphs.length; index++) {
    for (const [offset, marker] of paragraphs[index].p ?? []) {
      if (index < paragraphIndex || offset === 0) page = marker;
    }
  }
  return page;
}

// ---------------------------------------------------------------------------
// Reporters

const typeRank: Record<number, number> = { 8: 6, 1: 3, 3: 4, 2: 5, 7: 8, 6: 9 };

function reporterRank(snapshot: AuthoritySnapshot, citation: ParallelCitation): number {
  if (snapshot.courtId === "scotus") {
    if (citation.reporter === "U.S.") return 0;
    if (/^S\.\s?Ct\.$/.test(citation.reporter)) return 1;
    if (/^L\.\s?Ed/.test(citation.reporter)) return 2;
  }
  return typeRank[citation.type] ?? 7;
}

/** The parallel citations in display order; equal ranks keep their stored order. */
export function reporterOrder(snapshot: AuthoritySnapshot): ParallelCitation[] {
  return snapshot.citations
    .map((citation, index) => ({ citation, index, rank: reporterRank(snapshot, citation) }))
    .sort((a, b) => a.rank - b.rank || a.index - b.index)
    .map((entry) => entry.citation);
}

/** The first reporter in display order whose pages (its first page and the 399 after it) hold the pin. */
export function reporterForPin(snapshot: AuthoritySnapshot, pin: string): ParallelCitation | null {
  // The pin's page is its first number, so a range ("1030–31") or a note ("1030 n.4") still finds its reporter.
  const digits = /\d+/.exec(pin);
  if (!digits) return null;
  const pinPage = Number(digits[0]);
  for (const citation of reporterOrder(snapshot)) {
    const first = Number.parseInt(citation.page, 10);
    if (Number.isFinite(first) && first <= pinPage && pinPage < first + 400) return citation;
  }
  return null;
}

// ---------------------------------------------------------------------------
// Formatting

export const monthAbbreviations = ["Jan.", "Feb.", "Mar.", "Apr.", "May", "June", "July", "Aug.", "Sept.", "Oct.", "Nov.", "Dec."] as const;

export type CitationMissing = "date" | "exact date" | "court" | "reporter" | "docket number" | "pin page does not match a reporter";

/** "(10th Cir. 1997)", or "(1997)" for the Supreme Court, with what it had to leave as a placeholder. */
export function courtYearParenthetical(
  snapshot: AuthoritySnapshot,
  reporter: ParallelCitation | null,
): { text: string; missing: CitationMissing[] } {
  const missing: CitationMissing[] = [];
  if (snapshot.decidedAt === null) missing.push("date");
  if (snapshot.dateApproximate) missing.push("exact date");
  const year = snapshot.decidedAt !== null ? snapshot.decidedAt.slice(0, 4) : "[year]";
  if (reporter?.reporter === "U.S." || reporter?.type === 2 || snapshot.courtId === "scotus") return { text: `(${year})`, missing };
  if (snapshot.courtCitation === null) missing.push("court");
  return { text: `(${snapshot.courtCitation ?? "[court]"} ${year})`, missing };
}

export type CiteForm = "full" | "short" | "id";

export interface CaseCitationOptions {
  form?: CiteForm;
  pin?: string | null;
  parenthetical?: string | null;
  name?: string | null;
}

export interface TextRange {
  start: number;
  end: number;
}

export interface FormattedCitation {
  text: string;
  /** The part printed in italics (the case name, or "Id."). */
  name: TextRange | null;
  missing: CitationMissing[];
  reporter: ParallelCitation | null;
}

function trimmedOrNull(value: string | null | undefined): string | null {
  return typeof value === "string" && value.trim() !== "" ? value.trim() : null;
}

function parentheticalText(parenthetical: string | null | undefined): string {
  const given = trimmedOrNull(parenthetical);
  if (given === null) return "";
  const inner = given.replace(/^\(/, "").replace(/\)$/, "");
  return ` (${inner})`;
}

/** "Mar. 4, 1997" from the first ten characters of an ISO date, or null when they are no date. */
function decisionDate(decidedAt: string | null): string | null {
  if (decidedAt === null || !/^\d{4}-\d{2}-\d{2}$/.test(decidedAt.slice(0, 10))) return null;
  const date = new Date(`${decidedAt.slice(0, 10)}T12:00:00Z`);
  if (Number.isNaN(date.getTime())) return null;
  return `${monthAbbreviations[date.getUTCMonth()]} ${date.getUTCDate()}, ${date.getUTCFullYear()}`;
}

/** The name before " v " or " v. " ("Smith v. Jones" gives "Smith"), without a trailing comma. */
function shortNameOf(name: string): string {
  const before = name.split(/ v\.? /)[0];
  return before.replace(/,\s*$/, "").trim();
}

function addMissing(missing: CitationMissing[], ...items: CitationMissing[]): void {
  for (const item of items) if (!missing.includes(item)) missing.push(item);
}

function codeCitation(code: { cite: string; short: string }, form: CiteForm, pin: string | null, parenthetical: string): FormattedCitation {
  if (form === "id") {
    const rest = code.short.startsWith("§") ? ` ${code.short}${pin ?? ""}` : pin !== null ? ` ${pin}` : "";
    return { text: `Id.${rest}${parenthetical}`, name: { start: 0, end: 3 }, missing: [], reporter: null };
  }
  const base = form === "short" ? code.short : code.cite;
  return { text: `${base}${pin ?? ""}${parenthetical}`, name: null, missing: [], reporter: null };
}

/** The text of a case or code citation in its form, with the range to italicise and what it lacks. */
export function formatCaseCitation(snapshot: AuthoritySnapshot, options: CaseCitationOptions = {}): FormattedCitation {
  const form = options.form ?? "full";
  const pin = trimmedOrNull(options.pin);
  const parenthetical = parentheticalText(options.parenthetical);
  if (snapshot.code) return codeCitation(snapshot.code, form, pin, parenthetical);

  const missing: CitationMissing[] = [];
  const ordered = reporterOrder(snapshot);
  let reporter: ParallelCitation | null = null;
  if (pin !== null) {
    reporter = reporterForPin(snapshot, pin);
    if (reporter === null && snapshot.citations.length > 0) addMissing(missing, "pin page does not match a reporter");
  }
  reporter = reporter ?? ordered[0] ?? null;
  const atPin = pin !== null ? ` at ${pin}` : "";

  if (form === "id") return { text: `Id.${atPin}${parenthetical}`, name: { start: 0, end: 3 }, missing, reporter };

  const name = trimmedOrNull(options.name);
  if (form === "short") {
    const shortName = name !== null ? shortNameOf(name) : (trimmedOrNull(snapshot.shortTitle) ?? snapshot.title);
    const range = { start: 0, end: shortName.length };
    if (reporter === null) {
      addMissing(missing, "reporter");
      return { text: `${shortName}, slip op.${atPin}${parenthetical}`, name: range, missing, reporter };
    }
    return { text: `${shortName}, ${reporter.volume} ${reporter.reporter}${atPin}${parenthetical}`, name: range, missing, reporter };
  }

  const fullName = name ?? snapshot.title;
  const range = { start: 0, end: fullName.length };
  if (reporter === null) {
    addMissing(missing, "reporter");
    if (snapshot.docketNumber === null) addMissing(missing, "docket number");
    const date = decisionDate(snapshot.decidedAt);
    if (date === null) addMissing(missing, "date");
    // "[court]" is printed here as it is in a reporter's year parenthetical, so
    // the filing check must name it too, or the paper goes out with it unsaid.
    if (snapshot.courtCitation === null) addMissing(missing, "court");
    const court = snapshot.courtCitation ?? "[court]";
    const text = `${fullName}, No. ${snapshot.docketNumber ?? "[docket number]"}, slip op.${atPin} (${court} ${date ?? "[date]"})${parenthetical}`;
    return { text, name: range, missing, reporter };
  }
  const year = courtYearParenthetical(snapshot, reporter);
  addMissing(missing, ...year.missing);
  const pinTail = pin !== null ? `, ${pin}` : "";
  const text = `${fullName}, ${reporter.volume} ${reporter.reporter} ${reporter.page}${pinTail} ${year.text}${parenthetical}`;
  return { text, name: range, missing, reporter };
}

// ---------------------------------------------------------------------------
// Forms in document order, signals, italics

/** Each citation's form: full the first time, short after, "Id." right after the same authority. */
export function citationForms(inputs: readonly CiteFormInput[]): Record<string, CiteForm> {
  const forms: Record<string, CiteForm> = {};
  const seen = new Set<string>();
  let previous: string | null = null;
  for (const input of inputs) {
    if (input.authorityId === null) {
      previous = null;
      continue;
    }
    let form: CiteForm = seen.has(input.authorityId) ? "short" : "full";
    if (previous === input.authorityId) form = "id";
    if (input.fixed === "full" || input.fixed === "short" || input.fixed === "id") form = input.fixed;
    if (input.id !== "") forms[input.id] = form;
    seen.add(input.authorityId);
    previous = input.authorityId;
  }
  return forms;
}

export const citationSignals = ["See", "See also", "Cf.", "Compare", "But see", "But cf.", "See generally", "E.g.,", "Accord"] as const;
export type CitationSignal = (typeof citationSignals)[number];

export function isCitationSignal(value: unknown): value is CitationSignal {
  return typeof value === "string" && (citationSignals as readonly string[]).includes(value);
}

export interface SignalledCitation {
  text: string;
  italic: [number, number][];
}

/** The citation behind its signal ("See id."), with the signal and the name in italics. */
export function applyCitationSignal(citation: FormattedCitation, signal: string | null | undefined): SignalledCitation {
  const name = citation.name;
  if (!isCitationSignal(signal)) {
    return { text: citation.text, italic: name && name.end > 0 ? [[name.start, name.end]] : [] };
  }
  const shift = signal.length + 1;
  const text = `${signal} ${citation.text.replace(/^Id\./, "id.")}`;
  const italic: [number, number][] = [[0, signal.length]];
  if (name && name.end > 0) italic.push([name.start + shift, name.end + shift]);
  return { text, italic };
}

export interface TextRun {
  text: string;
  italic: boolean;
}

/** The text cut into plain and italic runs; overlapping or touching ranges make one run. */
export function italicRuns(text: string, ranges: readonly (readonly [number, number])[]): TextRun[] {
  const sorted = ranges
    .map(([start, end]) => [Math.max(0, start), Math.min(text.length, end)] as const)
    .filter(([start, end]) => end > start)
    .sort((a, b) => a[0] - b[0]);
  const runs: TextRun[] = [];
  let at = 0;
  let index = 0;
  while (index < sorted.length) {
    const start = sorted[index][0];
    let end = sorted[index][1];
    index += 1;
    while (index < sorted.length && sorted[index][0] <= end) end = Math.max(end, sorted[index++][1]);
    if (start > at) runs.push({ text: text.slice(at, start), italic: false });
    runs.push({ text: text.slice(start, end), italic: true });
    at = end;
  }
  if (at < text.length) runs.push({ text: text.slice(at), italic: false });
  return runs;
}
