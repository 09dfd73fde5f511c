// The two vocabularies every composer view shares: a document's status (its
// label and the tone of its pill) and the court format (how papers for one
// court are laid out), with the proposal of a format from a matter's court
// name and the grouping of the format picker. The catalogue of formats is
// the web service's; the client keeps no rows of its own.

import type { DocumentStatus } from "../model/composer";

export type Tone = "slate" | "violet" | "amber" | "green" | "brand";

export const composerStatuses: Readonly<Record<DocumentStatus, { label: string; tone: Tone }>> = {
  DRAFT: { label: "Draft", tone: "slate" },
  ATTORNEY_REVIEW: { label: "Attorney review", tone: "violet" },
  PARTNER_REVIEW: { label: "Partner review", tone: "violet" },
  CLIENT_REVIEW: { label: "Client review", tone: "amber" },
  APPROVED: { label: "Approved", tone: "green" },
  READY_FOR_FILING: { label: "Ready for filing", tone: "green" },
  FILED: { label: "Filed", tone: "brand" },
};

/** The statuses a person sets by hand; the rest come from approval and filing. */
export const editableStatuses: readonly DocumentStatus[] = ["DRAFT", "ATTORNEY_REVIEW", "PARTNER_REVIEW", "CLIENT_REVIEW"];

export const statusHint = "Approved, Ready for filing and Filed are set by approval and filing.";

export function isEditableStatus(status: string): status is DocumentStatus {
  return (editableStatuses as readonly string[]).includes(status);
}

export function statusLabel(status: string): string {
  return Object.hasOwn(composerStatuses, status) ? composerStatuses[status as DocumentStatus].label : status;
}

export function statusTone(status: string): Tone {
  return Object.hasOwn(composerStatuses, status) ? composerStatuses[status as DocumentStatus].tone : "slate";
}

/** The undo label of a status change: "Marked partner review". */
export function statusChangeLabel(status: string): string {
  return "Marked " + statusLabel(status).toLowerCase();
}

// ---------------------------------------------------------------------------
// Court formats

export interface CourtFormatRecord {
  key: string;
  label: string;
  system: "state" | "federal" | "general";
  state: string | null;
  level: "trial" | "appellate" | "supreme" | "general";
  match: string[];
  page: { widthIn: number; heightIn: number };
  margins: { topIn: number; rightIn: number; bottomIn: number; leftIn: number };
  font: { family: string; sizePt: number };
  bodySpacing: number;
  footnoteSizePt: number;
  lineNumbers: boolean;
  pleadingPaper: { linesPerPage: number } | null;
  pageNumbers: "bottom-center" | "bottom-right" | "none";
  caption: "boxed" | "stacked";
  caseNumberLabel: string;
  filerBlock: boolean;
  courtHeading: string[] | null;
  firmId: string | null;
  status: "verified" | "unverified" | "custom";
  source: { rule: string; url: string; checked: string; notes: string };
  sourceNote: string | null;
}

/** The key proposed when no row matches: the general federal district court. */
export const defaultCourtFormatKey = "federal";

// The plain defaults a missing or wrong field takes: a letter-size page with
// one-inch margins, 12-point Times New Roman double-spaced, page numbers at
// the bottom centre, a boxed caption with "Case No.".
export const plainCourtFormat: CourtFormatRecord = {
  key: defaultCourtFormatKey,
  label: "Federal district court",
  system: "federal",
  state: null,
  level: "trial",
  match: [],
  page: { widthIn: 8.5, heightIn: 11 },
  margins: { topIn: 1, rightIn: 1, bottomIn: 1, leftIn: 1 },
  font: { family: "Times New Roman", sizePt: 12 },
  bodySpacing: 2,
  footnoteSizePt: 12,
  lineNumbers: false,
  pleadingPaper: null,
  pageNumbers: "bottom-center",
  caption: "boxed",
  caseNumberLabel: "Case No.",
  filerBlock: false,
  courtHeading: null,
  firmId: null,
  status: "unverified",
  source: { rule: "", url: "", checked: "", notes: "" },
  sourceNote: null,
};

type Json = Record<string, unknown>;

function record(value: unknown): Json {
  return typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Json) : {};
}

function textOr(value: unknown, fallback: string): string {
  return typeof value === "string" ? value : fallback;
}

function textOrNull(value: unknown): string | null {
  return typeof value === "string" ? value : null;
}

function positiveOr(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) && value > 0 ? value : fallback;
}

function marginOr(value: unknown, fallback: number): number {
  return typeof value === "number" && Number.isFinite(value) && value >= 0 ? value : fallback;
}

function oneOf<T extends string>(value: unknown, allowed: readonly T[], fallback: T): T {
  return typeof value === "string" && (allowed as readonly string[]).includes(value) ? (value as T) : fallback;
}

function texts(value: unknown): string[] {
  return Array.isArray(value) ? value.filter((item): item is string => typeof item === "string") : [];
}

/** Reads a format row or a document's `format`; each missing or wrong field takes its plain default. */
export function readCourtFormat(value: unknown): CourtFormatRecord {
  const row = record(value);
  const plain = plainCourtFormat;
  const page = record(row.page);
  const margins = record(row.margins);
  const font = record(row.font);
  const pleading = record(row.pleadingPaper);
  const source = record(row.source);
  const linesPerPage = pleading.linesPerPage;
  return {
    key: textOr(row.key, plain.key),
    label: textOr(row.label, textOr(row.key, plain.label)),
    system: oneOf(row.system, ["state", "federal", "general"], plain.system),
    state: textOrNull(row.state),
    level: oneOf(row.level, ["trial", "appellate", "supreme", "general"], plain.level),
    match: texts(row.match),
    page: { widthIn: positiveOr(page.widthIn, plain.page.widthIn), heightIn: positiveOr(page.heightIn, plain.page.heightIn) },
    margins: {
      topIn: marginOr(margins.topIn, 1),
      rightIn: marginOr(margins.rightIn, 1),
      bottomIn: marginOr(margins.bottomIn, 1),
      leftIn: marginOr(margins.leftIn, 1),
    },
    font: { family: textOr(font.family, plain.font.family) || plain.font.family, sizePt: positiveOr(font.sizePt, plain.font.sizePt) },
    bodySpacing: positiveOr(row.bodySpacing, plain.bodySpacing),
    footnoteSizePt: positiveOr(row.footnoteSizePt, plain.footnoteSizePt),
    lineNumbers: row.lineNumbers === true,
    pleadingPaper:
      typeof linesPerPage === "number" && Number.isInteger(linesPerPage) && linesPerPage > 0 ? { linesPerPage } : null,
    pageNumbers: oneOf(row.pageNumbers, ["bottom-center", "bottom-right", "none"], plain.pageNumbers),
    caption: oneOf(row.caption, ["boxed", "stacked"], plain.caption),
    caseNumberLabel: textOr(row.caseNumberLabel, plain.caseNumberLabel),
    filerBlock: row.filerBlock === true,
    courtHeading: Array.isArray(row.courtHeading) ? texts(row.courtHeading) : null,
    firmId: textOrNull(row.firmId),
    status: oneOf(row.status, ["verified", "unverified", "custom"], plain.status),
    source: {
      rule: textOr(source.rule, ""),
      url: textOr(source.url, ""),
      checked: textOr(source.checked, ""),
      notes: textOr(source.notes, ""),
    },
    sourceNote: textOrNull(row.sourceNote),
  };
}

// ---------------------------------------------------------------------------
// States and the proposal

export const stateNames: ReadonlyArray<readonly [code: string, name: string]> = [
  ["AL", "Alabama"], ["AK", "Alaska"], ["AZ", "Arizona"], ["AR", "Arkansas"], ["CA", "California"],
  ["CO", "Colorado"], ["CT", "Connecticut"], ["DE", "Delaware"], ["DC", "District of Columbia"], ["FL", "Florida"],
  ["GA", "Georgia"], ["HI", "Hawaii"], ["ID", "Idaho"], ["IL", "Illinois"], ["IN", "Indiana"],
  ["IA", "Iowa"], ["KS", "Kansas"], ["KY", "Kentucky"], ["LA", "Louisiana"], ["ME", "Maine"],
  ["MD", "Maryland"], ["MA", "Massachusetts"], ["MI", "Michigan"], ["MN", "Minnesota"], ["MS", "Mississippi"],
  ["MO", "Missouri"], ["MT", "Montana"], ["NE", "Nebraska"], ["NV", "Nevada"], ["NH", "New Hampshire"],
  ["NJ", "New Jersey"], ["NM", "New Mexico"], ["NY", "New York"], ["NC", "North Carolina"], ["ND", "North Dakota"],
  ["OH", "Ohio"], ["OK", "Oklahoma"], ["OR", "Oregon"], ["PA", "Pennsylvania"], ["RI", "Rhode Island"],
  ["SC", "South Carolina"], ["SD", "South Dakota"], ["TN", "Tennessee"], ["TX", "Texas"], ["UT", "Utah"],
  ["VT", "Vermont"], ["VA", "Virginia"], ["WA", "Washington"], ["WV", "West Virginia"], ["WI", "Wisconsin"],
  ["WY", "Wyoming"], ["PR", "Puerto Rico"], ["GU", "Guam"], ["VI", "U.S. Virgin Islands"], ["MP", "Northern Mariana Islands"],
];

const nameByCode: ReadonlyMap<string, string> = new Map(stateNames);

export function stateName(code: string): string | null {
  return nameByCode.get(code) ?? null;
}

/**
 * The state a court name names. Where one state's name lies inside another's
 * ("Virginia" in "West Virginia", "Kansas" in "Arkansas") the longest name
 * found wins, so a West Virginia court is not read as Virginia; on equal
 * lengths the earlier entry.
 */
export function stateOfCourt(court: string | null | undefined): string | null {
  const text = (court ?? "").toLowerCase();
  let best: readonly [string, string] | null = null;
  for (const entry of stateNames) {
    if (!text.includes(entry[1].toLowerCase())) continue;
    if (best === null || entry[1].length > best[1].length) best = entry;
  }
  return best ? best[0] : null;
}

/** The row whose longest fragment occurs in the court text; state rows only when their state is named. */
export function matchCourtFormat(court: string | null | undefined, rows: readonly CourtFormatRecord[]): string {
  const text = (court ?? "").toLowerCase();
  let taken: { key: string; length: number } | null = null;
  for (const row of rows) {
    if (row.system === "state" && row.state !== null) {
      const name = stateName(row.state);
      if (name === null || !text.includes(name.toLowerCase())) continue;
    }
    for (const fragment of row.match) {
      if (fragment === "" || !text.includes(fragment)) continue;
      if (taken === null || fragment.length > taken.length) taken = { key: row.key, length: fragment.length };
    }
  }
  return taken?.key ?? defaultCourtFormatKey;
}

export interface CourtProposal {
  /** The state the court name names, or null. */
  state: string | null;
  key: string;
}

/** The format proposed for a new document from the matter's court name. */
export function proposeCourtFormat(courtName: string | null | undefined, rows: readonly CourtFormatRecord[]): CourtProposal {
  const state = stateOfCourt(courtName);
  const name = state === null ? null : stateName(state);
  const text = (courtName ?? "") + (name === null ? "" : ", " + name);
  return { state, key: matchCourtFormat(text, rows) };
}

export interface CourtFormatGroup {
  label: string;
  rows: CourtFormatRecord[];
}

export const allCourtsLabel = "All courts";

/** The picker's option groups; a found state narrows them until "All courts" is ticked. */
export function courtFormatGroups(rows: readonly CourtFormatRecord[], state: string | null, allCourts: boolean): CourtFormatGroup[] {
  const shown =
    state !== null && !allCourts
      ? rows.filter((row) => row.state === state || (row.state === null && row.system !== "state") || row.firmId !== null)
      : rows;
  const groups: CourtFormatGroup[] = [
    { label: "Your firm", rows: shown.filter((row) => row.firmId !== null) },
    ...(state !== null ? [{ label: stateName(state) ?? state, rows: shown.filter((row) => row.state === state && row.firmId === null) }] : []),
    { label: "General", rows: shown.filter((row) => row.state === null && row.firmId === null) },
    { label: "Other states", rows: shown.filter((row) => row.state !== null && row.state !== state && row.firmId === null) },
  ];
  return groups.filter((group) => group.rows.length > 0);
}
