import { describe, expect, it } from "vitest";
import { footnoteList, type DocNode } from "../document";
import { readCourtFormat } from "../formats";
import { xmlText } from "../../shell/kit";
import { BookmarkNames, pageSetup, pleadingBottomMargin, safeHref } from "./layout";
import { doc, exportDocx, exportTime, paragraph, paragraphWith, paragraphsOf, sectionsOf, text, textOf } from "./testing";

const pleading28 = { pleadingPaper: { linesPerPage: 28 }, lineNumbers: false };

const smith = {
  title: "Smith v. Jones",
  shortTitle: "Smith",
  courtId: "ca10",
  decidedAt: "1997-05-02",
  docketNumber: "96-1234",
  courtCitation: "10th Cir.",
  citations: [{ volume: "123", reporter: "F.3d", page: "456", type: 1 }],
};

function cite(id: string, attrs: Record<string, unknown> = {}): DocNode {
  return { type: "authorityCite", attrs: { id, authorityId: "auth-smith", snapshot: smith, form: "auto", ...attrs } };
}

const caseData = {
  court: "United States District Court for the District of Colorado",
  caseNumber: "1:25-cv-01234",
  judge: "Ruth Alder",
  plaintiffs: ["Ann Keefe", "Bo Keefe", "Cy Keefe"],
  defendants: ["Harlan Freight LLC"],
  juryDemand: true,
  attorneys: [{ id: "u1", name: "Dana Pryor", barNumber: "44120", phone: "303-555-0100", email: "dpryor@example.com" }],
  firm: { name: "Pryor & Vance LLP", address: "1 Main St.\nDenver, CO 80202", phone: "303-555-0199" },
  representing: "Plaintiffs",
};

describe("page set-up", () => {
  it("writes the format's page, margins and font, and the title and creator", async () => {
    const format = {
      page: { widthIn: 8.5, heightIn: 14 },
      margins: { topIn: 1.25, rightIn: 0.75, bottomIn: 1.0004, leftIn: 1.5 },
      font: { family: "Century Schoolbook", sizePt: 13 },
    };
    const file = await exportDocx(doc(paragraph("Text.")), { format, title: "Reply Brief" });
    const [section] = sectionsOf(file.document);
    expect(section).toContain('<w:pgSz w:w="12240" w:h="20160"');
    expect(section).toMatch(/<w:pgMar w:top="1800" w:right="1080" w:bottom="1441" w:left="2160"/);
    expect(file.styles).toMatch(/<w:docDefaults>[\s\S]*w:ascii="Century Schoolbook"[\s\S]*<w:sz w:val="26"\/>/);
    expect(file.core).toContain("<dc:title>Reply Brief</dc:title>");
    expect(file.core).toContain("<dc:creator>Quorva Jyx</dc:creator>");
  });

  it.each([
    // An 11-inch page, one-inch margins, 28 lines: the inch stays, so 27 lines fit.
    ["28 lines keep the format's bottom margin", { ...pleading28 }, 1440],
    ["26 lines push the bottom margin up", { pleadingPaper: { linesPerPage: 26 } }, 15840 - 1440 - 26 * 480],
    ["no pleading paper", {}, null],
  ])("pleadingBottomMargin: %s", (_, row, expected) => {
    expect(pleadingBottomMargin(readCourtFormat(row))).toBe(expected);
  });

  it("lays pleading paper on exact 24-point lines, numbered on every page even when lineNumbers is false", async () => {
    const file = await exportDocx(doc({ type: "heading", attrs: { level: 1 }, content: [text("Facts")] }, paragraph("Body.")), { format: pleading28 });
    const exact = '<w:spacing w:after="0" w:before="0" w:line="480" w:lineRule="exact"/>';
    expect(paragraphWith(file.document, "Facts")).toContain(exact);
    expect(paragraphWith(file.document, "Body.")).toContain(exact);
    expect(file.document).toContain('<w:lnNumType w:countBy="1" w:restart="newPage" w:distance="432"/>');
    expect(sectionsOf(file.document)[0]).toContain('w:bottom="1440"');
  });

  it.each([
    [false, false],
    [true, true],
  ])("without pleading paper, lineNumbers %s gives line numbers %s", async (lineNumbers, present) => {
    const file = await exportDocx(doc(paragraph("Body.")), { format: { lineNumbers, bodySpacing: 1.5 } });
    expect(file.document.includes("<w:lnNumType")).toBe(present);
    expect(paragraphWith(file.document, "Body.")).toContain('<w:spacing w:after="0" w:before="0" w:line="360" w:lineRule="auto"/>');
    expect(pageSetup(readCourtFormat({ lineNumbers })).lineNumbers).toBe(present);
  });
});

describe("sections, footer and fields", () => {
  it("writes one section numbered 1, 2, 3 without a table block, and no bookmarks or field updating", async () => {
    const file = await exportDocx(doc({ type: "heading", attrs: { blockId: "b1" }, content: [text("Facts")] }, paragraph([cite("c1")])));
    const sections = sectionsOf(file.document);
    expect(sections).toHaveLength(1);
    expect(sections[0]).toContain('<w:pgNumType w:start="1" w:fmt="decimal"/>');
    expect(file.document).not.toContain("<w:bookmarkStart");
    expect(file.settings).not.toContain("updateFields");
  });

  it("numbers the front matter in Roman numerals and the body from 1, with page references to the headings", async () => {
    const file = await exportDocx(
      doc(
        { type: "caption", attrs: { blockId: "b0" } },
        { type: "tableOfContents", attrs: { blockId: "b1" } },
        { type: "heading", attrs: { blockId: "b2", level: 1 }, content: [text("Argument")] },
        { type: "heading", attrs: { blockId: "b3", level: 2 }, content: [text("The  stay"), text(" fails")] },
        paragraph("Body."),
      ),
      { caseData },
    );
    const [front, body] = sectionsOf(file.document);
    expect(front).toContain('<w:pgNumType w:start="1" w:fmt="lowerRoman"/>');
    expect(body).toContain('<w:type w:val="nextPage"/>');
    expect(body).toContain('<w:pgNumType w:start="1" w:fmt="decimal"/>');
    // The caption and the table sit before the first section's break, the body after it.
    const split = file.document.indexOf(front);
    expect(file.document.indexOf("TABLE OF CONTENTS")).toBeLessThan(split);
    expect(file.document.indexOf('w:name="hb2"')).toBeGreaterThan(split);

    const title = paragraphWith(file.document, "TABLE OF CONTENTS");
    expect(title).toContain("<w:pageBreakBefore/>");
    const entry = paragraphWith(file.document, "The stay fails\t");
    expect(entry).toContain('<w:tab w:val="right" w:pos="9360" w:leader="dot"/>');
    expect(entry).toContain('<w:ind w:left="360" w:right="720"/>');
    expect(entry).toContain("PAGEREF hb3");
    expect(paragraphWith(file.document, "The  stay fails")).toMatch(/<w:bookmarkStart w:name="hb3" w:id="\d+"\/>/);
    expect(file.settings).toContain("<w:updateFields/>");
  });

  it("starts no new page for a table block that opens the document", async () => {
    const file = await exportDocx(doc({ type: "tableOfContents", attrs: { blockId: "b1" } }, paragraph("Body.")));
    expect(paragraphWith(file.document, "TABLE OF CONTENTS")).not.toContain("pageBreakBefore");
  });

  it.each([
    ["bottom-center", "center"],
    ["bottom-right", "right"],
  ])("a %s footer holds the page number, aligned %s and left out of the line numbers", async (pageNumbers, align) => {
    const file = await exportDocx(doc(paragraph("Body.")), { format: { pageNumbers } });
    expect(file.footers).toHaveLength(1);
    expect(file.footers[0]).toContain("<w:suppressLineNumbers/>");
    expect(file.footers[0]).toContain(`<w:jc w:val="${align}"/>`);
    expect(file.footers[0]).toMatch(/<w:instrText[^>]*>PAGE<\/w:instrText>/);
  });

  it('writes no footer for "none"', async () => {
    const file = await exportDocx(doc(paragraph("Body.")), { format: { pageNumbers: "none" } });
    expect(file.footers).toEqual([]);
    expect(file.document).not.toContain("footerReference");
  });
});

describe("body blocks", () => {
  it("numbers paragraphs in one series, a numbered paragraph in a quote one step further in", async () => {
    const file = await exportDocx(
      doc(
        paragraph("First.", { numbered: true }),
        paragraph("Between."),
        { type: "blockquote", content: [paragraph("Quoted.", { numbered: true }), paragraph("Plain quoted.")] },
        paragraph("Third.", { numbered: true, indent: 1 }),
      ),
    );
    expect(paragraphWith(file.document, "1.\tFirst.")).toContain('<w:ind w:left="0" w:firstLine="720"/>');
    const quoted = paragraphWith(file.document, "2.\tQuoted.");
    expect(quoted).toContain('<w:ind w:left="720" w:firstLine="720"/>');
    expect(quoted).toContain('<w:tab w:val="left" w:pos="2160"/>');
    expect(quoted).toContain('w:line="240"');
    expect(paragraphWith(file.document, "Plain quoted.")).toContain('<w:ind w:left="720" w:right="720"/>');
    expect(paragraphWith(file.document, "3.\tThird.")).toContain('<w:tab w:val="left" w:pos="2160"/>');
    expect(paragraphWith(file.document, "3.\tThird.")).toContain('<w:ind w:left="720" w:firstLine="720"/>');
    expect(paragraphWith(file.document, "Between.")).toContain('w:line="480"');
  });

  it("writes headings bold, underlined at level 3, kept with the next paragraph, without links or strike", async () => {
    const file = await exportDocx(
      doc(
        { type: "heading", attrs: { level: 3, textAlign: "center" }, content: [text("Sub", { type: "strike" }), text("point", { type: "link", attrs: { href: "https://x.test" } })] },
        { type: "heading", attrs: { level: 1 }, content: [text("Top", { type: "italic" })] },
      ),
    );
    const sub = paragraphWith(file.document, "Subpoint");
    expect(sub).toContain("<w:keepNext/>");
    expect(sub).toContain('<w:jc w:val="center"/>');
    const subRuns = sub.match(/<w:r>[\s\S]*?<\/w:r>/g)!;
    expect(textOf(subRuns.join(""))).toBe("Subpoint");
    for (const run of subRuns) expect(run).toMatch(/<w:b\/>[\s\S]*<w:u w:val="single"\/>/);
    expect(sub).not.toMatch(/<w:strike|<w:hyperlink/);
    const top = paragraphWith(file.document, "Top");
    expect(top).toContain("<w:i/>");
    expect(top).not.toContain("<w:u ");
    expect(top).toContain('w:before="240"');
  });

  it("writes list items with their marker, and a list nested in an item one level deeper with its text", async () => {
    const item = (...content: DocNode[]): DocNode => ({ type: "listItem", content });
    const file = await exportDocx(
      doc({
        type: "orderedList",
        content: [
          item(paragraph("Alpha"), paragraph("More alpha"), { type: "bulletList", content: [item(paragraph("Inner"))] }),
          item(paragraph("Beta")),
        ],
      }),
    );
    expect(paragraphWith(file.document, "1.\tAlpha")).toContain('<w:ind w:left="720" w:hanging="360"/>');
    expect(paragraphWith(file.document, "More alpha")).toContain('<w:ind w:left="720" w:hanging="360"/>');
    expect(paragraphWith(file.document, "•\tInner")).toContain('<w:ind w:left="1440" w:hanging="360"/>');
    expect(paragraphWith(file.document, "2.\tBeta")).toBeTruthy();
  });

  it("writes tables across the text width with bold header cells and merged cells; an empty table writes nothing", async () => {
    const cell = (type: string, value: string, attrs: Record<string, unknown> = {}): DocNode => ({ type: type as "tableCell", attrs, content: [paragraph(value)] });
    const file = await exportDocx(
      doc(
        { type: "table", content: [] },
        { type: "table", content: [{ type: "tableRow", content: [] }] },
        {
          type: "table",
          content: [
            { type: "tableRow", content: [cell("tableHeader", "Date"), cell("tableHeader", "Event")] },
            { type: "tableRow", content: [cell("tableCell", "Spans both", { colspan: 2 })] },
            { type: "tableRow", content: [cell("tableCell", "Runs past the end", { rowspan: 5 }), { type: "tableCell", content: [] }] },
          ],
        },
      ),
    );
    expect(file.document.match(/<w:tbl>/g)).toHaveLength(1);
    expect(file.document).toContain('<w:tblW w:type="pct" w:w="5000"/>');
    expect(paragraphWith(file.document, "Date")).toContain("<w:b/>");
    expect(file.document).toContain('<w:gridSpan w:val="2"/>');
    expect(file.document).not.toMatch(/w:vMerge/);
    // Every cell holds a paragraph, or Word calls the file damaged.
    expect(file.document).not.toMatch(/<w:tc>(?:<w:tcPr>[\s\S]*?<\/w:tcPr>)?<\/w:tc>/);
  });

  it("writes a page break, and nothing for a block type it does not know", async () => {
    const file = await exportDocx(doc(paragraph("A"), { type: "pageBreak" }, { type: "horizontalRule" as "pageBreak" }, paragraph("B")));
    expect(file.document.match(/<w:br w:type="page"\/>/g)).toHaveLength(1);
    expect(paragraphsOf(file.document).map(textOf)).toEqual(["A", "", "B"]);
  });
});

describe("inline runs", () => {
  it("writes tracked changes as revision runs by their author, or Quorva Jyx, numbered in order", async () => {
    const file = await exportDocx(
      doc(
        paragraph([
          text("kept "),
          text("removed", { type: "deletion", attrs: { author: "Ann Keefe", at: "2026-02-01T09:30:00.000Z" } }),
          text("added", { type: "insertion", attrs: {} }),
          text("linked", { type: "insertion", attrs: { author: "Bo" } }, { type: "link", attrs: { href: "https://x.test" } }),
        ]),
      ),
    );
    expect(file.document).toContain('<w:del w:id="1" w:author="Ann Keefe" w:date="2026-02-01T09:30:00Z"><w:r><w:delText xml:space="preserve">removed</w:delText>');
    expect(file.document).toContain(`<w:ins w:id="2" w:author="Quorva Jyx" w:date="${exportTime.toISOString().replace(".000", "")}">`);
    expect(file.document).toContain('<w:ins w:id="3" w:author="Bo"');
    expect(file.document).not.toContain("<w:hyperlink");
  });

  it.each([
    ["https://court.example/rule", true],
    ["mailto:clerk@court.example", true],
    ["javascript:alert(1)", false],
    ["file:///etc/passwd", false],
    ["ftp://old.example", false],
  ])("links %s only when safe (%s)", async (href, linked) => {
    const file = await exportDocx(doc(paragraph([text("the rule", { type: "link", attrs: { href } }, { type: "bold" })])));
    expect(file.document.includes("<w:hyperlink")).toBe(linked);
    expect(file.rels.includes(href)).toBe(linked);
    expect(paragraphWith(file.document, "the rule")).toContain("<w:b/>");
    expect(safeHref(href) !== null).toBe(linked);
  });

  it("numbers footnotes by position, so shared or missing ids stay separate notes, at the footnote size", async () => {
    const note = (attrs: Record<string, unknown>): DocNode => ({ type: "footnote", attrs });
    const paper = doc(
      paragraph([text("One"), note({ id: "f1", text: "First note." })]),
      paragraph([text("Two"), note({ id: "f1", text: "Same id, second note." }), note({ text: "No id." })]),
      paragraph([
        text("Three"),
        note({ id: "f4", evidenceId: "ev1", page: 2, snapshot: { code: "DOC-7", title: "Dispatch log", batesBegin: "HF000010", batesEnd: "HF000020" } }),
      ]),
    );
    const file = await exportDocx(paper, { format: { footnoteSizePt: 10 }, exhibits: { ev1: "B" } });
    const references = [...file.document.matchAll(/<w:footnoteReference w:id="(\d+)"\/>/g)].map((match) => Number(match[1]));
    expect(references).toEqual(footnoteList(paper).map((row) => row.number));
    const notes = [...file.footnotes.matchAll(/<w:footnote w:id="(\d+)">([\s\S]*?)<\/w:footnote>/g)].map((match) => [Number(match[1]), textOf(match[2])]);
    expect(notes).toEqual([
      [1, "First note."],
      [2, "Same id, second note."],
      [3, "No id."],
      [4, "Ex. B (Dispatch log), at 2."],
    ]);
    expect(file.footnotes).toContain('<w:sz w:val="20"/>');
  });

  it("writes a footnote in tracked text as a tracked note, so accepting a deletion removes it", async () => {
    const deleted = { type: "deletion", attrs: { author: "Bo", at: "2026-02-01T09:30:00Z" } } as const;
    const inserted = { type: "insertion", attrs: { author: "Ann", at: "2026-02-01T09:31:00Z" } } as const;
    const paper = doc(
      paragraph([
        text("Gone", deleted),
        { type: "footnote", attrs: { id: "f1", text: "Deleted note." }, marks: [deleted] },
        text(" kept"),
        { type: "footnote", attrs: { id: "f2", text: "Added note." }, marks: [inserted] },
        { type: "footnote", attrs: { id: "f3", text: "Live note." } },
      ]),
    );
    const file = await exportDocx(paper);
    expect(file.document).toMatch(/<w:del w:id="\d+" w:author="Bo" w:date="2026-02-01T09:30:00Z"><w:r>(?:(?!<\/w:r>).)*<w:footnoteReference w:id="1"\/><\/w:r><\/w:del>/);
    expect(file.document).toMatch(/<w:ins w:id="\d+" w:author="Ann" w:date="2026-02-01T09:31:00Z"><w:r>(?:(?!<\/w:r>).)*<w:footnoteReference w:id="2"\/><\/w:r><\/w:ins>/);
    expect(file.document).not.toMatch(/<w:(?:ins|del)\b[^>]*><w:r>(?:(?!<\/w:r>).)*<w:footnoteReference w:id="3"\/>/);
    const ids = [...file.document.matchAll(/<w:(?:ins|del) w:id="(\d+)"/g)].map((match) => match[1]);
    expect(new Set(ids).size).toBe(ids.length);
  });

  it("writes neighbouring text of the same formatting as one run, and keeps apart what differs", async () => {
    const bo = { type: "insertion", attrs: { author: "Bo", at: "2026-02-01T09:30:00Z" } } as const;
    const link = { type: "link", attrs: { href: "https://x.test" } } as const;
    const snapshot = { code: "DOC-7", title: "Dispatch log", batesBegin: "HF000010", batesEnd: "HF000020" };
    const file = await exportDocx(
      doc(
        paragraph([
          text("A "),
          text("b", { type: "bold" }),
          text(" c "),
          { type: "evidenceCite", attrs: { id: "e1", evidenceId: "ev1", page: 3, snapshot } },
          text(" d "),
          cite("c1", { signal: "See" }),
          text(" e"),
          text("f", bo),
          text("g", bo),
          text("h", link),
          text("i", link),
          { type: "hardBreak" },
          text("j"),
        ]),
      ),
      { exhibits: { ev1: "4" } },
    );
    const body = paragraphWith(file.document, "A ", true);
    const runs = [...body.matchAll(/<w:r>([\s\S]*?)<\/w:r>/g)].map((match) => {
      const props = match[1].match(/^<w:rPr>([\s\S]*?)<\/w:rPr>/)?.[1].replace(/<w:(b|i)Cs\/>/g, "") ?? "";
      return `${props}${textOf(match[1]) || (match[1].includes("<w:br/>") ? "<br>" : "")}`;
    });
    expect(runs).toEqual([
      "A ",
      "<w:b/>b",
      " c (Ex. 4 at 3) d ",
      "<w:i/>See",
      " ",
      "<w:i/>Smith v. Jones",
      ", 123 F.3d 456 (10th Cir. 1997) e",
      "f",
      "g",
      "h",
      "i",
      "<br>",
      "j",
    ]);
    // Each revision stays its own, and each link.
    expect(body.match(/<w:ins /g)).toHaveLength(2);
    expect(body.match(/<w:hyperlink /g)).toHaveLength(2);
  });

  it("writes record citations as exhibit, Bates, or as the paper shows one not filled in", async () => {
    const snapshot = { code: "DOC-7", title: "Dispatch log", batesBegin: "HF000010", batesEnd: "HF000020" };
    const file = await exportDocx(
      doc(
        paragraph([
          text("See "),
          { type: "evidenceCite", attrs: { id: "e1", evidenceId: "ev1", page: 3, snapshot } },
          text(" and "),
          { type: "evidenceCite", attrs: { id: "e2", evidenceId: "ev2", page: 3, snapshot } },
          text(" and "),
          { type: "evidenceCite", attrs: { id: "e3", evidenceId: "ev3" } },
        ]),
      ),
      { exhibits: new Map([["ev1", "4"]]) },
    );
    expect(paragraphWith(file.document, "See ", true).replace(/\s+/g, " ")).toBeTruthy();
    expect(textOf(paragraphWith(file.document, "See ", true))).toBe("See (Ex. 4 at 3) and (HF000012) and [citation]");
  });

  it('writes case citations in their forms with the name in italics, and "[case citation]" without a snapshot', async () => {
    const file = await exportDocx(
      doc(
        paragraph([text("A "), cite("c1"), text(". B "), cite("c2", { signal: "See", pin: "460" }), text(". C "), cite("c3", { snapshot: null })]),
      ),
    );
    const body = paragraphWith(file.document, "A ", true);
    expect(textOf(body)).toBe("A Smith v. Jones, 123 F.3d 456 (10th Cir. 1997). B See id. at 460. C [case citation]");
    const italic = [...body.matchAll(/<w:r><w:rPr><w:i\/><w:iCs\/><\/w:rPr><w:t xml:space="preserve">([^<]*)<\/w:t>/g)].map((match) => match[1]);
    expect(italic).toEqual(["Smith v. Jones", "See", "id."]);
  });
});

describe("table of authorities", () => {
  it("lists each authority under its group with one page reference per citation, to bookmarks around the citations", async () => {
    const statute = { title: "", citations: [], code: { cite: "42 U.S.C. § 1983", short: "§ 1983" } };
    const file = await exportDocx(
      doc(
        { type: "tableOfAuthorities", attrs: { blockId: "b0" } },
        paragraph([cite("c1"), text(" then "), cite("c2")]),
        paragraph([{ type: "authorityCite", attrs: { id: "c3", authorityId: "auth-1983", snapshot: statute } }]),
      ),
    );
    const cases = paragraphWith(file.document, "Cases");
    expect(cases).toContain("<w:keepNext/>");
    expect(cases).toContain('<w:spacing w:after="120" w:before="120"/>');
    const entry = paragraphWith(file.document, "Smith v. Jones, 123 F.3d 456 (10th Cir. 1997)\t,");
    expect(entry).toContain('<w:ind w:left="360" w:right="720" w:hanging="360"/>');
    expect(entry).toMatch(/<w:i\/><w:iCs\/><\/w:rPr><w:t xml:space="preserve">Smith v. Jones<\/w:t>/);
    expect([...entry.matchAll(/PAGEREF (\w+)/g)].map((match) => match[1])).toEqual(["ac1", "ac2"]);
    expect(textOf(paragraphWith(file.document, "Statutes"))).toBe("Statutes");
    expect(file.document).toContain("PAGEREF ac3");
    for (const name of ["ac1", "ac2", "ac3"]) expect(file.document).toMatch(new RegExp(`<w:bookmarkStart w:name="${name}" w:id="\\d+"/>`));
  });
});

describe("caption and signature", () => {
  it('writes a boxed caption with a ")" column as long as the party column of three plaintiffs', async () => {
    const file = await exportDocx(doc({ type: "caption", attrs: { blockId: "b0" } }), { caseData, title: "Motion to Compel" });
    const table = file.document.match(/<w:tbl>[\s\S]*?<\/w:tbl>/)![0];
    expect(table).toContain('<w:tblLayout w:type="fixed"/>');
    expect(table).toContain('<w:gridCol w:w="5148"/><w:gridCol w:w="360"/><w:gridCol w:w="3852"/>');
    const cells = table.match(/<w:tc>[\s\S]*?<\/w:tc>/g)!.map((cell) => paragraphsOf(cell).map(textOf));
    expect(cells[0]).toEqual(["Ann Keefe,", "Bo Keefe,", "Cy Keefe,", "", "          Plaintiffs,", "", "v.", "", "Harlan Freight LLC,", "", "          Defendant."]);
    expect(cells[1]).toEqual(Array(11).fill(")"));
    expect(cells[2]).toEqual(["Case No. 1:25-cv-01234", "", "Judge Ruth Alder", "", "JURY TRIAL DEMANDED"]);
    const texts = paragraphsOf(file.document).map(textOf);
    expect(texts.slice(0, 3)).toEqual(["IN THE UNITED STATES DISTRICT COURT", "FOR THE DISTRICT OF COLORADO", ""]);
    expect(texts.slice(-2)).toEqual(["MOTION TO COMPEL", ""]);
    expect(paragraphWith(file.document, "MOTION TO COMPEL")).toMatch(/<w:jc w:val="center"\/>[\s\S]*<w:b\/>/);
  });

  it("writes a stacked caption with the filer block, placeholders and a ruled line", async () => {
    const file = await exportDocx(doc({ type: "caption", attrs: { overrides: { judge: "", title: "" } } }), {
      format: { caption: "stacked", filerBlock: true, caseNumberLabel: "Civil Action No." },
      caseData: { ...caseData, plaintiffs: [], court: "", attorneys: [] },
    });
    const texts = paragraphsOf(file.document).map(textOf);
    expect(texts).toEqual([
      "Pryor & Vance LLP",
      "1 Main St.",
      "Denver, CO 80202",
      "Telephone: 303-555-0199",
      "Attorneys for Plaintiffs",
      "",
      "IN THE [COURT]",
      "",
      "Civil Action No. 1:25-cv-01234",
      "",
      "[PLAINTIFF],",
      "",
      "          Plaintiff,",
      "",
      "v.",
      "",
      "Harlan Freight LLC,",
      "",
      "          Defendant.",
      "",
      "[TITLE]",
      "",
    ]);
    expect(file.document).toContain('<w:bottom w:val="single" w:color="000000" w:sz="6" w:space="1"/>');
    expect(file.document).not.toContain("<w:tbl>");
  });

  it("writes the full and the short signature three inches in", async () => {
    const file = await exportDocx(doc({ type: "signatureBlock", attrs: { dated: false } }, { type: "signatureBlock", attrs: { variant: "short", overrides: { name: "" } } }), { caseData });
    const texts = paragraphsOf(file.document).map(textOf);
    expect(texts).toEqual([
      "",
      "Respectfully submitted,",
      "",
      "s/ Dana Pryor",
      "Dana Pryor",
      "Bar No. 44120",
      "Pryor & Vance LLP",
      "1 Main St.",
      "Denver, CO 80202",
      "Telephone: 303-555-0100",
      "Email: dpryor@example.com",
      "",
      "Attorneys for Plaintiffs",
      "",
      "",
      "s/ [Attorney]",
      "",
    ]);
    expect(paragraphWith(file.document, "Bar No. 44120")).toContain('<w:ind w:left="4320"/>');
  });
});

describe("safe forms", () => {
  it("drops characters XML does not allow from every text the file carries", async () => {
    const bad = "A\u0001B\u000bC\uFFFE\uD800D";
    const file = await exportDocx(
      doc(
        paragraph([text(bad, { type: "insertion", attrs: { author: "Ann\u0007" } }), { type: "footnote", attrs: { text: `note${bad}` } }]),
        { type: "caption", attrs: { overrides: { caseNumber: `12${bad}` } } },
      ),
      { title: `Title${bad}` },
    );
    const all = [file.document, file.footnotes, file.core].join("");
    expect(all).not.toMatch(/[\u0000-\u0008\u000B\u000C\u000E-\u001F\uFFFE\uFFFF\uD800-\uDFFF]/);
    expect(file.document).toContain(">ABCD<");
    expect(file.document).toContain('w:author="Ann"');
    expect(file.footnotes).toContain(">noteABCD<");
    expect(file.core).toContain("<dc:title>TitleABCD</dc:title>");
    expect(xmlText("emoji 😀 stays")).toBe("emoji 😀 stays");
  });

  it("writes a thousand footnotes as a thousand notes", async () => {
    const notes = Array.from({ length: 1000 }, (_, index): DocNode => ({ type: "footnote", attrs: { id: "same", text: `Note ${index + 1}.` } }));
    const file = await exportDocx(doc(paragraph([text("Many."), ...notes])));
    expect(file.document.match(/<w:footnoteReference /g)).toHaveLength(1000);
    expect(file.footnotes).toContain('<w:footnote w:id="1000"><w:p>');
    expect(textOf(file.footnotes.match(/<w:footnote w:id="1000">[\s\S]*?<\/w:footnote>/)![0])).toBe("Note 1000.");
  });

  it("makes bookmark names valid, at most 40 characters and unique", () => {
    const names = new BookmarkNames();
    const long = "x".repeat(60);
    const made = [names.name("h", "b-1 2"), names.name("h", "b_1_2"), names.name("a", long), names.name("a", long), names.name("a", ""), names.name("h", "ÿé")];
    expect(made).toEqual(["hb_1_2", "hb_1_2_2", `a${"x".repeat(39)}`, `a${"x".repeat(37)}_2`, "a", "h__"]);
    for (const name of made) expect(name).toMatch(/^[A-Za-z][A-Za-z0-9_]{0,39}$/);
  });

  it("points every page reference at a bookmark that exists, for long and repeated ids", async () => {
    const long = "c".repeat(45);
    const file = await exportDocx(
      doc(
        { type: "tableOfContents", attrs: { blockId: "t" } },
        { type: "tableOfAuthorities", attrs: { blockId: "t2" } },
        { type: "heading", attrs: { blockId: "b".repeat(50) }, content: [text("Long")] },
        paragraph([cite(long), cite(`${long}x`), cite("dup"), cite("dup")]),
      ),
    );
    const bookmarks = [...file.document.matchAll(/<w:bookmarkStart w:name="([^"]+)"/g)].map((match) => match[1]);
    expect(new Set(bookmarks).size).toBe(bookmarks.length);
    const references = [...file.document.matchAll(/PAGEREF (\w+)/g)].map((match) => match[1]);
    expect(references).toHaveLength(5);
    for (const reference of references) expect(bookmarks).toContain(reference);
  });
});
