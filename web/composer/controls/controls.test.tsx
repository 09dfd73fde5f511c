import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import type { Editor } from "@tiptap/core";
import { TextSelection } from "@tiptap/pm/state";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { DocNode } from "../document";
import { blocks, paragraph, testEditor } from "../editor/testing";
import { plainCourtFormat } from "../formats";
import { ComposerToolbar, type ComposerToolbarProps } from "./ComposerToolbar";
import { FindBar } from "./FindBar";
import { setParagraphStyle } from "./toolbarState";

let editor: Editor | null = null;
afterEach(() => {
  cleanup();
  editor?.destroy();
  editor = null;
});

function paper(content: DocNode[], editable = true): Editor {
  editor = testEditor(content);
  editor.setEditable(editable);
  return editor;
}

/** Puts the caret in the first text block whose text is `text`. */
function caretIn(target: Editor, text: string) {
  let at = -1;
  target.state.doc.descendants((node, pos) => {
    if (at === -1 && node.isTextblock && node.textContent === text) at = pos + 1;
    return at === -1;
  });
  target.view.dispatch(target.state.tr.setSelection(TextSelection.create(target.state.doc, at)));
}

function toolbar(target: Editor, props: Partial<ComposerToolbarProps> = {}) {
  const editable = target.isEditable;
  const actions = { onTracking: vi.fn(), onFind: vi.fn(), onCite: vi.fn(), onExhibit: vi.fn(), onComment: vi.fn() };
  render(
    <ComposerToolbar
      editor={target}
      format={{ ...plainCourtFormat, label: "S.D. Ohio" }}
      tracking={false}
      editable={editable}
      onFind={actions.onFind}
      onComment={actions.onComment}
      {...(editable ? { onTracking: actions.onTracking, onCite: actions.onCite, onExhibit: actions.onExhibit } : {})}
      {...props}
    />,
  );
  return { bar: screen.getByRole("toolbar", { name: "Formatting" }), actions };
}

/** The blocks with text (the toolkit keeps an empty paragraph at the end). */
const written = (target: Editor) => blocks(target).filter((block) => (block.content ?? []).length > 0);
const quote = (text: string): DocNode => ({ type: "blockquote", content: [paragraph(text)] });

describe("ComposerToolbar", () => {
  it("leaves only finding and comments usable on a read-only paper", () => {
    const target = paper([paragraph("Filed text.")], false);
    const { bar, actions } = toolbar(target);
    const enabled = within(bar)
      .getAllByRole("button")
      .filter((button) => !(button as HTMLButtonElement).disabled)
      .map((button) => button.getAttribute("aria-label"));
    expect(enabled).toEqual(["Comment", "Find and replace"]);
    expect(within(bar).getByRole("combobox", { name: "Paragraph style" })).toBeDisabled();
    for (const hidden of ["Insert citation", "Insert exhibit", "Track changes"]) expect(within(bar).queryByRole("button", { name: hidden })).toBeNull();
    fireEvent.click(within(bar).getByRole("button", { name: "Find and replace" }));
    expect(actions.onFind).toHaveBeenCalledOnce();
  });

  it("names each tool with its shortcut in this platform's words and keeps the court's font read-only", () => {
    const target = paper([paragraph("Text.")]);
    const { bar } = toolbar(target);
    expect(within(bar).getByRole("button", { name: "Undo" })).toHaveAttribute("title", "Undo (Ctrl+Z)");
    expect(within(bar).getByRole("button", { name: "Redo" })).toHaveAttribute("title", "Redo (Ctrl+Shift+Z)");
    expect(within(bar).getByRole("button", { name: "Numbered paragraph" })).toHaveAttribute("title", "Numbered paragraph (Ctrl+Alt+N)");
    expect(within(bar).getByRole("button", { name: "Bulleted list" })).toHaveAttribute("title", "Bulleted list");
    const font = within(bar).getByRole("textbox", { name: "Font" });
    expect(font).toHaveValue("Times New Roman");
    expect(font).toHaveAttribute("readonly");
    expect(font).toHaveAttribute("title", "Set by the court format: S.D. Ohio");
    expect(within(bar).getByRole("textbox", { name: "Font size" })).toHaveValue("12");
  });

  it("runs commands on the paper, shows their pressed state and keeps the focus there", () => {
    const target = paper([paragraph("Some words here.")]);
    const { bar } = toolbar(target);
    target.commands.setTextSelection({ from: 1, to: 5 });
    const bold = within(bar).getByRole("button", { name: "Bold" });
    const undo = within(bar).getByRole("button", { name: "Undo" });
    const redo = within(bar).getByRole("button", { name: "Redo" });
    expect([undo.hasAttribute("disabled"), redo.hasAttribute("disabled")]).toEqual([true, true]);
    expect(fireEvent.mouseDown(bold)).toBe(false);
    fireEvent.click(bold);
    expect(bold).toHaveAttribute("aria-pressed", "true");
    expect([undo.hasAttribute("disabled"), redo.hasAttribute("disabled")]).toEqual([false, true]);
    fireEvent.click(undo);
    expect([undo.hasAttribute("disabled"), redo.hasAttribute("disabled")]).toEqual([true, false]);
    fireEvent.click(redo);
    fireEvent.click(within(bar).getByRole("button", { name: "Center" }));
    expect(within(bar).getByRole("button", { name: "Center" })).toHaveAttribute("aria-pressed", "true");
    expect(within(bar).getByRole("button", { name: "Align left" })).toHaveAttribute("aria-pressed", "false");
  });

  it("shows the table tools only inside a table and deletes it with them", () => {
    const target = paper([paragraph("Before.")]);
    const { bar } = toolbar(target);
    expect(within(bar).queryByRole("button", { name: "Add row" })).toBeNull();
    fireEvent.click(within(bar).getByRole("button", { name: "Table" }));
    const table = blocks(target).find((block) => block.type === "table");
    expect(table?.content).toHaveLength(3);
    expect(table?.content?.[0].content?.map((cell) => cell.type)).toEqual(["tableHeader", "tableHeader", "tableHeader"]);
    expect(within(bar).getByRole("button", { name: "Table" })).toHaveAttribute("aria-pressed", "true");
    fireEvent.click(within(bar).getByRole("button", { name: "Add row" }));
    expect(blocks(target).find((block) => block.type === "table")?.content).toHaveLength(4);
    fireEvent.click(within(bar).getByRole("button", { name: "Delete table" }));
    expect(blocks(target).some((block) => block.type === "table")).toBe(false);
    expect(within(bar).queryByRole("button", { name: "Add row" })).toBeNull();
  });

  it("moves the indent within 0 and 4", () => {
    const target = paper([paragraph("Indented.", { indent: 3 })]);
    const { bar } = toolbar(target);
    caretIn(target, "Indented.");
    const increase = within(bar).getByRole("button", { name: "Increase indent" });
    fireEvent.click(increase);
    fireEvent.click(increase);
    expect(blocks(target)[0].attrs?.indent).toBe(4);
    const decrease = within(bar).getByRole("button", { name: "Decrease indent" });
    for (let n = 0; n < 6; n += 1) fireEvent.click(decrease);
    expect(blocks(target)[0].attrs?.indent).toBe(0);
  });
});

describe("paragraph style", () => {
  it.each([
    ["body", [{ type: "paragraph", numbered: false }]],
    ["numbered", [{ type: "paragraph", numbered: true }]],
    ["h2", [{ type: "heading", level: 2 }]],
  ] as const)("out of a block quote, %s lifts the paragraph out first", (style, expected) => {
    const target = paper([quote("Quoted.")]);
    caretIn(target, "Quoted.");
    expect(setParagraphStyle(target, style)).toBe(true);
    expect(written(target).map((block) => ({ type: block.type, ...(block.type === "heading" ? { level: block.attrs?.level } : { numbered: block.attrs?.numbered }) }))).toEqual(expected);
  });

  it("wraps a numbered paragraph in a quote as plain text, and the choice follows", () => {
    const target = paper([paragraph("Point.", { numbered: true })]);
    const { bar } = toolbar(target);
    caretIn(target, "Point.");
    const choice = within(bar).getByRole("combobox", { name: "Paragraph style" });
    expect(choice).toHaveValue("numbered");
    fireEvent.change(choice, { target: { value: "quote" } });
    expect(written(target)).toMatchObject([{ type: "blockquote", content: [{ type: "paragraph", attrs: { numbered: false } }] }]);
    expect(choice).toHaveValue("quote");
    // Choosing the quote again does not nest a second one.
    fireEvent.change(choice, { target: { value: "quote" } });
    expect(blocks(target)[0].content?.[0].type).toBe("paragraph");
  });
});

describe("FindBar", () => {
  const three = () => paper([paragraph("The lease, the lease and the LEASE.")]);

  function findBar(target: Editor, editable = target.isEditable) {
    const onClose = vi.fn();
    render(<FindBar editor={target} editable={editable} onClose={onClose} />);
    return { onClose, field: screen.getByRole("textbox", { name: "Find" }), count: screen.getByTestId("composer-find-count") };
  }

  it("counts the matches, then the current one after Enter", () => {
    const target = three();
    const { field, count } = findBar(target);
    expect(field).toHaveFocus();
    expect(count).toHaveTextContent(/^$/);
    fireEvent.change(field, { target: { value: "lease" } });
    expect(count).toHaveTextContent("0 of 3");
    fireEvent.keyDown(field, { key: "Enter" });
    expect(count).toHaveTextContent("1 of 3");
    fireEvent.keyDown(field, { key: "Enter", shiftKey: true });
    expect(count).toHaveTextContent("3 of 3");
    fireEvent.change(field, { target: { value: "lessor" } });
    expect(count).toHaveTextContent("None");
    expect(screen.getByRole("button", { name: "Next match" })).toBeDisabled();
  });

  it("replaces the current match, an empty replacement deleting it, and moves on", () => {
    const target = three();
    const { field } = findBar(target);
    fireEvent.change(field, { target: { value: "lease" } });
    expect(screen.getByRole("button", { name: "Replace" })).toBeDisabled();
    fireEvent.click(screen.getByRole("button", { name: "Next match" }));
    fireEvent.click(screen.getByRole("button", { name: "Replace" }));
    expect(target.state.doc.textContent).toBe("The , the lease and the LEASE.");
    expect(screen.getByTestId("composer-find-count")).toHaveTextContent("1 of 2");
    fireEvent.change(screen.getByRole("textbox", { name: "Replace with" }), { target: { value: "contract" } });
    fireEvent.click(screen.getByRole("button", { name: "Replace All" }));
    expect(target.state.doc.textContent).toBe("The , the contract and the contract.");
    expect(screen.getByTestId("composer-find-count")).toHaveTextContent("None");
  });

  it("offers no replacing on a read-only paper, but still finds", () => {
    const target = paper([paragraph("Filed lease.")], false);
    const { field, count } = findBar(target);
    expect(screen.queryByRole("textbox", { name: "Replace with" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Replace All" })).toBeNull();
    fireEvent.change(field, { target: { value: "lease" } });
    fireEvent.keyDown(field, { key: "Enter" });
    expect(count).toHaveTextContent("1 of 1");
  });

  it("closes on Escape anywhere in the bar, clearing the search and focusing the paper", async () => {
    const target = three();
    const { field, onClose } = findBar(target);
    fireEvent.change(field, { target: { value: "lease" } });
    fireEvent.keyDown(screen.getByRole("button", { name: "Next match" }), { key: "Escape" });
    expect(onClose).toHaveBeenCalledOnce();
    await waitFor(() => expect(document.activeElement).toBe(target.view.dom));
    act(() => cleanup());
    expect(target.state.doc.textContent).toContain("lease");
    expect(target.view.dom.querySelectorAll(".composer-match")).toHaveLength(0);
  });
});
