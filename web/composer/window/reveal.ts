// Bringing a top-level block into view from the outline (and from the panels
// that point at blocks by id).

import type { Editor } from "@tiptap/core";
import { TextSelection } from "@tiptap/pm/state";

/** Scrolls the block to the middle of the view; in an editable editor a text block also gets the caret at its start. */
export function revealOutlineBlock(editor: Editor, blockId: string | null | undefined): void {
  if (!blockId || editor.isDestroyed) return;
  const { doc } = editor.state;
  let found: { pos: number; atom: boolean } | null = null;
  doc.forEach((node, offset) => {
    if (found === null && node.attrs.blockId === blockId) found = { pos: offset, atom: node.isAtom };
  });
  if (found === null) return;
  const { pos, atom } = found as { pos: number; atom: boolean };
  const element = editor.view.nodeDOM(pos);
  if (element instanceof HTMLElement) element.scrollIntoView({ behavior: "smooth", block: "center" });
  if (!atom && editor.isEditable) {
    const selection = TextSelection.near(doc.resolve(pos + 1));
    editor.view.dispatch(editor.state.tr.setSelection(selection).setMeta("addToHistory", false));
    editor.view.focus();
  }
}
