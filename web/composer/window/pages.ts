// The paper's geometry: page count and current page from the laid-out text,
// the page-break marks, zoom steps and the compact view's fit to width. All
// lengths in CSS pixels at 96 per inch, before zoom.

import type { CourtFormatRecord } from "../formats";

export const pixelsPerInch = 96;
export const minZoom = 0.5;
export const maxZoom = 2;
export const zoomStep = 0.1;

/** The height of one page's text: the page less its top and bottom margins. */
export function textHeight(format: CourtFormatRecord): number {
  return (format.page.heightIn - format.margins.topIn - format.margins.bottomIn) * pixelsPerInch;
}

/** Pages the text fills; the 2 pixels forgive a rounding of the laid-out height. */
export function pageCount(contentHeight: number, pageText: number): number {
  if (!(pageText > 0)) return 1;
  return Math.max(1, Math.ceil((contentHeight - 2) / pageText));
}

export interface PageProbe {
  /** The desk's scroll offset and visible height. */
  scrollTop: number;
  viewHeight: number;
  /** Where the paper's top lies in the desk's scrolled content. */
  paperTop: number;
  zoom: number;
  format: CourtFormatRecord;
  pages: number;
}

/** The page at the point 30% down the visible desk. */
export function currentPage({ scrollTop, viewHeight, paperTop, zoom, format, pages }: PageProbe): number {
  const pageText = textHeight(format);
  if (!(pageText > 0) || !(zoom > 0)) return 1;
  const onPaper = (scrollTop + viewHeight * 0.3 - paperTop) / zoom - format.margins.topIn * pixelsPerInch;
  const page = Math.floor(onPaper / pageText) + 1;
  return Math.min(Math.max(page, 1), Math.max(1, pages));
}

export interface PageBreakMark {
  top: number;
  /** The page that begins there. */
  number: number;
}

/** One mark behind each page but the last. */
export function pageBreakMarks(format: CourtFormatRecord, pages: number): PageBreakMark[] {
  const pageText = textHeight(format);
  const marks: PageBreakMark[] = [];
  for (let k = 1; k < pages; k += 1) marks.push({ top: format.margins.topIn * pixelsPerInch + k * pageText, number: k + 1 });
  return marks;
}

/** The paper's least height: its margins and the pages of text. */
export function paperMinHeight(format: CourtFormatRecord, pages: number): number {
  return (format.margins.topIn + format.margins.bottomIn) * pixelsPerInch + pages * textHeight(format);
}

export function stepZoom(zoom: number, direction: 1 | -1): number {
  const next = Math.round((zoom + direction * zoomStep) * 10) / 10;
  return Math.min(maxZoom, Math.max(minZoom, next));
}

/** The compact view fits the page's width into the desk, between 0.4 and 1. */
export function fitZoom(deskWidth: number, format: CourtFormatRecord): number {
  const fit = (deskWidth - 40) / (format.page.widthIn * pixelsPerInch);
  if (!Number.isFinite(fit)) return 1;
  return Math.min(1, Math.max(0.4, fit));
}

export function zoomLabel(zoom: number): string {
  return `${Math.round(zoom * 100)}%`;
}

/** The fall-backs after the court's own type face. */
export const paperFontFallbacks = `"Times New Roman", Tinos, "Liberation Serif", serif`;

function quotedFamily(family: string): string {
  const clean = family.replace(/["\\;{}]/g, "").trim();
  return clean === "" ? "" : `"${clean}", `;
}

/** The paper box's style: page width, margins as padding, the court's type and spacing. */
export function paperStyle(format: CourtFormatRecord, pages: number): Record<string, string> {
  const { margins } = format;
  return {
    width: `${format.page.widthIn}in`,
    padding: `${margins.topIn}in ${margins.rightIn}in ${margins.bottomIn}in ${margins.leftIn}in`,
    fontSize: `${format.font.sizePt}pt`,
    fontFamily: quotedFamily(format.font.family) + paperFontFallbacks,
    "--composer-line": String(Math.round(format.bodySpacing * 1.15 * 1000) / 1000),
    minHeight: `${paperMinHeight(format, pages)}px`,
  };
}
