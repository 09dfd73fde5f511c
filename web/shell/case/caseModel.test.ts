import { describe, expect, it } from "vitest";
import { assistantFocus, caseFailure, caseFlags, caseWindowTitle, failureEndsCase, readOnlyBanner, type CaseMatter } from "./caseModel";
import { areaTab, itemTab } from "./tabs";

function matter(extra: Partial<CaseMatter> = {}): CaseMatter {
  return {
    name: "Harrow v. Calder",
    role: "ATTORNEY",
    practiceArea: "LITIGATION",
    capabilities: ["evidence.upload", "count.edit"],
    standing: { closed: false },
    badges: {},
    ...extra,
  };
}

describe("the read-only rule and the capability test", () => {
  it("is read-only exactly for a loaded, closed matter", () => {
    expect(readOnlyBanner({ closed: true })).toBe("Case closed · read-only");
    expect(readOnlyBanner({ closed: false })).toBeNull();
    expect(caseFlags(matter({ standing: { closed: true } })).readOnly).toBe(true);
    expect(caseFlags(matter()).readOnly).toBe(false);
    expect(caseFlags(undefined).readOnly).toBe(false);
  });

  it.each<[string, Partial<CaseMatter> | undefined, { can: boolean; canUpload: boolean; readInOk: boolean }]>([
    ["an open litigation matter", {}, { can: true, canUpload: true, readInOk: true }],
    ["a closed matter", { standing: { closed: true } }, { can: true, canUpload: false, readInOk: false }],
    ["another practice area", { practiceArea: "FAMILY" }, { can: true, canUpload: true, readInOk: false }],
    ["no capabilities", { capabilities: [] }, { can: false, canUpload: false, readInOk: false }],
    ["a matter not loaded yet", undefined, { can: false, canUpload: false, readInOk: false }],
  ])("%s", (_, extra, expected) => {
    const flags = caseFlags(extra === undefined ? undefined : matter(extra));
    expect({ can: flags.can("evidence.upload"), canUpload: flags.canUpload, readInOk: flags.readInOk }).toEqual(expected);
  });
});

describe("the window title and the assistant's focus", () => {
  it("joins the matter and the active tab", () => {
    expect(caseWindowTitle("Harrow", areaTab("evidence"))).toBe("Harrow — Evidence");
    expect(caseWindowTitle("Harrow", null)).toBe("Harrow");
  });

  it.each([
    [itemTab("witness", "p1", "Dana"), { personId: "p1", label: "Dana" }],
    [itemTab("person", "p2", "Lee"), { personId: "p2", label: "Lee" }],
    [itemTab("count", "3", "Count III · Breach"), { countId: "3", label: "Count III · Breach" }],
    [itemTab("evidence", "e1", "HFS-001"), { evidenceId: "e1", label: "HFS-001" }],
    [itemTab("fact", "f1", "Fact 1"), { factId: "f1", label: "Fact 1" }],
    [itemTab("constructor", "x", "X"), null],
    [areaTab("facts"), null],
    [null, null],
  ])("%j gives %j", (tab, focus) => {
    expect(assistantFocus(null, tab)).toEqual(focus);
  });

  it("prefers the explicit focus", () => {
    expect(assistantFocus({ label: "Memo", documentId: "d1" }, itemTab("fact", "f1", "Fact 1"))).toEqual({ label: "Memo", documentId: "d1" });
  });
});

describe("a case that cannot be shown", () => {
  it.each([
    [{ status: 401, code: "signed_out", message: "Signed out." }, { title: "Signed out", detail: null }, true],
    [{ status: 404, code: "not_found", message: "Not found." }, { title: "You’re not on this case", detail: null }, true],
    [{ status: 500, code: "http", message: "The server answered 500." }, { title: "Can’t open this case", detail: "The server answered 500." }, false],
    ["window text", { title: "Can’t open this case", detail: null }, false],
  ])("%j", (failure, shown, ends) => {
    expect(caseFailure(failure)).toEqual(shown);
    expect(failureEndsCase(failure)).toBe(ends);
  });
});
