import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { Editor } from "@tiptap/core";
import { paragraph, testEditor } from "./testing";

const frame = () => new Promise((resolve) => requestAnimationFrame(resolve));

let editor: Editor;
let field: HTMLInputElement;
beforeEach(() => {
  editor = testEditor([paragraph("The housings failed.")]);
  editor.setEditable(true);
  field = document.body.appendChild(document.createElement("input"));
});
afterEach(() => {
  editor.destroy();
  field.remove();
});

describe("the paper's focus command", () => {
  it("focuses the paper a frame later", async () => {
    editor.commands.focus("end");
    await frame();
    expect(editor.view.dom.contains(document.activeElement)).toBe(true);
  });

  it("leaves the focus in a field the user moved to before that frame", async () => {
    editor.commands.focus("end");
    field.focus();
    await frame();
    expect(document.activeElement).toBe(field);
  });

  it("still takes the focus from the field it was called in", async () => {
    field.focus();
    editor.commands.focus("end");
    await frame();
    expect(editor.view.dom.contains(document.activeElement)).toBe(true);
  });
});
