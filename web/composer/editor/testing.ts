import { Editor } from "@tiptap/core";
import type { ComposerDoc, DocNode } from "../document";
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
