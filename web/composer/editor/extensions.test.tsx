import { afterEach, describe, expect, it } from "vitest";
import { render } from "@testing-library/react";
import type { Editor } from "@tiptap/core";
import { useComposer } from "./context";
import { paragraph, testEditor } from "./testing";

let editor: Editor | null = null;
afterEach(() => {
  editor?.destroy();
  editor = null;
});

describe("composerExtensions", () => {
  it("keeps headings to three levels and leaves out code and rules", () => {
    editor = testEditor([paragraph("Body")]);
    const nodes = editor.schema.nodes;
    expect(nodes.codeBlock).toBeUndefined();
    expect(nodes.horizontalRule).toBeUndefined();
    expect(editor.schema.marks.code).toBeUndefined();
    expect(editor.can().setHeading({ level: 3 })).toBe(true);
    expect(editor.can().setHeading({ level: 4 as 3 })).toBe(false);
    for (const name of ["table", "tableRow", "tableHeader", "tableCell", "blockquote", "bulletList", "orderedList", "hardBreak"]) {
      expect(nodes[name], name).toBeDefined();
    }
    for (const name of ["bold", "italic", "underline", "strike", "link"]) expect(editor.schema.marks[name], name).toBeDefined();
  });

  it("writes text alignment as an inline style on paragraphs and headings", () => {
    editor = testEditor([paragraph("Centred", { textAlign: "center" }), { type: "heading", attrs: { level: 2, textAlign: "right" }, content: [{ type: "text", text: "Head" }] }]);
    const html = editor.getHTML();
    expect(html).toContain('<p style="text-align: center;">Centred</p>');
    expect(html).toContain('<h2 style="text-align: right;">Head</h2>');
  });
});

describe("useComposer", () => {
  it("refuses to draw a view outside the editor window", () => {
    function View() {
      useComposer();
      return null;
    }
    const quiet = console.error;
    console.error = () => {};
    try {
      expect(() => render(<View />)).toThrow("Composer views need a ComposerContext.");
    } finally {
      console.error = quiet;
    }
  });
});
