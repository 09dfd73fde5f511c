// The page side of the typing benchmark (bench/composer-typing.mjs): mounts a
// long paper either in the composer's editor (every extension, tracking on,
// the node views in a window context) or in an editor of the toolkit's base
// kit alone, and records for every key the time from the key press to the
// frame that shows it. Never imported by the application.
import "../../styles/app.css";
import { Editor } from "@tiptap/core";
import StarterKit from "@tiptap/starter-kit";
import { EditorContent } from "@tiptap/react";
import { createRoot } from "react-dom/client";
import type { ComposerDoc, DocNode } from "../document";
import { ComposerContext } from "./context";
import { checkedContent } from "./content";
import { composerExtensions } from "./extensions";
import { composerTestContext } from "./testing";
import { ComposerEditorContent } from "./viewHost";

const baseNodes = new Set(["doc", "paragraph", "text", "hardBreak", "heading", "blockquote", "bulletList", "orderedList", "listItem"]);
const baseMarks = new Set(["bold", "italic", "underline", "strike", "link"]);

/** The same paper in the base kit's vocabulary: its own atoms, tables and change marks left out. */
function asBaseDocument(node: DocNode): DocNode | null {
  if (!baseNodes.has(node.type)) return null;
  const content = node.content?.map(asBaseDocument).filter((child): child is DocNode => child !== null);
  const marks = node.marks?.filter((mark) => baseMarks.has(mark.type));
  const attrs = node.type === "heading" ? { level: node.attrs?.level ?? 1 } : undefined;
  return { type: node.type, ...(attrs ? { attrs } : {}), ...(content ? { content } : {}), ...(marks ? { marks } : {}), ...(node.text !== undefined ? { text: node.text } : {}) };
}

const nextFrame = () => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0)));

export interface TypingPage {
  /** From creating the editor to the first frame of the editable paper. */
  openMs: number;
  /** The part of it until the editor (schema, state, plain DOM) exists, before the node views draw. */
  createdMs: number;
  /** Puts the caret at the end of the paragraph in the middle of the paper and starts recording. */
  focusMiddle: () => void;
  latencies: number[];
}

export async function openForTyping(kind: "composer" | "base", stored: ComposerDoc): Promise<TypingPage> {
  const host = document.createElement("div");
  host.className = "composer-doc";
  document.body.replaceChildren(host);
  const start = performance.now();
  let editor: Editor;
  if (kind === "base") {
    editor = new Editor({ extensions: [StarterKit], content: asBaseDocument(stored) as ComposerDoc, enableContentCheck: true });
    createRoot(host).render(<EditorContent editor={editor} />);
  } else {
    // As the editor window makes it: empty, the checked paper loaded once mounted.
    editor = new Editor({
      extensions: composerExtensions({ tracking: () => true, user: () => ({ id: "usr_bench", name: "Bench Typist" }), openComment: () => {} }),
      content: { type: "doc", content: [{ type: "paragraph" }] },
      enableContentCheck: true,
    });
    const context = composerTestContext();
    createRoot(host).render(
      <ComposerContext.Provider value={context}>
        <ComposerEditorContent editor={editor} document={checkedContent(stored)} />
      </ComposerContext.Provider>,
    );
  }
  const createdMs = performance.now() - start;
  await nextFrame();
  await nextFrame();
  const openMs = performance.now() - start;
  const latencies: number[] = [];
  editor.view.dom.addEventListener(
    "keydown",
    () => {
      const pressed = performance.now();
      requestAnimationFrame(() => setTimeout(() => latencies.push(performance.now() - pressed), 0));
    },
    true,
  );
  const focusMiddle = () => {
    let target = -1;
    let seen = 0;
    const middle = Math.floor(editor.state.doc.childCount / 2);
    editor.state.doc.forEach((block, offset) => {
      if (seen++ >= middle && target < 0 && block.type.name === "paragraph") target = offset + block.nodeSize - 1;
    });
    editor.commands.focus(target);
  };
  return { openMs, createdMs, focusMiddle, latencies };
}
