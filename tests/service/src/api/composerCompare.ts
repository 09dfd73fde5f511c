// Two stored contents of a composer document compared block by block, matched by their block
// ids: a block only the later one holds was added, one only the earlier holds was removed, and
// a block whose text or citations read otherwise was changed (attributes and marks aside), with
// its words marked inserted or deleted. The summary counts the blocks and numbered paragraphs and names the citations and
// figures (amounts, percentages, large numbers) that only one side holds.

import type { CompareBlock, ComparePiece, CompareResult, CompareSummary } from "../../../../web/model/composer";

type Node = { type?: unknown; attrs?: Record<string, unknown> | null; content?: unknown; text?: unknown };

interface Block {
  key: string;
  blockId: string;
  label: string;
  text: string;
}

interface Side {
  blocks: Block[];
  numbered: number;
  citations: string[];
  figures: string[];
}

const kindLabels: Record<string, string> = {
  paragraph: "Paragraph",
  heading: "Heading",
  caption: "Caption",
  signatureBlock: "Signature block",
  pageBreak: "Page break",
  blockquote: "Block quote",
  bulletList: "Bulleted list",
  orderedList: "Numbered list",
  table: "Table",
  tableOfContents: "Table of contents",
  tableOfAuthorities: "Table of authorities",
};

const lineJoined = new Set(["tableRow", "bulletList", "orderedList", "blockquote", "table"]);

function isNode(value: unknown): value is Node {
  return typeof value === "object" && value !== null && !Array.isArray(value);
}

function isRecord(value: unknown): value is Record<string, unknown> {
  return isNode(value);
}

function attrsOf(node: Node): Record<string, unknown> {
  return isRecord(node.attrs) ? node.attrs : {};
}

function children(node: Node): Node[] {
  return Array.isArray(node.content) ? node.content.filter(isNode) : [];
}

function textOf(value: unknown): string | null {
  return typeof value === "string" && value.trim() !== "" ? value.trim() : null;
}

// What a citation reads as in the comparison: the record item's code, the case's name.
function citationText(node: Node): string | null {
  const attrs = attrsOf(node);
  const snapshot = isRecord(attrs.snapshot) ? attrs.snapshot : {};
  if (node.type === "evidenceCite" || (node.type === "footnote" && textOf(attrs.evidenceId))) {
    return textOf(snapshot.code) ?? textOf(attrs.evidenceId);
  }
  if (node.type === "authorityCite") {
    const code = isRecord(snapshot.code) ? textOf(snapshot.code.cite) : null;
    return textOf(attrs.name) ?? code ?? textOf(snapshot.shortTitle) ?? textOf(snapshot.title) ?? textOf(attrs.authorityId);
  }
  return null;
}

// The block's text as a reader compares it: citations in parentheses where they stand.
function readingText(node: Node, citations: string[]): string {
  if (node.type === "text") return typeof node.text === "string" ? node.text : "";
  if (node.type === "hardBreak") return "\n";
  const cited = citationText(node);
  if (cited !== null) {
    citations.push(cited);
    return node.type === "footnote" ? "" : `(${cited})`;
  }
  if (node.type === "footnote") return "";
  return children(node)
    .map((child) => readingText(child, citations))
    .join(typeof node.type === "string" && lineJoined.has(node.type) ? "\n" : "");
}

const figurePattern = /\$\s?\d[\d,]*(?:\.\d+)?|\b\d+(?:\.\d+)?\s?%|\b\d{1,3}(?:,\d{3})+(?:\.\d+)?\b/g;

function side(content: unknown, name: string): Side {
  const blocks: Block[] = [];
  const citations: string[] = [];
  const figures: string[] = [];
  const seen = new Set<string>();
  let numbered = 0;
  for (const [ordinal, node] of (isNode(content) ? children(content) : []).entries()) {
    const attrs = attrsOf(node);
    const blockId = typeof attrs.blockId === "string" ? attrs.blockId : "";
    // A block without an id, or with one taken already, is matched by nothing.
    const key = blockId !== "" && !seen.has(blockId) ? blockId : `@${name}${ordinal}`;
    seen.add(blockId);
    const isNumbered = node.type === "paragraph" && attrs.numbered === true;
    if (isNumbered) numbered += 1;
    const text = readingText(node, citations);
    // The empty paragraph an editor keeps after a closing block says nothing.
    if (node.type === "paragraph" && text.trim() === "") continue;
    figures.push(...(text.match(figurePattern) ?? []).map((figure) => figure.replace(/\s+/g, " ")));
    const type = typeof node.type === "string" ? node.type : "";
    blocks.push({ key, blockId, label: isNumbered ? `¶ ${numbered}` : (kindLabels[type] ?? "Block"), text });
  }
  return { blocks, numbered, citations, figures };
}

// Words, figures, single marks and the spaces between them, so that a changed block is marked
// word by word and a citation set against a word is a change of its own.
function tokens(text: string): string[] {
  return text.match(/\s+|\$?\d(?:[\d,.]*\d)?%?|[\p{L}\p{N}'’-]+|[^\s\p{L}\p{N}]/gu) ?? [];
}

function push(pieces: ComparePiece[], kind: ComparePiece["kind"], text: string): void {
  if (text === "") return;
  const last = pieces.at(-1);
  if (last && last.kind === kind) last.text += text;
  else pieces.push({ kind, text });
}

// Beyond this many token pairs a block is shown as its old text deleted and its new inserted.
const wordDiffLimit = 2_000_000;

export function wordPieces(before: string, after: string): ComparePiece[] {
  const a = tokens(before);
  const b = tokens(after);
  const pieces: ComparePiece[] = [];
  if (a.length * b.length > wordDiffLimit) {
    push(pieces, "del", before);
    push(pieces, "ins", after);
    return pieces;
  }
  // Longest common subsequence of the tokens, filled from the end.
  const width = b.length + 1;
  const lengths = new Uint32Array((a.length + 1) * width);
  for (let i = a.length - 1; i >= 0; i--) {
    for (let j = b.length - 1; j >= 0; j--) {
      lengths[i * width + j] = a[i] === b[j] ? lengths[(i + 1) * width + j + 1] + 1 : Math.max(lengths[(i + 1) * width + j], lengths[i * width + j + 1]);
    }
  }
  const steps: ComparePiece[] = [];
  let i = 0;
  let j = 0;
  while (i < a.length || j < b.length) {
    if (i < a.length && j < b.length && a[i] === b[j]) {
      steps.push({ kind: "same", text: a[i++] });
      j++;
    } else if (i < a.length && (j === b.length || lengths[(i + 1) * width + j] >= lengths[i * width + j + 1])) {
      steps.push({ kind: "del", text: a[i++] });
    } else {
      steps.push({ kind: "ins", text: b[j++] });
    }
  }
  // A run of changed words reads as one deletion and one insertion: the single spaces kept
  // between them join both, so the redline doesn't alternate word by word.
  for (let k = 0; k < steps.length; ) {
    if (steps[k].kind === "same") {
      push(pieces, "same", steps[k++].text);
      continue;
    }
    let deleted = "";
    let inserted = "";
    for (; k < steps.length; k++) {
      const step = steps[k];
      if (step.kind === "del") deleted += step.text;
      else if (step.kind === "ins") inserted += step.text;
      else if (/^\s+$/.test(step.text) && k + 1 < steps.length && steps[k + 1].kind !== "same") {
        deleted += step.text;
        inserted += step.text;
      } else break;
    }
    push(pieces, "del", deleted);
    push(pieces, "ins", inserted);
  }
  return pieces;
}

function onlyIn(these: string[], those: string[]): string[] {
  const other = new Set(those);
  return [...new Set(these)].filter((value) => !other.has(value));
}

function row(block: Block, change: CompareBlock["change"], pieces: ComparePiece[]): CompareBlock {
  return { blockId: block.blockId, change, label: block.label, pieces };
}

/** The comparison of the earlier content with the later, under the two versions' labels. */
export function compareContents(before: unknown, after: unknown, labels: { from: string; to: string }): CompareResult {
  const older = side(before, "before");
  const newer = side(after, "after");
  const laterKeys = new Set(newer.blocks.map((block) => block.key));
  const earlier = new Map(older.blocks.map((block) => [block.key, block]));
  const diff: CompareBlock[] = [];
  const matched = new Set<string>();
  let next = 0;
  // Removed blocks stay where they stood, before the later block that followed them; a block
  // the later version moved forward is passed over where it stood.
  const passRemoved = () => {
    while (next < older.blocks.length) {
      const block = older.blocks[next];
      if (laterKeys.has(block.key) && !matched.has(block.key)) break;
      if (!laterKeys.has(block.key)) diff.push(row(block, "removed", block.text === "" ? [] : [{ kind: "del", text: block.text }]));
      next += 1;
    }
  };
  for (const block of newer.blocks) {
    passRemoved();
    const was = earlier.get(block.key);
    if (!was) {
      diff.push(row(block, "added", block.text === "" ? [] : [{ kind: "ins", text: block.text }]));
      continue;
    }
    matched.add(block.key);
    if (was.text === block.text) diff.push(row(block, "same", block.text === "" ? [] : [{ kind: "same", text: block.text }]));
    else diff.push(row(block, "changed", wordPieces(was.text, block.text)));
  }
  passRemoved();
  const count = (change: CompareBlock["change"]) => diff.filter((entry) => entry.change === change).length;
  const summary: CompareSummary = {
    changed: count("changed"),
    added: count("added"),
    removed: count("removed"),
    numberedBefore: older.numbered,
    numberedAfter: newer.numbered,
    citationsAdded: onlyIn(newer.citations, older.citations),
    citationsRemoved: onlyIn(older.citations, newer.citations),
    figuresAdded: onlyIn(newer.figures, older.figures),
    figuresRemoved: onlyIn(older.figures, newer.figures),
  };
  return { from: labels.from, to: labels.to, diff, summary };
}
