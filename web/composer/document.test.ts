import { describe, expect, it } from "vitest";
import {
  authorityCiteList,
  bracketPlaceholders,
  citeFormInputs,
  documentBlocks,
  documentProblem,
  evidenceCiteList,
  footnoteList,
  newBlockId,
  nodeText,
  readStoredDocument,
  trackedChangeCount,
  wordCount,
  type DocNode,
  type Mark,
} from "./document";

const text = (value: string, marks?: Mark[]): DocNode => ({ type: "text", text: value, ...(marks ? { marks } : {}) });
const para = (value: string, attrs: Record<string, unknown> = {}): DocNode => ({ type: "paragraph", attrs, content: value ? [text(value)] : [] });
const heading = (value: string, level?: number): DocNode => ({ type: "heading", attrs: level ? { level } : {}, content: value ? [text(value)] : [] });
const doc = (...content: DocNode[]): DocNode => ({ type: "doc", content });
const ins = (authorId: string): Mark => ({ type: "insertion", attrs: { authorId } });
const del = (authorId: string): Mark => ({ type: "deletion", attrs: { authorId } });

describe("block ids", () => {
  it("makes 'b' and 14 base-36 characters from nine random bytes", () => {
    const id = newBlockId((bytes) => bytes.set([0, 35, 36, 255, 1, 2, 3, 4, 5]));
    // 0 -> "00", 35 -> "0z", 36 -> "10", 255 -> "73", 1..5 -> "01".."05", cut to 14.
    expect(id).toBe("b000z1073010203");
    expect(id).toHaveLength(15);
    for (let i = 0; i < 20; i += 1) expect(newBlockId()).toMatch(/^b[0-9a-z]{14}$/);
  });
});

describe("text and words", () => {
  it.each([
    ["a hard break is a line feed", { type: "paragraph", content: [text("A"), { type: "hardBreak" }, text("B")] }, "A\nB"],
    ["list items go on lines", { type: "bulletList", content: [{ type: "listItem", content: [para("one")] }, { type: "listItem", content: [para("two")] }] }, "one\ntwo"],
    ["a footnote and a citation give nothing", { type: "paragraph", content: [text("x"), { type: "footnote", attrs: { text: "note" } }, { type: "evidenceCite", attrs: { id: "c" } }] }, "x"],
    ["deleted text is kept", { type: "paragraph", content: [text("kept ", [del("u1")]), text("new")] }, "kept new"],
    ["a table row's cells go on lines", { type: "table", content: [{ type: "tableRow", content: [{ type: "tableCell", content: [para("a")] }, { type: "tableCell", content: [para("b")] }] }] }, "a\nb"],
  ] as [string, DocNode, string][])("%s", (_name, node, expected) => {
    expect(nodeText(node)).toBe(expected);
  });

  it("counts words per text node, deletions included", () => {
    expect(wordCount(doc({ type: "paragraph", content: [text("two words "), text("spl", [{ type: "bold" }]), text("it"), text("  gone  ", [del("u")])] }))).toBe(5);
    expect(wordCount(doc())).toBe(0);
  });
});

describe("the block outline", () => {
  it("numbers numbered paragraphs and carries the last non-empty heading", () => {
    const rows = documentBlocks(
      doc(
        para("Intro", { blockId: "b1" }),
        heading("Facts", 2),
        para("One", { numbered: true }),
        para(""),
        para("Two", { numbered: true }),
        heading(""),
        para("Plain", { numbered: "yes" }),
        heading("Law"),
      ),
    );
    expect(rows.map((row) => [row.kind, row.number, row.section, row.level])).toEqual([
      ["paragraph", null, null, null],
      ["heading", null, "Facts", 2],
      ["numbered", "1", "Facts", null],
      ["paragraph", null, "Facts", null],
      ["numbered", "2", "Facts", null],
      ["heading", null, "", 1],
      ["paragraph", null, "Facts", null],
      ["heading", null, "Law", 1],
    ]);
    expect(rows[0]).toMatchObject({ blockId: "b1", ordinal: 0, text: "Intro" });
    expect(rows[1].blockId).toBe("");
  });
});

describe("footnotes and placeholders", () => {
  it("lists footnotes depth first, deleted ones too, numbered by position", () => {
    const notes = footnoteList(
      doc(
        { type: "paragraph", content: [{ type: "footnote", attrs: { id: "f1", text: "First" } }] },
        { type: "blockquote", content: [{ type: "paragraph", content: [{ type: "footnote", marks: [del("u")], attrs: { id: "f2" } }] }] },
      ),
    );
    expect(notes).toEqual([
      { id: "f1", text: "First", number: 1 },
      { id: "f2", text: "", number: 2 },
    ]);
  });

  it.each([
    [2, false],
    [3, true],
    [160, true],
    [161, false],
  ])("a bracketed span of %i characters is a placeholder: %s", (length, found) => {
    const inner = "x".repeat(length);
    expect(bracketPlaceholders(doc(para(`Dated [${inner}] here`, { blockId: "b9" })))).toEqual(found ? [{ blockId: "b9", text: `[${inner}]` }] : []);
  });

  it("does not run a placeholder across a line break", () => {
    expect(bracketPlaceholders(doc({ type: "paragraph", content: [text("[ab"), { type: "hardBreak" }, text("cd] [date]")] }))).toEqual([{ blockId: null, text: "[date]" }]);
  });
});

describe("tracked-change runs", () => {
  it.each([
    ["two authors side by side", [text("a", [ins("u1")]), text("b", [ins("u2")])], 2],
    ["one author's run across two nodes", [text("a", [ins("u1")]), text("b", [ins("u1"), { type: "bold" }])], 1],
    ["deletion next to insertion, same author", [text("a", [del("u1")]), text("b", [ins("u1")])], 2],
    ["a plain node between", [text("a", [ins("u1")]), text("b"), text("c", [ins("u1")])], 2],
    ["a hard break between", [text("a", [ins("u1")]), { type: "hardBreak" } as DocNode, text("c", [ins("u1")])], 2],
  ] as [string, DocNode[], number][])("%s", (_name, inline, runs) => {
    expect(trackedChangeCount(doc({ type: "paragraph", content: inline }))).toBe(runs);
  });

  it("never joins runs across paragraphs", () => {
    expect(trackedChangeCount(doc({ type: "paragraph", content: [text("a", [ins("u1")])] }, { type: "paragraph", content: [text("b", [ins("u1")])] }))).toBe(2);
  });
});

describe("citations", () => {
  const cited = doc(
    {
      type: "paragraph",
      attrs: { blockId: "b1" },
      content: [
        { type: "authorityCite", attrs: { id: "a1", authorityId: "auth1", pin: "  12 ", name: " ", paragraph: 3, form: "short" } },
        { type: "evidenceCite", attrs: { id: "e1", evidenceId: "ev1", page: 4.7, pinCite: "p".repeat(90), quote: "", origin: "AI" } },
        { type: "evidenceCite", attrs: { evidenceId: "ev-no-id" } },
        { type: "footnote", attrs: { id: "f1", evidenceId: "ev2", page: Number.NaN } },
        { type: "footnote", attrs: { id: "f2", text: "a plain note" } },
        { type: "authorityCite", marks: [del("u1")], attrs: { id: "a2", authorityId: "auth1" } },
      ],
    },
    { type: "paragraph", attrs: { blockId: "" }, content: [{ type: "authorityCite", attrs: {} }] },
  );

  it("lists evidence citations and evidence footnotes that have an id", () => {
    expect(evidenceCiteList(cited)).toEqual([
      { linkId: "e1", blockId: "b1", kind: "cite", evidenceId: "ev1", page: 4, pinCite: "p".repeat(80), quote: null, snapshot: null, origin: "AI" },
      { linkId: "f1", blockId: "b1", kind: "footnote", evidenceId: "ev2", page: null, pinCite: null, quote: null, snapshot: null, origin: "HUMAN" },
    ]);
  });

  it("lists authority citations with trimmed texts, deleted ones too", () => {
    const links = authorityCiteList(cited);
    expect(links.map((link) => [link.linkId, link.blockId, link.pin, link.name, link.paragraph, link.form])).toEqual([
      ["a1", "b1", "12", null, 3, "short"],
      ["a2", "b1", null, null, null, null],
      ["", null, null, null, null, null],
    ]);
  });

  it("passes deleted citations over when numbering forms, and lets evidence break a chain", () => {
    expect(citeFormInputs(cited)).toEqual([
      { id: "a1", authorityId: "auth1", fixed: "short" },
      { id: "e1", authorityId: null, fixed: null },
      { id: "", authorityId: null, fixed: null },
      { id: "f1", authorityId: null, fixed: null },
      { id: "", authorityId: null, fixed: null },
    ]);
  });
});

describe("reading stored JSON", () => {
  it.each([
    ["not an object", "text"],
    ["not a document", { type: "paragraph" }],
    ["no content", { type: "doc" }],
    ["an unknown node deep down", doc({ type: "paragraph", content: [{ type: "codeBlock" } as unknown as DocNode] })],
    ["an unknown mark", doc({ type: "paragraph", content: [{ type: "text", text: "x", marks: [{ type: "highlight" } as unknown as Mark] }] })],
    ["text without text", doc({ type: "paragraph", content: [{ type: "text" }] })],
    ["content that is no list", { type: "doc", content: [{ type: "paragraph", content: "x" }] }],
    ["a document inside a block", doc({ type: "blockquote", content: [doc()] })],
  ])("fails on %s", (_name, value) => {
    expect(documentProblem(value)).not.toBeNull();
    expect(() => readStoredDocument(value)).toThrow();
    try {
      readStoredDocument(value);
    } catch (failure) {
      expect(failure).toMatchObject({ code: "bad_document", message: expect.stringMatching(/^Can’t open this document/) });
    }
  });

  it("opens a document whose nodes lack attributes", () => {
    const value = doc(para("x"), { type: "caption" }, { type: "signatureBlock", attrs: { variant: "short" } });
    expect(readStoredDocument(value)).toBe(value);
  });
});
