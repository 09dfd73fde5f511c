// What the formatting bar shows and the paragraph-style change it runs, read
// from and run on the editor. Kept apart from the bar so the rules are tested
// on a real editor without drawing it.

import type { ChainedCommands, Editor } from "@tiptap/core";
import { redoDepth, undoDepth } from "@tiptap/pm/history";
import { isMac, modKeyLabel } from "../../bridge";
import { maxIndent } from "../editor";

export type Alignment = "left" | "center" | "right" | "justify";
export type ParagraphStyle = "body" | "numbered" | "h1" | "h2" | "h3" | "quote";

export interface ToolbarState {
  bold: boolean;
  italic: boolean;
  underline: boolean;
  bulletList: boolean;
  orderedList: boolean;
  blockquote: boolean;
  numbered: boolean;
  heading1: boolean;
  heading2: boolean;
  heading3: boolean;
  table: boolean;
  alignment: Alignment;
  canUndo: boolean;
  canRedo: boolean;
}

const alignments: readonly Alignment[] = ["left", "center", "right", "justify"];

export function toolbarState(editor: Editor): ToolbarState {
  return {
    bold: editor.isActive("bold"),
    italic: editor.isActive("italic"),
    underline: editor.isActive("underline"),
    bulletList: editor.isActive("bulletList"),
    orderedList: editor.isActive("orderedList"),
    blockquote: editor.isActive("blockquote"),
    numbered: editor.isActive("paragraph", { numbered: true }),
    heading1: editor.isActive("heading", { level: 1 }),
    heading2: editor.isActive("heading", { level: 2 }),
    heading3: editor.isActive("heading", { level: 3 }),
    table: editor.isActive("table"),
    alignment: alignments.find((alignment) => editor.isActive({ textAlign: alignment })) ?? "left",
    // What undo and redo would find, read from the history itself: asking the
    // commands builds a whole chain of them on every keystroke.
    canUndo: undoDepth(editor.state) > 0,
    canRedo: redoDepth(editor.state) > 0,
  };
}

/** The style the choice shows: the first that applies wins. */
export function paragraphStyle(state: ToolbarState): ParagraphStyle {
  if (state.heading1) return "h1";
  if (state.heading2) return "h2";
  if (state.heading3) return "h3";
  if (state.blockquote) return "quote";
  if (state.numbered) return "numbered";
  return "body";
}

export const paragraphStyleChoices: readonly { value: ParagraphStyle; label: string }[] = [
  { value: "body", label: "Body text" },
  { value: "numbered", label: "Numbered paragraph" },
  { value: "h1", label: "Heading 1" },
  { value: "h2", label: "Heading 2" },
  { value: "h3", label: "Heading 3" },
  { value: "quote", label: "Block quote" },
];

/** Gives the selection's block the style, as one change on the focused editor. */
export function setParagraphStyle(editor: Editor, style: ParagraphStyle): boolean {
  const inQuote = editor.isActive("blockquote");
  let chain: ChainedCommands = editor.chain().focus();
  if (inQuote && style !== "quote") chain = chain.lift("blockquote");
  // Making a paragraph of a paragraph is refused by the toolkit, which would fail the whole chain.
  const asParagraph = () => (editor.isActive("paragraph") ? chain : chain.setParagraph());
  switch (style) {
    case "body":
    case "numbered":
      chain = asParagraph().updateAttributes("paragraph", { numbered: style === "numbered" });
      break;
    case "quote":
      chain = asParagraph().updateAttributes("paragraph", { numbered: false });
      if (!inQuote) chain = chain.wrapIn("blockquote");
      break;
    default: {
      const level = style === "h1" ? 1 : style === "h2" ? 2 : 3;
      if (!inQuote && editor.isActive("heading", { level })) return true;
      chain = chain.setHeading({ level });
    }
  }
  return chain.run();
}

/** Moves the paragraphs of the selection one indent step in or out, within 0 and the deepest step. */
export function indentParagraphs(editor: Editor, step: 1 | -1): boolean {
  return editor
    .chain()
    .focus()
    .command(({ state, tr }) => {
      const { from, to } = state.selection;
      state.doc.nodesBetween(from, to, (node, pos) => {
        if (node.type.name !== "paragraph") return true;
        const current = typeof node.attrs.indent === "number" ? node.attrs.indent : 0;
        const indent = Math.max(0, Math.min(maxIndent, current + step));
        if (indent !== current) tr.setNodeMarkup(pos, undefined, { ...node.attrs, indent });
        return false;
      });
      return true;
    })
    .run();
}

/** A shortcut's text in this platform's naming: "⇧⌘Z" on a Mac, "Ctrl+Shift+Z" elsewhere. */
export function shortcutText(key: string, modifiers: { mod?: boolean; shift?: boolean; alt?: boolean } = {}): string {
  if (isMac) return (modifiers.alt ? "⌥" : "") + (modifiers.shift ? "⇧" : "") + (modifiers.mod ? modKeyLabel : "") + key;
  return (modifiers.mod ? modKeyLabel : "") + (modifiers.alt ? "Alt+" : "") + (modifiers.shift ? "Shift+" : "") + key;
}
