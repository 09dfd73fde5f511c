// The reference the long-paper benchmark (bench/composer-long.mjs) measures
// the editor window against: the same paper in the toolkit's own view with
// the composer's schema and nothing else (no plugins, no node views, no
// window around it). Loaded only by a test build's hook, never by the
// application.
import { getSchema } from "@tiptap/core";
import { EditorState } from "@tiptap/pm/state";
import { EditorView } from "@tiptap/pm/view";
import { checkedContent } from "./content";
import { composerExtensions } from "./extensions";

export function mountBareEditor(host: HTMLElement, content: unknown): EditorView {
  const schema = getSchema(composerExtensions({ tracking: () => false, user: () => ({ id: "", name: "" }), openComment: () => {} }));
  const doc = schema.nodeFromJSON(checkedContent(content));
  return new EditorView(host, { state: EditorState.create({ doc }), attributes: { class: "composer-doc", spellcheck: "true" } });
}
