import { describe, expect, it } from "vitest";
import type { DocNode, Mark } from "../document";
import { composerToDocx } from "./composerToDocx";
import { Document, Packer, Paragraph, type ParagraphChild } from "docx";
import { strFromU8, unzipSync } from "fflate";
import { PreparedParagraph, documentXml, escapeXml, withXml, xmlOf } from "./documentXml";
import { doc, exportChecked, exportTime, paragraph, readDocx, text, textOf } from "./testing";

const at = "2026-03-02T10:15:00Z";
// A change's author and date as the paper holds them, which may be anything.
const change = (type: "insertion" | "deletion", author: unknown, date: unknown) => ({ type, attrs: { author, at: date } }) as unknown as Mark;
const insertion = (author: unknown = "Dana Okafor", date: unknown = at) => change("insertion", author, date);
const deletion = (author: unknown = "Jordan Lee", date: unknown = at) => change("deletion", author, date);

const smith = {
  title: "Smith & Sons v. O'Brien <Holdings>",
  shortTitle: "Smith",
  courtId: "ca10",
  decidedAt: "1997-05-02",
  courtCitation: "10th Cir.",
  citations: [{ volume: "123", reporter: "F.3d", page: "456", type: 1 }],
};
const record = { code: "EX-1", title: 'The "final" report', batesBegin: "AB-000100", batesEnd: "AB-000104", date: "2022-01-02" };

const cite = (id: string, marks: Mark[] = []): DocNode => ({ type: "authorityCite", attrs: { id, snapshot: smith, form: "auto", pin: "458" }, marks });
const cell = (type: "tableCell" | "tableHeader", content: DocNode[], attrs: Record<string, unknown> = {}): DocNode => ({ type, attrs, content });
const row = (...cells: DocNode[]): DocNode => ({ type: "tableRow", content: cells });
const item = (...content: DocNode[]): DocNode => ({ type: "listItem", content });
const heading = (value: string, level: number, attrs: Record<string, unknown> = {}): DocNode => ({
  type: "heading",
  attrs: { level, blockId: `h-${value}`, ...attrs },
  content: [text(value)],
});

// Every kind of node and mark the writer knows, each in a paper of its own,
// written by our main part and by the packer alone (exportChecked compares
// every part of the two files).
const papers: [string, DocNode[], Record<string, unknown>?][] = [
  [
    "paragraph alignments, indents and numbering",
    [
      paragraph("Left."),
      paragraph("Centred.", { textAlign: "center" }),
      paragraph("Right.", { textAlign: "right", indent: 2 }),
      paragraph("Justified.", { textAlign: "justify", indent: 9 }),
      paragraph("One.", { numbered: true }),
      paragraph("Two.", { numbered: true, textAlign: "center", indent: 1 }),
      { type: "blockquote", content: [paragraph("Quoted."), paragraph("Quoted and numbered.", { numbered: true })] },
      { type: "paragraph", attrs: {} },
    ],
  ],
  [
    "runs with each mark, alone and together, and links",
    [
      paragraph([
        text("bold ", { type: "bold" }),
        text("italic ", { type: "italic" }),
        text("underline ", { type: "underline" }),
        text("strike ", { type: "strike" }),
        text("all ", { type: "bold" }, { type: "italic" }, { type: "underline" }, { type: "strike" }),
        text("same "),
        text("run"),
        text("a link", { type: "link", attrs: { href: "https://example.com/a?b=1&c=2" } }),
        text(" mail", { type: "link", attrs: { href: "mailto:dana@example.com" } }, { type: "bold" }),
        text(" unsafe link", { type: "link", attrs: { href: "javascript:alert(1)" } }),
        text(" drafted", { type: "aiOrigin", attrs: { actionId: "a1", kind: "draft" } }),
        { type: "hardBreak" },
        text("after the break"),
      ]),
      heading("Heading one", 1),
      heading("Heading two with a link", 2),
      heading("Heading three", 3, { textAlign: "center" }),
    ],
  ],
  [
    "tracked insertions and deletions, by author, undated or misdated",
    [
      paragraph([
        text("kept "),
        text("inserted", insertion()),
        text(" deleted", { type: "bold" }, deletion()),
        text(" nobody's", insertion("  ")),
        text(" undated", deletion("Jordan Lee", "yesterday")),
        text(" <odd> & \"author\"", insertion('O\'Brien & <Co> "x"')),
        { type: "footnote", attrs: { text: "A tracked note." }, marks: [deletion()] },
        { type: "evidenceCite", attrs: { evidenceId: "ev1", snapshot: record, page: 2 }, marks: [insertion()] },
      ]),
      { type: "heading", attrs: { level: 2 }, content: [text("Inserted heading", insertion())] },
    ],
  ],
  [
    "footnotes of text and of the record, and citations",
    [
      paragraph([
        text("See"),
        { type: "footnote", attrs: { text: "Plain note & <more>." } },
        { type: "footnote", attrs: { evidenceId: "ev1", snapshot: record, page: 3, pinCite: "¶ 4" } },
        { type: "footnote", attrs: {} },
        text(" and "),
        { type: "evidenceCite", attrs: { evidenceId: "ev1", snapshot: record, page: 2 } },
        { type: "evidenceCite", attrs: { evidenceId: "ev2" } },
        { type: "evidenceCite", attrs: { evidenceId: "ev3", snapshot: record } },
        text(" "),
        cite("a1"),
        cite("a2", [deletion()]),
        { type: "authorityCite", attrs: { id: "a3" } },
      ]),
    ],
    { exhibits: { ev3: "Exhibit 3" } },
  ],
  [
    "tables with header cells, merged cells and blocks in cells",
    [
      {
        type: "table",
        content: [
          row(cell("tableHeader", [paragraph("Name")]), cell("tableHeader", [paragraph("Role", { textAlign: "center" })], { colspan: 2 })),
          row(cell("tableCell", [paragraph("Ann", { textAlign: "right" })], { rowspan: 5 }), cell("tableCell", [paragraph([text("Plaintiff", insertion())])]), cell("tableCell", [])),
          row(cell("tableCell", [{ type: "bulletList", content: [item(paragraph("listed"))] }]), cell("tableCell", [paragraph([cite("t1")])])),
        ],
      },
      { type: "table", content: [] },
    ],
  ],
  [
    "lists, nested and with blocks in items",
    [
      {
        type: "bulletList",
        content: [
          item(paragraph("First"), paragraph("Second paragraph of the item")),
          item(paragraph("Second"), { type: "orderedList", content: [item(paragraph("Nested one")), item(paragraph("Nested two"))] }),
          item({ type: "blockquote", content: [paragraph("Quoted in an item")] }),
        ],
      },
      { type: "orderedList", content: [item(paragraph([text("Numbered", { type: "italic" })]))] },
    ],
  ],
  [
    "page breaks, the tables of contents and authorities, and their fields",
    [
      { type: "caption", attrs: { overrides: {} } },
      { type: "tableOfContents" },
      { type: "tableOfAuthorities" },
      { type: "pageBreak" },
      heading("Argument", 1),
      paragraph([text("As held in "), cite("a1"), text(", and again "), cite("a1"), text(".")]),
      heading("Argument", 2),
      heading("Relief", 3),
      { type: "signatureBlock", attrs: { variant: "short" } },
      { type: "unknownBlock" } as unknown as DocNode,
    ],
    { format: { caption: "stacked", filerBlock: true, pageNumbers: "bottom-right" } },
  ],
  [
    "characters XML must escape or cannot carry",
    [
      paragraph([
        text(`Tom & Jerry's <"quoted"> ]]> {braces} tab\tline\nend `),
        text("bell\u0007 null\u0000 lone\uD800 pair😀 noncharacter\uFFFE ", { type: "bold" }),
        text("€ ñ ¶ § — “curly”", insertion("Zoë <\u0001>")),
        text("\u0001\u0002", { type: "italic" }),
        text("\u0003", deletion()),
      ]),
      heading("Heading & <title> 'quoted'", 2),
    ],
    { title: "Motion & <Reply> 'to' \"Compel\"\u0002", caseData: { court: "Court of <Appeals> & 'Claims'", plaintiffs: ["A & B"] } },
  ],
  [
    // More bytes than characters: the part's buffer grows as it is encoded.
    "text mostly of characters of three and four bytes",
    [paragraph("€".repeat(4000)), paragraph([text("😀".repeat(3000), { type: "bold" })]), heading("見出し".repeat(500), 1)],
  ],
  [
    "pleading paper with the boxed caption and the full signature",
    [{ type: "caption", attrs: { overrides: {} } }, paragraph("Body."), { type: "signatureBlock", attrs: { overrides: { name: "Dana & Lee" } } }],
    { format: { pleadingPaper: { linesPerPage: 28 }, pageNumbers: "none" }, caseData: { juryDemand: "yes", plaintiffs: ["Ann", "Bo"], defendants: ["Cy"] } },
  ],
];

describe("the main part written by the writer", () => {
  it.each(papers)("is the packer's own, byte for byte: %s", async (_, blocks, options = {}) => {
    const bytes = await exportChecked(doc(...blocks), { format: {}, caseData: {}, title: "Motion", now: exportTime, ...options });
    expect(readDocx(bytes).document).toContain("<w:body>");
  });

  it("keeps text in braces as written, where the packer alone would fill in its own list's key", async () => {
    // The packer fills in `{key}` text naming a list of its own after it
    // writes a part, so by itself it writes this paragraph as "1".
    const written = "{default-bullet-numbering-0}";
    const { document } = readDocx(await composerToDocx(doc(paragraph(written)), { format: {}, caseData: {}, title: "T" }));
    expect(textOf(document)).toBe(written);
  });

  it("prepares and writes a body paragraph as the packer does its own Paragraph of the same children", async () => {
    const context = { stack: [] } as unknown as Parameters<Paragraph["prepForXml"]>[0];
    const properties = withXml({ "w:pPr": [{ "w:jc": { _attr: { "w:val": "both" } } }] });
    const run = withXml({ "w:r": [{ "w:t": [{ _attr: { "xml:space": "preserve" } }, "Text."] }] });
    for (const children of [[], [run], [properties, run, run]] as unknown as ParagraphChild[][]) {
      const prepared = PreparedParagraph.of(children)!;
      expect(prepared.prepForXml(context)).toEqual(new Paragraph({ children }).prepForXml(context));
      const body = (paragraph: unknown) => new Document({ sections: [{ children: [paragraph as Paragraph] }] });
      const ours = strFromU8(documentXml(body(prepared), new Document({ sections: [{ children: [] }] })));
      const byPacker = unzipSync(new Uint8Array(await Packer.toArrayBuffer(body(new Paragraph({ children })))))["word/document.xml"];
      expect(ours).toBe(strFromU8(byPacker));
    }
    // A child without its XML (a component of the packer's) leaves the paragraph to the packer.
    expect(PreparedParagraph.of([new Paragraph({}) as unknown as ParagraphChild])).toBeNull();
  });

  it("escapes as the packer does: markup as entities, control characters dropped, the rest as is", () => {
    expect(escapeXml(`a&b<c>d"e'f\u0001g\u0009h\u000Ai€`)).toBe("a&amp;b&lt;c&gt;d&quot;e&apos;fg\u0009h\u000Ai€");
    expect(escapeXml("plain")).toBe("plain");
    expect(xmlOf({ "w:t": [{ _attr: { "xml:space": "preserve" } }, "x&y"] })).toBe('<w:t xml:space="preserve">x&amp;y</w:t>');
    expect(xmlOf({ "w:tab": {} })).toBe("<w:tab/>");
    expect(xmlOf({ "w:p": [] })).toBe("<w:p></w:p>");
    expect(xmlOf({ "w:b": { _attr: { "w:val": false } } })).toBe('<w:b w:val="false"/>');
  });
});
