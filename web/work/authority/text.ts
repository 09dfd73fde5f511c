// The reader's text rules, kept apart from the views: star pages cutting a
// paragraph, find over whole paragraphs, highlighted stretches, and the page
// a quotation starts on. Everything the service sends is cut into runs of
// plain text here; the views draw the runs as text, never as markup.

import type { Paragraph, StarPage } from "./data";

export type Run = { kind: "text"; text: string } | { kind: "page"; label: string };

/** The paragraph's markers with usable offsets, in offset order, held inside its text. */
export function sortedStarPages(paragraph: Paragraph): StarPage[] {
  const length = paragraph.t.length;
  return (paragraph.p ?? [])
    .filter(([offset]) => Number.isFinite(offset))
    .map(([offset, label]): StarPage => [Math.min(Math.max(0, Math.trunc(offset)), length), label])
    .sort((a, b) => a[0] - b[0]);
}

/** The paragraph's text cut at each star page, with a marker run at each offset. */
export function starPageRuns(paragraph: Paragraph): Run[] {
  const runs: Run[] = [];
  let at = 0;
  for (const [offset, label] of sortedStarPages(paragraph)) {
    if (offset > at) runs.push({ kind: "text", text: paragraph.t.slice(at, offset) });
    runs.push({ kind: "page", label });
    at = Math.max(at, offset);
  }
  if (at < paragraph.t.length || runs.length === 0) runs.push({ kind: "text", text: paragraph.t.slice(at) });
  return runs;
}

function escapePattern(text: string): string {
  return text.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
}

/** A case-insensitive matcher of the literal text, or null for blank text. */
export function literalMatcher(find: string): RegExp | null {
  return find === "" ? null : new RegExp(escapePattern(find), "gi");
}

export interface Piece {
  text: string;
  hit: boolean;
}

/** The text in pieces, every case-insensitive occurrence of `find` marked. */
export function findPieces(text: string, find: string): Piece[] {
  const matcher = literalMatcher(find);
  if (!matcher) return [{ text, hit: false }];
  const pieces: Piece[] = [];
  let at = 0;
  for (const match of text.matchAll(matcher)) {
    const start = match.index ?? 0;
    if (start > at) pieces.push({ text: text.slice(at, start), hit: false });
    pieces.push({ text: match[0], hit: true });
    at = start + match[0].length;
  }
  if (at < text.length || pieces.length === 0) pieces.push({ text: text.slice(at), hit: false });
  return pieces;
}

/** The indexes of the paragraphs holding the find text. */
export function findMatches(paragraphs: readonly Paragraph[], find: string): number[] {
  const matcher = literalMatcher(find);
  if (!matcher) return [];
  const matches: number[] = [];
  paragraphs.forEach((paragraph, index) => {
    matcher.lastIndex = 0;
    if (matcher.test(paragraph.t)) matches.push(index);
  });
  return matches;
}

/** The next find position: from none, the first (or for previous, the last); otherwise one on, wrapping. */
export function stepFind(position: number | null, count: number, step: 1 | -1): number | null {
  if (count === 0) return null;
  if (position === null) return step === 1 ? 0 : count - 1;
  return (position + step + count) % count;
}

/** An excerpt in pieces, the stretches between « and » marked; an unmatched « stays as text. */
export function excerptPieces(excerpt: string): Piece[] {
  const pieces: Piece[] = [];
  let at = 0;
  while (at < excerpt.length) {
    const open = excerpt.indexOf("«", at);
    const close = open < 0 ? -1 : excerpt.indexOf("»", open + 1);
    if (open < 0 || close < 0) {
      pieces.push({ text: excerpt.slice(at), hit: false });
      break;
    }
    if (open > at) pieces.push({ text: excerpt.slice(at, open), hit: false });
    if (close > open + 1) pieces.push({ text: excerpt.slice(open + 1, close), hit: true });
    at = close + 1;
  }
  return pieces;
}

const quoteProbe = 40;

/**
 * The page a quotation in paragraph n starts on: the last star page of that
 * paragraph at or before the quotation, else the last of the nearest earlier
 * paragraph that has any, else the page of the decision's first citation.
 */
export function pageAtQuote(
  decision: { citations: readonly { page: string }[] },
  paragraphs: readonly Paragraph[],
  n: number,
  quote: string,
): string | null {
  const paragraph = paragraphs[n];
  if (paragraph) {
    const found = paragraph.t.indexOf(quote.slice(0, quoteProbe));
    const offset = found < 0 ? 0 : found;
    const before = sortedStarPages(paragraph).filter(([at]) => at <= offset);
    if (before.length > 0) return before[before.length - 1][1];
  }
  for (let index = Math.min(n, paragraphs.length) - 1; index >= 0; index--) {
    const marks = sortedStarPages(paragraphs[index]);
    if (marks.length > 0) return marks[marks.length - 1][1];
  }
  return decision.citations[0]?.page ?? null;
}
