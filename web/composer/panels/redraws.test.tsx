import { act, cleanup, render } from "@testing-library/react";
import type { Editor } from "@tiptap/core";
import { TextSelection } from "@tiptap/pm/state";
import { afterEach, describe, expect, it, vi } from "vitest";
import { pasteInProgress, pastePartSize } from "../editor/paste";
import { paragraph, testEditor } from "../editor/testing";
import { useEditorTransactions } from "./shared";

let editors: Editor[] = [];
afterEach(() => {
  cleanup();
  for (const editor of editors) editor.destroy();
  editors = [];
});

function drawnPanel(documentOnly: boolean) {
  const editor = testEditor([paragraph("Before After", { blockId: "b1" }), paragraph("Last", { blockId: "b2" })]);
  editors.push(editor);
  const draws = { count: 0 };
  function Panel() {
    useEditorTransactions(editor, { documentOnly });
    draws.count += 1;
    return null;
  }
  render(<Panel />);
  draws.count = 0;
  return { editor, draws };
}

function pasteLongText(editor: Editor) {
  const line = "the lot shipped on a deviation ".repeat(16);
  const text = Array.from({ length: Math.ceil((3 * pastePartSize) / line.length) }, (_, n) => `${n} ${line}`).join("\n");
  const event = new Event("paste", { bubbles: true, cancelable: true });
  Object.defineProperty(event, "clipboardData", { value: { getData: (type: string) => (type === "text/plain" ? text : ""), types: ["text/plain"] } });
  act(() => void editor.view.dom.dispatchEvent(event));
}

describe("a panel that follows the editor", () => {
  it.each([
    { documentOnly: false, caretMoves: 1 },
    { documentOnly: true, caretMoves: 0 },
  ])("redraws on a change of the paper, and on a caret move unless it follows the paper only ($documentOnly)", ({ documentOnly, caretMoves }) => {
    const { editor, draws } = drawnPanel(documentOnly);
    act(() => void editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, 3))));
    expect(draws.count).toBe(caretMoves);
    act(() => void editor.commands.insertContentAt(3, "x"));
    expect(draws.count).toBe(caretMoves + 1);
  });

  it("redraws after the frame, once for the changes of one frame, when it may follow the paper", async () => {
    const editor = testEditor([paragraph("Before After", { blockId: "b1" })]);
    editors.push(editor);
    const draws = { count: 0 };
    function Panel() {
      useEditorTransactions(editor, { documentOnly: true, afterFrame: true });
      draws.count += 1;
      return null;
    }
    render(<Panel />);
    draws.count = 0;
    act(() => {
      editor.commands.insertContentAt(3, "x");
      editor.commands.insertContentAt(3, "y");
    });
    expect(draws.count).toBe(0);
    await act(() => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
    expect(draws.count).toBe(1);
  });

  it("waits for a paste going in in parts and redraws once when it is all in", async () => {
    const { editor, draws } = drawnPanel(true);
    editor.view.dispatch(editor.state.tr.setSelection(TextSelection.create(editor.state.doc, 8)));
    pasteLongText(editor);
    // The paste's first part is in the paper; the panel has not been drawn for it.
    expect(editor.state.doc.childCount).toBeGreaterThan(2);
    expect(draws.count).toBe(0);
    await vi.waitFor(() => expect(pasteInProgress(editor.state)).toBe(false), { timeout: 10_000 });
    expect(editor.state.doc.textContent.length).toBeGreaterThan(2 * pastePartSize);
    expect(draws.count).toBe(1);
    // Typing after the paste redraws it again.
    act(() => void editor.commands.insertContentAt(3, "x"));
    expect(draws.count).toBe(2);
  });
});
