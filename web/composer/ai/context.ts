// What an AI command is asked about: the paragraph at the cursor with its
// section, and the selection with its citations turned into numbered
// markers. The target recorded at the request lets a later suggestion check
// that the selection still holds the text that was sent.

import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import type { EditorState } from "@tiptap/pm/state";
import type { DocNode } from "../document";
import { readEvidenceSnapshot } from "../cite";
import { citeMarker } from "./reply";

export interface CursorContext {
  /** The last top-level heading that begins before the cursor's block. */
  section: string | null;
  paragraph: string;
  blockId: string | null;
  numbered: boolean;
  /** The position right after the cursor's top-level block. */
  after: number;
}

export interface AiSelection {
  /** The selected text with "[[cite:<n>]]" for each record citation or footnote, trimmed. */
  text: string;
  /** Those citations, as JSON, in order: atom n is `atoms[n - 1]`. */
  atoms: DocNode[];
}

export interface AiTarget {
  from: number;
  to: number;
  after: number;
  numbered: boolean;
  atoms: DocNode[];
  /** The selected text as `selectedOriginal` reads it, to tell a changed selection. */
  original: string;
  blockId: string | null;
}

function blockIdOf(node: ProseMirrorNode | null | undefined): string | null {
  const id = node?.attrs.blockId;
  return typeof id === "string" && id !== "" ? id : null;
}

export function cursorContext(state: EditorState): CursorContext {
  const { doc } = state;
  const $from = state.selection.$from;
  const index = Math.min($from.index(0), Math.max(doc.childCount - 1, 0));
  let section: string | null = null;
  let offset = 0;
  let after = 0;
  let block: ProseMirrorNode | null = null;
  doc.forEach((child, childOffset, childIndex) => {
    if (childIndex < index && child.type.name === "heading") section = child.textContent;
    if (childIndex === index) {
      block = child;
      offset = childOffset;
    }
  });
  const current = block as ProseMirrorNode | null;
  if (current) after = offset + current.nodeSize;
  return {
    section,
    paragraph: current?.textContent ?? "",
    blockId: blockIdOf(current),
    numbered: current?.type.name === "paragraph" && current.attrs.numbered === true,
    after,
  };
}

const citationAtoms = new Set(["evidenceCite", "footnote"]);

/** Text or an atom struck out as a tracked deletion: no longer the paper's words, so never sent to be rewritten. */
const deleted = (node: ProseMirrorNode) => node.marks.some((mark) => mark.type.name === "deletion");

export function selectionForAi(state: EditorState): AiSelection {
  const { from, to } = state.selection;
  const atoms: DocNode[] = [];
  let text = "";
  let blocks = 0;
  state.doc.nodesBetween(from, to, (node, pos) => {
    if (node.isTextblock) {
      if (blocks > 0) text += "\n";
      blocks += 1;
      return true;
    }
    if (deleted(node)) return false;
    if (node.isText) {
      const start = Math.max(from, pos) - pos;
      const end = Math.min(to, pos + node.nodeSize) - pos;
      text += (node.text ?? "").slice(start, end);
    } else if (citationAtoms.has(node.type.name)) {
      atoms.push(atomJson(node));
      text += `[[cite:${atoms.length}]]`;
    } else if (node.type.name === "hardBreak") {
      text += "\n";
    }
    return true;
  });
  return { text: text.trim(), atoms };
}

/** An atom as it can be put back: its attributes, without the marks it had. */
function atomJson(node: ProseMirrorNode): DocNode {
  const { marks: _marks, ...json } = node.toJSON() as DocNode;
  return json;
}

/** The selected text with blocks on their own lines and each inline atom a NUL. */
export function selectedOriginal(doc: ProseMirrorNode, from: number, to: number): string {
  return doc.textBetween(from, to, "\n", (leaf) => (leaf.type.name === "hardBreak" ? "\n" : "\0"));
}

/** The target of a request made now. */
export function aiTarget(state: EditorState): AiTarget {
  const context = cursorContext(state);
  const { from, to } = state.selection;
  return {
    from,
    to,
    after: context.after,
    numbered: context.numbered,
    atoms: selectionForAi(state).atoms,
    original: selectedOriginal(state.doc, from, to),
    blockId: context.blockId,
  };
}

export const selectionChangedText = "The text changed since you asked. Select it and ask again.";

/** Whether the recorded selection still holds the same text in `doc`. */
export function targetHolds(doc: ProseMirrorNode, target: AiTarget): boolean {
  if (target.to > doc.content.size || target.from < 0 || target.from > target.to) return false;
  return selectedOriginal(doc, target.from, target.to) === target.original;
}

/** A passage as the panel shows it: each marker as "(<code>)" of its atom, "(footnote)" without a code, or kept. */
export function displayedSegmentText(text: string, atoms: readonly DocNode[]): string {
  return text.replace(citeMarker, (marker, digits: string) => {
    const atom = atoms[Number(digits) - 1];
    if (!atom) return marker;
    const code = readEvidenceSnapshot(atom.attrs?.snapshot)?.code;
    return code ? `(${code})` : "(footnote)";
  });
}
