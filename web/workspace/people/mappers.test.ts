import { describe, expect, it } from "vitest";
import { people, read } from "../../model";
import {
  basisOf,
  contradictionSide,
  interviewSection,
  partiesByPerson,
  partyOnlyPerson,
  personRow,
  primaryPartyRole,
  simplePrivilege,
  sourceCiteText,
  witnessDetail,
  witnessInitials,
  witnessRow,
} from "./mappers";

describe("witnessInitials", () => {
  it.each([
    ["Hon. Miriam de la Cruz", "MC"],
    ["Ruth Okafor-Bell", "RO"],
    ["Calder, Ada", "CA"],
    ["Émile Zola", "ÉZ"],
    ["Øystein Ødegaard", "ØØ"],
    ["e\u0301lise Test", "T"],
    ["E\u0301lodie Roux", "E\u0301R"],
    ["all lower case", "?"],
    ["", "?"],
  ])("%s gives %s", (name, initials) => {
    expect(witnessInitials(name)).toBe(initials);
  });

  it("takes the sent initials over the name", () => {
    const row = witnessRow(read(people.WitnessSummary, { id: "w1", fullName: "Ada Calder", initials: "AC2" }));
    expect(row.initials).toBe("AC2");
    expect(witnessRow(read(people.WitnessSummary, { id: "w1", fullName: "Ada Calder", initials: null })).initials).toBe("AC");
  });
});

describe("knowledge basis", () => {
  it.each([
    [" direct ", { basis: "DIRECT", basisText: null }],
    ["DOCUMENT_SUPPORTED", { basis: "DOCUMENT_SUPPORTED", basisText: null }],
    ["Heard it at the depot", { basis: null, basisText: "Heard it at the depot" }],
    [null, { basis: null, basisText: null }],
  ])("%j", (sent, expected) => {
    expect(basisOf(sent)).toEqual(expected);
  });
});

describe("contradiction sides", () => {
  it.each([
    [{ label: "HFS-0004", page: 0 }, "HFS-0004 p. 0"],
    [{ label: "HFS-0004", page: 12, paragraph: "3" }, "HFS-0004 p. 12 ¶ 3"],
    [{ label: "Interview", paragraph: "" }, "Interview"],
  ])("cites %j as %s", (source, text) => {
    expect(sourceCiteText({ page: null, paragraph: null, ...source })).toBe(text);
  });

  it("links the first evidence source by the kind that was sent", () => {
    const sent = {
      statement: "Shipped on 3 May",
      sources: [
        { kind: "DEPOSITION_SOMETHING", id: "x1", label: "Dep." },
        { kind: "EVIDENCE", id: "e2", label: "HFS-0002", page: 4 },
      ],
    };
    const side = contradictionSide(read(people.ContradictionSide, sent), sent);
    expect(side).toEqual({ statement: "Shipped on 3 May", source: "Dep.; HFS-0002 p. 4", evidenceId: "e2" });
    expect(contradictionSide(read(people.ContradictionSide, { statement: "s", sources: [] }), {}).source).toBe("—");
  });
});

it.each([
  ["NON_PRIVILEGED", "NON_PRIVILEGED"],
  ["ATTORNEY_CLIENT", "PRIVILEGED"],
  ["COMMON_INTEREST", "PRIVILEGED"],
  ["ATTORNEY_WORK_PRODUCT", "WORK_PRODUCT"],
  ["ATTORNEY_REVIEW_REQUIRED", "POTENTIALLY_PRIVILEGED"],
])("simplePrivilege(%s) is %s", (privilege, simple) => {
  expect(simplePrivilege(privilege)).toBe(simple);
});

describe("interview sections", () => {
  it("heads with the day, interviewer and place and bullets each line", () => {
    const section = interviewSection({
      id: "i1",
      occurredAt: "2024-05-03T15:00:00Z",
      interviewer: "Dana Okafor",
      location: "",
      notes: "- First point\r\n\n  • Second point  \n* Third\nplain line",
      privileged: false,
    });
    expect(section.heading).toMatch(/2024 · Dana Okafor$/);
    expect(section.items).toEqual(["First point", "Second point", "Third", "plain line"]);
  });

  it("is undated without a date and empty without notes", () => {
    expect(interviewSection({ id: "i", occurredAt: null, interviewer: "", location: "Dover", notes: null, privileged: false })).toEqual({
      id: "i",
      heading: "Undated · Dover",
      items: [],
    });
  });
});

describe("witnessDetail", () => {
  it("marks withheld lists, numbers questions by place and joins the testimony source", () => {
    const view = witnessDetail({
      id: "w1",
      fullName: "Ada Calder",
      expectedTestimony: [{ id: "x1", subject: "Delivery", summary: "s", basis: "Interview 3 May", sourceType: "", status: "WITNESS_CONFIRMED" }],
      interviews: null,
      questions: [
        { id: "q1", category: "ODD_CATEGORY", question: "Who?", ordinal: 7 },
        { id: "q2", category: "BACKGROUND", question: "When?", ordinal: 7 },
      ],
      contradictions: [{ id: "c1", code: "C-1", a: { statement: "a", sources: [] }, b: { statement: "b", sources: [] } }],
      counts: [{ id: "k", number: 3, title: "Fraud" }],
      version: "v4",
    });
    expect(view.interviewsWithheld).toBe(true);
    expect(view.questionsWithheld).toBeUndefined();
    expect(view.expectedWithheld).toBeUndefined();
    expect(view.questions.map((q) => [q.id, q.ordinal, q.position, q.category])).toEqual([
      ["q1", 1, 7, "ODD_CATEGORY"],
      ["q2", 2, 7, "BACKGROUND"],
    ]);
    expect(view.expected[0].source).toBe("Interview 3 May");
    expect(view.contradictions).toBe(1);
    expect(view.counts).toEqual([{ id: "3", number: 3, title: "Fraud" }]);
    expect(view.deposedOn).toBeNull();
    expect(view.testimony).toBe(0);
  });
});

describe("people", () => {
  const summary = (partyRoles: string[], identity = "UNVERIFIED") =>
    read(people.PersonSummary, { id: "p1", fullName: "Ada Calder", partyRoles, identity, facts: 2, evidence: 3 });

  it.each([
    [["NON_PARTY", "DEFENDANT"], "DEFENDANT", "PARTY"],
    [["NON_PARTY"], "NON_PARTY", null],
    [[], null, null],
  ])("party roles %j give %s and category %s", (roles, role, category) => {
    expect(primaryPartyRole(roles)).toBe(role);
    expect(personRow(summary(roles), new Map(), null).category).toBe(category);
  });

  it("takes the kind from its party, shows VERIFIED as resolved and marks witnesses", () => {
    const party = { id: "pa1", name: "Calder LLC", kind: "ENTITY", role: "DEFENDANT", personId: "p1" } as const;
    const row = personRow(summary([], "VERIFIED"), partiesByPerson([party]), new Set(["p1"]));
    expect(row).toMatchObject({ kind: "ENTITY", identity: "RESOLVED", witnessId: "p1" });
    expect(personRow(summary([]), new Map(), null)).toMatchObject({ kind: "INDIVIDUAL", witnessId: null });
  });

  it("takes a person's kind from the first party that stands for it, never from a party without a person", () => {
    const parties = partiesByPerson([
      { id: "pa0", name: "Harrow Freight", kind: "ENTITY", role: "PLAINTIFF", personId: null },
      { id: "pa1", name: "Ada Calder", kind: "INDIVIDUAL", role: "DEFENDANT", personId: "p1" },
      { id: "pa2", name: "Calder LLC", kind: "ENTITY", role: "DEFENDANT", personId: "p1" },
    ]);
    expect([...parties.keys()]).toEqual(["p1"]);
    expect(personRow(summary([]), parties, null).kind).toBe("INDIVIDUAL");
  });

  it("makes a party without a person record a party-only person", () => {
    const person = partyOnlyPerson({ id: "pa2", name: "Harrow Freight", kind: "ENTITY", role: "PLAINTIFF", personId: null });
    expect(person).toMatchObject({ id: "party:pa2", fullName: "Harrow Freight", category: "PARTY", partyRole: "PLAINTIFF", partyOnly: true, identity: null });
  });
});
