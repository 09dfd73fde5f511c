import { describe, expect, it } from "vitest";
import { captionValues, courtHeadingFromName, courtHeadingLines, filerBlockLines, partyRoleLabel, signatureValues, splitLines } from "./caption";
import { readCaseData } from "./read";

const caseData = readCaseData({
  court: "United States District Court for the District of Colorado",
  division: "",
  caseNumber: "1:24-cv-00321",
  judge: "Hon. Ada Park",
  plaintiffs: ["Harrow Freight LLC"],
  defendants: ["Keefe Logistics, Inc.", "Dana Keefe"],
  juryDemand: true,
  attorneys: [
    { id: "u1", name: "Mara Quill", barNumber: "40112", phone: "", email: "mquill@example.com" },
    { id: "u2", name: "Ivo Brandt", barNumber: "38007", phone: "303-555-0102", email: "ibrandt@example.com" },
  ],
  defaultSignerId: "u2",
  firm: { name: "Quill & Brandt LLP", address: "1700 Lincoln St.\n  Suite 400 \n\nDenver, CO 80203", phone: "303-555-0100" },
  representing: "Plaintiff Harrow Freight LLC",
});

describe("caption values", () => {
  it("follows the matter, and an override wins even when empty", () => {
    const values = captionValues(caseData, { caseNumber: "", judge: "Hon. Lee Ortiz", division: 7, juryDemand: "no" }, "Motion to Dismiss");
    expect(values.court).toEqual({ value: caseData.court, overridden: false, missing: false });
    expect(values.caseNumber).toEqual({ value: "", overridden: true, missing: true });
    expect(values.judge).toEqual({ value: "Hon. Lee Ortiz", overridden: true, missing: false });
    // Only text overrides count; anything else follows the matter.
    expect(values.division).toEqual({ value: "", overridden: false, missing: true });
    expect(values.defendants.value).toBe("Keefe Logistics, Inc.\nDana Keefe");
    expect(values.title.value).toBe("Motion to Dismiss");
    expect(values.juryDemand).toEqual({ value: "no", overridden: true, missing: false });
    expect(captionValues(caseData, null, "").juryDemand.value).toBe("yes");
    expect(values.filer.value.split("\n")[0]).toBe("Ivo Brandt");
  });

  it("reads missing case data as empty fields, never a failure", () => {
    const empty = readCaseData(undefined);
    const values = captionValues(empty, "junk", "");
    expect(Object.values(values).filter((field) => field.missing).map((field) => field.value)).toHaveLength(9);
    expect(values.juryDemand.value).toBe("no");
    expect(signatureValues(readCaseData({ attorneys: "none", firm: null }), "u1", {}).name).toEqual({ value: "", overridden: false, missing: true });
    expect(filerBlockLines(empty)).toEqual([]);
  });
});

describe("signature values and the attorney block", () => {
  it.each([
    ["the chosen signer", "u1", "Mara Quill", "303-555-0100"],
    ["the matter's default signer", null, "Ivo Brandt", "303-555-0102"],
    ["an unknown signer falls back to the default", "gone", "Ivo Brandt", "303-555-0102"],
  ])("%s", (_, signerId, name, phone) => {
    const values = signatureValues(caseData, signerId, {});
    expect(values.name.value).toBe(name);
    // An attorney without a telephone of their own gives the firm's.
    expect(values.phone.value).toBe(phone);
    expect(values.firm.value).toBe("Quill & Brandt LLP");
    expect(values.representing.value).toBe("Plaintiff Harrow Freight LLC");
  });

  it("takes the first attorney when the matter names no default signer", () => {
    expect(signatureValues({ ...caseData, defaultSignerId: null }, null, { email: "" }).name.value).toBe("Mara Quill");
    expect(signatureValues(caseData, null, { email: "" }).email).toEqual({ value: "", overridden: true, missing: true });
  });

  it("prints the attorney block line by line, leaving out what is empty", () => {
    expect(filerBlockLines(caseData)).toEqual([
      "Ivo Brandt",
      "Bar No. 38007",
      "Quill & Brandt LLP",
      "1700 Lincoln St.",
      "Suite 400",
      "Denver, CO 80203",
      "Telephone: 303-555-0102",
      "Email: ibrandt@example.com",
      "Attorneys for Plaintiff Harrow Freight LLC",
    ]);
    expect(filerBlockLines({ ...caseData, attorneys: [], firm: { name: "", address: "", phone: "" } })).toEqual(["Attorneys for Plaintiff Harrow Freight LLC"]);
  });
});

describe("court heading", () => {
  it.each([
    ["a court 'for the' a district", "United States District Court for the District of Colorado", ["IN THE UNITED STATES DISTRICT COURT", "FOR THE DISTRICT OF COLORADO"]],
    ["already 'In the'", "  In the Court of Appeals ", ["IN THE COURT OF APPEALS"]],
    ["a state court", "District Court, City and County of Denver", ["IN THE DISTRICT COURT, CITY AND COUNTY OF DENVER"]],
    ["empty", "   ", []],
  ])("from the name: %s", (_, name, lines) => {
    expect(courtHeadingFromName(name)).toEqual(lines);
  });

  it("uses the format's fixed lines unless the document names its own court", () => {
    const fixed = ["IN THE UNITED STATES DISTRICT COURT", "FOR THE SOUTHERN DISTRICT OF OHIO", "EASTERN DIVISION"];
    const court = captionValues(caseData, {}, "").court;
    expect(courtHeadingLines(court, fixed)).toEqual(fixed);
    expect(courtHeadingLines(court, [])).toEqual(["IN THE UNITED STATES DISTRICT COURT", "FOR THE DISTRICT OF COLORADO"]);
    expect(courtHeadingLines(captionValues(caseData, { court: "Supreme Court of Ohio" }, "").court, fixed)).toEqual(["IN THE SUPREME COURT OF OHIO"]);
  });
});

describe("lines and role labels", () => {
  it("splits at any line break, trimmed, without empty lines", () => {
    expect(splitLines(" Harrow Freight LLC \r\n\r\nAcme Co.\rBeta\n")).toEqual(["Harrow Freight LLC", "Acme Co.", "Beta"]);
  });

  it.each([
    [[], "Plaintiff,"],
    [["A"], "Plaintiff,"],
    [["A", "B"], "Plaintiffs,"],
  ])("%j gives %s", (names, label) => {
    expect(partyRoleLabel(names, "Plaintiff")).toBe(label);
  });
});
