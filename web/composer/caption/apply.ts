// Writing what a node dialog applied into its node.

import type { Editor } from "@tiptap/core";
import { skipTracking } from "../editor/tracking";

/**
 * Writes a dialog's result into the node at `position`, as one change that
 * is never tracked: changing a caption line is no edit of the text.
 */
export function applyNodeAttributes(editor: Editor, position: number | undefined, attrs: Record<string, unknown>): boolean {
  if (typeof position !== "number" || !editor.isEditable) return false;
  const node = editor.state.doc.nodeAt(position);
  if (!node) return false;
  const tr = editor.state.tr.setNodeMarkup(position, undefined, { ...node.attrs, ...attrs }).setMeta(skipTracking, true);
  editor.view.dispatch(tr);
  return true;
}
