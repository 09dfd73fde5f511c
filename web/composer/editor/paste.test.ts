import { afterEach, describe, expect, it, vi } from "vitest";
import type { Editor } from "@tiptap/core";
import { Fragment, Slice } from "@tiptap/pm/model";
import { TextSelection } from "@tiptap/pm/state";
import { undo } from "@tiptap/pm/history";
import { pasteLimit, pastePartSize, refusedPasteMessage, textAsSlice } from "./paste";
import { paragraph, testEditor } from "./testing";

let editors: Editor[] = [];
afterEach(() => {
  for (const editor of editors) editor.destroy();
  editors = [];
});

interface Seen {
  progress: (number | null)[];
  refused: string[];
}

function editorWithCaret(options: { tracking?: boolean } = {}): { editor: Editor; seen: Seen } {
  const seen: Seen = { progress: [], refused: [] };
  const editor = testEditor([paragraph("Before After", { blockId: "b1" }), paragraph("Last", { blockId: "b2" })], {
    tracking: () => options.tracking ?? false,
    pasteProgress: (share) => seen.progress.push(share),
    pasteRefused: (message) => seen.refused.push(message),
  });
  editors.push(editor);
  // The caret between "Before " and "After".
  editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, 8)));
  return { editor, seen };
}

/** A paste event as the clipboard hands it to the page. */
function pasteEvent(editor: Editor, data: Record<string, string>): Event {
  const event = new Event("paste", { bubbles: true, cancelable: true });
  Object.defineProperty(event, "clipboardData", { value: { getData: (type: string) => data[type] ?? "", types: Object.keys(data) } });
  editor.view.dom.dispatchEvent(event);
  return event;
}

// Lines of about 500 characters, numbered, with blank lines between some.
function longText(lines: number): string {
  const out: string[] = [];
  for (let n = 0; n < lines; n++) out.push(`${n + 1} ` + "the lot shipped on a deviation ".repeat(16) + (n % 3 === 0 ? "\n" : ""));
  return out.join("\n");
}

/** The same paste taken in one transaction, as the toolkit would. */
function pastedWhole(text: string) {
  const { editor } = editorWithCaret();
  editor.view.dispatch(editor.state.tr.replaceSelection(textAsSlice(editor.state.schema, text)));
  return editor;
}

const textsOf = (editor: Editor) => {
  const texts: string[] = [];
  editor.state.doc.forEach((block) => texts.push(block.textContent));
  return texts;
};

describe("a long paste", () => {
  it("goes in in parts, reporting progress, to the paper one paste in one go makes, and one undo takes it back", async () => {
    const text = longText(1200);
    expect(text.length).toBeGreaterThan(pastePartSize);
    const { editor, seen } = editorWithCaret();
    const event = pasteEvent(editor, { "text/plain": text });
    expect(event.defaultPrevented).toBe(true);
    // The first frame already holds the paste's first and last lines around the caret.
    expect(textsOf(editor)[0]).toMatch(/^Before 1 the lot/);
    await vi.waitFor(() => expect(seen.progress.at(-1)).toBeNull(), { timeout: 10_000 });
    expect(seen.progress[0]).toBe(0);
    expect(seen.progress.length).toBeGreaterThan(2);
    const shares = seen.progress.slice(0, -1) as number[];
    expect(shares).toEqual([...shares].sort((a, b) => a - b));

    const whole = pastedWhole(text);
    expect(textsOf(editor)).toEqual(textsOf(whole));
    expect(textsOf(editor).at(-2)).toMatch(/After$/);
    // Every pasted block has an id of its own.
    const ids = new Set<string>();
    editor.state.doc.forEach((block) => ids.add(block.attrs.blockId));
    expect(ids.size).toBe(editor.state.doc.childCount);

    undo(editor.state, editor.view.dispatch);
    expect(textsOf(editor)).toEqual(["Before After", "Last"]);
  });

  it("takes formatted blocks the page read in parts too, headings and marks kept", async () => {
    const { editor, seen } = editorWithCaret({ tracking: true });
    const schema = editor.state.schema;
    const blocks = [];
    for (let n = 0; n < 600; n++) {
      blocks.push(n % 50 === 0 ? schema.nodes.heading.create({ level: 2 }, schema.text(`Section ${n}`)) : schema.nodes.paragraph.create(null, [schema.text("x".repeat(400) + " "), schema.text("bold", [schema.marks.bold.create()])]));
    }
    const slice = new Slice(Fragment.from(blocks), 1, 1);
    expect(editor.view.someProp("handlePaste", (handle) => handle(editor.view, new Event("paste") as ClipboardEvent, slice))).toBe(true);
    await vi.waitFor(() => expect(seen.progress.at(-1)).toBeNull(), { timeout: 10_000 });

    const whole = editorWithCaret().editor;
    whole.view.dispatch(whole.state.tr.replaceSelection(Slice.fromJSON(whole.state.schema, slice.toJSON())));
    expect(textsOf(editor)).toEqual(textsOf(whole));
    let headings = 0;
    let insertedBlocks = 0;
    editor.state.doc.forEach((block) => {
      if (block.type.name === "heading") headings++;
      let inserted = false;
      block.descendants((node) => {
        if (node.marks.some((mark) => mark.type.name === "insertion")) inserted = true;
      });
      if (inserted) insertedBlocks++;
    });
    expect(headings).toBe(11);
    // Tracking records every part as inserted text.
    expect(insertedBlocks).toBe(600);
  });

  it("is refused with a message when it holds more than the paper takes, and the paper is left as it was", () => {
    const { editor, seen } = editorWithCaret();
    const event = pasteEvent(editor, { "text/plain": "x".repeat(pasteLimit + 1) });
    expect(event.defaultPrevented).toBe(true);
    expect(seen.refused).toEqual([refusedPasteMessage(pasteLimit + 1)]);
    expect(seen.refused[0]).toContain("4,000,001 characters");
    expect(textsOf(editor)).toEqual(["Before After", "Last"]);
  });

  it("leaves short pastes to the toolkit", () => {
    const { editor, seen } = editorWithCaret();
    pasteEvent(editor, { "text/plain": "one\ntwo" });
    expect(textsOf(editor)).toEqual(["Before one", "twoAfter", "Last"]);
    expect(seen.progress).toEqual([]);
  });
});
