import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../bridge/testing";
import { productions, read } from "../../model";
import { toastStore } from "../../shell";
import { redoStack, undoLast, undoStack } from "../../shell/kit";
import { makeDiscoveryPerformer } from "./perform";
import {
  allegesFact,
  buildMatrix,
  complaintAndAnswer,
  paragraphKey,
  paragraphType,
  pleadingActions,
  pleadingDetail,
  pleadingRow,
  responseChoices,
  responseRows,
  type Paragraph,
  type PleadingKind,
  type ResponseKind,
} from "./pleadings";

const paragraph = (id: string, number: string, more: Record<string, unknown> = {}) => ({
  id,
  number,
  ordinal: Number(number) || 0,
  page: null,
  text: `Text of ${number}`,
  defense: false,
  counts: [],
  facts: [],
  responses: [],
  answers: null,
  ...more,
});
const pleading = (id: string, kind: PleadingKind, respondsTo: string | null, paragraphList: unknown[] = []) =>
  read(productions.PleadingDetail, {
    id,
    title: `${kind} ${id}`,
    kind,
    filedAt: null,
    court: null,
    docketNo: null,
    paragraphs: paragraphList.length,
    respondsTo: respondsTo ? { id: respondsTo, label: respondsTo } : null,
    evidenceId: null,
    notes: null,
    paragraphList,
  });

describe("paragraphType", () => {
  it.each([
    ["a defense in an answer", { defense: true, answers: null }, "ANSWER", "DEFENSE"],
    ["a paragraph answering another", { defense: false, answers: { pleading: { id: "c", label: "C" }, number: "3" } }, "MOTION", "RESPONSE"],
    ["any paragraph of a reply", { defense: false, answers: null }, "REPLY", "RESPONSE"],
    ["a counterclaim's paragraph", { defense: false, answers: null }, "COUNTERCLAIM", "ALLEGATION"],
    ["a motion's paragraph", { defense: false, answers: null }, "MOTION", null],
  ] as const)("%s", (_, shape, kind, expected) => {
    expect(paragraphType(shape, kind)).toBe(expected);
  });

  it("addresses counts by their number and keeps the first response", () => {
    const detail = pleadingDetail(
      pleading("c", "COMPLAINT", null, [
        paragraph("p1", "1", {
          counts: [{ id: "count_hfs_2", number: 2 }],
          responses: [
            { kind: "DENIED", confirmed: false, pleading: { id: "a", label: "Answer" }, number: "1", text: "Denied.", note: null },
            { kind: "ADMITTED", confirmed: true, pleading: { id: "b", label: "Other" }, number: "1", text: null, note: null },
          ],
        }),
      ]),
    );
    expect(detail.paragraphList[0]).toMatchObject({ type: "ALLEGATION", counts: [{ id: "2", label: "Count 2" }], response: { kind: "DENIED", pleading: { id: "a" } } });
  });
});

describe("the matrix reader", () => {
  const complaint = pleadingDetail(pleading("c", "COMPLAINT", null, [paragraph("p1", "1"), paragraph("p2", "2"), paragraph("p3", "3")]));
  const response = (answer: string, allegation: string, kind: string, number: string | null) =>
    read(productions.ResponseRow, {
      answer: { id: answer, label: answer },
      complaint: { id: "c", label: "Complaint" },
      allegation: { id: allegation, number: allegation.slice(1), text: "x" },
      response: number === null ? null : { id: `r${number}`, number, text: `Answer ${number}` },
      kind,
      confirmed: false,
      note: null,
    });
  const fact = (id: string, paragraphs: string[], witnesses: string[]) =>
    read(productions.MatrixRow, {
      id,
      code: id,
      statement: "",
      status: "UNDISPUTED",
      paragraphs: paragraphs.map((p) => ({ id: p, number: p.slice(1) })),
      counts: [],
      elements: [],
      supporting: [],
      contrary: [],
      witnesses: witnesses.map((w) => ({ id: w, label: `Witness ${w}` })),
      authenticated: false,
      disclosure: [],
      openGaps: 0,
      timelineEvents: 0,
    });

  it("joins this answer's responses and each witness once, in the complaint's order", () => {
    const rows = buildMatrix(
      complaint,
      "a",
      [response("a", "p1", "DENIED", "4"), response("other", "p2", "ADMITTED", "1"), response("a", "p3", "NOT_ANSWERED", null)],
      [fact("f1", ["p1", "p3"], ["w1", "w2"]), fact("f2", ["p1"], ["w2"])],
    );
    expect(rows.map((row) => [row.number, row.response, row.answeredAt, row.witnesses.map((w) => w.id)])).toEqual([
      ["1", "DENIED", "4", ["w1", "w2"]],
      ["2", null, null, []],
      ["3", null, null, ["w1", "w2"]],
    ]);
  });

  it("finds the first complaint that an answer responds to", () => {
    const rows = [pleading("m", "MOTION", "c1"), pleading("c1", "COMPLAINT", null), pleading("c2", "COMPLAINT", null), pleading("a2", "ANSWER", "c2"), pleading("a3", "ANSWER", "c2")].map(pleadingRow);
    expect(complaintAndAnswer(rows)).toMatchObject({ complaint: { id: "c2" }, answer: { id: "a2" } });
    expect(complaintAndAnswer(rows.slice(0, 2))).toBeNull();
  });

  it("keys response rows by answer and allegation and leaves out NOT_ANSWERED", () => {
    const rows = responseRows([response("a", "p1", "PARTIAL", "4"), response("a", "p2", "NOT_ANSWERED", null)]);
    expect(rows).toEqual([
      { id: "a:p1", pleading: { id: "a", label: "a" }, number: "4", answers: { pleading: { id: "c", label: "Complaint" }, number: "1" }, kind: "PARTIAL", text: "Answer 4", allegation: "x" },
    ]);
  });
});

describe("response choices and paragraph keys", () => {
  it.each([
    ["by the first digits of a label", "F-046 48 bearings seized on 14 November 2022", 46, true],
    ["a fact named by its number", "Fact 46", 46, true],
    ["digits later in the statement do not count", "F-004 48 bearings", 48, false],
    ["a label without digits", "Unnumbered fact", 0, false],
  ])("the paragraph alleges a fact %s", (_, label, number, expected) => {
    expect(allegesFact({ facts: [{ id: "f", label }] }, number)).toBe(expected);
  });

  it("lists only the kinds present, in order, with their numbers", () => {
    expect(responseChoices(["DENIED", null, "ADMITTED", "DENIED", "UNCLEAR"]).map((choice) => choice.label)).toEqual([
      "All responses",
      "Admit (1)",
      "Deny (2)",
      "Unclear (1)",
    ]);
  });

  it.each([
    ["ArrowDown", null, "a"],
    ["ArrowDown", "b", "c"],
    ["ArrowDown", "c", "c"],
    ["ArrowUp", null, "a"],
    ["ArrowUp", "a", "a"],
    ["ArrowUp", "c", "b"],
    ["Home", "c", "a"],
    ["End", null, "c"],
    ["Escape", "b", null],
    ["ArrowDown", "hidden", "a"],
    ["x", "b", undefined],
  ])("%s from %s selects %s", (key, from, expected) => {
    expect(paragraphKey(key, ["a", "b", "c"], from)).toBe(expected);
  });
});

describe("pleading actions", () => {
  let shell: FakeBridge;
  beforeEach(() => {
    undoStack.set([]);
    redoStack.set([]);
    toastStore.set([]);
    shell = installFakeBridge({ commands: { api_request: { ok: true } } });
  });
  afterEach(() => shell.uninstall());
  const sent = () => shell.invocations("api_request").map(({ method, path, body }) => [method, String(path).replace("/api/v1/matters/m/pleadings/c/paragraphs", ""), body]);
  const toasts = () => toastStore.get().map((toast) => toast.text);
  const actions = () => pleadingActions("m", makeDiscoveryPerformer(vi.fn()));
  const answer = { id: "a", label: "Answer" };
  const target = (id: string, response: Paragraph["response"]) => ({ pleadingId: "c", paragraph: { id, number: id.slice(1), response } });
  const reading = (kind: ResponseKind, confirmed: boolean, note: string | null = null) => ({
    kind,
    confirmed,
    note,
    pleading: answer,
    number: "1",
    text: null,
  });

  it("records Deny for five rows, two already denied: three PUTs; undo restores confirmed readings and removes the rest", async () => {
    const targets = [
      target("p1", reading("DENIED", true)),
      target("p2", reading("ADMITTED", true, "Admitted in part")),
      target("p3", reading("DENIED", false)),
      target("p4", reading("PARTIAL", false)),
      target("p5", null),
    ];
    expect(await actions().setResponse(targets, answer, "DENIED")).toBe(true);
    expect(toasts()).toContain("Recorded deny for 3 paragraphs");
    await undoLast();
    expect(sent()).toEqual([
      ["PUT", "/p2/response", { answerId: "a", kind: "DENIED", note: "Admitted in part" }],
      ["PUT", "/p4/response", { answerId: "a", kind: "DENIED", note: null }],
      ["PUT", "/p5/response", { answerId: "a", kind: "DENIED", note: null }],
      ["PUT", "/p2/response", { answerId: "a", kind: "ADMITTED", note: "Admitted in part" }],
      ["DELETE", "/p4/response?answerId=a", {}],
      ["DELETE", "/p5/response?answerId=a", {}],
    ]);
  });

  it("sends nothing for the response a paragraph already has, but a changed note is a change", async () => {
    expect(await actions().setResponse([target("p1", reading("ADMITTED", true, "n"))], answer, "ADMITTED")).toBe(true);
    expect(sent()).toEqual([]);
    await actions().setResponse([target("p1", reading("ADMITTED", true, "n"))], answer, "ADMITTED", null);
    expect(toasts()).toContain("Recorded admit for ¶ 1");
    expect(sent()).toEqual([["PUT", "/p1/response", { answerId: "a", kind: "ADMITTED", note: null }]]);
  });

  it("links a count by its number and undo unlinks it", async () => {
    await actions().link("c", { id: "p12", number: "12" }, "counts", { id: "2", label: "Count 2 · Breach of warranty" }, true);
    await undoLast();
    await actions().link("c", { id: "p12", number: "12" }, "facts", { id: "fact_46", label: "Fact 46" }, false);
    expect(toasts()).toEqual(expect.arrayContaining(["Linked ¶ 12 to Count 2", "Unlinked ¶ 12 from Fact 46"]));
    expect(sent()).toEqual([
      ["POST", "/p12/counts", { countNumber: 2 }],
      ["DELETE", "/p12/counts/2", {}],
      ["DELETE", "/p12/facts/fact_46", {}],
    ]);
  });
});
