import { afterEach, describe, expect, it } from "vitest";
import type { Editor } from "@tiptap/core";
import { TextSelection } from "@tiptap/pm/state";
import type { DocNode, Mark } from "../document";
import { blocks, paragraph, testEditor, testUser, text } from "../editor/testing";
import { skipTracking, trackedChangeList } from "../editor";
import { applyAiProposal } from "./apply";
import { aiTarget, cursorContext, displayedSegmentText, selectionForAi } from "./context";
import { aiSuggestionGroups, suggestionGroupLabel } from "./groups";
import { readAiReply } from "./reply";

let editor: Editor | null = null;
function open(content: DocNode[]): Editor {
  editor = testEditor(content, { tracking: () => true });
  return editor;
}
afterEach(() => {
  editor?.destroy();
  editor = null;
});

const snapshot = (code: string) => ({ code, title: code + " title", batesBegin: null, batesEnd: null, privilege: null, confidentiality: null, date: null });
const cite = (id: string, code: string): DocNode => ({ type: "evidenceCite", attrs: { id, evidenceId: "ev-" + code, snapshot: snapshot(code) } });
const heading = (value: string, blockId: string): DocNode => ({ type: "heading", attrs: { level: 1, blockId }, content: [text(value)] });

/** Selects the first occurrence of `start` through the end of the first `end` after it. */
function select(target: Editor, start: string, end: string) {
  let from = -1;
  let to = -1;
  target.state.doc.descendants((node, pos) => {
    if (!node.isText) return;
    const at = node.text!.indexOf(start);
    if (from < 0 && at >= 0) from = pos + at;
    const stop = node.text!.indexOf(end);
    if (from >= 0 && to < 0 && stop >= 0 && pos + stop >= from) to = pos + stop + end.length;
  });
  target.view.dispatch(target.state.tr.setSelection(TextSelection.create(target.state.doc, from, to)));
}

const now = new Date("2026-03-04T05:06:07.000Z");
const markNames = (node: DocNode) => (node.marks ?? []).map((mark) => mark.type).sort();
const aiMark = (node: DocNode) => node.marks?.find((mark): mark is Extract<Mark, { type: "aiOrigin" }> => mark.type === "aiOrigin")?.attrs;

describe("what a command is asked about", () => {
  it("reads the section, the paragraph and the selection with its citations as markers", () => {
    const target = open([
      heading("Facts", "h1"),
      paragraph("Intro."),
      heading("Argument", "h2"),
      { type: "paragraph", attrs: { blockId: "p2", numbered: true }, content: [text("Rent was paid"), cite("c1", "ABC-1"), text(" late"), { type: "authorityCite", attrs: { id: "a1" } }, text(".")] },
      { type: "paragraph", attrs: { blockId: "p3" }, content: [text("Twice"), { type: "footnote", attrs: { id: "f1", text: "See ledger." } }, text(" over.")] },
    ]);
    select(target, "paid", "Twice");
    expect(cursorContext(target.state)).toMatchObject({ section: "Argument", paragraph: "Rent was paid late.", blockId: "p2", numbered: true });
    const chosen = selectionForAi(target.state);
    expect(chosen.text).toBe("paid[[cite:1]] late.\nTwice");
    expect(chosen.atoms.map((atom) => atom.attrs?.id)).toEqual(["c1"]);
    select(target, "Rent", "over.");
    const both = selectionForAi(target.state);
    expect(both.atoms.map((atom) => atom.type)).toEqual(["evidenceCite", "footnote"]);
    expect(displayedSegmentText("Paid [[cite:1]], see [[cite:2]] and [[cite:3]].", both.atoms)).toBe("Paid (ABC-1), see (footnote) and [[cite:3]].");
  });

  it("leaves out the words and citations struck as tracked deletions", () => {
    const struck = { type: "deletion", attrs: { authorId: "u2", author: "Dana", at: "2026-01-02T00:00:00Z", origin: "HUMAN" } } as Mark;
    const target = open([
      { type: "paragraph", attrs: { blockId: "p1" }, content: [text("Conforms to "), { ...text("Schedule A"), marks: [struck] }, text("the schedule"), { ...cite("c1", "ABC-1"), marks: [struck] }, cite("c2", "ABC-2"), text(".")] },
    ]);
    select(target, "Conforms", ".");
    const chosen = selectionForAi(target.state);
    expect(chosen.text).toBe("Conforms to the schedule[[cite:1]].");
    expect(chosen.atoms.map((atom) => atom.attrs?.id)).toEqual(["c2"]);
  });
});

describe("entering a proposal", () => {
  it("drafts paragraphs after the cursor's block, citing the record and pleadings", () => {
    const target = open([{ type: "paragraph", attrs: { blockId: "p1", numbered: true }, content: [text("First.")] }, paragraph("Last.", { blockId: "p9" })]);
    select(target, "First", "First");
    const recorded = aiTarget(target.state);
    const reply = readAiReply({
      actionId: "ais-7",
      command: "draft",
      proposes: true,
      segments: [
        { text: "Rent was due monthly.", citations: [{ kind: "EVIDENCE", id: "ev-1", page: 2 }, { kind: "EVIDENCE", id: "ev-unknown" }, { kind: "CASE", id: "x", label: "Smith" }] },
        { text: "It was late.", inference: true, citations: [{ kind: "PLEADING", id: "pl", label: "Compl. ¶ 4" }] },
        { text: "Second paragraph.", newParagraph: true },
      ],
      evidence: { "ev-1": snapshot("ABC-1") },
    });
    // A block inserted above the cursor's block moves it: the draft follows the block, not the old position.
    target.view.dispatch(target.state.tr.insert(0, target.schema.nodes.paragraph.create({ blockId: "p0" }, target.schema.text("Above."))).setMeta(skipTracking, true));
    expect(applyAiProposal(target, { command: "draft", reply, target: recorded, segments: reply.segments, user: testUser, now })).toBe("applied");
    const result = blocks(target);
    expect(result.map((block) => block.content?.map((node) => node.text ?? `<${node.type}>`).join(""))).toEqual([
      "Above.",
      "First.",
      "Rent was due monthly. <evidenceCite> It was late. (Compl. ¶ 4)",
      "Second paragraph.",
      "Last.",
    ]);
    const drafted = result[2];
    expect(drafted.attrs).toMatchObject({ numbered: true });
    expect(drafted.attrs?.blockId).not.toBe(result[3].attrs?.blockId);
    const [evidenceCite] = drafted.content!.filter((node) => node.type === "evidenceCite");
    expect(evidenceCite).toMatchObject({ attrs: { evidenceId: "ev-1", page: 2, origin: "AI", snapshot: { code: "ABC-1" } } });
    expect(markNames(evidenceCite)).toEqual(["insertion"]);
    const textOf = (start: string) => drafted.content!.find((node) => node.text?.startsWith(start))!;
    expect(aiMark(textOf("Rent"))).toEqual({ actionId: "ais-7", kind: "draft" });
    expect(aiMark(textOf(" It was late"))).toEqual({ actionId: "ais-7", kind: "inference" });
    // one time, one author, origin AI: a single suggestion group with its action id
    const [group, ...others] = aiSuggestionGroups(target.state.doc);
    expect(others).toEqual([]);
    expect(group).toMatchObject({ at: now.toISOString(), actionId: "ais-7" });
    expect(group.changes.every((change) => change.origin === "AI" && change.authorId === testUser.id)).toBe(true);
    expect(suggestionGroupLabel(group)).toContain("Rent was due monthly. [citation]");
    // the tracking plugin left the transaction alone: no HUMAN insertion beside the AI one
    expect(trackedChangeList(target.state.doc).some((change) => change.origin === "HUMAN")).toBe(false);
  });

  it("replaces a selection, keeping unreferenced citations at the end and dropping repeated or unknown markers", () => {
    const target = open([{ type: "paragraph", attrs: { blockId: "p1" }, content: [text("Paid"), cite("c1", "ABC-1"), text(" and late"), cite("c2", "ABC-2"), text(". Tail")] }]);
    // "Paid" 1–5, c1 5–6, " and late" 6–15, c2 15–16, "." 16–17
    target.view.dispatch(target.state.tr.setSelection(TextSelection.create(target.state.doc, 1, 17)));
    const recorded = aiTarget(target.state);
    expect(recorded.atoms).toHaveLength(2);
    const reply = readAiReply({ actionId: "ais-8", command: "rewrite", proposes: true, segments: [{ text: "Late [[cite:2]] twice [[cite:2]] [[cite:5]]." }] });
    expect(applyAiProposal(target, { command: "rewrite", reply, target: recorded, segments: reply.segments, user: null, now })).toBe("applied");
    const content = blocks(target)[0].content!;
    const deleted = content.filter((node) => markNames(node).includes("deletion"));
    expect(deleted.map((node) => node.text ?? node.type)).toEqual(["Paid", "evidenceCite", " and late", "evidenceCite", "."]);
    const inserted = content.filter((node) => markNames(node).includes("insertion"));
    expect(inserted.map((node) => node.text ?? node.attrs?.evidenceId)).toEqual(["Late ", "ev-ABC-2", " twice  .", " ", "ev-ABC-1"]);
    const newIds = inserted.filter((node) => node.type === "evidenceCite").map((node) => node.attrs?.id);
    expect(newIds).not.toContain("c1");
    expect(newIds).not.toContain("c2");
    expect(content[content.length - 1].text).toBe(" Tail");
    const [change] = trackedChangeList(target.state.doc);
    expect(change).toMatchObject({ authorId: "u-me", author: "Me", origin: "AI", kind: "deletion" });
  });

  it("footnotes the selection with its record citations folded into the text", () => {
    const target = open([paragraph("The tenant paid late.", { blockId: "p1" })]);
    select(target, "The", "late.");
    const recorded = aiTarget(target.state);
    const reply = readAiReply({
      actionId: "ais-9",
      command: "footnote",
      proposes: true,
      segments: [
        { text: "See the ledger.", citations: [{ kind: "EVIDENCE", id: "ev-1", page: 3 }, { kind: "EVIDENCE", id: "ev-2" }] },
        { text: "Uncited." },
      ],
      evidence: { "ev-1": snapshot("ABC-1"), "ev-2": snapshot("ABC-2") },
    });
    expect(applyAiProposal(target, { command: "footnote", reply, target: recorded, segments: reply.segments, user: testUser, now })).toBe("applied");
    const content = blocks(target)[0].content!;
    expect(content.map((node) => node.type)).toEqual(["text", "footnote"]);
    expect(content[1].attrs).toMatchObject({ text: "See the ledger (ABC-1 at 3; ABC-2). Uncited.", origin: "AI" });
    expect(aiSuggestionGroups(target.state.doc)[0]).toMatchObject({ actionId: "ais-9", text: "[footnote]" });
  });

  it.each([
    ["the text was edited", (target: Editor) => target.view.dispatch(target.state.tr.insertText("X", 2))],
    ["the document got shorter than the selection", (target: Editor) => target.view.dispatch(target.state.tr.delete(1, target.state.doc.content.size - 1).setMeta(skipTracking, true))],
  ])("refuses a replacement when %s", (_name, change) => {
    const target = open([paragraph("Rent was paid.", { blockId: "p1" })]);
    select(target, "Rent", "paid.");
    const recorded = aiTarget(target.state);
    change(target);
    const before = target.getJSON();
    const reply = readAiReply({ actionId: "a", command: "concise", proposes: true, segments: [{ text: "Paid." }] });
    expect(applyAiProposal(target, { command: "concise", reply, target: recorded, segments: reply.segments, user: testUser })).toBe("stale");
    expect(target.getJSON()).toEqual(before);
  });

  it("drafts at the recorded place when the cursor's block is gone, and enters nothing without passages", () => {
    const target = open([paragraph("One.", { blockId: "p1" }), paragraph("Two.", { blockId: "p2" })]);
    select(target, "One", "One");
    const recorded = aiTarget(target.state);
    const reply = readAiReply({ actionId: "a", command: "draft", proposes: true, segments: [{ text: "New." }] });
    expect(applyAiProposal(target, { command: "draft", reply, target: recorded, segments: [], user: testUser })).toBe("empty");
    target.view.dispatch(target.state.tr.setNodeAttribute(0, "blockId", "p-renamed"));
    expect(applyAiProposal(target, { command: "draft", reply, target: recorded, segments: reply.segments, user: testUser })).toBe("applied");
    expect(blocks(target).map((block) => block.content?.[0]?.text)).toEqual(["One.", "New.", "Two."]);
  });
});
