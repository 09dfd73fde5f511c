// How an assistant's answer is laid out: segments with headings, paragraphs,
// sentences, citation chips resolved against the answer's own sources, and the
// text, Word and print forms it leaves the program in. Pure: no rendering.

import { SourceKind } from "../../model/common";

/** A kind letter or two, a colon and a record id: "E:abcd1234ef". */
export const citationTokenPattern = /[A-Z]{1,2}:[a-z0-9]{8,40}/;

const token = citationTokenPattern.source;
const bareToken = `(?<![A-Za-z0-9:])${token}(?![a-z0-9])`;
const bracketGroup = `\\s*[(\\[]\\s*${token}(?:\\s*[;,]\\s*(?:and\\s+)?${token})*\\s*[)\\]]`;
const chipsPattern = () => new RegExp(`(${bracketGroup})|(${bareToken})`, "g");

export const segmentHeadings: Readonly<Record<string, string>> = {
  answer: "Answer",
  supporting: "What supports it",
  contradicting: "What cuts against it",
};

/** Kinds a source keeps as they come; any other counts as EVIDENCE. */
export const citationKinds: ReadonlySet<string> = new Set(SourceKind.values);

/** The item a chip of each kind opens; other kinds open nothing. */
export const citationOpens: Readonly<Record<string, string>> = {
  EVIDENCE: "evidence",
  FACT: "fact",
  PERSON: "witness",
  COUNT: "count",
  CONTRADICTION: "contradiction",
  TRANSACTION: "transaction",
  DAMAGE: "damage",
  PLEADING: "pleading",
};

export const sentenceAbbreviations: ReadonlySet<string> = new Set(
  (
    "no nos v vs inc llc llp ltd co corp u.s u.s.c c.f.r f.r.c.p mr mrs ms dr st jr sr e.g i.e ex fed civ crim evid r p " +
    "stat ann app supp cir cal colo ariz tex n.y para sec art cf id approx dept jan feb mar apr aug sept sep oct nov dec"
  ).split(" "),
);

export const aiReviewFooter = "AI answer — needs review";

export interface Citation {
  kind: string;
  id: string;
  label: string;
  detail?: string | null;
}

export interface Trust {
  status: string;
  derived: string[];
  failures: { message: string }[];
  notes: string[];
}

export interface AnswerSegment {
  role: string;
  text: string;
  citations: Citation[];
  trust: Trust | null;
  inference: boolean;
}

export interface AnswerAction {
  type: string;
  agent: string | null;
  task: string | null;
  instruction: string | null;
}

/** The answer as the service sent it, read defensively: anything missing is empty. */
export interface Answer {
  segments: AnswerSegment[];
  sources: { handle: string; id: string; kind: string; label: string }[];
  missing: string | null;
  actions: AnswerAction[];
  followUps: string[];
  conversationId: string | null;
}

const isRecord = (value: unknown): value is Record<string, unknown> => typeof value === "object" && value !== null && !Array.isArray(value);
const textOf = (value: unknown): string => (typeof value === "string" ? value : "");
const textOrNull = (value: unknown): string | null => (typeof value === "string" && value !== "" ? value : null);
const listOf = (value: unknown): unknown[] => (Array.isArray(value) ? value : []);

function readCitation(value: unknown): Citation | null {
  if (!isRecord(value)) return null;
  const id = textOf(value.id);
  if (id === "") return null;
  return { kind: textOf(value.kind), id, label: textOf(value.label) || id, detail: textOrNull(value.detail) };
}

/** Reads whatever the service sent as an answer; text alone becomes one segment. */
export function readAnswer(value: unknown): Answer {
  if (typeof value === "string") return { segments: [{ role: "answer", text: value, citations: [], trust: null, inference: false }], sources: [], missing: null, actions: [], followUps: [], conversationId: null };
  const raw = isRecord(value) ? value : {};
  return {
    segments: listOf(raw.segments)
      .filter(isRecord)
      .map((segment) => ({
        role: textOf(segment.role) || "answer",
        text: textOf(segment.text),
        citations: listOf(segment.citations).map(readCitation).filter((c): c is Citation => c !== null),
        trust: isRecord(segment.trust)
          ? {
              status: textOf(segment.trust.status),
              derived: listOf(segment.trust.derived).filter((t): t is string => typeof t === "string"),
              failures: listOf(segment.trust.failures)
                .filter(isRecord)
                .map((failure) => ({ message: textOf(failure.message) })),
              notes: listOf(segment.trust.notes).filter((t): t is string => typeof t === "string"),
            }
          : null,
        inference: segment.inference === true,
      })),
    sources: listOf(raw.sources)
      .filter(isRecord)
      .map((source) => ({ handle: textOf(source.handle), id: textOf(source.id), kind: textOf(source.kind), label: textOf(source.label) })),
    missing: textOrNull(raw.missing),
    actions: listOf(raw.actions)
      .filter(isRecord)
      .map((action) => ({ type: textOf(action.type), agent: textOrNull(action.agent), task: textOrNull(action.task), instruction: textOrNull(action.instruction) })),
    followUps: listOf(raw.followUps).filter((q): q is string => typeof q === "string" && q.trim() !== ""),
    conversationId: textOrNull(raw.conversationId),
  };
}

/** The citation a token names: the segment's own, a source's, then any segment's; none otherwise. */
export function resolveCitation(tokenText: string, segment: AnswerSegment, answer: Answer): Citation | null {
  const id = tokenText.slice(tokenText.indexOf(":") + 1);
  const own = segment.citations.find((citation) => citation.id === id);
  if (own) return own;
  const source = answer.sources.find((s) => s.handle === tokenText) ?? answer.sources.find((s) => s.id === id);
  if (source) return { kind: citationKinds.has(source.kind) ? source.kind : "EVIDENCE", id: source.id, label: source.label || source.id };
  for (const other of answer.segments) {
    const found = other.citations.find((citation) => citation.id === id);
    if (found) return found;
  }
  return null;
}

export type Run = { type: "text"; text: string } | { type: "chip"; label: string; citation: Citation | null };

/** One paragraph as text runs and chips. */
export function answerChips(paragraph: string, segment: AnswerSegment, answer: Answer): Run[] {
  const runs: Run[] = [];
  const pushText = (text: string) => {
    if (text !== "") runs.push({ type: "text", text });
  };
  const chip = (tokenText: string): Run => {
    const citation = resolveCitation(tokenText, segment, answer);
    return { type: "chip", label: citation ? citation.label : "source", citation };
  };
  let last = 0;
  for (const match of paragraph.matchAll(chipsPattern())) {
    pushText(paragraph.slice(last, match.index));
    if (match[1] !== undefined) {
      runs.push({ type: "text", text: " " });
      for (const found of match[1].matchAll(new RegExp(token, "g"))) runs.push(chip(found[0]));
    } else {
      runs.push(chip(match[2]));
    }
    last = match.index! + match[0].length;
  }
  pushText(paragraph.slice(last));
  return withoutRepeatedCodes(runs);
}

// The record code a chip shows first ("HFS-0013" of "HFS-0013 Email: Bell to Shore, …"): its
// label's first word when that holds a figure.
function chipCode(run: Run): string | null {
  if (run.type !== "chip" || !run.citation) return null;
  const first = run.label.split(/\s/, 1)[0];
  return /\d/.test(first) ? first : null;
}

const lastWord = /(^|[\s,;(])([^\s,;()]+)\s*$/;
const joiner = /(?:\s*[,;]\s*and\s+|\s*[,;]\s*|\s+and\s+)$/;

/**
 * Codes written just before the chips that show them ("in HFS-0013 [HFS-0013 Email: …]",
 * "in HFS-0002, HFS-0005 ([…] […])") are left to the chips, so each is read once.
 */
function withoutRepeatedCodes(runs: Run[]): Run[] {
  const out = [...runs];
  for (let index = 0; index < out.length; index++) {
    const run = out[index];
    if (run.type !== "text") continue;
    let next = index + 1;
    const spaced = out[next]?.type === "text" && (out[next] as { text: string }).text === " ";
    if (spaced) next += 1;
    const codes = new Set<string>();
    for (; out[next]?.type === "chip"; next++) {
      const code = chipCode(out[next]);
      if (code) codes.add(code);
    }
    if (codes.size === 0) continue;
    let text = run.text;
    let changed = false;
    for (;;) {
      const word = lastWord.exec(text);
      if (!word || !codes.has(word[2])) break;
      text = text.slice(0, word.index + word[1].length);
      changed = true;
      const join = joiner.exec(text);
      const before = join ? text.slice(0, join.index) : "";
      const previous = join ? lastWord.exec(before) : null;
      if (!previous || !codes.has(previous[2])) break;
      text = before;
    }
    if (!changed) continue;
    const trimmed = text.trimEnd();
    out[index] = { type: "text", text: trimmed === "" ? "" : `${trimmed} ` };
    if (spaced) out[index + 1] = { type: "text", text: "" };
  }
  return out.filter((run) => run.type !== "text" || run.text !== "");
}

/** How many characters of a label a chip shows, the ellipsis included. */
export const chipTextMax = 32;

/** A chip's text: the label, or as many of its words as fit, without a trailing comma or colon, and "…". */
export function chipText(label: string, max = chipTextMax): string {
  if (label.length <= max) return label;
  const room = max - 1;
  const cut = label.slice(0, room);
  const space = cut.lastIndexOf(" ");
  const whole = label[room] === " " || space <= 0 ? cut : cut.slice(0, space);
  return `${whole.replace(/[\s,;:.·–—-]+$/u, "")}…`;
}

const closingMarks = new Set([".", ")", "”", "’", '"', "'"]);
const sentenceStarts = /[A-Z“"‘([]/;

function endsAtAbbreviation(sentence: string): boolean {
  const words = sentence.trimEnd().split(/\s+/);
  const raw = words[words.length - 1] ?? "";
  if (raw.includes("¶")) return true;
  const word = raw.replace(/^[(“"‘]+/, "").toLowerCase();
  if (sentenceAbbreviations.has(word)) return true;
  // An initial ("J. Smith") does not end a sentence; a lone figure ("was 5.") does.
  if (/^\p{L}$/u.test(word)) return true;
  return /^[\p{L}\p{N}](\.[\p{L}\p{N}])+$/u.test(word);
}

/** Sentences of a text, never split inside quotes, after an abbreviation or an initial. */
export function splitSentences(text: string): string[] {
  const sentences: string[] = [];
  let start = 0;
  let depth = 0;
  for (let index = 0; index < text.length; index++) {
    const char = text[index];
    if (char === "“") depth += 1;
    else if (char === "”") depth = Math.max(0, depth - 1);
    else if (char === '"') depth = depth === 0 ? 1 : 0;
    if (depth > 0 || (char !== "." && char !== "?" && char !== "!")) continue;
    let end = index + 1;
    while (end < text.length && closingMarks.has(text[end])) end++;
    if (end >= text.length || !/\s/.test(text[end])) continue;
    let next = end;
    while (next < text.length && /\s/.test(text[next])) next++;
    if (next >= text.length || !sentenceStarts.test(text[next])) continue;
    if (char === "." && endsAtAbbreviation(text.slice(start, index))) continue;
    const sentence = text.slice(start, end).trim();
    if (sentence !== "") sentences.push(sentence);
    start = next;
    index = next - 1;
  }
  const rest = text.slice(start).trim();
  if (rest !== "") sentences.push(rest);
  return sentences;
}

/** A segment's text as paragraphs: its own line breaks, else sentences gathered two or three at a time. */
export function answerParagraphs(text: string): string[] {
  const pieces = text
    .split(/\r?\n/)
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");
  if (pieces.length !== 1) return pieces;
  const single = pieces[0];
  if (single.length < 360) return [single];
  const paragraphs: string[] = [];
  let group: string[] = [];
  for (const sentence of splitSentences(single)) {
    group.push(sentence);
    const length = group.reduce((sum, s) => sum + s.length, 0);
    if (group.length === 3 || (group.length === 2 && length > 280)) {
      paragraphs.push(group.join(" "));
      group = [];
    }
  }
  if (group.length === 1 && paragraphs.length > 0 && paragraphs[paragraphs.length - 1].length + group[0].length < 420) {
    paragraphs[paragraphs.length - 1] += ` ${group[0]}`;
  } else if (group.length > 0) {
    paragraphs.push(group.join(" "));
  }
  return paragraphs;
}

export interface LaidSegment {
  role: string;
  heading: string;
  /** Shown above the segment: headings are shown and this is no repeat. */
  showHeading: boolean;
  paragraphs: Run[][];
  trailing: Citation[];
  segment: AnswerSegment;
}

export function answerSegments(answer: Answer): LaidSegment[] {
  const headingsShown = answer.segments.length > 1 || answer.segments.some((segment) => segment.role !== "answer");
  let previous: string | null = null;
  return answer.segments.map((segment) => {
    const role = Object.hasOwn(segmentHeadings, segment.role) ? segment.role : "answer";
    const heading = segmentHeadings[role];
    const paragraphs = answerParagraphs(segment.text).map((paragraph) => answerChips(paragraph, segment, answer));
    const cited = new Set(
      paragraphs.flatMap((runs) => runs.flatMap((run) => (run.type === "chip" && run.citation ? [`${run.citation.kind}\u0000${run.citation.id}`] : []))),
    );
    const trailing = segment.citations.filter((citation) => !cited.has(`${citation.kind}\u0000${citation.id}`));
    const laid = { role, heading, showHeading: headingsShown && previous !== heading, paragraphs, trailing, segment };
    previous = heading;
    return laid;
  });
}

/** A segment as lines of text: chips as "[label]", trailing citations after the last line. */
export function segmentLines(laid: LaidSegment): string[] {
  const lines = laid.paragraphs.map((runs) => {
    let line = "";
    runs.forEach((run, index) => {
      if (run.type === "text") line += run.text;
      else line += `${index > 0 && runs[index - 1].type === "chip" ? " " : ""}[${run.label}]`;
    });
    return line.replace(/\s+/g, " ").trim();
  });
  if (laid.trailing.length > 0) {
    const tail = laid.trailing.map((citation) => `[${citation.label}]`).join(" ");
    if (lines.length > 0) lines[lines.length - 1] = `${lines[lines.length - 1]} ${tail}`;
    else lines.push(tail);
  }
  return lines;
}

const partialTail = /\s*[([]?[\s;,]*(?:[A-Z]{1,2}:[a-z0-9]*[\s;,]*)*$/;

/** A draft without citation tokens, nor half a token at its end, for showing while the answer is written. */
export function stripCitations(text: string): string {
  let result = text.replace(chipsPattern(), "");
  // The tail is searched in the last few hundred characters only: a draft is
  // cleaned at every update and the pattern costs more on long texts.
  const cut = Math.max(0, result.length - 400);
  const tail = partialTail.exec(result.slice(cut));
  if (tail && (/[A-Z]:/.test(tail[0]) || /[([]/.test(tail[0]))) result = result.slice(0, cut + tail.index);
  return result
    .replace(/\s*[([][\s;,]*[)\]]/g, "")
    .replace(/[ \t]{2,}/g, " ")
    .replace(/ +([.,;:!?])/g, "$1");
}

export interface Progress {
  type?: string;
  stage?: string;
  sources?: number;
  texts?: string[];
}

export function aiProgressText(progress: Progress | null): string {
  if (!progress) return "Asking…";
  if (progress.type === "draft") return "Writing…";
  if (progress.stage === "searching") return "Searching the case…";
  if (progress.stage === "writing") return `Writing from ${typeof progress.sources === "number" ? progress.sources : "the"} sources…`;
  return "Checking against sources…";
}

export function answerAsText(question: string, answer: Answer): string {
  const blocks = [question.trim()];
  for (const laid of answerSegments(answer)) {
    const lines = segmentLines(laid).join("\n\n");
    blocks.push(laid.showHeading ? `${laid.heading}\n${lines}` : lines);
  }
  if (answer.missing) blocks.push(`Not in the record\n${answer.missing}`);
  blocks.push(aiReviewFooter);
  return blocks.join("\n\n");
}

export function answerFileName(question: string): string {
  const words = question.replace(/[\\/:*?"<>|]+/g, " ").trim().split(/\s+/).filter(Boolean).slice(0, 7);
  return words.length > 0 ? `Ask AI – ${words.join(" ")}` : "Ask AI – answer";
}

function escapeHtml(text: string): string {
  return text.replace(/&/g, "&amp;").replace(/</g, "&lt;").replace(/>/g, "&gt;");
}

/** The print form: every text escaped, so nothing the service wrote runs as markup. */
export function answerAsHtml(question: string, answer: Answer): string {
  let html = `<h1>${escapeHtml(question.trim())}</h1>`;
  for (const laid of answerSegments(answer)) {
    if (laid.showHeading) html += `<h2>${escapeHtml(laid.heading)}</h2>`;
    for (const line of segmentLines(laid)) html += `<p>${escapeHtml(line)}</p>`;
  }
  if (answer.missing) html += `<h2>Not in the record</h2><p>${escapeHtml(answer.missing)}</p>`;
  return `${html}<p class="foot">${escapeHtml(aiReviewFooter)}</p>`;
}
