import { describe, expect, it } from "vitest";
import type { DocNode } from "../document";
import type { AuthoritySnapshot } from "./read";
import { authorityGroupOf, lastTableBlockIndex, pageListText, tableOfAuthoritiesEntries, tableOfContentsEntries, typedCitations } from "./tables";

const text = (value: string): DocNode => ({ type: "text", text: value });
const para = (blockId: string, ...content: DocNode[]): DocNode => ({ type: "paragraph", attrs: { blockId }, content });
const heading = (blockId: string | null, value: string, level?: number): DocNode => ({ type: "heading", attrs: { blockId, level }, content: [text(value)] });
const doc = (...content: DocNode[]): DocNode => ({ type: "doc", content });
const toc: DocNode = { type: "tableOfContents", attrs: { blockId: "toc" } };
const toa: DocNode = { type: "tableOfAuthorities", attrs: { blockId: "toa" } };

const caseSnapshot = (title: string, extra: Partial<AuthoritySnapshot> = {}): AuthoritySnapshot => ({
  title,
  shortTitle: null,
  courtId: "ca10",
  decidedAt: "1997-03-04",
  docketNumber: null,
  precedential: null,
  courtCitation: "10th Cir.",
  dateApproximate: false,
  citations: [{ volume: "110", reporter: "F.3d", page: "1021", type: 1 }],
  code: null,
  ...extra,
});
const code = (cite: string): AuthoritySnapshot => caseSnapshot("", { citations: [], code: { cite, short: cite } });
const cite = (id: string, authorityId: string | null, snapshot: unknown): DocNode => ({ type: "authorityCite", attrs: { id, authorityId, snapshot } });

describe("table of contents", () => {
  it("lists the headings after the last table, collapsed, without empty or unnamed ones", () => {
    const document = doc(
      heading("h0", "Before the tables"),
      toc,
      heading("h1", "Introduction"),
      toa,
      heading("h2", "  Statement \n of   facts ", 2),
      heading("h3", "   "),
      heading(null, "No id"),
      para("p1", text("body")),
      heading("h4", "Standard", 3),
      heading("h5", "Odd level", 7),
    );
    expect(lastTableBlockIndex(document)).toBe(3);
    expect(tableOfContentsEntries(document)).toEqual([
      { blockId: "h2", level: 2, text: "Statement of facts" },
      { blockId: "h4", level: 3, text: "Standard" },
      { blockId: "h5", level: 1, text: "Odd level" },
    ]);
    expect(lastTableBlockIndex(doc(para("p", text("x"))))).toBe(-1);
  });
});

describe("table of authorities", () => {
  it.each<[string, string, string]>([
    ["a case", "", "cases"],
    ["U.S. Const. amend. XIV", "U.S. Const. amend. XIV", "constitution"],
    ["a state constitution", "Colo. Constitution art. II, § 25", "constitution"],
    ["a federal rule", "Fed. R. Civ. P. 12(b)(6)", "rules"],
    ["a local rule by word", "D.C.COLO.LCivR Rule 7.1", "rules"],
    ["a statute", "42 U.S.C. § 1983", "statutes"],
    ["Colorado statutes are not rules", "C.R.S. § 13-21-102", "statutes"],
  ])("%s is in %s", (_, cite, group) => {
    expect(authorityGroupOf(cite === "" ? caseSnapshot("Smith") : code(cite))).toBe(group);
  });

  it("gathers citations after the last table by authority, sorted by group then label ignoring case and accents", () => {
    const document = doc(
      para("p0", cite("c0", "a-before", caseSnapshot("Before v. Table"))),
      toa,
      para("p1", cite("c1", "a-zed", caseSnapshot("Zed v. Ames")), text(" "), cite("c2", "a-emile", caseSnapshot("Émile v. Brant"))),
      { type: "blockquote", attrs: { blockId: "q" }, content: [para("", cite("c3", "a-zed", caseSnapshot("Zed v. Ames")))] },
      para("p2", cite("c4", null, code("42 U.S.C. § 1983")), cite("c5", null, code("42 U.S.C. § 1983")), cite("c6", "a-rule", code("Fed. R. Civ. P. 56"))),
      para("p3", cite("c7", "a-apple", caseSnapshot("apple v. Pear")), cite("", "a-apple", caseSnapshot("apple v. Pear")), cite("c8", "a-x", "junk")),
    );
    const entries = tableOfAuthoritiesEntries(document);
    expect(entries.map(({ key, group, citeIds }) => [key, group, citeIds])).toEqual([
      ["a-apple", "cases", ["c7"]],
      ["a-emile", "cases", ["c2"]],
      ["a-zed", "cases", ["c1", "c3"]],
      ["cite:42 U.S.C. § 1983", "statutes", ["c4", "c5"]],
      ["a-rule", "rules", ["c6"]],
    ]);
    expect(entries[2]).toMatchObject({ label: "Zed v. Ames, 110 F.3d 1021 (10th Cir. 1997)", nameEnd: 11 });
    expect(entries[3]).toMatchObject({ label: "42 U.S.C. § 1983", nameEnd: 0 });
  });

  it.each([
    [[], ""],
    [[7, 3, 7, 12], "3, 7, 12"],
    [[1, 2, 3, 4], "1, 2, 3, 4"],
    [[5, 1, 2, 3, 4, 4], "passim"],
  ])("pages %j print %s", (pages, expected) => {
    expect(pageListText(pages)).toBe(expected);
  });
});

describe("typed citations", () => {
  it("finds case, statute and rule citations typed in the body, one entry per text with its blocks", () => {
    const document = doc(
      { type: "caption", attrs: { blockId: "cap", overrides: {} }, content: [text("532 U.S. 100")] },
      para("p1", text("See Smith, 110 F.3d 1021, 1030 (10th Cir. 1997); 42 U.S.C. § 1983 and Fed. R. Civ. P. 12(b)(6).")),
      para("p2", text("Under 42  U.S.C. §§ 1983(a) and C.R.S. § 13-21-102, see also 9 F.3d 5, and 110 F.3d 1021, 1030 (10th Cir. 1997).")),
      para("p3", text("Also 110 F.3d 1021, 1030 (10th Cir. 1997) and C.R.C.P. 12(b)(5) and 100 F.3d 1.")),
      { type: "signatureBlock", attrs: { blockId: "sig" }, content: [text("Fed. R. Evid. 801")] },
    );
    expect(typedCitations(document).map(({ key, blockIds }) => [key, blockIds])).toEqual([
      // Numbers compare by value: 9 F.3d before 100 F.3d before 110 F.3d.
      ["cases:9 F.3d 5", ["p2"]],
      ["cases:100 F.3d 1", ["p3"]],
      ["cases:110 F.3d 1021, 1030 (10th Cir. 1997)", ["p1", "p2", "p3"]],
      ["statutes:42 U.S.C. § 1983", ["p1"]],
      ["statutes:42 U.S.C. §§ 1983(a)", ["p2"]],
      ["statutes:C.R.S. § 13-21-102", ["p2"]],
      ["rules:C.R.C.P. 12(b)(5)", ["p3"]],
      ["rules:Fed. R. Civ. P. 12(b)(6)", ["p1"]],
    ]);
  });

  it("never finds citations inserted as nodes", () => {
    expect(typedCitations(doc(para("p", cite("c", "a", caseSnapshot("Smith")))))).toEqual([]);
  });
});
