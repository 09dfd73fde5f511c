import { afterEach, describe, expect, it } from "vitest";
import type { Editor } from "@tiptap/core";
import { paragraph, testEditor, text } from "../editor/testing";
import { nodeText } from "../document";
import { blockText, documentCopy } from "./copy";

let editor: Editor | null = null;
afterEach(() => {
  editor?.destroy();
  editor = null;
});

describe("the window's copy of the paper", () => {
  it.each([
    ["typed", false],
    ["typed as a tracked change", true],
  ])("reads as the editor's JSON and keeps the objects of the blocks a key %s left alone", (_, tracking) => {
    editor = testEditor(
      [
        { type: "heading", attrs: { blockId: "bh", level: 1 }, content: [text("Argument")] },
        paragraph("The first paragraph.", { blockId: "b1", numbered: true }),
        paragraph("The second paragraph.", { blockId: "b2", numbered: true }),
        paragraph("The third paragraph.", { blockId: "b3" }),
      ],
      { tracking: () => tracking },
    );
    const before = documentCopy(editor.state.doc);
    expect(before).toEqual(editor.state.doc.toJSON());
    expect(before.content.map(blockText)).toEqual(before.content.map((block) => JSON.stringify(block)));

    // A key typed at the end of the second paragraph.
    const second = editor.state.doc.child(2);
    let end = 0;
    editor.state.doc.forEach((block, offset, index) => {
      if (index === 2) end = offset + block.nodeSize - 1;
    });
    editor.chain().insertContentAt(end, "x").run();
    expect(editor.state.doc.child(2)).not.toBe(second);

    const after = documentCopy(editor.state.doc);
    expect(after).toEqual(editor.state.doc.toJSON());
    expect(after.content.map(blockText)).toEqual(after.content.map((block) => JSON.stringify(block)));
    expect(after.content!.map((block, index) => block === before.content![index])).toEqual([true, true, false, true]);
    expect(nodeText(after.content![2])).toBe("The second paragraph.x");
  });
});
