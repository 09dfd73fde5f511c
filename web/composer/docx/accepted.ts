// A paper with every tracked change accepted, as JSON: deleted inline content
// goes, inserted content stays without its mark, and a text block that held
// only deleted content goes with it (unless it is the paper's only block).
// For the final copy of a paper ("Word, Changes Accepted").

import type { ComposerDoc, DocNode } from "../document";

const isDeleted = (node: DocNode) => (node.marks ?? []).some((mark) => mark.type === "deletion");

function accept(node: DocNode): DocNode | null {
  if (isDeleted(node)) return null;
  const marks = node.marks?.filter((mark) => mark.type !== "insertion");
  const kept: DocNode = { ...node };
  if (node.marks !== undefined) {
    if (marks !== undefined && marks.length > 0) kept.marks = marks;
    else delete kept.marks;
  }
  if (node.content !== undefined) kept.content = node.content.map(accept).filter((child): child is DocNode => child !== null);
  return kept;
}

/** Whether `before` is a text block that had content and has none left. */
function emptied(before: DocNode, after: DocNode): boolean {
  return (before.type === "paragraph" || before.type === "heading") && (before.content ?? []).length > 0 && (after.content ?? []).length === 0;
}

export function acceptedChanges(doc: ComposerDoc): ComposerDoc {
  const blocks = (doc.content ?? []).flatMap((block) => {
    const kept = accept(block);
    return kept === null || emptied(block, kept) ? [] : [kept];
  });
  return { ...doc, content: blocks.length > 0 ? blocks : [{ type: "paragraph" }] };
}
