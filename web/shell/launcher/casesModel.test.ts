import { describe, expect, it } from "vitest";
import { effectiveSelection, firmNames, fourthColumn, openTarget, stepSelection, visibleCases, type CaseRow } from "./casesModel";

function row(id: string, name: string, extra: Partial<CaseRow> = {}): CaseRow {
  return { id, name, caption: `${name} caption`, caseNumber: null, court: null, closedAt: null, role: "ATTORNEY", firm: { id: "f1", name: "Harrow LLP" }, ...extra };
}

const beta = row("b", "beta");
const alpha = row("a", "Alpha", { closedAt: "2024-01-01T00:00:00Z", caseNumber: "1:24-cv-00012" });
const gamma = row("g", "Gamma", { firm: { id: "f2", name: "Calder & Co" } });

describe("the cases list", () => {
  it("lists open cases before closed ones, each by name", () => {
    expect(visibleCases([alpha, gamma, beta], "").map((r) => r.id)).toEqual(["b", "g", "a"]);
  });

  it.each([
    ["  ALPHA ", ["a"]],
    ["24-cv", ["a"]],
    ["caption", ["b", "g", "a"]],
    ["calder", ["g"]],
    ["null", []],
  ])("the filter %j keeps %j", (filter, ids) => {
    expect(visibleCases([alpha, beta, gamma], filter).map((r) => r.id)).toEqual(ids);
  });

  it("selects the first visible row until the user picks one", () => {
    expect(effectiveSelection([beta, gamma], null)).toBe("b");
    expect(effectiveSelection([], null)).toBeNull();
    expect(effectiveSelection([beta, gamma], "a")).toBe("a");
  });

  it.each<[string, string | null, 1 | -1, string | null]>([
    ["down", "b", 1, "g"],
    ["down at the end", "a", 1, "a"],
    ["up", "g", -1, "b"],
    ["up at the start", "b", -1, "b"],
    ["down from a hidden selection", "x", 1, "b"],
  ])("arrow %s", (_, selected, step, next) => {
    expect(stepSelection([beta, gamma, alpha], selected, step)).toBe(next);
  });

  it("opens only a visible selection", () => {
    expect(openTarget([beta], "b")).toBe(beta);
    expect(openTarget([beta], "a")).toBeNull();
  });

  it("shows the firm column only for matters of more than one firm", () => {
    expect(fourthColumn([alpha, beta])).toBe("Court");
    expect(fourthColumn([alpha, gamma])).toBe("Firm");
    expect(firmNames([alpha, beta, gamma])).toEqual(["Harrow LLP", "Calder & Co"]);
  });
});
