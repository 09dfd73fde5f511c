import { describe, expect, it } from "vitest";
import { evidenceTypeLabel, privilegeLabels, privilegePill, productionStatusLabels, roleLabels } from "./labels";
import { areaAllowed, navigationArea, navigationAreas, navigationGroups } from "./navigation";

describe("label tables", () => {
  it("name every role and production status", () => {
    expect(roleLabels.LEAD_ATTORNEY).toBe("Lead attorney");
    expect(Object.keys(roleLabels)).toHaveLength(4);
    expect(Object.entries(productionStatusLabels).map(([value, pill]) => `${value}=${pill.label}/${pill.tone}`)).toEqual([
      "COLLECTED=Collected/slate",
      "INGESTED=Ingested/slate",
      "REVIEWED=Reviewed/brand",
      "RELEVANT=Relevant/brand",
      "POTENTIALLY_RESPONSIVE=Responsive?/amber",
      "PRIVILEGE_REVIEW=Privilege review/amber",
      "ATTORNEY_APPROVED=Approved/green",
      "BATES_ASSIGNED=Bates assigned/green",
      "PRODUCED=Produced/green",
      "WITHHELD=Withheld/red",
      "LOGGED=Logged/red",
    ]);
  });

  it.each([
    ["NON_PRIVILEGED", null],
    ["POTENTIALLY_PRIVILEGED", { label: "Possibly privileged", tone: "amber" }],
    ["ATTORNEY_REVIEW_REQUIRED", { label: "Needs attorney review", tone: "amber" }],
    ["ATTORNEY_CLIENT", { label: "Attorney–client", tone: "red" }],
    ["ATTORNEY_WORK_PRODUCT", { label: "Work product", tone: "red" }],
    ["COMMON_INTEREST", { label: "Common interest", tone: "red" }],
  ])("privilegePill(%s)", (value, pill) => {
    expect(privilegePill(value)).toEqual(pill);
  });

  it("writes attorney–client with an en dash", () => {
    expect(privilegeLabels.ATTORNEY_CLIENT).toBe("Attorney\u2013client");
  });

  it.each([
    ["EMAIL", "Email"],
    ["CORRESPONDENCE", "Letter"],
    ["BANK_STATEMENT", "Bank stmt."],
    ["PHOTOGRAPH", "Photo"],
    ["INVOICE", "Invoice"],
    ["LEGAL_FILING", "Legal filing"],
    ["x", "x"],
    ["", ""],
  ])("evidenceTypeLabel(%j) is %j", (value, label) => {
    expect(evidenceTypeLabel(value)).toBe(label);
  });
});

describe("navigation areas", () => {
  it("lists the 22 areas in sidebar order, grouped", () => {
    expect(navigationAreas.map((area) => area.id).join(" ")).toBe(
      "overview counts facts issues contradictions review evidence witnesses people affidavits timeline transactions damages graph " +
        "gaps requests disclosures productions pleadings composer authority time",
    );
    expect(navigationGroups).toEqual(["Case", "Proof", "Discovery", "Work"]);
    const groupOrder = navigationAreas.map((area) => navigationGroups.indexOf(area.group));
    expect(groupOrder).toEqual([...groupOrder].sort((a, b) => a - b));
    expect(navigationAreas.every((area) => typeof area.icon === "object" || typeof area.icon === "function")).toBe(true);
  });

  it("carries the badge keys", () => {
    const badges = Object.fromEntries(navigationAreas.filter((area) => area.badge).map((area) => [area.id, area.badge]));
    expect(badges).toEqual({ review: "review", evidence: "evidence", people: "unresolved", affidavits: "affidavits", gaps: "gaps" });
  });

  it.each([
    ["composer with composer.review only", "composer", ["composer.review"], true],
    ["composer with composer.read only", "composer", ["composer.read"], true],
    ["composer with neither", "composer", ["evidence.upload"], false],
    ["review without ai.query", "review", [], false],
    ["review with ai.query", "review", ["ai.query"], true],
    ["authority with authority.read", "authority", ["authority.read"], true],
    ["time without time.record", "time", ["time.edit"], false],
    ["evidence, which needs nothing", "evidence", [], true],
  ])("%s", (_name, id, held, allowed) => {
    const area = navigationArea(id)!;
    expect(areaAllowed(area, (capability) => held.includes(capability))).toBe(allowed);
  });

  it("knows no area by an unknown id", () => {
    expect(navigationArea("nothing")).toBeUndefined();
  });
});
