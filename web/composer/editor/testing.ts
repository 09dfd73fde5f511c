import { Editor } from "@tiptap/core";
import { readCaseData } from "../cite";
import type { ComposerDoc, DocNode } from "../document";
import { plainCourtFormat } from "../formats";
import type { ComposerContextValue } from "./context";
import { composerExtensions, type ComposerExtensionOptions } from "./extensions";

export const testUser = { id: "u-ada", name: "Ada Quill" };

/** A composer editor on a detached element, for editor-level tests. */
export function testEditor(content: DocNode[], options: Partial<ComposerExtensionOptions> = {}): Editor {
  const element = document.createElement("div");
  document.body.append(element);
  const doc: ComposerDoc = { type: "doc", content };
  return new Editor({
    element,
    content: doc,
    enableContentCheck: true,
    extensions: composerExtensions({
      tracking: () => false,
      user: () => testUser,
      openComment: () => {},
      ...options,
    }),
  });
}

export const paragraph = (text: string, attrs: Record<string, unknown> = {}): DocNode => ({
  type: "paragraph",
  attrs,
  content: text === "" ? [] : [{ type: "text", text }],
});

export const text = (value: string, marks?: DocNode["marks"]): DocNode => ({ type: "text", text: value, ...(marks ? { marks } : {}) });

/** Sends a key press to the editor as the keyboard would, "Mod" being Ctrl. */
export function press(editor: Editor, key: string, modifiers: { ctrl?: boolean; shift?: boolean; alt?: boolean } = {}): KeyboardEvent {
  const event = new KeyboardEvent("keydown", {
    key,
    code: key.length === 1 ? "Key" + key.toUpperCase() : key,
    ctrlKey: modifiers.ctrl ?? false,
    shiftKey: modifiers.shift ?? false,
    altKey: modifiers.alt ?? false,
    bubbles: true,
    cancelable: true,
  });
  editor.view.dom.dispatchEvent(event);
  return event;
}

/** The top-level blocks as JSON. */
export function blocks(editor: Editor): DocNode[] {
  return (editor.getJSON().content ?? []) as DocNode[];
}

/** A window context for node views: an empty matter, the plain court format, editable, no exhibits. */
export function composerTestContext(changes: Partial<ComposerContextValue> = {}): ComposerContextValue {
  return {
    caseData: readCaseData({}),
    title: "Motion",
    format: plainCourtFormat,
    editable: true,
    exhibits: {},
    evidenceNow: {},
    openEvidence: () => {},
    citeForms: {},
    openAuthority: () => {},
    ...changes,
  };
}
