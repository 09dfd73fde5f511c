import { describe, expect, it } from "vitest";
import { authority, read } from "../../model";
import { citeFormInputs, type DocNode } from "../document";
import {
  applyCitationSignal,
  authoritySnapshot,
  citationForms,
  courtYearParenthetical,
  formatCaseCitation,
  italicRuns,
  pinForParagraph,
  reporterForPin,
  reporterOrder,
  type CaseCitationOptions,
} from "./law";
import { readAuthoritySnapshot, type AuthoritySnapshot } from "./read";

const detail = (fields: Record<string, unknown>) => read(authority.AuthorityDetail, { id: "a1", title: "Smith v. Jones", ...fields });

const tenth: AuthoritySnapshot = {
  title: "Smith v. Jones Manufacturing Co.",
  shortTitle: "Smith",
  courtId: "ca10",
  decidedAt: "1997-03-04",
  docketNumber: "95-1234",
  precedential: "Published",
  courtCitation: "10th Cir.",
  dateApproximate: false,
  citations: [
    { volume: "12", reporter: "P.3d", page: "400", type: 3 },
    { volume: "110", reporter: "F.3d", page: "1021", type: 1 },
  ],
  code: null,
};
const slip: AuthoritySnapshot = { ...tenth, citations: [], decidedAt: "2024-09-30T00:00:00Z" };
const scotus: AuthoritySnapshot = {
  ...tenth,
  title: "Doe v. Roe",
  shortTitle: null,
  courtId: "scotus",
  courtCitation: null,
  decidedAt: "2001-06-11",
  citations: [
    { volume: "121", reporter: "S. Ct.", page: "2000", type: 1 },
    { volume: "150", reporter: "L. Ed. 2d", page: "300", type: 1 },
    { volume: "532", reporter: "U.S.", page: "100", type: 1 },
  ],
};
const statute: AuthoritySnapshot = { ...tenth, citations: [], code: { cite: "42 U.S.C. § 1983", short: "§ 1983" } };
const rule: AuthoritySnapshot = { ...tenth, citations: [], code: { cite: "Fed. R. Civ. P. 12", short: "Rule 12" } };

describe("authority snapshot", () => {
  it("takes the court from the final year parenthetical and types the reporters", () => {
    const snapshot = authoritySnapshot(
      detail({
        courtId: "ca10",
        decidedAt: "1997-03-04T00:00:00Z",
        docketNumber: "95-1234",
        citation: "110 F.3d 1021 (10th Cir. 1997)",
        citations: [
          { volume: "110", reporter: "F.3d", page: "1021" },
          { volume: "12", reporter: "P.3d", page: "400" },
          { volume: "5", reporter: "S.Ct.", page: "1" },
          { volume: "6", reporter: "L.Ed.2d", page: "1" },
          { volume: "7", reporter: "Colo.", page: "1" },
        ],
      }),
    );
    expect(snapshot.courtCitation).toBe("10th Cir.");
    expect(snapshot.citations.map((citation) => citation.type)).toEqual([1, 3, 1, 1, 3]);
    expect(snapshot).toMatchObject({ title: "Smith v. Jones", courtId: "ca10", docketNumber: "95-1234", dateApproximate: false, code: null });
  });

  it.each([
    ["(10th Cir. 1997)", "110 F.3d 1021 (10th Cir. 1997)", "10th Cir."],
    ["a year alone", "532 U.S. 100 (2000)", null],
    ["no parenthetical", "532 U.S. 100", null],
    ["not a year", "12 P.3d 400 (Colo. App.)", null],
    ["no citation", null, null],
  ])("court of %s", (_, citation, expected) => {
    expect(authoritySnapshot(detail({ citation })).courtCitation).toBe(expected);
  });

  it("finds the page on which an opinion paragraph begins", () => {
    const withMarkers = detail({
      citations: [{ volume: "110", reporter: "F.3d", page: "1021" }],
      opinions: [
        {
          id: "o1",
          kind: "majority",
          paragraphs: [{ t: "first" }, { t: "second", p: [[5, "1022"], [40, "1023"]] }, { t: "third", p: [[0, "1024"]] }, { t: "fourth", p: [[3, "1025"]] }],
        },
      ],
    });
    // Markers of earlier paragraphs all count; in the paragraph itself only one at offset 0.
    expect([0, 1, 2, 3, 4].map((paragraph) => pinForParagraph(withMarkers, 0, paragraph))).toEqual(["1021", "1021", "1024", "1024", "1025"]);
    expect(pinForParagraph(withMarkers, 3, 0)).toBe("1021");
    expect(pinForParagraph(detail({}), 0, 0)).toBeNull();
  });
});

describe("reporters", () => {
  it("orders parallel citations by rank, keeping stored order on ties; the Supreme Court's own three first", () => {
    const mixed: AuthoritySnapshot = {
      ...tenth,
      citations: [6, 7, 9, 2, 3, 1, 8, 1].map((type, index) => ({ volume: String(index), reporter: `R${index}`, page: "1", type })),
    };
    expect(reporterOrder(mixed).map((citation) => citation.type)).toEqual([1, 1, 3, 2, 8, 9, 7, 6]);
    expect(reporterOrder(mixed).filter((citation) => citation.type === 1).map((citation) => citation.volume)).toEqual(["5", "7"]);
    expect(reporterOrder(scotus).map((citation) => citation.reporter)).toEqual(["U.S.", "S. Ct.", "L. Ed. 2d"]);
  });

  it.each([
    ["a page of the federal reporter", "1030", "F.3d"],
    ["the last page of a 400-page window", "1420", "F.3d"],
    ["a page of the regional reporter", "401", "P.3d"],
    ["a range finds its first page", "1030–31", "F.3d"],
    ["a footnote pin", "1030 n.4", "F.3d"],
    ["before every first page", "12", null],
    ["no digits", "passim", null],
  ])("pin %s", (_, pin, expected) => {
    expect(reporterForPin(tenth, pin)?.reporter ?? null).toBe(expected);
  });

  it.each<[string, AuthoritySnapshot, number, string, string[]]>([
    ["a circuit court", tenth, 1, "(10th Cir. 1997)", []],
    ["no court abbreviation", { ...tenth, courtCitation: null }, 1, "([court] 1997)", ["court"]],
    ["no date", { ...tenth, decidedAt: null }, 1, "(10th Cir. [year])", ["date"]],
    ["an approximate date", { ...tenth, dateApproximate: true }, 1, "(10th Cir. 1997)", ["exact date"]],
    ["the Supreme Court in S. Ct.", scotus, 0, "(2001)", []],
    ["a reporter that names its court", { ...tenth, citations: [{ volume: "1", reporter: "Colo.", page: "1", type: 2 }] }, 0, "(1997)", []],
  ])("year parenthetical: %s", (_, snapshot, index, text, missing) => {
    expect(courtYearParenthetical(snapshot, snapshot.citations[index])).toEqual({ text, missing });
  });
});

describe("formatting a case or code citation", () => {
  it.each<[string, AuthoritySnapshot, CaseCitationOptions, string, [number, number] | null, string[]]>([
    ["full", tenth, {}, "Smith v. Jones Manufacturing Co., 110 F.3d 1021 (10th Cir. 1997)", [0, 32], []],
    ["full with a pin and parenthetical", tenth, { pin: " 1030 ", parenthetical: "(holding that X)" }, "Smith v. Jones Manufacturing Co., 110 F.3d 1021, 1030 (10th Cir. 1997) (holding that X)", [0, 32], []],
    ["full, pin in the regional reporter", tenth, { pin: "402" }, "Smith v. Jones Manufacturing Co., 12 P.3d 400, 402 (10th Cir. 1997)", [0, 32], []],
    ["full, pin matching no reporter", tenth, { pin: "9" }, "Smith v. Jones Manufacturing Co., 110 F.3d 1021, 9 (10th Cir. 1997)", [0, 32], ["pin page does not match a reporter"]],
    ["full with a given name", tenth, { name: " Smith v. Jones " }, "Smith v. Jones, 110 F.3d 1021 (10th Cir. 1997)", [0, 14], []],
    ["short from the short title", tenth, { form: "short", pin: "1030" }, "Smith, 110 F.3d at 1030", [0, 5], []],
    ["short from a given name", tenth, { form: "short", name: "Smith v. Jones" }, "Smith, 110 F.3d", [0, 5], []],
    ["short from a name with 'v' and a comma", tenth, { form: "short", name: "Acme Corp., v Beta" }, "Acme Corp., 110 F.3d", [0, 10], []],
    ["short from the title", { ...tenth, shortTitle: "  " }, { form: "short" }, "Smith v. Jones Manufacturing Co., 110 F.3d", [0, 32], []],
    ["id", tenth, { form: "id" }, "Id.", [0, 3], []],
    ["id at a pin", tenth, { form: "id", pin: "1030", parenthetical: "cleaned up" }, "Id. at 1030 (cleaned up)", [0, 3], []],
    ["short slip opinion", slip, { form: "short", pin: "4" }, "Smith, slip op. at 4", [0, 5], ["reporter"]],
    ["full slip opinion", slip, {}, "Smith v. Jones Manufacturing Co., No. 95-1234, slip op. (10th Cir. Sept. 30, 2024)", [0, 32], ["reporter"]],
    [
      "full slip opinion lacking everything",
      { ...slip, docketNumber: null, decidedAt: null, courtCitation: null },
      { pin: "3" },
      "Smith v. Jones Manufacturing Co., No. [docket number], slip op. at 3 ([court] [date])",
      [0, 32],
      ["reporter", "docket number", "date", "court"],
    ],
    ["Supreme Court", scotus, { pin: "105" }, "Doe v. Roe, 532 U.S. 100, 105 (2001)", [0, 10], []],
    ["Supreme Court cited to S. Ct.", scotus, { pin: "2004" }, "Doe v. Roe, 121 S. Ct. 2000, 2004 (2001)", [0, 10], []],
    ["approximate date", { ...tenth, dateApproximate: true }, {}, "Smith v. Jones Manufacturing Co., 110 F.3d 1021 (10th Cir. 1997)", [0, 32], ["exact date"]],
    ["code, full", statute, { pin: "(a)" }, "42 U.S.C. § 1983(a)", null, []],
    ["code, short", statute, { form: "short", parenthetical: "civil action" }, "§ 1983 (civil action)", null, []],
    ["code, id with a section", statute, { form: "id", pin: "(b)" }, "Id. § 1983(b)", [0, 3], []],
    ["code, id without a section", rule, { form: "id", pin: "(b)(6)" }, "Id. (b)(6)", [0, 3], []],
    ["code, id bare", rule, { form: "id" }, "Id.", [0, 3], []],
  ])("%s", (_, snapshot, options, text, name, missing) => {
    const formatted = formatCaseCitation(snapshot, options);
    expect(formatted.text).toBe(text);
    expect(formatted.name && [formatted.name.start, formatted.name.end]).toEqual(name);
    expect(formatted.missing).toEqual(missing);
    if (name) expect(text.slice(...name)).toBe(text.slice(0, name[1]));
  });

  it("says which reporter it used", () => {
    expect(formatCaseCitation(tenth, { pin: "402" }).reporter?.reporter).toBe("P.3d");
    expect(formatCaseCitation(statute).reporter).toBeNull();
    expect(formatCaseCitation(slip).reporter).toBeNull();
  });

  it("prints what a malformed stored snapshot lacks as placeholders", () => {
    const snapshot = readAuthoritySnapshot({ title: "Roe", citations: [{ volume: 3 }], code: "§ 5" })!;
    expect(snapshot.code).toBeNull();
    // A parallel citation without a reporter is no reporter to print.
    expect(snapshot.citations).toEqual([]);
    expect(formatCaseCitation(snapshot)).toMatchObject({
      text: "Roe, No. [docket number], slip op. ([court] [date])",
      missing: ["reporter", "docket number", "date", "court"],
    });
  });
});

describe("forms in document order", () => {
  const cite = (id: string, authorityId: string, form = "auto"): DocNode => ({ type: "authorityCite", attrs: { id, authorityId, form } });
  const record: DocNode = { type: "evidenceCite", attrs: { id: "ev", evidenceId: "e1" } };
  const text = (value: string): DocNode => ({ type: "text", text: value });
  const forms = (...content: DocNode[]) => citationForms(citeFormInputs({ type: "doc", content: [{ type: "paragraph", content }] }));

  it.each<[string, DocNode[], Record<string, string>]>([
    ["text between keeps the Id. chain", [cite("c1", "a"), text(" and "), cite("c2", "a")], { c1: "full", c2: "id" }],
    ["a record citation breaks it", [cite("c1", "a"), record, cite("c2", "a")], { c1: "full", c2: "short" }],
    ["another authority breaks it", [cite("c1", "a"), cite("c2", "b"), cite("c3", "a"), cite("c4", "a")], { c1: "full", c2: "full", c3: "short", c4: "id" }],
    ["a fixed form wins and still counts as seen", [cite("c1", "a", "short"), cite("c2", "b"), cite("c3", "a")], { c1: "short", c2: "full", c3: "short" }],
    ["an unknown fixed form reads as auto", [cite("c1", "a", "long")], { c1: "full" }],
    [
      "a deleted citation is passed over",
      [cite("c1", "a"), { ...cite("c2", "b"), marks: [{ type: "deletion", attrs: { authorId: "u" } }] }, cite("c3", "a")],
      { c1: "full", c3: "id" },
    ],
  ])("%s", (_, content, expected) => {
    expect(forms(...content)).toEqual(expected);
  });
});

describe("signals and italics", () => {
  const full = formatCaseCitation(tenth);
  const id = formatCaseCitation(tenth, { form: "id" });

  it.each<[string, ReturnType<typeof formatCaseCitation>, string | null, string, [number, number][]]>([
    ["no signal", full, null, full.text, [[0, 32]]],
    ["an unknown signal is ignored", full, "Contra", full.text, [[0, 32]]],
    ["See before a full citation", full, "See", `See ${full.text}`, [[0, 3], [4, 36]]],
    ["See id.", id, "See", "See id.", [[0, 3], [4, 7]]],
    ["E.g., keeps its comma", id, "E.g.,", "E.g., id.", [[0, 5], [6, 9]]],
    ["a code citation has no name to move", formatCaseCitation(statute), "See also", "See also 42 U.S.C. § 1983", [[0, 8]]],
  ])("%s", (_, citation, signal, text, italic) => {
    expect(applyCitationSignal(citation, signal)).toEqual({ text, italic });
  });

  it.each<[string, [number, number][], { text: string; italic: boolean }[]]>([
    ["no ranges", [], [{ text: "abcdef", italic: false }]],
    ["unsorted, apart", [[4, 6], [0, 1]], [{ text: "a", italic: true }, { text: "bcd", italic: false }, { text: "ef", italic: true }]],
    ["overlapping ranges extend one run", [[1, 3], [2, 5]], [{ text: "a", italic: false }, { text: "bcde", italic: true }, { text: "f", italic: false }]],
    ["ranges beyond the text are clipped", [[-2, 2], [5, 99]], [{ text: "ab", italic: true }, { text: "cde", italic: false }, { text: "f", italic: true }]],
  ])("runs: %s", (_, ranges, runs) => {
    expect(italicRuns("abcdef", ranges)).toEqual(runs);
  });
});
