import { afterEach, describe, expect, it } from "vitest";
import type { Editor } from "@tiptap/core";
import type { DocNode, Mark } from "../document";
import { authorHue, trackedChangeList, trackedChangeRuns } from "./tracking";
import { blocks, paragraph, press, testEditor, testUser, text } from "./testing";

let editor: Editor | null = null;
function tracked(content: DocNode[], user = testUser): Editor {
  editor = testEditor(content, { tracking: () => true, user: () => user });
  return editor;
}
afterEach(() => {
  editor?.destroy();
  editor = null;
});

const bo = { id: "u-bo", name: "Bo Lark" };
const insertedBy = (user: { id: string; name: string }): Mark => ({ type: "insertion", attrs: { authorId: user.id, author: user.name, at: "2026-01-02T03:04:05.000Z", origin: "HUMAN" } });

/** Deletes the character before the caret, as the browser does for Backspace. */
function backspace(target: Editor) {
  const { from } = target.state.selection;
  target.view.dispatch(target.state.tr.delete(from - 1, from));
}

function typeText(target: Editor, value: string) {
  for (const character of value) target.view.dispatch(target.state.tr.insertText(character));
}

function runs(target: Editor) {
  return trackedChangeList(target.state.doc).map(({ kind, authorId, text: runText }) => ({ kind, authorId, text: runText }));
}

describe("listing", () => {
  it("lists the runs of blocks an edit left alone at their new places", () => {
    const target = tracked([
      { type: "paragraph", attrs: { blockId: "b1" }, content: [text("Theirs", [insertedBy(bo)]), text(" plain")] } as DocNode,
      { type: "paragraph", attrs: { blockId: "b2" }, content: [text("Before "), text("added", [insertedBy(bo)]), text(" after")] } as DocNode,
    ]);
    const fresh = () => trackedChangeList(target.state.schema.nodeFromJSON(target.state.doc.toJSON()));
    expect(trackedChangeList(target.state.doc)).toEqual(fresh());
    // Typing in the first block moves the second block's run, read from what was kept of it.
    target.commands.setTextSelection(1);
    typeText(target, "New ");
    const listed = trackedChangeList(target.state.doc);
    expect(listed).toEqual(fresh());
    expect(listed.map((run) => [run.text, run.blockId, target.state.doc.textBetween(run.ranges[0].from, run.ranges[0].to)])).toEqual([
      ["New ", "b1", "New "],
      ["Theirs", "b1", "Theirs"],
      ["added", "b2", "added"],
    ]);
  });

  it("lists the same runs for showing, the runs of blocks an edit left alone kept as they were", () => {
    const target = tracked([
      { type: "paragraph", attrs: { blockId: "b1" }, content: [text("Theirs", [insertedBy(bo)]), text(" plain")] } as DocNode,
      { type: "paragraph", attrs: { blockId: "b2" }, content: [text("Before "), text("added", [insertedBy(bo)]), text(" after")] } as DocNode,
      { type: "paragraph", attrs: { blockId: "b3" }, content: [text("struck", [{ type: "deletion" }])] } as DocNode,
    ]);
    const shown = (runList: readonly { kind: string; author: string; text: string; blockId: string | null; at: string | null; origin: string }[]) =>
      runList.map(({ kind, author, text: runText, blockId, at, origin }) => ({ kind, author, text: runText, blockId, at, origin }));
    const before = trackedChangeRuns(target.state.doc);
    expect(shown(before)).toEqual(shown(trackedChangeList(target.state.doc)));
    target.commands.setTextSelection(1);
    typeText(target, "New ");
    const after = trackedChangeRuns(target.state.doc);
    expect(shown(after)).toEqual(shown(trackedChangeList(target.state.doc)));
    expect(after.map((run) => run.text)).toEqual(["New ", "Theirs", "added", "struck"]);
    expect(after.slice(2)).toEqual(before.slice(1));
    expect(after[2]).toBe(before[1]);
    expect(after[3]).toBe(before[2]);
  });
});

describe("recording", () => {
  it("links an address typed while tracking, marked as typed", () => {
    const target = tracked([paragraph("Held", { blockId: "b1" })]);
    target.commands.setTextSelection(5);
    typeText(target, " see https://court.example/rule now");
    const linked = (blocks(target)[0].content ?? []).filter((node) => node.marks?.some((mark) => mark.type === "link"));
    expect(linked.map((node) => [node.text, (node.marks ?? []).map((mark) => mark.type).sort()])).toEqual([["https://court.example/rule", ["insertion", "link"]]]);
  });

  it("marks typed text as one insertion by the user", () => {
    const target = tracked([paragraph("Held", { blockId: "b1" })]);
    target.commands.setTextSelection(5);
    typeText(target, " now");
    expect(runs(target)).toEqual([{ kind: "insertion", authorId: "u-ada", text: " now" }]);
    // Typed inside that insertion, the text already carries the mark: nothing is appended.
    const appended: number[] = [];
    target.on("transaction", ({ transaction, appendedTransactions }) => transaction.docChanged && appended.push(appendedTransactions.length));
    target.commands.setTextSelection(7);
    typeText(target, "x");
    expect(appended).toEqual([0]);
    expect(runs(target)).toEqual([{ kind: "insertion", authorId: "u-ada", text: " nxow" }]);
    const inline = blocks(target)[0].content ?? [];
    expect(inline).toHaveLength(2);
    expect(inline[1].marks?.[0]).toMatchObject({ type: "insertion", attrs: { authorId: "u-ada", author: "Ada Quill", origin: "HUMAN" } });
    expect(trackedChangeList(target.state.doc)[0]).toMatchObject({ blockId: "b1", at: expect.stringMatching(/^\d{4}-\d\d-\d\dT/) });
  });

  it("strikes another's insertion and removes one's own", () => {
    const target = tracked([{ type: "paragraph", content: [text("mine", [insertedBy(testUser)]), text("theirs", [insertedBy(bo)]), text(" end")] }]);
    target.commands.deleteRange({ from: 1, to: 11 });
    const inline = blocks(target)[0].content ?? [];
    expect(inline[0].text).toBe("theirs");
    expect(inline[0].marks?.map((mark) => mark.type).sort()).toEqual(["deletion", "insertion"]);
    expect(runs(target)).toEqual([
      { kind: "insertion", authorId: "u-bo", text: "theirs" },
      { kind: "deletion", authorId: "u-ada", text: "theirs" },
    ]);
  });

  it("walks Backspace left over the struck text", () => {
    const target = tracked([paragraph("abcdef")]);
    target.commands.setTextSelection(7);
    for (let count = 0; count < 3; count += 1) backspace(target);
    expect(target.state.doc.textContent).toBe("abcdef");
    expect(runs(target)).toEqual([{ kind: "deletion", authorId: "u-ada", text: "def" }]);
    expect(target.state.selection.from).toBe(4);
    expect(blocks(target)[0].content).toHaveLength(2);
  });

  it("records no change for attribute edits of atoms and paragraphs", () => {
    const target = tracked([
      { type: "caption", attrs: { blockId: "c1", overrides: {} } },
      { type: "paragraph", attrs: { blockId: "b1" }, content: [text("See"), { type: "footnote", attrs: { id: "f1", text: "old" } }] },
    ]);
    const footnotePos = 1 + 1 + 3;
    target.view.dispatch(target.state.tr.replaceWith(footnotePos, footnotePos + 1, target.schema.nodes.footnote.create({ id: "f1", text: "new" })));
    target.view.dispatch(target.state.tr.setNodeMarkup(0, undefined, { blockId: "c1", overrides: { judge: "Hon. R. Vale" } }));
    target.commands.setTextSelection(3);
    press(target, "Tab");
    expect(runs(target)).toEqual([]);
    expect(blocks(target)[1].attrs?.indent).toBe(1);
    expect(blocks(target)[0].attrs?.overrides).toEqual({ judge: "Hon. R. Vale" });
  });

  it("undoes a tracked deletion to the plain text", () => {
    const target = tracked([paragraph("Keep this word")]);
    target.commands.deleteRange({ from: 11, to: 15 });
    expect(runs(target)).toEqual([{ kind: "deletion", authorId: "u-ada", text: "word" }]);
    target.commands.undo();
    expect(blocks(target)[0].content).toEqual([text("Keep this word")]);
  });

  it("marks text the assistant placed as its insertion", () => {
    const target = tracked([paragraph("A")]);
    target.commands.insertContentAt(2, [text(" drafted", [{ type: "aiOrigin", attrs: { actionId: "act1", kind: "draft" } }])]);
    expect(trackedChangeList(target.state.doc)[0]).toMatchObject({ kind: "insertion", origin: "AI", text: " drafted" });
  });

  it.each([
    ["tracking is off", () => false, testUser],
    ["the user is not known yet", () => true, { id: "", name: "" }],
  ])("records nothing while %s", (_name, enabled, user) => {
    editor = testEditor([paragraph("Text")], { tracking: enabled, user: () => user });
    editor.commands.insertContentAt(5, "!");
    editor.commands.deleteRange({ from: 1, to: 2 });
    expect(editor.state.doc.textContent).toBe("ext!");
    expect(runs(editor)).toEqual([]);
  });
});

describe("accepting and rejecting", () => {
  const insertedParagraph = () => ({ type: "paragraph", attrs: { blockId: "b2" }, content: [text("New", [insertedBy(bo)])] }) as DocNode;

  it.each<[string, DocNode[], "accept" | "reject", string[]]>([
    ["accepting a whole inserted paragraph keeps it", [paragraph("Keep", { blockId: "b1" }), insertedParagraph()], "accept", ["Keep", "New"]],
    ["rejecting it removes the paragraph", [paragraph("Keep", { blockId: "b1" }), insertedParagraph()], "reject", ["Keep"]],
    ["rejecting the only paragraph empties it", [insertedParagraph()], "reject", [""]],
  ])("%s", (_name, content, action, texts) => {
    const target = tracked(content);
    const changes = trackedChangeList(target.state.doc);
    if (action === "accept") target.commands.acceptChanges(changes);
    else target.commands.rejectChanges(changes);
    expect(blocks(target).map((block) => (block.content ?? []).map((node) => node.text).join(""))).toEqual(texts);
    expect(runs(target)).toEqual([]);
  });

  it("accepts a deletion by removing the struck text, and rejecting it keeps the text", () => {
    const struck: Mark = { type: "deletion", attrs: { authorId: "u-bo", author: "Bo Lark", origin: "HUMAN" } };
    const content = [{ type: "paragraph", content: [text("Keep "), text("gone", [struck]), text(" and "), text("new", [insertedBy(bo)])] } as DocNode];
    const accepted = tracked(content);
    accepted.commands.acceptChanges(trackedChangeList(accepted.state.doc));
    expect(accepted.state.doc.textContent).toBe("Keep  and new");
    accepted.destroy();
    const rejected = tracked(content);
    rejected.commands.rejectChanges(trackedChangeList(rejected.state.doc));
    expect(rejected.state.doc.textContent).toBe("Keep gone and ");
    expect(runs(rejected)).toEqual([]);
  });
});

describe("trackedChangeList", () => {
  it("splits runs by author, kind and paragraph and names atoms", () => {
    const target = testEditor([
      {
        type: "paragraph",
        attrs: { blockId: "b1" },
        content: [
          text("one", [insertedBy(testUser)]),
          { type: "evidenceCite", attrs: { id: "c1" }, marks: [insertedBy(testUser)] },
          text("two", [insertedBy(bo)]),
        ],
      },
      { type: "paragraph", attrs: { blockId: "b2" }, content: [text("three", [insertedBy(bo)]), { type: "footnote", attrs: { id: "f1" }, marks: [{ type: "deletion" }] }] },
    ]);
    editor = target;
    expect(trackedChangeList(target.state.doc).map(({ kind, author, text: runText, blockId, origin, ranges }) => ({ kind, author, text: runText, blockId, origin, ranges }))).toEqual([
      { kind: "insertion", author: "Ada Quill", text: "one[citation]", blockId: "b1", origin: "HUMAN", ranges: [{ from: 1, to: 5 }] },
      { kind: "insertion", author: "Bo Lark", text: "two", blockId: "b1", origin: "HUMAN", ranges: [{ from: 5, to: 8 }] },
      { kind: "insertion", author: "Bo Lark", text: "three", blockId: "b2", origin: "HUMAN", ranges: [{ from: 10, to: 15 }] },
      { kind: "deletion", author: "Someone", text: "[footnote]", blockId: "b2", origin: "HUMAN", ranges: [{ from: 15, to: 16 }] },
    ]);
  });
});

describe("HTML forms of the marks", () => {
  it("writes insertions and deletions with author data, hue and tooltip", () => {
    editor = testEditor([
      {
        type: "paragraph",
        content: [
          text("in", [{ type: "insertion", attrs: { authorId: "ab", author: "Bo Lark", at: "2026-01-02T03:04:05.000Z", origin: "AI" } }]),
          text("out", [{ type: "deletion" }]),
          text("ai", [{ type: "aiOrigin", attrs: { kind: "inference", actionId: null } }]),
        ],
      },
    ]);
    const html = editor.getHTML();
    expect(html).toContain(
      '<ins data-author-id="ab" data-author="Bo Lark" data-at="2026-01-02T03:04:05.000Z" data-origin="AI" class="composer-ins" style="--track-hue: 225;" title="Inserted by Bo Lark (drafted by Quorva Jyx)">in</ins>',
    );
    expect(html).toContain('<del data-author-id="" data-author="" data-at="" data-origin="HUMAN" class="composer-del" style="--track-hue: 0;" title="Deleted by someone">out</del>');
    expect(html).toContain('<span data-ai-kind="inference" class="composer-ai-text">ai</span>');
  });

  it("keeps copied tracked changes as tracked changes when pasted, not as strike or underline", () => {
    const attrs = { authorId: "u-bo", author: "Bo Lark", at: "2026-01-02T03:04:05.000Z", origin: "HUMAN" as const };
    const deleted: Mark = { type: "deletion", attrs };
    const inserted: Mark = { type: "insertion", attrs };
    const target = testEditor([paragraph("", { blockId: "b1" }), { type: "paragraph", attrs: { blockId: "b2" }, content: [text("gone", [deleted]), text("new", [inserted])] }]);
    editor = target;
    const source = target.state.doc.child(1);
    const start = target.state.doc.child(0).nodeSize + 1;
    const { dom } = target.view.serializeForClipboard(target.state.doc.slice(start, start + source.content.size));
    target.commands.setTextSelection(1);
    target.view.pasteHTML(dom.innerHTML);
    const pasted = blocks(target)[0].content ?? [];
    expect(pasted.map((node) => [node.text, (node.marks ?? []).map((mark) => mark.type)])).toEqual([
      ["gone", ["deletion"]],
      ["new", ["insertion"]],
    ]);
    expect(pasted[0].marks?.[0].attrs).toMatchObject({ authorId: "u-bo", author: "Bo Lark" });
  });

  it.each([
    ["", 0],
    ["a", 97],
    ["ab", 225],
    ["u-1234567890-abcdef", 141],
  ])("gives author %j the hue %i", (id, hue) => {
    expect(authorHue(id)).toBe(hue);
  });
});
