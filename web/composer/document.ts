// The composer document: the editor's JSON tree of typed nodes under
// {type: "doc"}, with the pure readers every view uses (block ids, plain
// text, the word count, the outline, footnotes, placeholders, citations,
// tracked-change runs, the input of citation-form numbering) and the one
// check that stored JSON passes before it is opened. No reader changes the
// document, and none fails on a node that lacks an attribute: a missing value
// reads as its default.

export type TextAlign = "left" | "center" | "right" | "justify";
export type Origin = "HUMAN" | "AI";

export interface MarkAttrs {
  bold: Record<string, never>;
  italic: Record<string, never>;
  underline: Record<string, never>;
  strike: Record<string, never>;
  link: { href?: string };
  insertion: ChangeAttrs;
  deletion: ChangeAttrs;
  aiOrigin: { actionId?: string | null; kind?: "draft" | "inference" | "writing" };
}

export interface ChangeAttrs {
  authorId?: string;
  author?: string;
  at?: string;
  origin?: Origin;
}

export type MarkType = keyof MarkAttrs;
export type Mark = { [K in MarkType]: { type: K; attrs?: Partial<MarkAttrs[K]> } }[MarkType];

export interface NodeAttrs {
  doc: Record<string, never>;
  paragraph: { blockId?: string | null; numbered?: boolean; indent?: number; textAlign?: TextAlign };
  heading: { blockId?: string | null; level?: 1 | 2 | 3; textAlign?: TextAlign };
  caption: { blockId?: string | null; overrides?: Record<string, unknown> };
  signatureBlock: { blockId?: string | null; signerId?: string | null; overrides?: Record<string, unknown>; variant?: "full" | "short"; dated?: boolean };
  pageBreak: { blockId?: string | null };
  tableOfContents: { blockId?: string | null };
  tableOfAuthorities: { blockId?: string | null };
  blockquote: { blockId?: string | null };
  bulletList: { blockId?: string | null };
  orderedList: { blockId?: string | null };
  listItem: Record<string, never>;
  table: { blockId?: string | null };
  tableRow: Record<string, never>;
  tableHeader: Record<string, unknown>;
  tableCell: Record<string, unknown>;
  text: Record<string, never>;
  hardBreak: Record<string, never>;
  footnote: {
    id?: string | null;
    text?: string;
    evidenceId?: string | null;
    page?: number | null;
    pinCite?: string | null;
    quote?: string | null;
    snapshot?: unknown;
    origin?: Origin | null;
  };
  evidenceCite: {
    id?: string | null;
    evidenceId?: string;
    page?: number | null;
    pinCite?: string | null;
    quote?: string | null;
    snapshot?: unknown;
    origin?: Origin;
  };
  authorityCite: {
    id?: string | null;
    authorityId?: string | null;
    opinionId?: string | null;
    paragraph?: number | null;
    pin?: string | null;
    quote?: string | null;
    parenthetical?: string | null;
    signal?: string | null;
    name?: string | null;
    form?: string;
    snapshot?: unknown;
    origin?: Origin;
  };
}

export type NodeType = keyof NodeAttrs;

/** One node of the tree; `attrs` may lack any attribute, which then reads as its default. */
export interface DocNode {
  type: NodeType;
  attrs?: Record<string, unknown>;
  content?: DocNode[];
  marks?: Mark[];
  text?: string;
}

export interface ComposerDoc extends DocNode {
  type: "doc";
  content: DocNode[];
}

/** The top-level block types, each of which carries a `blockId`. */
export const blockIdTypes = [
  "paragraph",
  "heading",
  "caption",
  "signatureBlock",
  "pageBreak",
  "blockquote",
  "bulletList",
  "orderedList",
  "table",
  "tableOfContents",
  "tableOfAuthorities",
] as const satisfies readonly NodeType[];

export const nodeTypes: readonly NodeType[] = [
  "doc",
  ...blockIdTypes,
  "listItem",
  "tableRow",
  "tableHeader",
  "tableCell",
  "text",
  "hardBreak",
  "footnote",
  "evidenceCite",
  "authorityCite",
];

export const markTypes: readonly MarkType[] = ["bold", "italic", "underline", "strike", "link", "insertion", "deletion", "aiOrigin"];

/** Fills `bytes` with random values; the web view's secure source unless a test hands its own. */
export type RandomSource = (bytes: Uint8Array) => void;

const secureRandom: RandomSource = (bytes) => {
  crypto.getRandomValues(bytes);
};

/** "b" and 14 characters of 0-9 and a-z, drawn from 9 random bytes. */
export function newBlockId(random: RandomSource = secureRandom): string {
  const bytes = new Uint8Array(9);
  random(bytes);
  let digits = "";
  for (const byte of bytes) digits += byte.toString(36).padStart(2, "0");
  return "b" + digits.slice(0, 14);
}

function attr(node: DocNode, name: string): unknown {
  return node.attrs?.[name];
}

function textAttr(node: DocNode, name: string): string | null {
  const value = attr(node, name);
  return typeof value === "string" ? value : null;
}

function nonEmptyText(node: DocNode, name: string): string | null {
  const value = textAttr(node, name);
  return value !== null && value !== "" ? value : null;
}

const lineJoined: ReadonlySet<string> = new Set(["tableRow", "bulletList", "orderedList", "blockquote", "table"]);

/** The node's plain text; tracked deletions included, footnotes and citations empty. */
export function nodeText(node: DocNode): string {
  if (node.type === "text") return typeof node.text === "string" ? node.text : "";
  if (node.type === "footnote") return "";
  if (node.type === "hardBreak") return "\n";
  const children = Array.isArray(node.content) ? node.content : [];
  return children.map(nodeText).join(lineJoined.has(node.type) ? "\n" : "");
}

function walk(node: DocNode, visit: (node: DocNode, marks: readonly Mark[]) => void): void {
  visit(node, Array.isArray(node.marks) ? node.marks : []);
  if (Array.isArray(node.content)) for (const child of node.content) walk(child, visit);
}

/** The paper's top-level blocks, in order. */
export function topBlocks(doc: DocNode): DocNode[] {
  return Array.isArray(doc.content) ? doc.content : [];
}

/** Whether a top-level block is a numbered paragraph (one that takes a paragraph number). */
export function isNumberedParagraph(block: DocNode): boolean {
  return block.type === "paragraph" && attr(block, "numbered") === true;
}

/** Words per text node, tracked deletions counted. */
export function wordCount(doc: DocNode): number {
  let count = 0;
  walk(doc, (node) => {
    if (node.type !== "text" || typeof node.text !== "string") return;
    for (const piece of node.text.split(/\s+/)) if (piece !== "") count += 1;
  });
  return count;
}

export interface BlockRow {
  blockId: string;
  ordinal: number;
  kind: string;
  level: number | null;
  section: string | null;
  number: string | null;
  text: string;
}

/** One row per top-level block: numbering of numbered paragraphs, the running section. */
export function documentBlocks(doc: DocNode): BlockRow[] {
  let numbered = 0;
  let section: string | null = null;
  return topBlocks(doc).map((block, ordinal) => {
    const text = nodeText(block).trim();
    const isNumbered = isNumberedParagraph(block);
    if (isNumbered) numbered += 1;
    let rowSection = section;
    let level: number | null = null;
    if (block.type === "heading") {
      const stored = attr(block, "level");
      level = typeof stored === "number" ? stored : 1;
      rowSection = text;
      if (text !== "") section = text;
    }
    return {
      blockId: textAttr(block, "blockId") ?? "",
      ordinal,
      kind: isNumbered ? "numbered" : block.type,
      level,
      section: rowSection,
      number: isNumbered ? String(numbered) : null,
      text,
    };
  });
}

export interface FootnoteRow {
  id: string;
  text: string;
  number: number;
}

/** Every footnote in document order, deleted text included, numbered by position. */
export function footnoteList(doc: DocNode): FootnoteRow[] {
  const notes: FootnoteRow[] = [];
  walk(doc, (node) => {
    if (node.type !== "footnote") return;
    notes.push({ id: textAttr(node, "id") ?? "", text: textAttr(node, "text") ?? "", number: notes.length + 1 });
  });
  return notes;
}

export interface Placeholder {
  blockId: string | null;
  text: string;
}

/** A bracketed drafting prompt: "[", 3 to 160 characters other than "]" or a line feed, "]". */
export const placeholderPattern = /\[[^\]\n]{3,160}\]/g;

/** The bracketed prompts templates leave ("[date]"), per top-level block. */
export function bracketPlaceholders(doc: DocNode): Placeholder[] {
  const found: Placeholder[] = [];
  for (const block of topBlocks(doc)) {
    const blockId = textAttr(block, "blockId");
    for (const match of nodeText(block).matchAll(placeholderPattern)) found.push({ blockId, text: match[0] });
  }
  return found;
}

export interface EvidenceLink {
  linkId: string;
  blockId: string | null;
  kind: "cite" | "footnote";
  evidenceId: string | null;
  page: number | null;
  pinCite: string | null;
  quote: string | null;
  snapshot: unknown;
  origin: Origin;
}

function isEvidenceFootnote(node: DocNode): boolean {
  return node.type === "footnote" && nonEmptyText(node, "evidenceId") !== null;
}

function cut(value: string | null, length: number): string | null {
  return value === null ? null : value.slice(0, length);
}

/** Evidence citations and evidence footnotes that have an id, in document order. */
export function evidenceCiteList(doc: DocNode): EvidenceLink[] {
  const links: EvidenceLink[] = [];
  for (const block of topBlocks(doc)) {
    const blockId = textAttr(block, "blockId");
    walk(block, (node) => {
      if (node.type !== "evidenceCite" && !isEvidenceFootnote(node)) return;
      const linkId = nonEmptyText(node, "id");
      if (linkId === null) return;
      const page = attr(node, "page");
      links.push({
        linkId,
        blockId,
        kind: node.type === "evidenceCite" ? "cite" : "footnote",
        evidenceId: textAttr(node, "evidenceId"),
        page: typeof page === "number" && Number.isFinite(page) ? Math.trunc(page) : null,
        pinCite: cut(nonEmptyText(node, "pinCite"), 80),
        quote: cut(nonEmptyText(node, "quote"), 2000),
        snapshot: attr(node, "snapshot") ?? null,
        origin: attr(node, "origin") === "AI" ? "AI" : "HUMAN",
      });
    });
  }
  return links;
}

function changeKey(node: DocNode): string | null {
  const mark = (node.marks ?? []).find((candidate) => candidate.type === "insertion" || candidate.type === "deletion");
  if (!mark) return null;
  const authorId = (mark.attrs as ChangeAttrs | undefined)?.authorId;
  return `${mark.type}|${typeof authorId === "string" ? authorId : ""}`;
}

const keyCarriers: ReadonlySet<string> = new Set(["text", "evidenceCite", "authorityCite", "footnote"]);

/** The number of tracked-change runs; runs never join across blocks or hard breaks. */
export function trackedChangeCount(doc: DocNode): number {
  let runs = 0;
  let carried: string | null = null;
  walk(doc, (node) => {
    if (!keyCarriers.has(node.type)) {
      carried = null;
      return;
    }
    const key = changeKey(node);
    if (key !== null && key !== carried) runs += 1;
    carried = key;
  });
  return runs;
}

export interface AuthorityLink {
  linkId: string;
  blockId: string | null;
  authorityId: string | null;
  opinionId: string | null;
  paragraph: number | null;
  pin: string | null;
  quote: string | null;
  parenthetical: string | null;
  name: string | null;
  form: string | null;
  snapshot: unknown;
}

function trimmedText(node: DocNode, name: string): string | null {
  const value = textAttr(node, name);
  return value !== null && value.trim() !== "" ? value.trim() : null;
}

/** Authority citations in document order, deleted text included. */
export function authorityCiteList(doc: DocNode): AuthorityLink[] {
  const links: AuthorityLink[] = [];
  for (const block of topBlocks(doc)) {
    const blockId = nonEmptyText(block, "blockId");
    walk(block, (node) => {
      if (node.type !== "authorityCite") return;
      const paragraph = attr(node, "paragraph");
      links.push({
        linkId: textAttr(node, "id") ?? "",
        blockId,
        authorityId: textAttr(node, "authorityId"),
        opinionId: textAttr(node, "opinionId"),
        paragraph: typeof paragraph === "number" ? paragraph : null,
        pin: trimmedText(node, "pin"),
        quote: nonEmptyText(node, "quote"),
        parenthetical: trimmedText(node, "parenthetical"),
        name: trimmedText(node, "name"),
        form: textAttr(node, "form"),
        snapshot: attr(node, "snapshot") ?? null,
      });
    });
  }
  return links;
}

export interface CiteFormInput {
  id: string;
  authorityId: string | null;
  fixed: string | null;
}

/** Every live citation in order; an evidence citation breaks an "Id." chain. */
export function citeFormInputs(doc: DocNode): CiteFormInput[] {
  const inputs: CiteFormInput[] = [];
  walk(doc, (node, marks) => {
    if (marks.some((mark) => mark.type === "deletion")) return;
    if (node.type === "authorityCite") {
      inputs.push({ id: textAttr(node, "id") ?? "", authorityId: textAttr(node, "authorityId"), fixed: textAttr(node, "form") });
    } else if (node.type === "evidenceCite" || isEvidenceFootnote(node)) {
      inputs.push({ id: textAttr(node, "id") ?? "", authorityId: null, fixed: null });
    }
  });
  return inputs;
}

// ---------------------------------------------------------------------------
// Stored JSON

export const unopenableDocument = "Can’t open this document";

/** Drafts, service content and versions are kept to this size before they are read. */
export const storedDocumentLimit = 64 * 1024 * 1024;

const knownNodes: ReadonlySet<string> = new Set(nodeTypes);
const knownMarks: ReadonlySet<string> = new Set(markTypes);

/** Whether a value read from JSON is an object with keys (not null, not a list). */
export function isRecord(value: unknown): value is Record<string, unknown> {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function problemIn(value: unknown, where: string, depth: number): string | null {
  if (depth > 200) return `${where} is nested too deeply`;
  if (!isRecord(value)) return `${where} is not a node`;
  const type = value.type;
  if (typeof type !== "string" || !knownNodes.has(type)) return `${where} has the unknown type ${JSON.stringify(type)}`;
  if (value.attrs !== undefined && value.attrs !== null && !isRecord(value.attrs)) return `${where} has broken attributes`;
  if (type === "text" && typeof value.text !== "string") return `${where} is text without text`;
  if (value.marks !== undefined) {
    if (!Array.isArray(value.marks)) return `${where} has broken marks`;
    for (const mark of value.marks) {
      if (!isRecord(mark) || typeof mark.type !== "string" || !knownMarks.has(mark.type)) return `${where} has an unknown mark`;
      if (mark.attrs !== undefined && mark.attrs !== null && !isRecord(mark.attrs)) return `${where} has a mark with broken attributes`;
    }
  }
  if (value.content !== undefined) {
    if (!Array.isArray(value.content)) return `${where} has broken content`;
    for (let index = 0; index < value.content.length; index += 1) {
      const child = value.content[index];
      if (isRecord(child) && child.type === "doc") return `${where} holds a document inside it`;
      const problem = problemIn(child, `${where}.${index}`, depth + 1);
      if (problem !== null) return problem;
    }
  }
  return null;
}

/** What is wrong with stored document JSON, or null when it opens. */
export function documentProblem(value: unknown): string | null {
  if (!isRecord(value) || value.type !== "doc") return "the stored text is not a document";
  if (!Array.isArray(value.content)) return "the document has no content";
  return problemIn(value, "doc", 0);
}

/** Reads stored JSON as a document: unknown types and broken structure fail the read whole. */
export function readStoredDocument(value: unknown): ComposerDoc {
  const problem = documentProblem(value);
  if (problem !== null) throw { status: 0, code: "bad_document", message: `${unopenableDocument}: ${problem}.` };
  return value as ComposerDoc;
}
