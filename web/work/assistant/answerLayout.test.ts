import { unzipSync, strFromU8 } from "fflate";
import { describe, expect, it } from "vitest";
import {
  aiProgressText,
  answerAsHtml,
  answerAsText,
  answerChips,
  answerFileName,
  answerParagraphs,
  answerSegments,
  chipText,
  readAnswer,
  segmentLines,
  splitSentences,
  stripCitations,
} from "./answerLayout";
import { answerToWord } from "./answerWord";

const answer = readAnswer({
  segments: [
    {
      role: "answer",
      text: "The lease was signed (E:abcd1234ef; F:0011aabbcc, and P:99zz88yy77).",
      citations: [{ kind: "EVIDENCE", id: "abcd1234ef", label: "HFS-0001" }, { kind: "EVIDENCE", id: "zzzzzzzzzz", label: "HFS-0009" }],
    },
    { role: "supporting", text: "see E:abcd1234ef and X:nothing99", citations: [] },
    { role: "supporting", text: "A second supporting point.", citations: [] },
  ],
  sources: [
    { handle: "F:0011aabbcc", id: "f-7", kind: "FACT", label: "F-007" },
    { handle: "S:1", id: "99zz88yy77", kind: "MYSTERY", label: "Pleading ¶4" },
  ],
  missing: "No delivery note.",
  followUps: ["Who signed?"],
});

describe("citation chips", () => {
  const [first, second] = answer.segments;

  it("turns a bracket group into a space and one chip a token, resolved three ways", () => {
    const runs = answerChips(first.text, first, answer);
    expect(runs).toEqual([
      { type: "text", text: "The lease was signed" },
      { type: "text", text: " " },
      { type: "chip", label: "HFS-0001", citation: expect.objectContaining({ id: "abcd1234ef" }) },
      { type: "chip", label: "F-007", citation: { kind: "FACT", id: "f-7", label: "F-007" } },
      // A source of an unknown kind counts as evidence.
      { type: "chip", label: "Pleading ¶4", citation: { kind: "EVIDENCE", id: "99zz88yy77", label: "Pleading ¶4" } },
      { type: "text", text: "." },
    ]);
  });

  it("takes a bare token as one chip, another segment's citation when its own has none, and 'source' when nothing resolves", () => {
    const runs = answerChips(second.text, second, answer);
    expect(runs.map((run) => (run.type === "chip" ? `[${run.label}]` : run.text))).toEqual(["see ", "[HFS-0001]", " and ", "[source]"]);
  });

  it.each([
    ["E:abc", 0],
    ["(A:abcdefgh and B:abcdefgh)", 2],
    ["E:abcdefghijk1", 1],
  ])("%s holds %i chips", (text, chips) => {
    const runs = answerChips(text, { role: "answer", text, citations: [], trust: null, inference: false }, answer);
    expect(runs.filter((run) => run.type === "chip")).toHaveLength(chips);
  });
});

describe("codes said once, by their chips", () => {
  const cited = readAnswer({
    segments: [{ role: "answer", text: "", citations: [] }],
    sources: [
      { handle: "E:evhfs0013", id: "ev13", kind: "EVIDENCE", label: "HFS-0013 Email: Bell to Shore, notice of warranty breach" },
      { handle: "E:evhfs0002", id: "ev2", kind: "EVIDENCE", label: "HFS-0002 Schedule A" },
      { handle: "E:evhfs0005", id: "ev5", kind: "EVIDENCE", label: "HFS-0005 Invoice CB-22-0911" },
      { handle: "E:evhfs0009", id: "ev9", kind: "EVIDENCE", label: "Keefe's email" },
    ],
  });
  const shown = (text: string) =>
    answerChips(text, { role: "answer", text, citations: [], trust: null, inference: false }, cited)
      .map((run) => (run.type === "chip" ? `[${run.label.split(" ")[0]}]` : run.text))
      .join("");

  it.each([
    ["a code before its bare chip", "It is in HFS-0013 E:evhfs0013.", "It is in [HFS-0013]."],
    ["codes before their bracket group", "And in HFS-0002, HFS-0005 (E:evhfs0002; E:evhfs0005).", "And in [HFS-0002][HFS-0005]."],
    ["codes joined by and", "See HFS-0002 and HFS-0005 (E:evhfs0002; E:evhfs0005)", "See [HFS-0002][HFS-0005]"],
    ["both forms in one sentence", "In HFS-0013 E:evhfs0013 and in HFS-0002, HFS-0005 (E:evhfs0002; E:evhfs0005).", "In [HFS-0013] and in [HFS-0002][HFS-0005]."],
    ["a code the chip does not show stays", "HFS-0007 and HFS-0002 (E:evhfs0002)", "HFS-0007 and [HFS-0002]"],
    ["a word that is no code stays", "Keefe's email E:evhfs0009", "Keefe's email [Keefe's]"],
    ["a code further back stays", "HFS-0013 says so, E:evhfs0013", "HFS-0013 says so, [HFS-0013]"],
  ])("%s", (_, text, expected) => {
    expect(shown(text)).toBe(expected);
  });
});

describe("a chip's text", () => {
  it.each([
    ["short enough", "HFS-0002 Schedule A", "HFS-0002 Schedule A"],
    ["cut after a whole word, its comma dropped", "HFS-0013 Email: Bell to Shore, notice of warranty breach", "HFS-0013 Email: Bell to Shore…"],
    ["cut before a word that doesn't fit", "HFS-0001 Master Supply Agreement and its schedules", "HFS-0001 Master Supply…"],
    ["one long word cut where it must be", "X".repeat(40), `${"X".repeat(31)}…`],
  ])("%s", (_, label, expected) => {
    expect(chipText(label)).toBe(expected);
    expect(chipText(label).length).toBeLessThanOrEqual(32);
  });
});

describe("sentences and paragraphs", () => {
  it.each([
    ["The court in A v. B held so. Then it ruled.", ["The court in A v. B held so.", "Then it ruled."]],
    ["It cites the U.S. Code. Then it stops.", ["It cites the U.S. Code.", "Then it stops."]],
    ["See the Dr. about it.", ["See the Dr. about it."]],
    ["He said “Stop. Now.” Then left.", ["He said “Stop. Now.” Then left."]],
    ["See ¶12. Then more.", ["See ¶12. Then more."]],
    ["Is it? yes it is.", ["Is it? yes it is."]],
    ["The total was 5. Then it rose.", ["The total was 5.", "Then it rose."]],
    ["Signed by J. Smith. Then filed.", ["Signed by J. Smith.", "Then filed."]],
    ["Under rule 4.2. Both sides agree.", ["Under rule 4.2. Both sides agree."]],
  ])("%s", (text, sentences) => {
    expect(splitSentences(text)).toEqual(sentences);
  });

  const sentence = (n: number) => `Sentence number ${n} ${"is long enough to count ".repeat(4).trim()}.`;

  it("keeps a short block whole and gathers a long one three sentences at a time", () => {
    expect(answerParagraphs("x".repeat(359))).toHaveLength(1);
    const five = [1, 2, 3, 4, 5].map(sentence).join(" ");
    expect(five.length).toBeGreaterThan(360);
    const paragraphs = answerParagraphs(five);
    expect(paragraphs.map((p) => splitSentences(p).length)).toEqual([3, 2]);
    expect(answerParagraphs("one\n\ntwo\nthree")).toEqual(["one", "two", "three"]);
    expect(answerParagraphs("  ")).toEqual([]);
  });

  it("appends a lone last sentence to the paragraph before when both are short", () => {
    const long = (n: number) => `Long sentence ${n} ${"x".repeat(145)}.`;
    const text = [long(1), long(2), "A short one to end with, of some fifty letters or so."].join(" ");
    expect(text.length).toBeGreaterThan(360);
    expect(answerParagraphs(text).map((p) => splitSentences(p).length)).toEqual([3]);
    const four = [1, 2, 3, 4].map(sentence).join(" ");
    expect(answerParagraphs(four).map((p) => splitSentences(p).length)).toEqual([3, 1]);
  });
});

describe("segments and their forms", () => {
  it("shows headings only when there is more than one answer segment, and not on repeats", () => {
    const laid = answerSegments(answer);
    expect(laid.map((s) => [s.heading, s.showHeading])).toEqual([
      ["Answer", true],
      ["What supports it", true],
      ["What supports it", false],
    ]);
    expect(answerSegments(readAnswer({ segments: [{ text: "Just this." }] }))[0].showHeading).toBe(false);
    expect(laid[0].trailing.map((c) => c.label)).toEqual(["HFS-0009"]);
    expect(segmentLines(laid[0])).toEqual(["The lease was signed [HFS-0001] [F-007] [Pleading ¶4]. [HFS-0009]"]);
  });

  it("copies as text with headings, the missing part and the footer", () => {
    expect(answerAsText(" Was it signed? ", answer)).toBe(
      [
        "Was it signed?",
        "Answer\nThe lease was signed [HFS-0001] [F-007] [Pleading ¶4]. [HFS-0009]",
        "What supports it\nsee [HFS-0001] and [source]",
        "A second supporting point.",
        "Not in the record\nNo delivery note.",
        "AI answer — needs review",
      ].join("\n\n"),
    );
  });

  it("prints service text as text, never as markup", () => {
    const hostile = readAnswer({ segments: [{ text: '<img src=x onerror="alert(1)">' }] });
    const html = answerAsHtml("<b>q</b>", hostile);
    expect(html).not.toContain("<img");
    expect(html).toContain("&lt;img src=x");
    expect(html).toContain("<h1>&lt;b&gt;q&lt;/b&gt;</h1>");
  });

  it.each([
    ["What did A/B say: re *lease*?", "Ask AI – What did A B say re lease"],
    ["one two three four five six seven eight", "Ask AI – one two three four five six seven"],
    ['???"', "Ask AI – answer"],
  ])("names the file for %j", (question, name) => {
    expect(answerFileName(question)).toBe(name);
  });

  it("reads plain text and junk without throwing", () => {
    expect(answerSegments(readAnswer("Plain words."))[0].paragraphs).toHaveLength(1);
    expect(readAnswer(null).segments).toEqual([]);
    expect(readAnswer({ segments: [null, { role: "weird", text: 3 }] }).segments).toHaveLength(1);
  });
});

describe("drafts", () => {
  it.each([
    ["The lease was signed (E:abcd1234ef; F:0011aabbcc).", "The lease was signed."],
    ["See E:abcd1234ef for it.", "See for it."],
    ["Signed on May 3 (E:abcd", "Signed on May 3"],
    ["Signed on May 3 [", "Signed on May 3"],
    ["Signed by A", "Signed by A"],
    ["Signed ( ; ) here .", "Signed here."],
    ["Ends with E:", "Ends with"],
  ])("%j shows as %j", (draft, shown) => {
    expect(stripCitations(draft).trim()).toBe(shown);
  });

  it.each([
    [null, "Asking…"],
    [{ type: "draft", texts: [] }, "Writing…"],
    [{ type: "status", stage: "searching" }, "Searching the case…"],
    [{ type: "status", stage: "writing", sources: 4 }, "Writing from 4 sources…"],
    [{ type: "status", stage: "writing" }, "Writing from the sources…"],
    [{ type: "status", stage: "checking" }, "Checking against sources…"],
  ])("progress %j reads %s", (progress, text) => {
    expect(aiProgressText(progress)).toBe(text);
  });
});

describe("the Word document", () => {
  it("holds the question, headings, coloured chips, the footer, and no character XML refuses", async () => {
    const bytes = await answerToWord("Was it signed?\u0007", readAnswer({ ...answer, segments: [{ role: "supporting", text: "Bell\u0001 signed E:abcd1234ef.", citations: [{ kind: "EVIDENCE", id: "abcd1234ef", label: "HFS-0001" }] }] }));
    const xml = strFromU8(unzipSync(bytes)["word/document.xml"]);
    expect(xml).toContain("Was it signed?<");
    expect(xml).toContain("What supports it");
    expect(xml).toContain('<w:color w:val="1F4E79"/>');
    expect(xml).toContain("[HFS-0001]");
    expect(xml).toContain("AI answer — needs review");
    expect(xml).not.toMatch(/[\u0000-\u0008]/);
  });
});
