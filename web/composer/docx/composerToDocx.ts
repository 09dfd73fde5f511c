// The Word writer: a composer document laid out in its court format, with its
// caption, signature, citations, footnotes, tracked changes and, when the
// paper has one, its tables of contents and authorities. It lives in a chunk
// of its own (loaded by exportDocxLocally), so the editor's first load never
// carries the writer or the DOCX packer.

import {
  AlignmentType,
  BorderStyle,
  Bookmark,
  DeletedTextRun,
  Document,
  ExternalHyperlink,
  Footer,
  FootnoteReferenceRun,
  InsertedTextRun,
  LeaderType,
  LineNumberRestartFormat,
  LineRuleType,
  NumberFormat,
  Packer,
  PageBreak,
  PageNumber,
  PageReference,
  Paragraph,
  SectionType,
  Tab,
  Table,
  TableBorders,
  TableCell,
  TableLayoutType,
  TableRow,
  TabStopType,
  TextRun,
  WidthType,
  XmlAttributeComponent,
  XmlComponent,
  type IParagraphOptions,
  type IPropertiesOptions,
  type ISectionOptions,
  type ParagraphChild,
} from "docx";
import {
  applyCitationSignal,
  authorityGroups,
  captionValues,
  citationForms,
  courtHeadingLines,
  evidenceCiteText,
  evidenceLongCite,
  exhibitCiteText,
  formatCaseCitation,
  italicRuns,
  lastTableBlockIndex,
  partyRoleLabel,
  readAuthoritySnapshot,
  readCaseData,
  readEvidenceSnapshot,
  signatureValues,
  splitLines,
  tableOfAuthoritiesEntries,
  tableOfContentsEntries,
  type CaseData,
  type AuthoritySnapshot,
  type CiteForm,
} from "../cite";
import { xmlText } from "../../shell/kit/xmlText";
import { citeFormInputs, isRecord, type ComposerDoc, type DocNode, type Mark } from "../document";
import { readCourtFormat, type CourtFormatRecord } from "../formats";
import {
  BookmarkNames,
  bodySpacing,
  halfPoints,
  headingSpacing,
  indentStep,
  lineNumberDistance,
  pageSetup,
  safeHref,
  signatureIndent,
  type BodySpacing,
  type LineSpacing,
  type PageSetup,
} from "./layout";
import { PreparedParagraph, documentXml, escapeXml, withXml, writtenXml, type Prepared } from "./documentXml";

export interface DocxExportOptions {
  /** The document's court format record; missing fields take their plain defaults. */
  format: CourtFormatRecord | unknown;
  /** The matter's data for the caption and the signature. */
  caseData: unknown;
  title: string;
  /** Exhibit label by evidence id; absent when the paper has no exhibits. */
  exhibits?: ReadonlyMap<string, string> | Readonly<Record<string, string>>;
  /** The time revisions without their own date are stamped with; now unless a test fixes it. */
  now?: Date;
}

export const revisionAuthor = "Quorva Jyx";

type Block = Paragraph | Table;
type Json = Record<string, unknown>;

interface Writing {
  format: CourtFormatRecord;
  page: PageSetup;
  caseData: CaseData;
  title: string;
  exhibits: ReadonlyMap<string, string>;
  forms: ReadonlyMap<string, CiteForm>;
  /** Bookmark name per heading or citation node; empty when the paper has no table block. */
  bookmarks: WeakMap<DocNode, string>;
  headingBookmarks: Map<string, string>;
  citationBookmarks: Map<string, string[]>;
  footnoteNumbers: WeakMap<DocNode, number>;
  footnotes: Record<string, { children: Paragraph[] }>;
  numbered: number;
  revision: number;
  now: string;
  /** Paragraph properties as the packer writes them, by what they are made from (see sharedParagraph). */
  paragraphProperties: Map<string, Prepared | null>;
  /** Revision dates as written, by the mark's own date. */
  dates: Map<string, string>;
  first: boolean;
  /**
   * Whether the body's text runs also carry the form the packer writes, for
   * the packer to write the whole file by itself (composerDocument); the
   * export writes the body from the runs' XML alone.
   */
  forPacker: boolean;
}

// ---------------------------------------------------------------------------
// Reading attributes (a missing or wrong one reads as its default)

// Characters XML may not carry, and the halves of surrogate pairs: text
// without any (nearly all) is written as it is, without the full check.
const mayNeedCleaning = /[\u0000-\u0008\u000B\u000C\u000E-\u001F\uD800-\uDFFF\uFFFE\uFFFF]/;

function safeText(value: string): string {
  return mayNeedCleaning.test(value) ? xmlText(value) : value;
}

// The same, and the characters the part's XML writes as entities: text with
// none of either (nearly all) is checked once for both.
const mayNeedCare = /[&"'<>\u0000-\u0008\u000B\u000C\u000E-\u001F\uD800-\uDFFF\uFFFE\uFFFF]/;

function attrs(node: DocNode): Json {
  return typeof node.attrs === "object" && node.attrs !== null ? node.attrs : {};
}

const noChildren: readonly DocNode[] = [];

function children(node: DocNode): readonly DocNode[] {
  if (!Array.isArray(node.content) || node.content.length === 0) return noChildren;
  const isNode = (child: unknown) => typeof child === "object" && child !== null;
  // Nearly always every child is a node: then the list is read as it is, not copied.
  return node.content.every(isNode) ? node.content : node.content.filter(isNode);
}

const noMarks: readonly Mark[] = [];

function marksOf(node: DocNode): readonly Mark[] {
  if (!Array.isArray(node.marks) || node.marks.length === 0) return noMarks;
  return node.marks.every((mark) => typeof mark === "object" && mark !== null) ? node.marks : node.marks.filter((mark) => typeof mark === "object" && mark !== null);
}

function text(value: unknown): string | null {
  return typeof value === "string" ? value : null;
}

function filled(value: unknown): string | null {
  return typeof value === "string" && value.trim() !== "" ? value : null;
}

function page(value: unknown): number | null {
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

function record(value: unknown): Json {
  return isRecord(value) ? value : {};
}

function walk(node: DocNode, visit: (node: DocNode) => void): void {
  visit(node);
  for (const child of children(node)) walk(child, visit);
}

const alignments = {
  left: AlignmentType.LEFT,
  center: AlignmentType.CENTER,
  right: AlignmentType.RIGHT,
  justify: AlignmentType.JUSTIFIED,
} as const;

function alignment(node: DocNode) {
  const align = attrs(node).textAlign;
  return typeof align === "string" && Object.hasOwn(alignments, align) ? alignments[align as keyof typeof alignments] : AlignmentType.LEFT;
}

function indentLevel(node: DocNode): number {
  const indent = attrs(node).indent;
  return typeof indent === "number" && Number.isFinite(indent) ? Math.min(4, Math.max(0, Math.trunc(indent))) : 0;
}

function spacing(line: LineSpacing) {
  return { line: line.line, lineRule: line.exact ? LineRuleType.EXACT : LineRuleType.AUTO, before: line.before, after: line.after };
}

function bodyLine(writing: Writing, kind: BodySpacing) {
  return spacing(bodySpacing(writing.format, kind));
}

// ---------------------------------------------------------------------------
// Inline content

interface RunStyle {
  bold: boolean;
  italics: boolean;
  underline: boolean;
  strike: boolean;
}

const plainStyle: RunStyle = { bold: false, italics: false, underline: false, strike: false };
const italicStyle: RunStyle = { bold: false, italics: true, underline: false, strike: false };
const boldStyle: RunStyle = { bold: true, italics: false, underline: false, strike: false };

function sameStyle(a: RunStyle, b: RunStyle): boolean {
  return a.bold === b.bold && a.italics === b.italics && a.underline === b.underline && a.strike === b.strike;
}

interface Revision {
  kind: "insertion" | "deletion";
  author: string;
  date: string;
}

/** Word wants an xsd:dateTime; a date it cannot read takes the export's time. */
function revisionDate(at: unknown, now: string): string {
  const time = typeof at === "string" ? Date.parse(at) : Number.NaN;
  return Number.isFinite(time) ? new Date(time).toISOString().replace(/\.\d{3}Z$/, "Z") : now;
}

function trackedChange(writing: Writing, marks: readonly Mark[]): Revision | null {
  const mark = marks.find((each) => each.type === "insertion" || each.type === "deletion");
  if (mark === undefined) return null;
  const { author, at } = record(mark.attrs);
  // A long paper carries a few authors and dates over and over: each is read once.
  let date = typeof at === "string" ? writing.dates.get(at) : undefined;
  if (date === undefined) {
    date = revisionDate(at, writing.now);
    if (typeof at === "string") writing.dates.set(at, date);
  }
  return { kind: mark.type as Revision["kind"], author: safeText(filled(author)?.trim() ?? "") || revisionAuthor, date };
}

// Every run is made from options of one shape, whatever it carries, written
// out in full (no spread): the packer reads dozens of optional properties of
// each, and reads them many times faster from objects that all look alike.
function runOptions(value: string | undefined, style: RunStyle, children?: (string | Tab)[], size?: number, revision?: { id: number; author: string; date: string }) {
  return {
    text: value,
    children,
    break: undefined as number | undefined,
    size,
    bold: style.bold || undefined,
    italics: style.italics || undefined,
    underline: style.underline ? {} : undefined,
    strike: style.strike || undefined,
    id: revision?.id,
    author: revision?.author,
    date: revision?.date,
  };
}

type RevisionOptions = ReturnType<typeof runOptions> & { id: number; author: string; date: string };

// The runs of a paper's text, its revisions and the properties of its body
// paragraphs are handed to the packer already in the form it writes them
// (an element as an object, as `{ "w:b": {} }`), which it writes as they
// stand: a long paper has thousands of runs, and building each as the
// packer's components and having it take them apart again cost as much as
// packing the file. Every such form is taken once from the packer's own
// components, so the file is written exactly as they would write it. Each
// also carries its XML, written as it is made (documentXml.ts): the shared
// properties once, a run as its properties' XML and its text.

const packerContext = () => ({ stack: [] }) as unknown as Parameters<TextRun["prepForXml"]>[0];

function childrenOf(prepared: Prepared | undefined, element: string): unknown[] {
  const value = prepared?.[element];
  return Array.isArray(value) ? value : [];
}

function elementNamed(items: readonly unknown[], name: string): Prepared | null {
  const found = items.find((item): item is Prepared => typeof item === "object" && item !== null && name in item);
  return found ?? null;
}

/** A run's `w:rPr` as the packer writes it for the style and size, or null for none; one object per style, shared. */
const runPropertiesMade = new Map<string, Prepared | null>();

// The same, for runs of the body's size, by the style object itself.
const bodyRunProperties = new WeakMap<RunStyle, Prepared | null>();

function runProperties(style: RunStyle, size?: number): Prepared | null {
  if (size === undefined) {
    const known = bodyRunProperties.get(style);
    if (known !== undefined) return known;
  }
  const key = `${+style.bold}${+style.italics}${+style.underline}${+style.strike}:${size ?? ""}`;
  let made = runPropertiesMade.get(key);
  if (made === undefined) {
    const run = new TextRun(runOptions("x", style, undefined, size)).prepForXml(packerContext());
    made = elementNamed(childrenOf(run, "w:r"), "w:rPr");
    if (made !== null) withXml(made);
    runPropertiesMade.set(key, made);
  }
  if (size === undefined) bodyRunProperties.set(style, made);
  return made;
}

const preserved = Object.freeze({ _attr: Object.freeze({ "xml:space": "preserve" }) });

function asChild(prepared: Prepared): ParagraphChild {
  // The packer writes an element given as an object as it stands; its union
  // of paragraph children just doesn't name one.
  return prepared as unknown as ParagraphChild;
}

/**
 * A run of `value`, whose XML text is `escaped` when that is known; with
 * `forPacker` false, only its XML (for a run in the body, which documentXml.ts
 * writes: a long paper's runs are most of what an export makes).
 */
function preparedRun(value: string, style: RunStyle, size?: number, textElement = "w:t", escaped = escapeXml(value), forPacker = true): Prepared {
  const properties = runProperties(style, size);
  const textPart = forPacker ? { [textElement]: [preserved, value] } : null;
  const run: Prepared = textPart === null ? {} : { "w:r": properties ? [properties, textPart] : [textPart] };
  const propertiesXml = properties?.[writtenXml] ?? "";
  run[writtenXml] = `<w:r>${propertiesXml}<${textElement} xml:space="preserve">${escaped}</${textElement}></w:r>`;
  return run;
}

/** A run of text; an empty text takes the packer's own run, as it writes that differently. */
function plainRun(value: string, style: RunStyle = plainStyle, size?: number): ParagraphChild {
  return value === "" ? new TextRun(runOptions(value, style, undefined, size)) : asChild(preparedRun(value, style, size));
}

let footnoteReferenceProperties: Prepared | null | undefined;

/** The run that refers to footnote `number`, its properties taken once from the packer's own. */
function footnoteReference(number: number): Prepared {
  footnoteReferenceProperties ??= elementNamed(childrenOf(new FootnoteReferenceRun(1).prepForXml(packerContext()), "w:r"), "w:rPr");
  const reference = { "w:footnoteReference": { _attr: { "w:id": number } } };
  return withXml({ "w:r": footnoteReferenceProperties ? [footnoteReferenceProperties, reference] : [reference] });
}

/** A paragraph number or list marker and the tab after it, or the tab alone. */
function markerRun(marker: string | null): ParagraphChild {
  const tab = { "w:tab": {} };
  if (marker === null || marker === "") return asChild(withXml({ "w:r": [tab] }));
  const run: Prepared = { "w:r": [{ "w:t": [preserved, marker] }, tab] };
  run[writtenXml] = `<w:r><w:t xml:space="preserve">${escapeXml(marker)}</w:t><w:tab/></w:r>`;
  return asChild(run);
}

/** An inserted or deleted revision run, numbered in the paper's order. */
function revisionRun(writing: Writing, value: string, style: RunStyle, change: Revision): ParagraphChild {
  writing.revision += 1;
  const safe = safeText(value);
  if (safe === "") {
    const options = runOptions(safe, style, undefined, undefined, { id: writing.revision, author: change.author, date: change.date }) as RevisionOptions;
    return change.kind === "insertion" ? new InsertedTextRun(options) : new DeletedTextRun(options);
  }
  const attributes = { _attr: { "w:id": writing.revision, "w:author": change.author, "w:date": change.date } };
  const element = change.kind === "insertion" ? "w:ins" : "w:del";
  const run = preparedRun(safe, style, undefined, element === "w:ins" ? "w:t" : "w:delText", escapeXml(safe), writing.forPacker);
  const revision: Prepared = writing.forPacker ? { [element]: [attributes, run] } : {};
  revision[writtenXml] = `<${element} w:id="${writing.revision}" w:author="${escapeXml(change.author)}" w:date="${escapeXml(change.date)}">${run[writtenXml]}</${element}>`;
  return asChild(revision);
}

/**
 * A paragraph whose properties are taken from the packer once per `key` (the
 * same key must always mean the same options) and shared by every paragraph
 * with that key. Only for paragraphs that neither end a section (the packer
 * adds the section's properties to that one) nor end a table cell (whose
 * alignment a merged cell copies).
 */
function sharedParagraph(writing: Writing, key: string, options: Omit<IParagraphOptions, "children">, children: ParagraphChild[]): Paragraph {
  let properties = writing.paragraphProperties.get(key);
  if (properties === undefined) {
    properties = elementNamed(childrenOf(new Paragraph({ ...options, children: [] }).prepForXml(packerContext()), "w:p"), "w:pPr");
    if (properties !== null) withXml(properties);
    writing.paragraphProperties.set(key, properties);
  }
  if (properties) children.unshift(asChild(properties));
  return (PreparedParagraph.of(children) as unknown as Paragraph | null) ?? new Paragraph({ children });
}

class RevisionAttributes extends XmlAttributeComponent<{ id: number; author: string; date: string }> {
  protected readonly xmlKeys = { id: "w:id", author: "w:author", date: "w:date" };
}

/** `w:ins` or `w:del` around a run that is not text (a footnote's reference). */
class RevisionWrap extends XmlComponent {
  constructor(change: Revision, id: number, child: XmlComponent | Prepared) {
    super(change.kind === "insertion" ? "w:ins" : "w:del");
    this.root.push(new RevisionAttributes({ id, author: change.author, date: change.date }));
    this.root.push(child);
  }
}

function revisionWrap(writing: Writing, change: Revision, child: XmlComponent | Prepared): ParagraphChild {
  writing.revision += 1;
  // The packer writes any component in a paragraph; its union of paragraph
  // children just doesn't name a revision around a non-text run.
  return new RevisionWrap(change, writing.revision, child) as unknown as ParagraphChild;
}

/** Heading text is bold, italic and underlined where marked, and always underlined at level 3. */
type InlineMode = { kind: "body" } | { kind: "heading"; level: number };

// Every style a run can take, made once: a long paper's runs share them.
const styles: readonly RunStyle[] = Array.from({ length: 16 }, (_, bits) => ({
  bold: (bits & 1) !== 0,
  italics: (bits & 2) !== 0,
  underline: (bits & 4) !== 0,
  strike: (bits & 8) !== 0,
}));

function textStyle(marks: readonly Mark[], mode: InlineMode): RunStyle {
  let bits = 0;
  for (const mark of marks) {
    if (mark.type === "bold") bits |= 1;
    else if (mark.type === "italic") bits |= 2;
    else if (mark.type === "underline") bits |= 4;
    else if (mark.type === "strike") bits |= 8;
  }
  // Heading text is always bold, underlined at level 3, never struck through.
  if (mode.kind === "heading") bits = (bits & 6) | 1 | (mode.level === 3 ? 4 : 0);
  return styles[bits];
}

/**
 * The runs of a paragraph's inline content. Text that reads the same way as
 * the text before it (same formatting, no tracked change, no link) joins that
 * text's run: Word shows the same, and a long paper's file carries a fifth
 * fewer runs to build and pack.
 */
class InlineRuns {
  readonly runs: ParagraphChild[] = [];
  private pending: string[] = [];
  private pendingStyle: RunStyle = plainStyle;
  /** Whether a pending text has a character XML writes as an entity. */
  private pendingMarkup = false;

  constructor(private readonly writing: Writing) {}

  text(value: string, style: RunStyle, change: Revision | null, href: string | null = null): void {
    if (value === "") return;
    if (change !== null) {
      this.push(revisionRun(this.writing, value, style, change));
    } else if (href !== null) {
      this.push(new ExternalHyperlink({ link: href, children: [new TextRun(runOptions(safeText(value), style))] }));
    } else {
      if (this.pending.length > 0 && !sameStyle(this.pendingStyle, style)) this.flush();
      if (mayNeedCare.test(value)) {
        this.pending.push(safeText(value));
        this.pendingMarkup = true;
      } else {
        this.pending.push(value);
      }
      this.pendingStyle = style;
    }
  }

  push(...runs: ParagraphChild[]): void {
    this.flush();
    this.runs.push(...runs);
  }

  done(): ParagraphChild[] {
    this.flush();
    return this.runs;
  }

  private flush(): void {
    if (this.pending.length === 0) return;
    const value = this.pending.join("");
    const escaped = this.pendingMarkup ? escapeXml(value) : value;
    // A text left empty by the clean-up takes the packer's own run (plainRun).
    this.runs.push(value === "" ? plainRun(value, this.pendingStyle) : asChild(preparedRun(value, this.pendingStyle, undefined, "w:t", escaped, this.writing.forPacker)));
    this.pending = [];
    this.pendingMarkup = false;
  }
}

function linkHref(marks: readonly Mark[]): string | null {
  const link = marks.find((mark) => mark.type === "link");
  return link ? safeHref(record(link.attrs).href) : null;
}

function inlineRuns(writing: Writing, nodes: readonly DocNode[], mode: InlineMode): ParagraphChild[] {
  const runs = new InlineRuns(writing);
  for (const node of nodes) {
    switch (node.type) {
      case "text": {
        const marks = marksOf(node);
        const change = trackedChange(writing, marks);
        // Revision runs are not linked, nor is heading text.
        const href = mode.kind === "body" && change === null ? linkHref(marks) : null;
        runs.text(text(node.text) ?? "", textStyle(marks, mode), change, href);
        break;
      }
      case "hardBreak":
        runs.push(asChild(withXml({ "w:r": [{ "w:br": {} }] })));
        break;
      case "footnote": {
        const number = writing.footnoteNumbers.get(node);
        if (number === undefined) break;
        writing.footnotes[String(number)] = { children: [footnoteParagraph(writing, node)] };
        // A tracked note's reference is itself a revision: accepting a
        // deletion in Word removes the note with the text around it.
        const change = trackedChange(writing, marksOf(node));
        const reference = footnoteReference(number);
        runs.push(change === null ? asChild(reference) : revisionWrap(writing, change, reference));
        break;
      }
      case "evidenceCite":
        runs.text(evidenceCitation(writing, node), plainStyle, trackedChange(writing, marksOf(node)));
        break;
      case "authorityCite":
        authorityRuns(writing, node, runs);
        break;
      default:
        break;
    }
  }
  return runs.done();
}

function exhibitLabel(writing: Writing, evidenceId: unknown): string | null {
  return typeof evidenceId === "string" ? (writing.exhibits.get(evidenceId) ?? null) : null;
}

function evidenceCitation(writing: Writing, node: DocNode): string {
  const { evidenceId, page: pageNumber, pinCite } = attrs(node);
  const label = exhibitLabel(writing, evidenceId);
  const snapshot = readEvidenceSnapshot(attrs(node).snapshot);
  const pin = filled(pinCite);
  if (label !== null) return exhibitCiteText(label, page(pageNumber), pin);
  if (snapshot !== null) return evidenceCiteText(snapshot, page(pageNumber), pin);
  // As the paper shows a citation not yet filled in.
  return "[citation]";
}

function footnoteParagraph(writing: Writing, node: DocNode): Paragraph {
  const { evidenceId, page: pageNumber, pinCite } = attrs(node);
  const snapshot = readEvidenceSnapshot(attrs(node).snapshot);
  const noteText =
    filled(evidenceId) !== null && snapshot !== null
      ? evidenceLongCite(snapshot, page(pageNumber), filled(pinCite), exhibitLabel(writing, evidenceId))
      : (text(attrs(node).text) ?? "");
  return new Paragraph({ children: [plainRun(safeText(noteText), plainStyle, halfPoints(writing.format.footnoteSizePt))] });
}

function authorityRuns(writing: Writing, node: DocNode, runs: InlineRuns): void {
  const values = attrs(node);
  const id = text(values.id) ?? "";
  const own = text(values.form);
  const form = isForm(own) ? own : (writing.forms.get(id) ?? "full");
  const snapshot = readAuthoritySnapshot(values.snapshot);
  const pieces =
    snapshot !== null
      ? citationPieces(snapshot, form, values)
      : [{ text: "[case citation]", italic: false }];
  const change = trackedChange(writing, marksOf(node));
  const bookmark = writing.bookmarks.get(node);
  // A citation the tables point to keeps its runs to itself, inside its bookmark.
  const into = bookmark !== undefined ? new InlineRuns(writing) : runs;
  for (const piece of pieces) into.text(piece.text, piece.italic ? italicStyle : plainStyle, change);
  if (bookmark !== undefined) runs.push(new Bookmark({ id: bookmark, children: into.done() }));
}

function isForm(value: string | null): value is CiteForm {
  return value === "full" || value === "short" || value === "id";
}

function citationPieces(snapshot: AuthoritySnapshot, form: CiteForm, values: Json): { text: string; italic: boolean }[] {
  const formatted = formatCaseCitation(snapshot, {
    form,
    pin: text(values.pin),
    parenthetical: text(values.parenthetical),
    name: text(values.name),
  });
  const signalled = applyCitationSignal(formatted, text(values.signal));
  return italicRuns(signalled.text, signalled.italic);
}

// ---------------------------------------------------------------------------
// Plain lines: captions and signatures are made of them

interface LineOptions {
  bold?: boolean;
  alignment?: (typeof AlignmentType)[keyof typeof AlignmentType];
  indent?: number;
}

function plainLine(writing: Writing, value: string, options: LineOptions = {}): Paragraph {
  return new Paragraph({
    alignment: options.alignment,
    indent: options.indent !== undefined ? { left: options.indent } : undefined,
    spacing: bodyLine(writing, "single"),
    children: value === "" ? [] : [plainRun(safeText(value), options.bold ? boldStyle : plainStyle)],
  });
}

// ---------------------------------------------------------------------------
// Caption

function partyColumn(plaintiffs: string[], defendants: string[]): string[] {
  const pad = " ".repeat(10);
  return [
    ...(plaintiffs.length > 0 ? plaintiffs.map((name) => `${name},`) : ["[PLAINTIFF],"]),
    "",
    pad + partyRoleLabel(plaintiffs, "Plaintiff"),
    "",
    "v.",
    "",
    ...(defendants.length > 0 ? defendants.map((name) => `${name},`) : ["[DEFENDANT],"]),
    "",
    pad + partyRoleLabel(defendants, "Defendant").replace(/,$/, "."),
  ];
}

function captionBlocks(writing: Writing, node: DocNode): Block[] {
  const { format } = writing;
  const values = captionValues(writing.caseData, record(attrs(node).overrides), writing.title);
  const value = (key: string) => (values[key as keyof typeof values]?.value ?? "").trim();
  const out: Block[] = [];
  const center = AlignmentType.CENTER;

  if (format.filerBlock) {
    const filer = splitLines(value("filer"));
    for (const line of filer.length > 0 ? filer : ["[Attorney name, bar number, address, telephone, email, and party]"]) out.push(plainLine(writing, line));
    out.push(plainLine(writing, ""));
  }
  const heading = courtHeadingLines(values.court, format.courtHeading);
  for (const line of heading.length > 0 ? heading : ["IN THE [COURT]"]) out.push(plainLine(writing, line, { bold: true, alignment: center }));
  if (value("division") !== "") out.push(plainLine(writing, value("division").toUpperCase(), { bold: true, alignment: center }));
  out.push(plainLine(writing, ""));

  const caseLine = `${format.caseNumberLabel} ${value("caseNumber") || "[number]"}`;
  const judges = [
    ...(value("judge") !== "" ? [`Judge ${value("judge")}`] : []),
    ...(value("magistrate") !== "" ? [`Magistrate Judge ${value("magistrate")}`] : []),
  ];
  const parties = partyColumn(splitLines(value("plaintiffs")), splitLines(value("defendants")));

  if (format.caption === "stacked") {
    for (const line of [caseLine, ...judges, "", ...parties]) out.push(plainLine(writing, line));
    const rule = format.pleadingPaper !== null ? bodyLine(writing, "body") : { before: 120, after: 240 };
    out.push(new Paragraph({ spacing: rule, border: { bottom: { style: BorderStyle.SINGLE, size: 6, color: "000000", space: 1 } }, children: [] }));
  } else {
    const right = [caseLine, "", ...judges, ...(value("juryDemand") === "yes" ? ["", "JURY TRIAL DEMANDED"] : [])];
    const width = writing.page.textWidth;
    const partyWidth = Math.round(width * 0.55);
    const rest = Math.max(0, width - partyWidth - 360);
    const cell = (lines: string[], cellWidth: number) =>
      new TableCell({
        width: { size: cellWidth, type: WidthType.DXA },
        children: (lines.length > 0 ? lines : [""]).map((line) => plainLine(writing, line)),
      });
    out.push(
      new Table({
        layout: TableLayoutType.FIXED,
        width: { size: width, type: WidthType.DXA },
        columnWidths: [partyWidth, 360, rest],
        borders: TableBorders.NONE,
        rows: [
          new TableRow({
            children: [
              cell(parties, partyWidth),
              cell(Array.from({ length: Math.max(parties.length, right.length) }, () => ")"), 360),
              cell(right, rest),
            ],
          }),
        ],
      }),
    );
    out.push(plainLine(writing, ""));
  }
  out.push(plainLine(writing, value("title").toUpperCase() || "[TITLE]", { bold: true, alignment: center }));
  out.push(plainLine(writing, ""));
  return out;
}

// ---------------------------------------------------------------------------
// Signature

function signatureBlocks(writing: Writing, node: DocNode): Block[] {
  const node_ = attrs(node);
  const values = signatureValues(writing.caseData, text(node_.signerId), record(node_.overrides));
  const value = (key: string) => (values[key as keyof typeof values]?.value ?? "").trim();
  const name = value("name") || "[Attorney]";
  const lines =
    node_.variant === "short"
      ? ["", `s/ ${name}`, ""]
      : [
          "",
          ...(node_.dated === false ? [] : ["Dated: [date]", ""]),
          "Respectfully submitted,",
          "",
          `s/ ${name}`,
          name,
          value("barNumber") !== "" ? `Bar No. ${value("barNumber")}` : "[Bar number]",
          value("firm") || "[Firm]",
          ...(splitLines(value("address")).length > 0 ? splitLines(value("address")) : ["[Address]"]),
          ...(value("phone") !== "" ? [`Telephone: ${value("phone")}`] : []),
          ...(value("email") !== "" ? [`Email: ${value("email")}`] : []),
          "",
          `Attorneys for ${value("representing") || "[Party]"}`,
          "",
        ];
  return lines.map((line) => plainLine(writing, line, line === "" ? {} : { indent: signatureIndent }));
}

// ---------------------------------------------------------------------------
// Tables of contents and authorities

function tableTitle(writing: Writing, title: string): Paragraph {
  return new Paragraph({
    alignment: AlignmentType.CENTER,
    pageBreakBefore: !writing.first,
    spacing: { after: 240 },
    children: [plainRun(title, boldStyle)],
  });
}

function entryParagraph(writing: Writing, indent: { left: number; hanging?: number }, label: ParagraphChild[], refs: ParagraphChild[]): Paragraph {
  return new Paragraph({
    spacing: { line: 240, lineRule: LineRuleType.AUTO, after: 120 },
    tabStops: [{ type: TabStopType.RIGHT, position: writing.page.textWidth, leader: LeaderType.DOT }],
    indent: { ...indent, right: indentStep },
    children: [...label, markerRun(null), ...refs],
  });
}

function contentsBlocks(writing: Writing, doc: ComposerDoc): Block[] {
  const out: Block[] = [tableTitle(writing, "TABLE OF CONTENTS")];
  for (const entry of tableOfContentsEntries(doc)) {
    const bookmark = writing.headingBookmarks.get(entry.blockId);
    out.push(
      entryParagraph(
        writing,
        { left: (Math.min(3, Math.max(1, entry.level)) - 1) * 360 },
        [plainRun(safeText(entry.text))],
        bookmark !== undefined ? [new PageReference(bookmark)] : [],
      ),
    );
  }
  return out;
}

function authoritiesBlocks(writing: Writing, doc: ComposerDoc): Block[] {
  const out: Block[] = [tableTitle(writing, "TABLE OF AUTHORITIES")];
  const entries = tableOfAuthoritiesEntries(doc);
  for (const group of authorityGroups) {
    const inGroup = entries.filter((entry) => entry.group === group.key);
    if (inGroup.length === 0) continue;
    out.push(
      new Paragraph({ keepNext: true, spacing: { before: 120, after: 120 }, children: [plainRun(group.label, boldStyle)] }),
    );
    for (const entry of inGroup) {
      const label = safeText(entry.label.slice(0, entry.nameEnd));
      const rest = safeText(entry.label.slice(entry.nameEnd));
      const refs: ParagraphChild[] = [];
      for (const name of [...new Set(entry.citeIds)].flatMap((id) => writing.citationBookmarks.get(id) ?? [])) {
        if (refs.length > 0) refs.push(plainRun(","));
        refs.push(new PageReference(name));
      }
      out.push(
        entryParagraph(
          writing,
          { left: 360, hanging: 360 },
          [...(label !== "" ? [plainRun(label, italicStyle)] : []), ...(rest !== "" ? [plainRun(rest)] : [])],
          refs,
        ),
      );
    }
  }
  return out;
}

// ---------------------------------------------------------------------------
// Blocks

function bodyParagraph(writing: Writing, node: DocNode, depth: number): Paragraph {
  const left = (indentLevel(node) + depth) * indentStep;
  const runs = inlineRuns(writing, children(node), { kind: "body" });
  const kind: BodySpacing = depth > 0 ? "single" : "body";
  const align = alignment(node);
  if (attrs(node).numbered !== true) {
    return sharedParagraph(writing, `body:${align}:${left}:${depth}:${kind}`, { alignment: align, indent: { left, right: depth * indentStep }, spacing: bodyLine(writing, kind) }, runs);
  }
  writing.numbered += 1;
  return sharedParagraph(
    writing,
    `numbered:${align}:${left}:${kind}`,
    {
      alignment: align,
      indent: { left, firstLine: indentStep },
      tabStops: [{ type: TabStopType.LEFT, position: left + 2 * indentStep }],
      spacing: bodyLine(writing, kind),
    },
    [markerRun(`${writing.numbered}.`), ...runs],
  );
}

function headingParagraph(writing: Writing, node: DocNode): Paragraph {
  const level = attrs(node).level;
  const runs = inlineRuns(writing, children(node), { kind: "heading", level: level === 2 || level === 3 ? level : 1 });
  const bookmark = writing.bookmarks.get(node);
  return new Paragraph({
    alignment: alignment(node),
    keepNext: true,
    spacing: spacing(headingSpacing(writing.format)),
    children: bookmark !== undefined ? [new Bookmark({ id: bookmark, children: runs })] : runs,
  });
}

// A list nested in an item is written one level deeper, so its items keep their text.
function listBlocks(writing: Writing, list: DocNode, depth: number): Block[] {
  const out: Block[] = [];
  const items = children(list).filter((item) => item.type === "listItem");
  items.forEach((item, index) => {
    let first = true;
    for (const child of children(item)) {
      if (child.type === "paragraph") {
        const marker = list.type === "bulletList" ? "•" : `${index + 1}.`;
        const runs = inlineRuns(writing, children(child), { kind: "body" });
        out.push(
          new Paragraph({
            alignment: alignment(child),
            indent: { left: (depth + 1) * indentStep, hanging: 360 },
            spacing: bodyLine(writing, "single"),
            children: first ? [markerRun(marker), ...runs] : runs,
          }),
        );
        first = false;
      } else if (child.type === "bulletList" || child.type === "orderedList") {
        out.push(...listBlocks(writing, child, depth + 1));
      } else {
        out.push(...writeBlock(writing, child, depth + 1));
      }
    }
  });
  return out;
}

function span(value: unknown): number {
  return typeof value === "number" && Number.isInteger(value) && value > 1 ? value : 1;
}

function tableBlocks(writing: Writing, node: DocNode): Block[] {
  const rows = children(node)
    .filter((row) => row.type === "tableRow")
    .map((row) => children(row).filter((cell) => cell.type === "tableCell" || cell.type === "tableHeader"))
    .filter((cells) => cells.length > 0);
  if (rows.length === 0) return [];
  const columns = Math.max(...rows.map((cells) => cells.reduce((sum, cell) => sum + span(attrs(cell).colspan), 0)));
  const columnWidth = Math.max(1, Math.floor(writing.page.textWidth / columns));
  const cellParagraph = (paragraph: DocNode, header: boolean) =>
    new Paragraph({
      alignment: alignment(paragraph),
      spacing: bodyLine(writing, "single"),
      children: inlineRuns(writing, children(paragraph), header ? { kind: "heading", level: 2 } : { kind: "body" }),
    });
  const table = new Table({
    width: { size: 100, type: WidthType.PERCENTAGE },
    columnWidths: Array.from({ length: columns }, () => columnWidth),
    rows: rows.map(
      (cells, rowIndex) =>
        new TableRow({
          children: cells.map((cell) => {
            const content = children(cell).flatMap((child): Block[] =>
              child.type === "paragraph" ? [cellParagraph(child, cell.type === "tableHeader")] : writeBlock(writing, child, 0),
            );
            return new TableCell({
              columnSpan: span(attrs(cell).colspan) > 1 ? span(attrs(cell).colspan) : undefined,
              // A row span past the last row would leave the merge open.
              rowSpan: Math.min(span(attrs(cell).rowspan), rows.length - rowIndex) > 1 ? Math.min(span(attrs(cell).rowspan), rows.length - rowIndex) : undefined,
              children: content.length > 0 && content[content.length - 1] instanceof Paragraph ? content : [...content, new Paragraph({})],
            });
          }),
        }),
    ),
  });
  return [table, plainLine(writing, "")];
}

function writeBlock(writing: Writing, node: DocNode, depth: number, doc?: ComposerDoc): Block[] {
  switch (node.type) {
    case "caption":
      return captionBlocks(writing, node);
    case "signatureBlock":
      return signatureBlocks(writing, node);
    case "pageBreak":
      return [new Paragraph({ children: [new PageBreak()] })];
    case "heading":
      return [headingParagraph(writing, node)];
    case "tableOfContents":
      return doc ? contentsBlocks(writing, doc) : [];
    case "tableOfAuthorities":
      return doc ? authoritiesBlocks(writing, doc) : [];
    case "paragraph":
      return [bodyParagraph(writing, node, depth)];
    case "blockquote":
      return [...children(node).flatMap((child) => writeBlock(writing, child, depth + 1, doc)), plainLine(writing, "")];
    case "bulletList":
    case "orderedList":
      return [...listBlocks(writing, node, depth), plainLine(writing, "")];
    case "table":
      return tableBlocks(writing, node);
    default:
      return [];
  }
}

// ---------------------------------------------------------------------------
// The file

function exhibitMap(exhibits: DocxExportOptions["exhibits"]): ReadonlyMap<string, string> {
  if (exhibits instanceof Map) return exhibits;
  return new Map(Object.entries(record(exhibits)).filter((entry): entry is [string, string] => typeof entry[1] === "string"));
}

// Bookmarks for the headings and the authority citations the tables point
// to, named before anything is written since the tables come first.
function nameBookmarks(doc: ComposerDoc, writing: Writing): void {
  const names = new BookmarkNames();
  walk(doc, (node) => {
    if (node.type === "heading") {
      const blockId = text(attrs(node).blockId) ?? "";
      const name = names.name("h", blockId);
      writing.bookmarks.set(node, name);
      if (blockId !== "" && !writing.headingBookmarks.has(blockId)) writing.headingBookmarks.set(blockId, name);
    } else if (node.type === "authorityCite") {
      const id = text(attrs(node).id) ?? "";
      const name = names.name("a", id);
      writing.bookmarks.set(node, name);
      writing.citationBookmarks.set(id, [...(writing.citationBookmarks.get(id) ?? []), name]);
    }
  });
}

function footer(format: CourtFormatRecord) {
  if (format.pageNumbers === "none") return undefined;
  return {
    default: new Footer({
      children: [
        new Paragraph({
          alignment: format.pageNumbers === "bottom-right" ? AlignmentType.RIGHT : AlignmentType.CENTER,
          suppressLineNumbers: true,
          children: [new TextRun({ children: [PageNumber.CURRENT] })],
        }),
      ],
    }),
  };
}

function section(writing: Writing, blocks: Block[], numbering: "roman" | "arabic", newPage: boolean): ISectionOptions {
  const { page: setup } = writing;
  return {
    properties: {
      type: newPage ? SectionType.NEXT_PAGE : undefined,
      page: {
        size: { width: setup.width, height: setup.height },
        margin: setup.margins,
        pageNumbers: { start: 1, formatType: numbering === "roman" ? NumberFormat.LOWER_ROMAN : NumberFormat.DECIMAL },
      },
      lineNumbers: setup.lineNumbers ? { countBy: 1, restart: LineNumberRestartFormat.NEW_PAGE, distance: lineNumberDistance } : undefined,
    },
    footers: footer(writing.format),
    children: blocks,
  };
}

/** The paper as a Word file, laid out in its court format. */
export async function composerToDocx(doc: ComposerDoc, options: DocxExportOptions): Promise<Uint8Array> {
  return packComposer(composerFiles(doc, options));
}

/**
 * The paper's file, twice: whole, and with its sections but no body, which the
 * packer makes every part of the package from but the main one (written from
 * the whole file by documentXml.ts, as the packer would write it).
 */
export function composerFiles(doc: ComposerDoc, options: DocxExportOptions): { full: Document; packed: Document } {
  const file = composerFile(doc, options, false);
  // The body refers to its notes by number only: the notes are the packed file's.
  return {
    full: new Document({ ...file, footnotes: undefined }),
    packed: new Document({ ...file, sections: file.sections.map((each) => ({ ...each, children: [] })) }),
  };
}

/** The bytes of the Word file of composerFiles: its main part ours, every other part the packer's. */
export async function packComposer({ full, packed }: { full: Document; packed: Document }): Promise<Uint8Array> {
  // The packer zips a part given in bytes as it zips its own (its typing
  // names text only): the part is encoded piece by piece, never joined.
  const main = { path: "word/document.xml", data: documentXml(full, packed) as unknown as string };
  return new Uint8Array(await Packer.toArrayBuffer(packed, undefined, [main]));
}

/** The file before it is packed, whole: what the packer alone would write the same file from. */
export function composerDocument(doc: ComposerDoc, options: DocxExportOptions): Document {
  return new Document(composerFile(doc, options, true));
}

function composerFile(doc: ComposerDoc, options: DocxExportOptions, forPacker: boolean): IPropertiesOptions & { sections: ISectionOptions[] } {
  const format = readCourtFormat(options.format);
  const top = children(doc);
  const lastTable = lastTableBlockIndex(doc);
  const writing: Writing = {
    format,
    page: pageSetup(format),
    caseData: readCaseData(options.caseData),
    title: options.title,
    exhibits: exhibitMap(options.exhibits),
    forms: new Map(Object.entries(citationForms(citeFormInputs(doc)))),
    bookmarks: new WeakMap(),
    headingBookmarks: new Map(),
    citationBookmarks: new Map(),
    footnoteNumbers: new WeakMap(),
    footnotes: {},
    numbered: 0,
    revision: 0,
    dates: new Map(),
    paragraphProperties: new Map(),
    now: revisionDate((options.now ?? new Date()).toISOString(), ""),
    first: false,
    forPacker,
  };
  // Footnotes are numbered by their position, so two notes that share an id
  // (or have none) stay two notes.
  let footnote = 0;
  walk(doc, (node) => {
    if (node.type === "footnote") writing.footnoteNumbers.set(node, (footnote += 1));
  });
  if (lastTable >= 0) nameBookmarks(doc, writing);

  const written = top.map((block, index) => {
    writing.first = index === 0;
    return writeBlock(writing, block, 0, doc);
  });
  const sections =
    lastTable >= 0
      ? [section(writing, written.slice(0, lastTable + 1).flat(), "roman", false), section(writing, written.slice(lastTable + 1).flat(), "arabic", true)]
      : [section(writing, written.flat(), "arabic", false)];

  return {
    creator: revisionAuthor,
    title: safeText(options.title),
    styles: { default: { document: { run: { font: safeText(format.font.family), size: halfPoints(format.font.sizePt) } } } },
    footnotes: writing.footnotes,
    features: lastTable >= 0 ? { updateFields: true } : undefined,
    sections,
  };
}
