// The window's copy of the paper as JSON, which the outline, the status bar
// and the side panels read after editing pauses. Editor documents share every
// node an edit did not touch, so the copy keeps the JSON object made for each
// unchanged top-level block: readers that keep results per block object read
// again only the blocks that changed. The copy reads the same as the
// document's own `toJSON`, and like it must not be changed by its readers.
// Its JSON text is made the same way: each block object keeps its own text,
// so the copy kept on this computer every second of typing writes out only
// the blocks that changed since.

import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import type { ComposerDoc, DocNode } from "../document";

const blockCopies = new WeakMap<ProseMirrorNode, DocNode>();

export function documentCopy(doc: ProseMirrorNode): ComposerDoc {
  const content: DocNode[] = [];
  doc.forEach((block) => {
    let copy = blockCopies.get(block);
    if (!copy) {
      copy = block.toJSON() as DocNode;
      blockCopies.set(block, copy);
    }
    content.push(copy);
  });
  // The paper's own node as `toJSON` writes it, without its blocks.
  const paper = doc.copy().toJSON() as ComposerDoc;
  return content.length > 0 ? { ...paper, content } : paper;
}

const blockTexts = new WeakMap<DocNode, string>();

/** The block's JSON text, the same as `JSON.stringify(block)`, made once per block object. */
export function blockText(block: DocNode): string {
  let text = blockTexts.get(block);
  if (text === undefined) {
    text = JSON.stringify(block) ?? "null";
    blockTexts.set(block, text);
  }
  return text;
}
