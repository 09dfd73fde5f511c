import { act, cleanup, fireEvent, render, screen } from "@testing-library/react";
import type { Editor } from "@tiptap/core";
import { EditorContent } from "@tiptap/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { EvidenceNow } from "../cite";
import type { ComposerDoc, DocNode } from "../document";
import { ComposerContext, type ComposerContextValue } from "./context";
import { ComposerEditorContent } from "./viewHost";
import { trackedChangeList } from "./tracking";
import { blocks, composerTestContext, paragraph, testEditor, text } from "./testing";

let editor: Editor | null = null;
afterEach(() => {
  cleanup();
  editor?.destroy();
  editor = null;
});

/** Mounts the editor in a window's context; node views draw on the turn after mounting. */
async function paper(content: DocNode[], changes: Partial<ComposerContextValue> = {}, tracking = false) {
  editor = testEditor(content, { tracking: () => tracking });
  const context = composerTestContext({ openEvidence: vi.fn(), openAuthority: vi.fn(), ...changes });
  const view = render(
    <ComposerContext.Provider value={context}>
      <EditorContent editor={editor} />
    </ComposerContext.Provider>,
  );
  await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
  return { editor, view, context };
}

const snapshot = { code: "DOC-7", title: "Lease agreement", batesBegin: "ACME000101", batesEnd: "ACME000110", privilege: "NON_PRIVILEGED", confidentiality: null, date: null };
const present = (state: EvidenceNow["state"], extra: Partial<EvidenceNow> = {}): EvidenceNow => ({ ...snapshot, state, ...extra });
const cite = (attrs: Record<string, unknown>): DocNode => ({ type: "evidenceCite", attrs: { id: "c1", evidenceId: "e1", snapshot, page: 3, ...attrs } });
const para = (...content: DocNode[]): DocNode => ({ type: "paragraph", attrs: { blockId: "p1" }, content: [text("See "), ...content] });
const shown = (selector: string) => [...document.querySelectorAll<HTMLElement>(selector)];

describe("EvidenceCiteView", async () => {
  it.each<[string, Record<string, unknown>, Partial<ComposerContextValue>, string, string | undefined, string]>([
    ["an exhibit by its label", {}, { exhibits: { e1: "4" } }, "(Ex. 4 at 3)", undefined, "Lease agreement"],
    ["a record citation by its Bates page", {}, { evidenceNow: { e1: present("present") } }, "(ACME000103)", undefined, "Lease agreement"],
    ["a restricted item, hidden", {}, { evidenceNow: { e1: present("restricted") }, exhibits: { e1: "4" } }, "[restricted source]", undefined, "Lease agreement"],
    ["a deleted item, flagged high", {}, { evidenceNow: { e1: present("deleted") } }, "(ACME000103)", "high", "The cited document is no longer in the vault."],
    ["a citation without a snapshot", { snapshot: null, evidenceId: null }, {}, "[citation]", undefined, "Citation"],
  ])("draws %s", async (_name, attrs, context, label, drift, tooltip) => {
    await paper([para(cite(attrs))], context);
    const [element] = shown(".composer-cite");
    expect(element.textContent).toBe(label);
    expect(element.dataset.drift).toBe(drift);
    expect(element.title).toBe(tooltip);
  });

  it("opens the cited item with edits while editable, and never a restricted one", async () => {
    const { context } = await paper([para(cite({ origin: "AI" }))]);
    const [element] = shown(".composer-cite");
    expect(element.dataset.origin).toBe("ai");
    fireEvent.keyDown(element, { key: "Enter" });
    expect(context.openEvidence).toHaveBeenCalledWith(expect.objectContaining({ evidenceId: "e1", kind: "cite", update: expect.any(Function), remove: expect.any(Function) }));
    cleanup();
    editor?.destroy();
    const hidden = await paper([para(cite({}))], { evidenceNow: { e1: present("restricted") } });
    fireEvent.click(shown(".composer-cite")[0]);
    expect(hidden.context.openEvidence).not.toHaveBeenCalled();
  });
});

describe("FootnoteView", async () => {
  const note = (id: string, value: string): DocNode => ({ type: "footnote", attrs: { id, text: value } });

  it("numbers footnotes in order and renumbers at once when one goes", async () => {
    const { editor: target } = await paper([para(note("f1", "One"), note("f2", "Two"), text(" and "), note("f3", "Three"))]);
    expect(shown(".composer-footnote").map((element) => [element.textContent, element.title])).toEqual([
      ["1", "One"],
      ["2", "Two"],
      ["3", "Three"],
    ]);
    act(() => {
      target.commands.deleteRange({ from: 6, to: 7 });
    });
    expect(shown(".composer-footnote").map((element) => element.textContent)).toEqual(["1", "2"]);
    expect(shown(".composer-footnote")[1].title).toBe("Three");
  });

  it("asks for the text of a new footnote and stores it trimmed, untracked", async () => {
    const { editor: target } = await paper([paragraph("Text", { blockId: "p1" })], {}, true);
    act(() => {
      target.commands.setTextSelection(5);
      target.commands.insertFootnote();
    });
    const area = await screen.findByPlaceholderText("Footnote text");
    expect(screen.getByRole("dialog", { name: "Footnote 1" })).toBeTruthy();
    const before = trackedChangeList(target.state.doc).length;
    const space = new KeyboardEvent("keydown", { key: " ", bubbles: true, cancelable: true });
    area.dispatchEvent(space);
    expect(space.defaultPrevented).toBe(false);
    fireEvent.change(area, { target: { value: "  See the lease.  " } });
    fireEvent.click(screen.getByRole("button", { name: "Save footnote" }));
    const inserted = blocks(target)[0].content?.find((node) => node.type === "footnote");
    expect(inserted?.attrs?.text).toBe("See the lease.");
    expect(trackedChangeList(target.state.doc)).toHaveLength(before);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("shows a read-only note without edit buttons, and an evidence footnote opens its item", async () => {
    const { context } = await paper([para(note("f1", "Plain"), { type: "footnote", attrs: { id: "f2", evidenceId: "e1", snapshot, page: 2, text: "" } })], { editable: false, exhibits: { e1: "B" } });
    const [plain, evidence] = shown(".composer-footnote");
    expect(evidence.title).toBe("Ex. B (Lease agreement), at 2.");
    fireEvent.click(evidence);
    expect(context.openEvidence).toHaveBeenCalledWith(expect.objectContaining({ kind: "footnote", evidenceId: "e1" }));
    expect(context.openEvidence).toHaveBeenCalledWith(expect.not.objectContaining({ update: expect.anything() }));
    fireEvent.keyDown(plain, { key: " " });
    expect((screen.getByPlaceholderText("Footnote text") as HTMLTextAreaElement).readOnly).toBe(true);
    expect(screen.queryByRole("button", { name: "Save footnote" })).toBeNull();
    expect(screen.queryByRole("button", { name: "Remove footnote" })).toBeNull();
  });

  it.each<[string, (target: Editor) => void, string[]]>([
    ["typing before the notes", (target) => target.chain().setTextSelection(2).insertContent("More ").run(), ["One", "Two", "Three"]],
    ["a note inserted before them", (target) => target.chain().setTextSelection(2).insertContent({ type: "footnote", attrs: { id: "f0", text: "Zero" } }).run(), ["Zero", "One", "Two", "Three"]],
    ["a pasted paragraph holding a note", (target) => target.commands.insertContentAt(0, para(note("f9", "Nine"))), ["Nine", "One", "Two", "Three"]],
    ["a range with a note deleted and undone", (target) => { target.commands.deleteRange({ from: 6, to: 8 }); target.commands.undo(); }, ["One", "Two", "Three"]],
  ])("keeps the numbers in document order after %s", async (_name, edit, notes) => {
    const { editor: target } = await paper([para(note("f1", "One"), note("f2", "Two"), text(" and "), note("f3", "Three"))]);
    act(() => edit(target));
    const drawn = shown(".composer-footnote");
    expect(drawn.map((element) => element.title)).toEqual(notes);
    expect(drawn.map((element) => element.textContent)).toEqual(notes.map((_note, index) => String(index + 1)));
  });

  it("asks for a new note's text in a paper that had no note or citation while it became editable", async () => {
    editor = testEditor([paragraph("Text", { blockId: "p1" })]);
    const target = editor;
    const inWindow = (editable: boolean) => (
      <ComposerContext.Provider value={composerTestContext({ editable })}>
        <ComposerEditorContent editor={target} />
      </ComposerContext.Provider>
    );
    const view = render(inWindow(false));
    await act(() => new Promise((resolve) => setTimeout(resolve, 0)));
    view.rerender(inWindow(true));
    act(() => {
      target.commands.setTextSelection(5);
      target.commands.insertFootnote();
    });
    expect(await screen.findByRole("dialog", { name: "Footnote 1" })).toBeTruthy();
  });

  it("opens no dialog for the empty notes of a paper as it opens", async () => {
    await paper([para(note("f1", ""))]);
    expect(shown(".composer-footnote")[0].className).toContain("composer-missing");
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("marks an empty footnote as missing", async () => {
    await paper([para(note("f1", ""))], { editable: false });
    expect(shown(".composer-footnote")[0].className).toContain("composer-missing");
    expect(shown(".composer-footnote")[0].title).toBe("Empty footnote");
  });
});

const caseSnapshot = {
  title: "Harrow Freight LLC v. Keefe Logistics, Inc.",
  shortTitle: "Harrow Freight",
  courtId: "ca10",
  decidedAt: "1997-03-04",
  courtCitation: "10th Cir.",
  citations: [{ volume: "110", reporter: "F.3d", page: "1021", type: 1 }],
  code: null,
};
const authority = (attrs: Record<string, unknown>): DocNode => ({ type: "authorityCite", attrs: { id: "a1", authorityId: "au1", snapshot: caseSnapshot, ...attrs } });

describe("the window's context", () => {
  it("redraws the citations when it changes, and only them", async () => {
    const { view, context } = await paper([para(cite({}), text(" and "), authority({}))], { evidenceNow: { e1: present("present") } });
    const [record] = shown(".composer-cite");
    const [law] = shown(".composer-authority");
    expect(record.textContent).toBe("(ACME000103)");
    const lawText = law.textContent;
    view.rerender(
      <ComposerContext.Provider value={{ ...context, exhibits: { e1: "4" }, citeForms: { a1: "id" } }}>
        <EditorContent editor={editor} />
      </ComposerContext.Provider>,
    );
    expect(shown(".composer-cite")[0]).toBe(record);
    expect(record.textContent).toBe("(Ex. 4 at 3)");
    expect(law.textContent).toBe("Id.");
    expect(lawText).not.toBe("Id.");
  });
});

describe("a paper loaded once the content is mounted", () => {
  const mountWith = (document: ComposerDoc, onContentError = vi.fn()) => {
    editor = testEditor([paragraph("")]);
    const updates = vi.fn();
    editor.on("update", updates);
    render(
      <ComposerContext.Provider value={composerTestContext()}>
        <ComposerEditorContent editor={editor} document={document} onContentError={onContentError} />
      </ComposerContext.Provider>,
    );
    return { editor, updates, onContentError };
  };

  it("is the document as if made with it: drawn, caret at the first text, no change and nothing to undo", () => {
    const { editor: target, updates } = mountWith({ type: "doc", content: [{ type: "pageBreak" }, para(cite({}), text(" end"))] });
    expect(blocks(target).map((block) => block.type)).toEqual(["pageBreak", "paragraph"]);
    expect(shown(".composer-cite")).toHaveLength(1);
    expect(target.state.selection.from).toBe(2);
    expect(target.can().undo()).toBe(false);
    expect(updates).not.toHaveBeenCalled();
  });

  it("leaves the editor empty and says so when the schema refuses the paper", () => {
    const { editor: target, onContentError } = mountWith({ type: "doc", content: [{ type: "text", text: "bare" }] } as ComposerDoc);
    expect(onContentError).toHaveBeenCalledOnce();
    expect(target.state.doc.textContent).toBe("");
  });
});

describe("AuthorityCiteView", async () => {
  it("prints the case name in italics behind its signal and opens the authority", async () => {
    const { context } = await paper([para(authority({ signal: "See", pin: "1024" }))]);
    const [element] = shown(".composer-authority");
    expect(element.textContent).toMatch(/^See Harrow Freight LLC v\. Keefe Logistics, Inc\., 110 F\.3d 1021, 1024 \(10th Cir\. 1997\)/);
    expect([...element.querySelectorAll("em")].map((node) => node.textContent)).toEqual(["See", "Harrow Freight LLC v. Keefe Logistics, Inc."]);
    expect(element.dataset.missing).toBeUndefined();
    fireEvent.click(element);
    expect(context.openAuthority).toHaveBeenCalledWith({ attrs: expect.objectContaining({ authorityId: "au1" }) });
  });

  it("follows the document's form for auto, flags what is missing, and has a placeholder without a snapshot", async () => {
    await paper([para(authority({}), authority({ id: "a2", snapshot: { ...caseSnapshot, decidedAt: null } }), authority({ id: "a3", snapshot: null }))], { citeForms: { a1: "id" } });
    const [auto, undated, bare] = shown(".composer-authority");
    expect(auto.textContent).toBe("Id.");
    expect(undated.dataset.missing).toBe("");
    expect(undated.title).toMatch(/^Check before filing: .*date/);
    expect(bare.textContent).toBe("[case citation]");
  });
});

describe("brief tables", async () => {
  const heading = (blockId: string, value: string, level = 1): DocNode => ({ type: "heading", attrs: { blockId, level }, content: [text(value)] });

  it("lists the headings after the last table and follows edits", async () => {
    const { editor: target } = await paper([heading("h0", "Before"), { type: "tableOfContents", attrs: { blockId: "toc" } }, heading("h1", "Argument"), heading("h2", "Standard", 2)]);
    const table = () => document.querySelector("[data-toc]")!;
    expect(table().querySelector(".composer-brief-title")?.textContent).toBe("TABLE OF CONTENTS");
    expect([...table().querySelectorAll(".composer-brief-text")].map((node) => node.textContent)).toEqual(["Argument", "Standard"]);
    expect([...table().querySelectorAll<HTMLElement>(".composer-brief-row")].map((row) => row.style.paddingLeft)).toEqual(["", "1.5em"]);
    expect(table().querySelector(".composer-brief-page")?.textContent).toBe("—");
    act(() => {
      target.commands.insertContentAt(target.state.doc.content.size, { type: "heading", attrs: { level: 1 }, content: [text("Conclusion")] });
    });
    expect([...table().querySelectorAll(".composer-brief-text")].map((node) => node.textContent)).toEqual(["Argument", "Standard", "Conclusion"]);
  });

  it("groups the authorities with their counts, or says there is nothing", async () => {
    await paper([{ type: "tableOfContents", attrs: { blockId: "toc" } }, { type: "tableOfAuthorities", attrs: { blockId: "toa" } }, para(authority({}), authority({ id: "a2" }))]);
    const [authorities, contents] = [document.querySelector("[data-toa]")!, document.querySelector("[data-toc]")!];
    expect(authorities.querySelector(".composer-brief-group-label")?.textContent).toBe("Cases");
    expect(authorities.querySelector(".composer-brief-text em")?.textContent).toBe("Harrow Freight LLC v. Keefe Logistics, Inc.");
    expect(authorities.querySelector(".composer-brief-page")?.textContent).toBe("2 cites");
    expect(contents.querySelector(".composer-brief-empty")?.textContent).toBe("Nothing to list yet");
  });
});
