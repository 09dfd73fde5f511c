// Document-wide facts that many node views show: footnote numbers and the
// entries of the tables of contents and authorities. Each is worked out once
// per document version (a footnote view looks its number up by position; the
// tables share one reading), not once per view and transaction.
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { Plugin, PluginKey, type EditorState } from "@tiptap/pm/state";
import { tableOfAuthoritiesEntries, tableOfContentsEntries, type AuthoritiesEntry, type ContentsEntry } from "../cite";
import type { ComposerDoc, DocNode } from "../document";

export const footnoteNumbersKey = new PluginKey<readonly number[]>("footnoteNumbers");

function footnotePositions(doc: ProseMirrorNode): number[] {
  const positions: number[] = [];
  doc.descendants((node, pos) => {
    if (node.type.name === "footnote") positions.push(pos);
    return true;
  });
  return positions;
}

/** Keeps the positions of every footnote, in document order, for their numbers. */
export function footnoteNumbersPlugin(): Plugin<readonly number[]> {
  return new Plugin<readonly number[]>({
    key: footnoteNumbersKey,
    state: {
      init: (_config, state) => footnotePositions(state.doc),
      apply: (tr, old) => (tr.docChanged ? footnotePositions(tr.doc) : old),
    },
  });
}

/** The number of the footnote at `pos`: how many footnotes lie up to and including it, at least 1. */
export function footnoteNumber(state: EditorState, pos: number | undefined): number {
  const positions = footnoteNumbersKey.getState(state) ?? [];
  if (typeof pos !== "number") return 1;
  let low = 0;
  let high = positions.length;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (positions[middle] <= pos) low = middle + 1;
    else high = middle;
  }
  return Math.max(1, low);
}

export interface BriefTables {
  contents: ContentsEntry[];
  authorities: AuthoritiesEntry[];
}

const tablesByDoc = new WeakMap<ProseMirrorNode, BriefTables>();

function holdsAuthorityCite(block: ProseMirrorNode): boolean {
  let found = false;
  block.descendants((node) => {
    if (node.type.name === "authorityCite") found = true;
    return !found;
  });
  return found;
}

function sameNodes(a: readonly ProseMirrorNode[], b: readonly ProseMirrorNode[]): boolean {
  return a.length === b.length && a.every((node, index) => node === b[index]);
}

// The last reading: blocks are persistent nodes, so when the headings and the
// blocks holding case citations are the very same nodes, so are the entries.
let lastReading: { headings: ProseMirrorNode[]; cited: ProseMirrorNode[]; tables: BriefTables } | null = null;

/**
 * The entries of both tables for this version of the document. Only the
 * blocks after the last table count, and of those only headings and blocks
 * holding case citations are read out as JSON; typing in any other block
 * reuses the last reading.
 */
export function briefTables(doc: ProseMirrorNode): BriefTables {
  const known = tablesByDoc.get(doc);
  if (known) return known;
  const after: ProseMirrorNode[] = [];
  doc.forEach((block) => {
    if (block.type.name === "tableOfContents" || block.type.name === "tableOfAuthorities") after.length = 0;
    else after.push(block);
  });
  const headings = after.filter((block) => block.type.name === "heading");
  const cited = after.filter(holdsAuthorityCite);
  let tables: BriefTables;
  if (lastReading && sameNodes(lastReading.headings, headings) && sameNodes(lastReading.cited, cited)) tables = lastReading.tables;
  else {
    const asDoc = (blocks: ProseMirrorNode[]): ComposerDoc => ({ type: "doc", content: blocks.map((block) => block.toJSON() as DocNode) });
    tables = { contents: tableOfContentsEntries(asDoc(headings)), authorities: tableOfAuthoritiesEntries(asDoc(cited)) };
    lastReading = { headings, cited, tables };
  }
  tablesByDoc.set(doc, tables);
  return tables;
}
