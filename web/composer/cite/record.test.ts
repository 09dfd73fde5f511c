import { describe, expect, it } from "vitest";
import { evidence, read } from "../../model";
import { readEvidenceNow, readEvidenceSnapshot, type EvidenceNow, type EvidenceSnapshot } from "./read";
import { batesForPage, citationDrift, evidenceCiteText, evidenceLongCite, evidenceSnapshot, exhibitCiteText, exhibitLabel } from "./record";

const stamped: EvidenceSnapshot = {
  code: "DOC-7",
  title: "Supply agreement",
  batesBegin: "ABC000100",
  batesEnd: "ABC000140",
  privilege: "NON_PRIVILEGED",
  confidentiality: "CONFIDENTIAL",
  date: "2021-03-04",
};
const single: EvidenceSnapshot = { ...stamped, batesEnd: null };
const unstamped: EvidenceSnapshot = { ...stamped, batesBegin: null, batesEnd: null };
const noDigits: EvidenceSnapshot = { ...stamped, batesBegin: "ABC-FRONT", batesEnd: "ABC-BACK" };

describe("Bates label of a page", () => {
  it.each([
    ["the first page", stamped, 1, "ABC000100"],
    ["the last stamped page", stamped, 41, "ABC000140"],
    ["a page past the range", stamped, 42, null],
    ["no page: the range", stamped, null, "ABC000100–ABC000140"],
    ["page 0 reads as no page", stamped, 0, "ABC000100–ABC000140"],
    ["one stamp, page 1", single, 1, "ABC000100"],
    ["one stamp, page 2", single, 2, null],
    ["one stamp, no page", single, null, "ABC000100"],
    ["an end equal to the begin is no range", { ...stamped, batesEnd: "ABC000100" }, null, "ABC000100"],
    ["no final digits, any page", noDigits, 7, "ABC-FRONT"],
    ["unstamped", unstamped, 1, null],
    ["no snapshot", null, 1, null],
  ])("%s", (_, snapshot, page, expected) => {
    expect(batesForPage(snapshot, page)).toBe(expected);
  });

  it("keeps the width and exactness of long stamps", () => {
    const long = { batesBegin: "X00000000000000000099", batesEnd: "X00000000000000000200" };
    expect(batesForPage(long, 2)).toBe("X00000000000000000100");
    expect(batesForPage({ batesBegin: "Z9990", batesEnd: "Z10100" }, 11)).toBe("Z10000");
  });
});

describe("record citation texts", () => {
  it.each([
    ["a stamped page", stamped, 5, null, "(ABC000104)"],
    ["a stamped page with a pin", stamped, 5, "4:12", "(ABC000104 at 4:12)"],
    ["a page past the stamps falls back to the code", stamped, 50, null, "(DOC-7 at 50)"],
    ["an unstamped page", unstamped, 3, null, "(DOC-7 at 3)"],
    ["an unstamped item with a pin", unstamped, null, "¶ 4", "(DOC-7 at ¶ 4)"],
    ["a stamped item without a page", stamped, null, null, "(ABC000100–ABC000140)"],
    ["an unstamped item without a page", unstamped, null, "  ", "(DOC-7)"],
  ])("short: %s", (_, snapshot, page, pin, expected) => {
    expect(evidenceCiteText(snapshot, page, pin)).toBe(expected);
  });

  it.each([
    ["an exhibit", stamped, 5, null, "B", "Ex. B (Supply agreement), at 5."],
    ["an exhibit with a pin", stamped, 5, "4:12", "B", "Ex. B (Supply agreement), at 4:12."],
    ["a stamped page", stamped, 5, null, null, "ABC000104 (Supply agreement)."],
    ["a pin uses the code, not the Bates number", stamped, 5, "4:12", null, "DOC-7 (Supply agreement), at 4:12."],
    ["no page: the Bates range", stamped, null, null, null, "ABC000100–ABC000140 (Supply agreement)."],
    ["no page, a pin: the range and the pin", stamped, null, "7", null, "ABC000100–ABC000140 (Supply agreement), at 7."],
    ["a page past the stamps", stamped, 50, null, null, "DOC-7 (Supply agreement), at 50."],
    ["unstamped without a page", unstamped, null, null, null, "DOC-7 (Supply agreement)."],
  ])("long: %s", (_, snapshot, page, pin, label, expected) => {
    expect(evidenceLongCite(snapshot, page, pin, label)).toBe(expected);
  });

  it.each([
    [1, "letter", "A"],
    [26, "letter", "Z"],
    [27, "letter", "AA"],
    [28, "letter", "AB"],
    [52, "letter", "AZ"],
    [53, "letter", "BA"],
    [702, "letter", "ZZ"],
    [703, "letter", "AAA"],
    [27, "number", "27"],
    [3, "roman", "3"],
  ])("exhibit %i in style %s is %s", (position, style, expected) => {
    expect(exhibitLabel(position, style)).toBe(expected);
  });

  it("prints exhibit citations with a pin before a page", () => {
    expect([exhibitCiteText("A", null, null), exhibitCiteText("A", 3, null), exhibitCiteText("12", 3, "4:2")]).toEqual([
      "(Ex. A)",
      "(Ex. A at 3)",
      "(Ex. 12 at 4:2)",
    ]);
  });
});

describe("drift since citing", () => {
  const now = (changes: Partial<EvidenceNow> = {}): EvidenceNow => {
    const { date: _date, ...fields } = stamped;
    return { state: "present", ...fields, ...changes };
  };

  it("reports every change in order of kind", () => {
    const problems = citationDrift(stamped, now({ privilege: "ATTORNEY_WORK_PRODUCT", code: "DOC-9", batesBegin: "XYZ1", batesEnd: "XYZ9", confidentiality: "AEO" }));
    expect(problems).toEqual([
      { severity: "high", message: "Marked attorney work product since it was cited." },
      { severity: "medium", message: "Its code is now DOC-9." },
      { severity: "medium", message: "Bates-stamped XYZ1–XYZ9 since it was cited." },
      { severity: "medium", message: "Designated Attorneys' Eyes Only since it was cited." },
    ]);
  });

  it.each<[string, EvidenceSnapshot | null, EvidenceNow | null, { severity: string; message: string }[]]>([
    ["no present record", stamped, null, []],
    ["unchanged", stamped, now(), []],
    ["deleted, whatever else changed", stamped, now({ state: "deleted", code: "DOC-9", privilege: "ATTORNEY_CLIENT" }), [{ severity: "high", message: "The cited document is no longer in the vault." }]],
    ["restricted", stamped, now({ state: "restricted", code: "DOC-9" }), []],
    ["no snapshot", null, now(), [{ severity: "low", message: "This citation has no record of what it pointed to." }]],
    ["stamped since: low", unstamped, now({ batesBegin: "ABC1", batesEnd: "ABC1" }), [{ severity: "low", message: "Bates-stamped ABC1 since it was cited." }]],
    ["re-stamped: medium", stamped, now({ batesEnd: "ABC000150" }), [{ severity: "medium", message: "Bates-stamped ABC000100–ABC000150 since it was cited." }]],
    ["stamp removed", stamped, now({ batesBegin: null, batesEnd: null }), [{ severity: "medium", message: "Its Bates number has been removed." }]],
    ["privileged when cited: no new problem", { ...stamped, privilege: "ATTORNEY_CLIENT" }, now({ privilege: "COMMON_INTEREST" }), []],
    ["already AEO when cited", { ...stamped, confidentiality: "AEO" }, now({ confidentiality: "AEO" }), []],
    ["now highly confidential is no AEO", stamped, now({ confidentiality: "HIGHLY_CONFIDENTIAL" }), []],
  ])("%s", (_, snapshot, present, expected) => {
    expect(citationDrift(snapshot, present)).toEqual(expected);
  });

  it("reads stored records whose fields are absent as empty, never as changes", () => {
    const records = readEvidenceNow({ ev1: { state: "present" }, ev2: { state: "gone?", code: "DOC-7" }, ev3: "junk", ev4: { state: "deleted" } });
    expect(Object.keys(records)).toEqual(["ev1", "ev2", "ev4"]);
    // A record that does not say its privilege or code is no evidence that either changed.
    expect(citationDrift({ ...unstamped }, records.ev1)).toEqual([]);
    expect(records.ev2.state).toBe("present");
    expect(citationDrift(stamped, records.ev4)[0].severity).toBe("high");
    expect(readEvidenceSnapshot({ code: 7, batesBegin: "", title: "T" })).toEqual({
      code: "",
      title: "T",
      batesBegin: null,
      batesEnd: null,
      privilege: null,
      confidentiality: null,
      date: null,
    });
    expect(readEvidenceSnapshot("[object Object]")).toBeNull();
  });
});

describe("evidence snapshot", () => {
  it("takes the row's code, title, stamps, privilege, confidentiality and its own date", () => {
    const row = read(evidence.EvidenceSummary, {
      id: "ev1",
      code: "DOC-7",
      title: "Supply agreement",
      privilege: "NON_PRIVILEGED",
      confidentiality: "AEO",
      dateCreated: "2021-03-04T17:30:00Z",
      batesBegin: "ABC000100",
      batesEnd: null,
    });
    expect(evidenceSnapshot(row)).toEqual({
      code: "DOC-7",
      title: "Supply agreement",
      batesBegin: "ABC000100",
      batesEnd: null,
      privilege: "NON_PRIVILEGED",
      confidentiality: "AEO",
      date: "2021-03-04",
    });
  });
});
