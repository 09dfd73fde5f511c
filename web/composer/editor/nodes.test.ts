import { afterEach, describe, expect, it } from "vitest";
import type { Editor } from "@tiptap/core";
import type { DocNode } from "../document";
import { checkedContent } from "./content";
import { blocks, paragraph, press, testEditor, text } from "./testing";

let editor: Editor | null = null;
function open(content: DocNode[]): Editor {
  editor = testEditor(content);
  return editor;
}
afterEach(() => {
  editor?.destroy();
  editor = null;
});

const snapshot = { code: "PX-7", title: "Lease", bates: { begin: "ACME000001" } };

describe("HTML forms", () => {
  it.each<[string, DocNode, string]>([
    ["a page break", { type: "pageBreak", attrs: { blockId: "b1" } }, '<div data-block-id="b1" data-page-break="" class="composer-page-break" contenteditable="false"><span>Page break</span></div>'],
    ["a numbered, indented paragraph", paragraph("One", { blockId: "b1", numbered: true, indent: 2 }), '<p data-block-id="b1" data-numbered="true" data-indent="2">One</p>'],
    ["a plain paragraph", paragraph("One", { blockId: "b1", numbered: false, indent: 0 }), '<p data-block-id="b1">One</p>'],
    ["the contents", { type: "tableOfContents", attrs: { blockId: "b1" } }, '<div data-block-id="b1" data-toc=""></div>'],
    ["the authorities", { type: "tableOfAuthorities", attrs: { blockId: "b1" } }, '<div data-block-id="b1" data-toa=""></div>'],
    ["a caption", { type: "caption", attrs: { blockId: "b1", overrides: { judge: "Hon. R. Vale" } } }, '<div data-block-id="b1" data-overrides="{&quot;judge&quot;:&quot;Hon. R. Vale&quot;}" data-caption=""></div>'],
  ])("writes %s", (_name, node, html) => {
    expect(open([node]).getHTML()).toBe(html);
  });

  it("carries every citation attribute through a copy, objects as JSON", () => {
    const cite = { type: "evidenceCite", attrs: { id: "c1", evidenceId: "e1", page: 4, pinCite: "¶ 3", quote: "so", snapshot, origin: "AI" } } as const;
    const authority = {
      type: "authorityCite",
      attrs: { id: "a1", authorityId: "au1", opinionId: "op1", paragraph: 12, pin: "45", quote: null, parenthetical: "holding", signal: "see", name: "Vale", snapshot: { title: "Vale v. Quill" }, form: "short", origin: "HUMAN" },
    } as const;
    const note = { type: "footnote", attrs: { id: "f1", evidenceId: null, page: null, pinCite: null, quote: null, snapshot: null, origin: null, text: "See record." } } as const;
    const source = open([{ type: "paragraph", attrs: { blockId: "b1" }, content: [text("A "), cite, authority, note] }]);
    const html = source.getHTML();
    expect(html).not.toContain("[object Object]");
    const copy = testEditor([paragraph("")]);
    copy.commands.setContent(html);
    const inline = blocks(copy)[0].content ?? [];
    expect(inline.slice(1)).toEqual([cite, authority, note]);
    copy.destroy();
  });
});

describe("pasted HTML", () => {
  it("reads malformed attributes as their defaults", () => {
    const target = open([paragraph("Start", { blockId: "b1" })]);
    target.commands.setTextSelection(6);
    target.view.pasteHTML(
      '<p><span data-evidence-cite="" data-id="c9" data-snapshot="{not json" data-page="2.5" data-origin="ROBOT">x</span>' +
        '<span data-authority-cite="" data-id="a9" data-snapshot="[1,2]" data-form="sideways" data-paragraph="many">y</span>' +
        '<sup data-footnote="" data-id="f9" data-snapshot="&quot;text&quot;"></sup></p>' +
        '<div data-signature="" data-overrides="{&quot;name&quot;:7}" data-variant="tiny" data-dated="maybe"></div>',
    );
    const json = target.getJSON();
    const atoms: Record<string, Record<string, unknown>> = {};
    const walk = (node: DocNode) => {
      if (node.attrs && node.type !== "paragraph" && node.type !== "doc") atoms[node.type] = node.attrs;
      node.content?.forEach(walk);
    };
    walk(json as DocNode);
    expect(atoms.evidenceCite).toMatchObject({ snapshot: null, page: null, origin: "HUMAN" });
    expect(atoms.authorityCite).toMatchObject({ snapshot: null, form: "auto", paragraph: null });
    expect(atoms.footnote).toMatchObject({ snapshot: null, text: "" });
    expect(atoms.signatureBlock).toMatchObject({ overrides: {}, variant: "full", dated: true });
  });

  it("gives a pasted copy of a block, footnote or citation a fresh id and keeps the first", () => {
    const target = open([
      { type: "paragraph", attrs: { blockId: "b1" }, content: [text("Held"), { type: "footnote", attrs: { id: "f1", text: "n" } }] },
      paragraph("End", { blockId: "b2" }),
    ]);
    target.commands.setTextSelection(target.state.doc.content.size - 1);
    target.view.pasteHTML('<p data-block-id="b1">Copy<sup data-footnote="" data-id="f1" data-text="n"></sup></p><p data-block-id="b1">Again</p>');
    const top = blocks(target);
    const ids = top.map((block) => block.attrs?.blockId);
    expect(ids[0]).toBe("b1");
    expect(new Set(ids).size).toBe(ids.length);
    expect(ids.every((id) => typeof id === "string" && /^b[0-9a-z]{14}$|^b[12]$/.test(id))).toBe(true);
    const footnoteIds: unknown[] = [];
    const walk = (node: DocNode) => {
      if (node.type === "footnote") footnoteIds.push(node.attrs?.id);
      node.content?.forEach(walk);
    };
    top.forEach(walk);
    expect(footnoteIds[0]).toBe("f1");
    expect(footnoteIds).toHaveLength(2);
    expect(footnoteIds[1]).not.toBe("f1");
  });

  it("keeps only web and mail links", () => {
    const target = open([paragraph("", { blockId: "b1" })]);
    target.view.pasteHTML('<p><a href="javascript:alert(1)">bad</a> <a href="https://court.example/rule">good</a> <a href="file:///etc/passwd">file</a></p>');
    const links = (blocks(target)[0].content ?? []).flatMap((node) => node.marks ?? []).filter((mark) => mark.type === "link");
    expect(links.map((mark) => mark.attrs?.href)).toEqual(["https://court.example/rule"]);
  });
});

describe("block identity", () => {
  it("gives the second half of a split paragraph a fresh id", () => {
    const target = open([paragraph("OneTwo", { blockId: "b1" })]);
    target.commands.setTextSelection(4);
    target.commands.splitBlock();
    const [first, second] = blocks(target);
    expect(first.attrs?.blockId).toBe("b1");
    expect(second.attrs?.blockId).toMatch(/^b[0-9a-z]{14}$/);
  });

  it("still repairs an id repeated after changes that left every id alone", () => {
    const target = open([paragraph("One", { blockId: "b1" }), paragraph("Two", { blockId: "b2" }), paragraph("Three", { blockId: "b3" })]);
    // Typing twice: the second change is read from what the first left.
    target.commands.insertContentAt(2, "x");
    target.commands.insertContentAt(3, "y");
    expect(blocks(target).map((block) => block.attrs?.blockId)).toEqual(["b1", "b2", "b3"]);
    // One block takes another's id, and one loses its own.
    target.view.dispatch(target.state.tr.setNodeAttribute(target.state.doc.child(0).nodeSize, "blockId", "b1"));
    let ids = blocks(target).map((block) => block.attrs?.blockId);
    expect(ids[0]).toBe("b1");
    expect(ids[1]).toMatch(/^b[0-9a-z]{14}$/);
    target.commands.insertContentAt(2, "z");
    const lastAt = target.state.doc.content.size - target.state.doc.lastChild!.nodeSize;
    target.view.dispatch(target.state.tr.setNodeAttribute(lastAt, "blockId", null));
    ids = blocks(target).map((block) => block.attrs?.blockId);
    expect(ids[2]).toMatch(/^b[0-9a-z]{14}$/);
    expect(new Set(ids).size).toBe(3);
  });

  it("leaves nested paragraphs without ids", () => {
    const target = open([{ type: "blockquote", attrs: { blockId: "q1" }, content: [paragraph("Quoted")] }]);
    target.commands.insertContentAt(2, "More ");
    expect(blocks(target)[0].content?.[0].attrs?.blockId).toBeNull();
  });
});

describe("stored content", () => {
  it("refuses what the reader or the schema does not accept, whole", () => {
    for (const stored of [
      { type: "doc", content: [{ type: "mystery", content: [] }] },
      { type: "doc", content: [{ type: "text", text: "loose" }] },
      "<p>html</p>",
    ]) {
      expect(() => checkedContent(stored), JSON.stringify(stored)).toThrow(expect.objectContaining({ code: "bad_document" }));
    }
  });

  it("drops links that are not web or mail addresses, keeping their text", () => {
    const stored = {
      type: "doc",
      content: [paragraph("", { blockId: "b1" }), { type: "paragraph", content: [text("x", [{ type: "link", attrs: { href: "javascript:evil()" } }, { type: "bold" }]), text("y", [{ type: "link", attrs: { href: "mailto:a@b.example" } }])] }],
    };
    const doc = checkedContent(stored);
    expect(doc.content[1].content).toEqual([text("x", [{ type: "bold" }]), text("y", [{ type: "link", attrs: { href: "mailto:a@b.example" } }])]);
  });

  it("never follows a link on a click, editable or not", () => {
    const target = open([{ type: "paragraph", content: [text("rule", [{ type: "link", attrs: { href: "https://court.example/rule" } }])] }]);
    for (const editable of [true, false]) {
      target.setEditable(editable);
      const click = new MouseEvent("click", { bubbles: true, cancelable: true });
      target.view.dom.querySelector("a")!.dispatchEvent(click);
      expect(click.defaultPrevented, `editable ${editable}`).toBe(true);
    }
  });

  it("never writes an unsafe href, even from content that skipped the check", () => {
    const target = open([{ type: "paragraph", content: [text("x", [{ type: "link", attrs: { href: "javascript:evil()" } }])] }]);
    expect(target.getHTML()).not.toContain("javascript");
  });
});

describe("commands and keys", () => {
  it.each<[string, DocNode[], number, string[], number[]]>([
    ["a fifth Tab stops at 4", [paragraph("Text", { indent: 3 })], 1, ["Tab", "Tab"], [4]],
    ["Shift-Tab stops at 0", [paragraph("Text", { indent: 1 })], 1, ["Shift-Tab", "Shift-Tab"], [0]],
    ["Tab in a quote leaves the indent", [{ type: "blockquote", content: [paragraph("Quoted")] }, paragraph("After")], 2, ["Tab"], [0, 0]],
  ])("%s", (_name, content, position, keys, indents) => {
    const target = open(content);
    target.commands.setTextSelection(position + 1);
    for (const key of keys) press(target, "Tab", { shift: key === "Shift-Tab" });
    const paragraphs: number[] = [];
    target.state.doc.descendants((node) => {
      if (node.type.name === "paragraph") paragraphs.push(node.attrs.indent);
    });
    expect(paragraphs).toEqual(indents);
  });

  it("indents every paragraph in the selection", () => {
    const target = open([paragraph("One"), paragraph("Two", { indent: 4 }), paragraph("Three")]);
    target.commands.setTextSelection({ from: 2, to: target.state.doc.content.size - 2 });
    press(target, "Tab");
    expect(blocks(target).map((block) => block.attrs?.indent)).toEqual([1, 4, 1]);
  });

  it("lets Tab in a list item nest the item, not indent the paragraph", () => {
    const item = (value: string): DocNode => ({ type: "listItem", content: [paragraph(value)] });
    const target = open([{ type: "bulletList", content: [item("One"), item("Two")] }]);
    target.commands.setTextSelection(10);
    press(target, "Tab");
    const list = blocks(target)[0];
    expect(list.content).toHaveLength(1);
    expect(list.content?.[0].content?.[1].type).toBe("bulletList");
    expect(list.content?.[0].content?.[1].content?.[0].content?.[0].attrs?.indent).toBe(0);
  });

  it("toggleNumbered makes a heading a numbered paragraph, then takes the number away", () => {
    const target = open([{ type: "heading", attrs: { blockId: "h1", level: 2 }, content: [text("Facts")] }]);
    target.commands.setTextSelection(2);
    press(target, "n", { ctrl: true, alt: true });
    expect(blocks(target)[0]).toMatchObject({ type: "paragraph", attrs: { blockId: "h1", numbered: true } });
    target.commands.toggleNumbered();
    expect(blocks(target)[0]).toMatchObject({ type: "paragraph", attrs: { numbered: false } });
  });

  it("inserts page breaks, footnotes and the brief tables, each block followed by a paragraph", () => {
    const target = open([paragraph("Text")]);
    target.commands.setTextSelection(5);
    press(target, "Enter", { ctrl: true });
    expect(blocks(target).map((block) => block.type)).toEqual(["paragraph", "pageBreak", "paragraph"]);
    target.commands.insertTableOfContents();
    target.commands.insertTableOfAuthorities();
    expect(blocks(target).map((block) => block.type)).toEqual(["paragraph", "pageBreak", "tableOfContents", "tableOfAuthorities", "paragraph"]);
    target.commands.setTextSelection(3);
    press(target, "f", { ctrl: true, alt: true });
    const note = blocks(target)[0].content?.find((node) => node.type === "footnote");
    expect(note?.attrs).toMatchObject({ text: "", evidenceId: null });
    expect(note?.attrs?.id).toMatch(/^b[0-9a-z]{14}$/);
  });
});
