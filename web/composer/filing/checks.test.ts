import { describe, expect, it } from "vitest";
import type { DocNode, Mark } from "../document";
import { filingChecks, uncitedArgumentParagraphs, type FilingInputs, type FilingIssue } from "./checks";
import { readyToFileRows } from "./rows";

const text = (value: string, marks?: Mark[]): DocNode => ({ type: "text", text: value, ...(marks ? { marks } : {}) });
const para = (blockId: string | null, ...content: (DocNode | string)[]): DocNode => ({
  type: "paragraph",
  attrs: { blockId },
  content: content.map((part) => (typeof part === "string" ? text(part) : part)),
});
const numbered = (blockId: string, value: string): DocNode => ({ type: "paragraph", attrs: { blockId, numbered: true }, content: value ? [text(value)] : [] });
const heading = (blockId: string, value: string, level = 1): DocNode => ({ type: "heading", attrs: { blockId, level }, content: [text(value)] });
const doc = (...content: DocNode[]): DocNode => ({ type: "doc", content });
const words = (count: number) => Array.from({ length: count }, (_, index) => `word${index}`).join(" ");

const caption: DocNode = { type: "caption", attrs: { blockId: "bcap", overrides: {} } };
const signature: DocNode = { type: "signatureBlock", attrs: { blockId: "bsig", signerId: null, overrides: {}, variant: "full", dated: true } };
const service = heading("bsvc", "Certificate of Service");

const stamped = { code: "DOC-7", title: "Supply agreement", batesBegin: "ABC1", batesEnd: "ABC9", privilege: "NON_PRIVILEGED", confidentiality: "CONFIDENTIAL", date: null };
const caseSnapshot = {
  title: "Smith v. Jones",
  shortTitle: "Smith",
  courtId: "ca10",
  decidedAt: "1997-03-04",
  docketNumber: "95-1",
  courtCitation: "10th Cir.",
  citations: [{ volume: "110", reporter: "F.3d", page: "1021", type: 1 }],
  code: null,
};
const authorityCite = (id: string, attrs: Record<string, unknown> = {}): DocNode => ({
  type: "authorityCite",
  attrs: { id, authorityId: "a1", snapshot: caseSnapshot, pin: "1030", quote: null, ...attrs },
});
const evidenceCite = (id: string, evidenceId: string, snapshot: unknown = stamped): DocNode => ({ type: "evidenceCite", attrs: { id, evidenceId, snapshot } });

const inputs: FilingInputs = {
  template: "motion",
  title: "Motion to Dismiss",
  caseData: {
    court: "United States District Court for the District of Colorado",
    caseNumber: "1:24-cv-00321",
    plaintiffs: ["Harrow Freight LLC"],
    defendants: ["Keefe Logistics, Inc."],
    attorneys: [{ id: "u1", name: "Mara Quill", barNumber: "40112", phone: "", email: "" }],
    firm: { name: "Quill LLP", address: "1700 Lincoln St.", phone: "" },
    representing: "Plaintiff",
  },
  evidenceNow: { ev1: { state: "present", ...stamped } },
  exhibits: [{ evidenceId: "ev1", label: "1", snapshot: stamped }],
  openComments: 0,
};

/** A motion with everything in place: the checks find nothing. */
const clean = (...body: DocNode[]) => doc(caption, heading("bargh", "Argument"), para("bp1", "The record shows it ", evidenceCite("c0", "ev1"), "."), ...body, signature, service);
const keys = (issues: FilingIssue[]) => issues.map((issue) => issue.key);

describe("filing checks", () => {
  it("finds nothing in a complete motion", () => {
    expect(filingChecks(clean(), inputs)).toEqual([]);
  });

  it.each<[string, DocNode, Partial<FilingInputs>, FilingIssue[]]>([
    [
      "1: an incomplete case citation, a pin matching no reporter included",
      clean(para("b1", "See ", authorityCite("c1", { pin: "9", snapshot: { ...caseSnapshot, courtCitation: null } }))),
      {},
      [
        {
          key: "authority-c1",
          severity: "medium",
          title: "Citation to Smith v. Jones is incomplete",
          detail: "Missing from the record: pin page does not match a reporter, court. Supply it, or check it against the reporter, before filing.",
          blockId: "b1",
        },
      ],
    ],
    [
      "2: a quotation without a pin",
      clean(para("b1", authorityCite("c1", { pin: null, quote: "a promise" }), authorityCite("c2", { pin: null, quote: "x", snapshot: { title: "", code: { cite: "42 U.S.C. § 1983", short: "§ 1983" } } }))),
      {},
      [
        {
          key: "authority-pin-c1",
          severity: "medium",
          title: "Quotation from Smith v. Jones has no pin cite",
          detail: "A quotation is cited to the page it appears on. Add the pin before filing.",
          blockId: "b1",
        },
      ],
    ],
    [
      "3: an argument paragraph citing nothing",
      clean(para("b1", words(40))),
      {},
      [
        {
          key: "argument-uncited-b1",
          severity: "low",
          title: "Argument paragraph cites no authority",
          detail: `“${words(40).slice(0, 90)}…” — a legal point without a case, statute or rule behind it. Leave it if it is argument from the facts.`,
          blockId: "b1",
        },
      ],
    ],
    [
      "4: one tracked change",
      clean(para("b1", text("new", [{ type: "insertion", attrs: { authorId: "u1" } }]))),
      {},
      [
        {
          key: "tracked-changes",
          severity: "high",
          title: "1 tracked change not yet accepted or rejected",
          detail: "The Word export shows them as revisions; the PDF and the filing package accept them all. Resolve each before filing.",
        },
      ],
    ],
    [
      "5: open comment threads",
      clean(),
      { openComments: 2 },
      [{ key: "open-comments", severity: "medium", title: "2 comment threads still open", detail: "Resolve each in the Review tab once it has been dealt with." }],
    ],
    [
      "6: a drifted citation, high for a deleted item; no evidence id is skipped",
      clean(para("b1", evidenceCite("c1", "ev2", { ...stamped, code: "DOC-8" }), evidenceCite("c2", "ev3", null), { type: "evidenceCite", attrs: { id: "c3", snapshot: stamped } })),
      { evidenceNow: { ev1: { state: "present", ...stamped }, ev2: { state: "deleted" }, ev3: { state: "present", ...stamped } } },
      [
        { key: "drift-c1", severity: "high", title: "Citation to DOC-8 needs looking at", detail: "The cited document is no longer in the vault.", blockId: "b1" },
        { key: "drift-c2", severity: "medium", title: "Citation to a document needs looking at", detail: "This citation has no record of what it pointed to.", blockId: "b1" },
      ],
    ],
    [
      "7 and 8: a privileged and a sealed exhibit",
      clean(),
      { exhibits: [{ label: "3", snapshot: { ...stamped, code: "DOC-3", privilege: "ATTORNEY_CLIENT", confidentiality: "AEO" } }, { label: "4", snapshot: { ...stamped, confidentiality: "HIGHLY_CONFIDENTIAL" } }] },
      [
        { key: "exhibit-privilege-3", severity: "high", title: "Exhibit 3 is marked attorney client", detail: "DOC-3 would be filed with this document. Confirm the privilege call before it is." },
        { key: "exhibit-confidential-3", severity: "medium", title: "Exhibit 3 is designated Attorneys' Eyes Only", detail: "It may need to be filed under seal or redacted under the protective order." },
        { key: "exhibit-confidential-4", severity: "medium", title: "Exhibit 4 is designated Highly Confidential", detail: "It may need to be filed under seal or redacted under the protective order." },
      ],
    ],
    [
      "9 and 10: a caption lacking and overriding lines",
      clean(),
      { caseData: { ...(inputs.caseData as object), court: "", plaintiffs: [] }, title: "T" },
      [
        { key: "caption", severity: "high", title: "Caption is missing the court, plaintiffs", detail: "Add it to the matter under Admin, or set it for this document from the caption.", blockId: "bcap" },
      ],
    ],
    [
      "11: a caption and only a short signature",
      doc(caption, { ...signature, attrs: { ...signature.attrs, variant: "short" } }, service),
      {},
      [{ key: "signature", severity: "high", title: "No signature block" }],
    ],
    [
      "12: a signature block lacking details",
      clean(),
      { caseData: { ...(inputs.caseData as object), attorneys: [], representing: "" } },
      [
        {
          key: "signature-details",
          severity: "medium",
          title: "Signature block is missing the signing attorney, bar number, who the attorneys act for",
          detail: "Bar number and telephone live on each attorney's account; the firm's address under Admin, then Firm.",
          blockId: "bsig",
        },
      ],
    ],
    ["13: a filing without a certificate of service", doc(caption, signature), { template: "answer" }, [{ key: "certificate", severity: "medium", title: "No certificate of service" }]],
    [
      "14: drafting prompts",
      clean(para("b1", "[date] and [name of witness]"), para("b2", "[court] [x] [judge]")),
      {},
      [{ key: "prompts", severity: "medium", title: "4 drafting prompts still in the text", detail: "[date] · [name of witness] · [court] …", blockId: "b1" }],
    ],
    [
      "15: empty footnotes, an evidence footnote never",
      clean(
        para(
          "b1",
          "A",
          { type: "footnote", attrs: { id: "f1", text: "Note." } },
          { type: "footnote", attrs: { id: "f2", text: "  " } },
          { type: "footnote", attrs: { id: "f3", evidenceId: "ev1", snapshot: stamped, text: "" } },
          { type: "footnote", attrs: { id: "f4", text: "N." } },
          { type: "footnote", attrs: { id: "f5" } },
        ),
      ),
      {},
      [{ key: "footnotes", severity: "medium", title: "Footnote 2, 5 are empty" }],
    ],
    [
      "16: empty numbered paragraphs",
      clean(numbered("n1", "Facts."), numbered("n2", "  "), numbered("n3", "")),
      {},
      [
        {
          key: "empty-paragraphs",
          severity: "low",
          title: "2 empty numbered paragraphs",
          detail: "An empty numbered paragraph still takes a number, and shifts every one after it.",
          blockId: "n2",
        },
      ],
    ],
    [
      "17: AI-drafted inference in distinct blocks",
      clean(
        para("b1", text("So it follows.", [{ type: "aiOrigin", attrs: { kind: "inference" } }]), text(" Also.", [{ type: "aiOrigin", attrs: { kind: "inference" } }])),
        para("b2", text("Drafted.", [{ type: "aiOrigin", attrs: { kind: "draft" } }])),
        para(null, text("No id.", [{ type: "aiOrigin", attrs: { kind: "inference" } }])),
      ),
      {},
      [
        {
          key: "ai-inference",
          severity: "medium",
          title: "1 paragraph has AI-drafted inference",
          detail: "Text Quorva Jyx drafted as reasoning beyond the record, not as fact. Rewrite it in your own words or support it before filing.",
          blockId: "b1",
        },
      ],
    ],
  ])("%s", (_, document, changes, expected) => {
    expect(filingChecks(document, { ...inputs, ...changes })).toEqual(expected);
  });

  it("reports an overridden caption apart, and no signature issue without a caption", () => {
    const overridden = doc({ ...caption, attrs: { blockId: "bcap", overrides: { caseNumber: "1:24-cv-99999", title: "X" } } }, signature, service);
    expect(keys(filingChecks(overridden, inputs))).toEqual(["caption-overridden"]);
    expect(filingChecks(doc(service), inputs)).toEqual([]);
  });

  it("sorts by severity, keeping the checks' order within one", () => {
    const document = doc(
      caption,
      heading("h", "Argument"),
      para("b1", words(30)),
      para("b2", "[date]", text("x", [{ type: "insertion", attrs: { authorId: "u" } }])),
      numbered("n1", ""),
    );
    expect(keys(filingChecks(document, { ...inputs, openComments: 1, template: "brief" }))).toEqual([
      "tracked-changes",
      "signature",
      "open-comments",
      "certificate",
      "prompts",
      "argument-uncited-b1",
      "empty-paragraphs",
    ]);
  });
});

describe("uncited argument", () => {
  it.each<[string, DocNode, string[]]>([
    ["24 words are no argument to report", doc(heading("h", "ARGUMENT"), para("b1", words(24))), []],
    ["25 words are", doc(heading("h", "ARGUMENT"), para("b1", words(25))), ["b1"]],
    ["a footnote is a citation", doc(heading("h", "Argument"), para("b1", words(30), { type: "footnote", attrs: { id: "f", text: "See" } })), []],
    ["a bracketed prompt is no argument", doc(heading("h", "Argument"), para("b1", `[${words(30)}]`)), []],
    ["'Argument and Authorities' opens no section", doc(heading("h", "Argument and Authorities"), para("b1", words(30))), []],
    [
      "a lower heading keeps the section, a same-level one closes it",
      doc(heading("h", "Argument"), heading("h2", "I. The contract", 2), para("b1", words(30)), heading("h3", "Statement of Facts"), para("b2", words(30))),
      ["b1"],
    ],
    ["a paragraph without a block id is dropped", doc(heading("h", "Argument"), para(null, words(30)), para("b2", words(30))), ["b2"]],
    ["before the section nothing counts", doc(para("b0", words(30)), heading("h", " argument "), para("b1", words(30))), ["b1"]],
  ])("%s", (_, document, expected) => {
    expect(uncitedArgumentParagraphs(document).map((paragraph) => paragraph.blockId)).toEqual(expected);
  });
});

describe("ready to file", () => {
  const format = { label: "D. Colo.", sourceNote: "D.C.COLO.LCivR 10.1" };
  const rowsOf = (document: DocNode, changes: Partial<FilingInputs> = {}) => {
    const given = { ...inputs, ...changes };
    return readyToFileRows(document, filingChecks(document, given), { ...given, format });
  };

  it("shows every row in order for a complete motion, each ok", () => {
    const conferral = [heading("hc", "Certificate of Conferral"), para("bc", "Counsel conferred on May 2.")];
    const { rows, rest } = rowsOf(clean(...conferral));
    expect(rows.map(({ key, state, value }) => [key, state, value])).toEqual([
      ["citations", "ok", "1 from the record and library"],
      ["exhibits", "ok", "1 attached"],
      ["prompts", "ok", "None"],
      ["conferral", "ok", "Present"],
      ["service", "ok", "Present"],
      ["format", "ok", "D. Colo."],
      ["changes", "ok", "None pending"],
      ["comments", "ok", "None open"],
    ]);
    expect(rows.find((row) => row.key === "format")!.hint).toBe("D.C.COLO.LCivR 10.1");
    expect(rest).toEqual([]);
  });

  it.each<[string, DocNode[], string]>([
    ["no conferral heading", [], "Missing"],
    ["a heading with nothing after it", [heading("hc", "Conferral")], "Incomplete"],
    ["a paragraph after it still holding a prompt", [heading("hc", "Certificate of Conferral"), para("bc", "Counsel conferred on [date].")], "Incomplete"],
  ])("conferral: %s", (_, body, value) => {
    const document = doc(caption, signature, service, ...body);
    expect(rowsOf(document).rows.find((row) => row.key === "conferral")).toMatchObject({ state: "warn", value });
  });

  it("takes each row's issues, and lists only the rest below", () => {
    const document = doc(
      caption,
      para("b1", evidenceCite("c1", "ev2", { ...stamped, code: "DOC-8" }), authorityCite("c2", { pin: "9" }), " 532 U.S. 100 and 42 U.S.C. § 1983 and Fed. R. Evid. 801", evidenceCite("c3", "ev4", { ...stamped, code: "DOC-9" })),
      para("b2", text("x", [{ type: "insertion", attrs: { authorId: "u" } }]), " [date]"),
      numbered("n1", ""),
    );
    const { rows, rest } = rowsOf(document, {
      template: "brief",
      openComments: 3,
      evidenceNow: { ev2: { state: "deleted" } },
      exhibits: [{ evidenceId: "ev1", label: "3", snapshot: { ...stamped, privilege: "ATTORNEY_CLIENT" } }],
    });
    const byKey = Object.fromEntries(rows.map((row) => [row.key, row]));
    expect(byKey.citations).toMatchObject({ state: "warn", value: "2 need looking at · 3 typed, unverified", blockId: "b1" });
    expect(byKey.citations.hint).toBe("Citation to DOC-8 needs looking at · Citation to Smith v. Jones is incomplete");
    expect(byKey.exhibits).toMatchObject({
      state: "warn",
      value: "Exhibit 3 is marked attorney client · 2 more",
      hint: "Exhibit 3 is marked attorney client · DOC-8 cited, not attached · DOC-9 cited, not attached",
      blockId: "b1",
    });
    expect(byKey.prompts).toMatchObject({ state: "warn", value: "1 left", blockId: "b2", hint: "[date]" });
    expect(byKey.conferral).toBeUndefined();
    expect(byKey.service).toMatchObject({ state: "warn", value: "Missing" });
    expect(byKey.format).toMatchObject({ state: "warn", value: "No signature block" });
    expect(byKey.changes).toMatchObject({ state: "warn", value: "1 tracked change pending" });
    expect(byKey.comments).toMatchObject({ state: "warn", value: "3 open" });
    expect(keys(rest)).toEqual(["empty-paragraphs"]);
  });

  it("shows no service row for a paper that needs none, and 'None' rows for an empty one", () => {
    const { rows } = rowsOf(doc(para("b1", "Internal note.")), { template: "letter", exhibits: [] });
    expect(rows.map((row) => row.key)).not.toContain("service");
    expect(rows.slice(0, 2).map(({ state, value }) => [state, value])).toEqual([
      ["none", "None"],
      ["none", "None"],
    ]);
  });
});

describe("a paper edited block by block", () => {
  // The window's copy keeps the objects of unchanged blocks, and the checks
  // keep what they read per block object: after every edit they must read
  // as they would a fresh copy of the same paper.
  const footnote = (id: string, note: string): DocNode => ({ type: "footnote", attrs: { id, text: note } });
  const argument = para("barg", words(30));
  const noted = para("bn", "First", footnote("f1", ""), " then", footnote("f2", "See below."));
  const base = doc(caption, para("b1", "Filed on [date].", evidenceCite("c1", "ev1")), argument, noted, numbered("n1", "Text"), signature);
  const place = (document: DocNode, index: number, ...blocks: DocNode[]) => {
    const content = [...document.content!];
    content.splice(index, blocks.length === 0 ? 1 : 0, ...blocks);
    return doc(...content);
  };
  const swap = (document: DocNode, index: number, block: DocNode) => {
    const content = [...document.content!];
    content[index] = block;
    return doc(...content);
  };
  const edits: [string, (document: DocNode) => DocNode][] = [
    ["the prompt filled in", (document) => swap(document, 1, para("b1", "Filed on May 2.", evidenceCite("c1", "ev1")))],
    ["an argument heading put before a long paragraph", (document) => place(document, 2, heading("h", "Argument"))],
    ["an empty footnote put before the others", (document) => place(document, 1, para("b0", "Early", footnote("f0", " ")))],
    ["the noted paragraph moved to the top", (document) => place(place(document, document.content!.indexOf(noted)), 0, noted)],
    ["a citation cut into the argument", (document) => swap(document, document.content!.indexOf(argument), para("barg", words(30), authorityCite("c2", { pin: "9" })))],
    ["the numbered paragraph emptied", (document) => swap(document, document.content!.length - 2, numbered("n1", ""))],
    ["a tracked change typed", (document) => swap(document, 1, para("b1", "Filed", text(" late", [{ type: "insertion", attrs: { authorId: "u" } }])))],
    ["the caption and the signature taken out", (document) => place(place(document, document.content!.length - 1), 0)],
  ];
  const format = { label: "D. Colo.", sourceNote: null };
  const pass = (document: DocNode) => {
    const issues = filingChecks(document, { ...inputs, evidenceNow: { ev1: { state: "deleted" } } });
    return { issues, ...readyToFileRows(document, issues, { ...inputs, format }) };
  };

  it("reads after every edit as a fresh copy of the paper reads", () => {
    let document = base;
    pass(document);
    for (const [what, edit] of edits) {
      document = edit(document);
      expect(pass(document), what).toEqual(pass(structuredClone(document)));
    }
    // The edits reached what the checks report: the last paper still holds an empty footnote and numbered paragraph.
    expect(keys(pass(document).issues)).toEqual(expect.arrayContaining(["footnotes", "empty-paragraphs", "tracked-changes", "authority-c2"]));
  });
});
