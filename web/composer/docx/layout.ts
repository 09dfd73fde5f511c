// The numbers and names the Word writer lays a paper out with, kept apart from
// the writer so they can be checked without building a file: units, the
// page set-up of a court format, the spacing of body and heading paragraphs,
// and what a file must get right to open and to point where it should (valid
// and unique bookmark names, links only to safe schemes; the characters XML
// allows are the kit's xmlText).

import { xmlText } from "../../shell/kit/xmlText";
import type { CourtFormatRecord } from "../formats";

export const twipsPerInch = 1440;
/** One indent step: half an inch. */
export const indentStep = 720;
/** A pleading-paper line: exactly 24 points, in twentieths of a point. */
export const pleadingLine = 480;
/** Line numbers stand 0.3 inch from the text. */
export const lineNumberDistance = 432;
/** A signature line starts three inches in. */
export const signatureIndent = 4320;

export const inches = (value: number): number => Math.round(value * twipsPerInch);
/** Font sizes are written in half-points. */
export const halfPoints = (points: number): number => Math.round(points * 2);

export interface PageSetup {
  width: number;
  height: number;
  margins: { top: number; right: number; bottom: number; left: number };
  /** Page width less the left and right margins: where a right tab or a full-width table ends. */
  textWidth: number;
  lineNumbers: boolean;
}

/**
 * The bottom margin that makes exactly `linesPerPage` pleading lines fit, never
 * smaller than the format's own bottom margin: an 11-inch page with one-inch
 * margins and 28 lines keeps its inch and so holds 27 lines.
 */
export function pleadingBottomMargin(format: CourtFormatRecord): number | null {
  if (format.pleadingPaper === null) return null;
  const fitted = inches(format.page.heightIn) - inches(format.margins.topIn) - format.pleadingPaper.linesPerPage * pleadingLine;
  return Math.max(inches(format.margins.bottomIn), fitted);
}

export function pageSetup(format: CourtFormatRecord): PageSetup {
  const width = inches(format.page.widthIn);
  const left = inches(format.margins.leftIn);
  const right = inches(format.margins.rightIn);
  return {
    width,
    height: inches(format.page.heightIn),
    margins: { top: inches(format.margins.topIn), right, bottom: pleadingBottomMargin(format) ?? inches(format.margins.bottomIn), left },
    textWidth: Math.max(0, width - left - right),
    lineNumbers: format.lineNumbers || format.pleadingPaper !== null,
  };
}

export interface LineSpacing {
  line: number;
  /** Exactly this high (pleading paper), else at least. */
  exact: boolean;
  before: number;
  after: number;
}

export type BodySpacing = "body" | "single";

/** On pleading paper every line is exactly one pleading line, so the text keeps to the numbered lines. */
export function bodySpacing(format: CourtFormatRecord, kind: BodySpacing): LineSpacing {
  if (format.pleadingPaper !== null) return { line: pleadingLine, exact: true, before: 0, after: 0 };
  return { line: kind === "single" ? 240 : Math.round(240 * format.bodySpacing), exact: false, before: 0, after: 0 };
}

export function headingSpacing(format: CourtFormatRecord): LineSpacing {
  if (format.pleadingPaper !== null) return { line: pleadingLine, exact: true, before: 0, after: 0 };
  return { line: 240, exact: false, before: 240, after: 120 };
}

// ---------------------------------------------------------------------------
// What a file must get right to open

/** Links leave the paper only for the web and e-mail; any other scheme stays plain text. */
export function safeHref(href: unknown): string | null {
  if (typeof href !== "string") return null;
  const cleaned = xmlText(href).trim();
  return /^(https?:|mailto:)/i.test(cleaned) ? cleaned : null;
}

const bookmarkLength = 40;

/**
 * Hands out bookmark names Word accepts: letters, digits and "_", a letter
 * first, at most 40 characters, none twice. A page reference to a name that
 * is invalid or taken twice points nowhere.
 */
export class BookmarkNames {
  private readonly taken = new Set<string>();

  /** `prefix` is a letter ("h" for headings, "a" for authority citations). */
  name(prefix: string, id: string): string {
    const base = (prefix + id.replace(/[^A-Za-z0-9_]/g, "_")).slice(0, bookmarkLength);
    let name = base;
    for (let suffix = 2; this.taken.has(name); suffix += 1) {
      const tail = `_${suffix}`;
      name = base.slice(0, bookmarkLength - tail.length) + tail;
    }
    this.taken.add(name);
    return name;
  }
}
