import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { act, render } from "@testing-library/react";
import type { Editor } from "@tiptap/core";
import { closeHistory } from "@tiptap/pm/history";
import { installFakeBridge, type FakeBridge } from "../../bridge/testing";
import { installUndoRedoGuard, useUndoRedoGuard } from "./undoGuard";
import { paragraph, press, testEditor } from "./testing";

let editor: Editor;
let shell: FakeBridge;
beforeEach(() => {
  shell = installFakeBridge();
  editor = testEditor([paragraph("")]);
  editor.setEditable(true);
  for (const word of ["one", " two", " three"]) editor.view.dispatch(closeHistory(editor.state.tr.insertText(word)));
  editor.view.dom.focus();
});
afterEach(() => {
  editor.destroy();
  shell.uninstall();
});

const roads = {
  key: () => press(editor, "z", { ctrl: true }),
  history: () => editor.view.dom.dispatchEvent(new InputEvent("beforeinput", { inputType: "historyUndo", bubbles: true, cancelable: true })),
  menu: () => shell.fire("menu", "edit.undo"),
};

function Guarded() {
  useUndoRedoGuard(editor, document.body);
  return null;
}

// The guard's clock is the page's: faked, so that a loaded machine cannot stretch one press past 150 ms.
const settle = (ms = 5) => act(() => vi.advanceTimersByTimeAsync(ms));

describe("useUndoRedoGuard", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "performance"] });
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  it.each<(keyof typeof roads)[]>([
    ["history", "key", "menu"],
    ["menu", "key", "history"],
    ["key", "menu", "history"],
  ])("undoes one step when the %s, %s and %s roads all report one press", async (...order) => {
    render(<Guarded />);
    for (const road of order) roads[road]();
    await settle();
    expect(editor.state.doc.textContent).toBe("one two");
  });

  it("answers the menu alone, and redoes with Shift", async () => {
    render(<Guarded />);
    roads.menu();
    await settle();
    expect(editor.state.doc.textContent).toBe("one two");
    await settle(160);
    press(editor, "z", { ctrl: true, shift: true });
    expect(editor.state.doc.textContent).toBe("one two three");
  });
});

describe("installUndoRedoGuard", () => {
  it("accepts the next press once 150 ms have passed, and leaves keys outside the editor alone", () => {
    let time = 1000;
    const guard = installUndoRedoGuard(editor, document.body, () => time);
    roads.key();
    time += 149;
    roads.key();
    expect(editor.state.doc.textContent).toBe("one two");
    time += 1;
    roads.key();
    expect(editor.state.doc.textContent).toBe("one");
    const field = document.createElement("input");
    document.body.append(field);
    field.focus();
    time += 500;
    const event = new KeyboardEvent("keydown", { key: "z", ctrlKey: true, bubbles: true, cancelable: true });
    field.dispatchEvent(event);
    expect(event.defaultPrevented).toBe(false);
    expect(editor.state.doc.textContent).toBe("one");
    field.remove();
    guard.dispose();
  });
});
