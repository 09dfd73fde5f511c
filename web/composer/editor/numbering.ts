// Document-wide facts that many node views show: footnote numbers and the
// entries of the tables of contents and authorities. Each is worked out once
// per document version (a footnote view looks its number up by position; the
// tables share one reading), not once per view and transaction.
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { Plugin, PluginKey, type EditorState, type Transaction } from "@tiptap/pm/state";
import type { EditorView } from "@tiptap/pm/view";
import { tableOfAuthoritiesEntries, tableOfContentsEntries, type AuthoritiesEntry, type ContentsEntry } from "../cite";
import type { ComposerDoc, DocNode } from "../document";

/** Where the footnotes are, in document order; `reading` changes only when their order may have. */
export interface FootnotePositions {
  positions: readonly number[];
  reading: number;
}

export const footnoteNumbersKey = new PluginKey<FootnotePositions>("footnoteNumbers");

function footnotePositions(doc: ProseMirrorNode): number[] {
  const positions: number[] = [];
  doc.descendants((node, pos) => {
    if (node.type.name === "footnote") positions.push(pos);
    return true;
  });
  return positions;
}

/**
 * The footnotes' positions after `tr`, mapped, when it neither removed nor
 * added one (typing, the usual change); null when it may have, and they must
 * be read again.
 */
function mappedPositions(tr: Transaction, positions: readonly number[]): number[] | null {
  const mapped: number[] = [];
  for (const pos of positions) {
    const result = tr.mapping.mapResult(pos, 1);
    if (result.deletedAfter) return null;
    mapped.push(result.pos);
  }
  const maps = tr.mapping.maps;
  for (let index = 0; index < maps.length; index++) {
    let added = false;
    maps[index].forEach((_oldStart, _oldEnd, start, end) => {
      if (added || end <= start) return;
      const later = tr.mapping.slice(index + 1);
      const from = later.map(start, -1);
      const to = later.map(end, 1);
      if (to <= from) return;
      tr.doc.nodesBetween(from, to, (node) => {
        if (node.type.name === "footnote") added = true;
        return !added;
      });
    });
    if (added) return null;
  }
  return mapped;
}

type Renumber = () => void;
const renumbering = new WeakMap<EditorView, Set<Renumber>>();

/** Calls `renumber` after each change that may have changed footnote numbers in `view`. */
export function onFootnotesRenumbered(view: EditorView, renumber: Renumber): () => void {
  let listeners = renumbering.get(view);
  if (!listeners) {
    listeners = new Set();
    renumbering.set(view, listeners);
  }
  listeners.add(renumber);
  return () => listeners.delete(renumber);
}

/** Keeps the positions of every footnote, in document order, for their numbers. */
export function footnoteNumbersPlugin(): Plugin<FootnotePositions> {
  return new Plugin<FootnotePositions>({
    key: footnoteNumbersKey,
    state: {
      init: (_config, state) => ({ positions: footnotePositions(state.doc), reading: 0 }),
      apply: (tr, old) => {
        if (!tr.docChanged) return old;
        const mapped = mappedPositions(tr, old.positions);
        return mapped ? { positions: mapped, reading: old.reading } : { positions: footnotePositions(tr.doc), reading: old.reading + 1 };
      },
    },
    view: () => ({
      update: (view, previous) => {
        if (footnoteNumbersKey.getState(view.state)?.reading === footnoteNumbersKey.getState(previous)?.reading) return;
        for (const renumber of [...(renumbering.get(view) ?? [])]) renumber();
      },
    }),
  });
}

/** The number of the footnote at `pos`: how many footnotes lie up to and including it, at least 1. */
export function footnoteNumber(state: EditorState, pos: number | undefined): number {
  const positions = footnoteNumbersKey.getState(state)?.positions ?? [];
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

// Blocks are persistent nodes: one not changed by an edit is the same object
// and need not be walked again.
const citingBlocks = new WeakMap<ProseMirrorNode, boolean>();

function holdsAuthorityCite(block: ProseMirrorNode): boolean {
  const known = citingBlocks.get(block);
  if (known !== undefined) return known;
  let found = false;
  block.descendants((node) => {
    if (node.type.name === "authorityCite") found = true;
    return !found;
  });
  citingBlocks.set(block, found);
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
