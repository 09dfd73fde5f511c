import { describe, expect, it } from "vitest";
import {
  composerStatuses,
  courtFormatGroups,
  editableStatuses,
  matchCourtFormat,
  proposeCourtFormat,
  readCourtFormat,
  stateNames,
  stateOfCourt,
  statusChangeLabel,
  type CourtFormatRecord,
} from "./formats";
import { documentTemplate, documentTemplates, templateChoices, templateLabel, templatesForPractice } from "./templates";

describe("templates", () => {
  const counts = (practice: string | null) => templateChoices(practice).map((row) => [row.group, row.templates.length]);

  it("holds 42 templates and finds the family-law separation agreement first", () => {
    expect(documentTemplates).toHaveLength(42);
    expect(documentTemplate("separation-agreement")?.practices).toEqual(["FAMILY"]);
  });

  it.each([
    ["LITIGATION", 19, [["Pleadings", 2], ["Motions and briefs", 5], ["Evidence", 2], ["Discovery", 6], ["Other", 4]]],
    ["CRIMINAL_DEFENSE", 14, [["Motions and briefs", 7], ["Evidence", 2], ["Discovery", 1], ["Other", 4]]],
  ] as const)("offers a %s matter %i templates in its groups", (practice, total, groups) => {
    expect(templatesForPractice(practice)).toHaveLength(total);
    expect(counts(practice)).toEqual(groups);
  });

  it("offers LITIGATION's groups while the practice area is unknown", () => {
    expect(counts(null)).toEqual(counts("LITIGATION"));
  });

  it("tells CORPORATE from CORPORATE_TRANSACTIONS under Agreements", () => {
    const agreements = (practice: string) => templateChoices(practice).find((row) => row.group === "Agreements")?.templates.map((t) => t.key);
    expect(agreements("CORPORATE")).toEqual(["board-consent", "owner-consent", "annual-minutes"]);
    expect(agreements("CORPORATE_TRANSACTIONS")).toEqual(["board-consent"]);
  });

  it("labels a type by the catalogue, and an unknown type by its raw key", () => {
    expect(templateLabel("separation-agreement")).toBe("Separation agreement");
    expect(templateLabel("discovery-requests")).toBe("discovery-requests");
  });
});

describe("statuses", () => {
  it("offers the four hand-set statuses and words a change for undo", () => {
    expect(editableStatuses.map((status) => composerStatuses[status].label)).toEqual(["Draft", "Attorney review", "Partner review", "Client review"]);
    expect(statusChangeLabel("PARTNER_REVIEW")).toBe("Marked partner review");
    expect(composerStatuses.FILED.tone).toBe("brand");
  });
});

const row = (fields: Partial<CourtFormatRecord> & { key: string }): CourtFormatRecord => readCourtFormat(fields);

describe("court formats", () => {
  it("reads a bare or broken row with plain defaults", () => {
    const format = readCourtFormat({ key: "x", match: ["a", 3, "b"], page: { widthIn: -1 }, font: { family: 7 }, pleadingPaper: { linesPerPage: 28 }, pageNumbers: "top" });
    expect(format).toMatchObject({
      key: "x",
      label: "x",
      match: ["a", "b"],
      page: { widthIn: 8.5, heightIn: 11 },
      font: { family: "Times New Roman", sizePt: 12 },
      pleadingPaper: { linesPerPage: 28 },
      pageNumbers: "bottom-center",
      sourceNote: null,
      state: null,
      firmId: null,
    });
    expect(readCourtFormat(null)).toMatchObject({ key: "federal", match: [] });
  });

  it("lists 55 states and territories, District of Columbia after Delaware", () => {
    expect(stateNames).toHaveLength(55);
    expect(stateNames[8]).toEqual(["DC", "District of Columbia"]);
    expect(stateNames.at(-1)).toEqual(["MP", "Northern Mariana Islands"]);
  });

  it.each([
    ["Circuit Court of Pulaski County, Arkansas", "AR"],
    ["Circuit Court of Kanawha County, West Virginia", "WV"],
    ["Circuit Court for the City of Richmond, Virginia", "VA"],
    ["District Court of Johnson County, Kansas", "KS"],
    ["Superior Court of the U.S. Virgin Islands", "VI"],
    ["United States District Court", null],
    [null, null],
  ])("finds the state of %s", (court, state) => {
    expect(stateOfCourt(court)).toBe(state);
  });

  const rows = [
    row({ key: "federal", system: "federal", match: ["united states district court"] }),
    row({ key: "ny-state", system: "state", state: "NY", match: ["county of"] }),
    row({ key: "sdny", system: "federal", state: "NY", match: ["southern district of new york"] }),
    row({ key: "oh-state", system: "state", state: "OH", match: ["court of common pleas"] }),
    row({ key: "tie-a", system: "federal", match: ["alpha court"] }),
    row({ key: "tie-b", system: "federal", match: ["gamma court"] }),
    row({ key: "firm", system: "state", state: "NY", firmId: "f1", match: [] }),
    row({ key: "nowhere", system: "state", state: "ZZ", match: ["court"] }),
  ];

  it.each([
    ["the longer fragment wins", "Supreme Court, County of New York, in the Southern District of New York", "sdny"],
    ["a state row needs its state's name", "Court of Common Pleas, Cuyahoga County", "federal"],
    ["the state row with its state named", "Court of Common Pleas, Cuyahoga County, Ohio", "oh-state"],
    ["equal lengths: the earlier row", "alpha court and gamma court", "tie-a"],
    ["nothing matches", "Tribal Court", "federal"],
  ])("%s", (_name, court, key) => {
    expect(matchCourtFormat(court, rows)).toBe(key);
  });

  it("proposes from the court name with the found state appended", () => {
    expect(proposeCourtFormat("Court of Common Pleas, Cuyahoga County, Ohio", rows)).toEqual({ state: "OH", key: "oh-state" });
    expect(proposeCourtFormat("Supreme Court, County of Kings, New York", rows)).toEqual({ state: "NY", key: "ny-state" });
    expect(proposeCourtFormat(null, rows)).toEqual({ state: null, key: "federal" });
  });

  it("groups the picker by the found state until All courts is ticked", () => {
    const labels = (state: string | null, all: boolean) => courtFormatGroups(rows, state, all).map((group) => [group.label, group.rows.map((r) => r.key)]);
    expect(labels("NY", false)).toEqual([
      ["Your firm", ["firm"]],
      ["New York", ["ny-state", "sdny"]],
      ["General", ["federal", "tie-a", "tie-b"]],
    ]);
    expect(labels("NY", true).map(([label]) => label)).toEqual(["Your firm", "New York", "General", "Other states"]);
    expect(labels(null, false)).toEqual([
      ["Your firm", ["firm"]],
      ["General", ["federal", "tie-a", "tie-b"]],
      ["Other states", ["ny-state", "sdny", "oh-state", "nowhere"]],
    ]);
  });
});
