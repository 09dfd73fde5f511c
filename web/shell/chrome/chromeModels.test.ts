import { describe, expect, it } from "vitest";
import { navigationAreas } from "../navigation";
import { countLinkLabel, countTitle, romanCount, romanNumeral } from "./numbers";
import { searchGroups, stepHighlight, switcherRows, type SwitcherMatter } from "./searchModel";
import { allowedAreas, countListShown, currentGroup, groupHasNews, shownGroups } from "./sidebarModel";

const holds = (...capabilities: string[]) => (capability: string) => capabilities.includes(capability);

describe("count numbers", () => {
  it.each([
    [1, "I"],
    [3, "III"],
    [4, "IV"],
    [9, "IX"],
    [14, "XIV"],
    [40, "XXXX"],
    [0, ""],
  ])("%i is %j", (n, text) => {
    expect(romanNumeral(n)).toBe(text);
  });

  it("titles a count tab", () => {
    expect(countTitle(4, "Negligence")).toBe("Count IV · Negligence");
  });

  it.each([
    [1, "I"],
    [10, "X"],
    [11, "11"],
    [0, "0"],
  ])("names count %i in item views as %s", (n, text) => {
    expect(romanCount(n)).toBe(text);
    expect(countLinkLabel(n, "Fraud")).toBe(`Count ${text} · Fraud`);
  });
});

describe("the sidebar", () => {
  it("shows only the areas and groups the user may see", () => {
    const ids = allowedAreas(holds("composer.review")).map((area) => area.id);
    expect(ids).toContain("composer");
    expect(ids).not.toContain("review");
    expect(ids).not.toContain("authority");
    expect(shownGroups(holds())).toEqual(["Case", "Proof", "Discovery"]);
    expect(shownGroups(holds("time.record"))).toEqual(["Case", "Proof", "Discovery", "Work"]);
  });

  it.each<[string | null, number | null, string | null]>([
    ["gaps", null, "Discovery"],
    [null, 3, "Case"],
    [null, null, null],
  ])("the area %j with count %j is in group %j", (area, count, group) => {
    expect(currentGroup(area, count)).toBe(group);
  });

  it("marks a group with news only from the badges of areas the user may see", () => {
    const badges = { review: 4, evidence: 0, gaps: 0 };
    expect(groupHasNews("Case", badges, holds())).toBe(false);
    expect(groupHasNews("Case", badges, holds("ai.query"))).toBe(true);
    expect(groupHasNews("Proof", { evidence: 2 }, holds())).toBe(true);
    expect(groupHasNews("Discovery", {}, holds())).toBe(false);
  });

  it.each([
    ["closed", false],
    ["open", true],
    [null, true],
    ["x", true],
  ])("a stored %j shows the count list: %s", (stored, shown) => {
    expect(countListShown(stored)).toBe(shown);
  });
});

const matter = (id: string, name: string, extra: Partial<SwitcherMatter> = {}): SwitcherMatter => ({ id, name, role: "ATTORNEY", ...extra });

describe("the case switcher's rows", () => {
  const rows = [
    matter("1", "Zeta Holdings", { court: "D. Del.", closedAt: "2024-02-01T00:00:00Z" }),
    matter("2", "alpha freight", { caseNumber: "1:24-cv-7" }),
    matter("3", "Beta", { caption: "Beta v. Gamma" }),
  ];

  it.each([
    ["", ["2", "3", "1"]],
    [" DEL ", ["1"]],
    ["gamma", ["3"]],
    ["24-cv", ["2"]],
    ["nothing", []],
  ])("the filter %j keeps %j", (filter, ids) => {
    expect(switcherRows(rows, filter).map((row) => row.id)).toEqual(ids);
  });

  it("moves the highlight one step and stops at the ends", () => {
    expect(stepHighlight(0, 3, -1)).toBe(0);
    expect(stepHighlight(2, 3, 1)).toBe(2);
    expect(stepHighlight(1, 3, 1)).toBe(2);
    expect(stepHighlight(0, 0, 1)).toBe(0);
  });
});

describe("the case search", () => {
  const evidence = Array.from({ length: 12 }, (_, index) => ({ id: `e${index}`, code: `EX-${index}`, title: `Exhibit ${index}` }));
  const matters = [
    matter("m0", "This case"),
    ...Array.from({ length: 7 }, (_, index) => matter(`m${index + 1}`, `Exxon ${index}`, { caseNumber: `${index}` })),
  ];
  const input = { areas: allowedAreas(holds()), evidence, matters, currentMatterId: "m0" };

  it("lists areas first (at most 6 once typed), then 8 evidence rows, then 5 other cases", () => {
    const groups = searchGroups("E", input);
    expect(groups.map((group) => [group.title, group.results.length])).toEqual([
      ["Go to", 6],
      ["Evidence", 8],
      ["Cases", 5],
    ]);
    expect(groups[0].results[0]).toMatchObject({ kind: "area", area: { id: "overview" } });
    expect(groups[1].results[0]).toMatchObject({ kind: "evidence", evidence: { id: "e0" } });
  });

  it("offers only areas, at most 8, while the query is empty", () => {
    const groups = searchGroups("  ", input);
    expect(groups.map((group) => group.title)).toEqual(["Go to"]);
    expect(groups[0].results).toHaveLength(8);
  });

  it("leaves out the current case and groups without results", () => {
    expect(searchGroups("this case", input)).toEqual([]);
    expect(searchGroups("o", input).map((group) => group.title)).toEqual(["Go to", "Cases"]);
  });

  it("searches the areas in the navigation table's order", () => {
    const labels = searchGroups("s", { ...input, evidence: [], matters: [] })[0].results.map((result) => (result.kind === "area" ? result.area.id : ""));
    const order = navigationAreas.map((area) => area.id).filter((id) => labels.includes(id));
    expect(labels).toEqual(order);
  });
});
