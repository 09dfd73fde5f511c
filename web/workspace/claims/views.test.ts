import { describe, expect, it } from "vitest";
import { sortRows } from "../../shell/kit";
import { gapMenu } from "./counts/CountItem";
import { elementColumns, elementRefsText, factRefsText, gapStatusChange } from "./counts/countsModel";
import { pickEvidence } from "./facts/dialogs";
import { factAmountText } from "./facts/factsModel";
import type { ElementRow } from "./mappers";
import type { EvidenceSummary } from "../../model/evidence";

describe("counts", () => {
  const elements = [
    { id: "el_2_9", countNumber: 2, ordinal: 9 },
    { id: "el_2_10", countNumber: 2, ordinal: 10 },
  ];

  it.each([
    [["el_2_10", "el_2_9"], "II.10, II.9"],
    [["c3e4"], "III.4"],
    [["el_gone"], "el_gone"],
    [[], ""],
  ])("element refs %j read %s", (ids, text) => {
    expect(elementRefsText(ids, elements)).toBe(text);
  });

  it.each([
    [["fact_1", "xgone"], "12, gone"],
    [[], ""],
  ])("fact refs %j read %s", (ids, text) => {
    expect(factRefsText(ids, [{ id: "fact_1", number: 12 }])).toBe(text);
  });

  it("the elements' first sort goes by count, then ordinal", () => {
    const row = (countNumber: number, ordinal: number) => ({ id: `${countNumber}.${ordinal}`, countNumber, ordinal }) as ElementRow;
    const rows = [row(3, 1), row(2, 10), row(2, 9), row(1, 4)];
    const byCount = elementColumns.find((c) => c.key === "count")!.sort!;
    expect(sortRows(rows, byCount, 1).map((r) => r.id)).toEqual(["1.4", "2.9", "2.10", "3.1"]);
  });

  it("a gap status entry changes only the gaps lacking it and counts only those", () => {
    const gaps = [
      { id: "g1", title: "No invoice", status: "OPEN" },
      { id: "g2", title: "No witness", status: "RESOLVED" },
      { id: "g3", title: "No contract", status: "IN_PROGRESS" },
    ];
    expect(gapStatusChange(gaps, "RESOLVED")).toEqual({ changing: [gaps[0], gaps[2]], label: "Resolved 2 gaps" });
    expect(gapStatusChange(gaps, "OPEN")).toEqual({ changing: [gaps[1], gaps[2]], label: "Reopened 2 gaps" });
    expect(gapStatusChange([gaps[0], gaps[1]], "WONT_FIX").label).toBe("Closed 2 gaps");
    expect(gapStatusChange([gaps[2], gaps[0]], "IN_PROGRESS").label).toBe("Started “No invoice”");
    expect(gapStatusChange([gaps[1]], "RESOLVED").changing).toEqual([]);
  });

  it("the gap menu offers each status to the gaps lacking it, and only Copy when the count can't be edited", () => {
    const gaps = [
      { id: "g1", title: "No invoice", status: "RESOLVED" },
      { id: "g2", title: "No witness", status: "RESOLVED" },
      { id: "g3", title: "No contract", status: "WONT_FIX" },
    ] as unknown as Parameters<typeof gapMenu>[0];
    const chosen: unknown[] = [];
    const items = gapMenu(gaps, (changing, status, label) => chosen.push([changing.map((g) => g.id), status, label]));
    const entries = items.filter((item) => item !== "sep");
    expect(entries.map((item) => [item.label, !!item.disabled])).toEqual([
      ["Mark Resolved", false],
      ["Mark In Progress", false],
      ["Won’t Fix", false],
      ["Reopen", false],
      ["Copy Gap", false],
    ]);
    entries[0].onSelect?.();
    entries[2].onSelect?.();
    expect(chosen).toEqual([
      [["g3"], "RESOLVED", "Resolved “No contract”"],
      [["g1", "g2"], "WONT_FIX", "Closed 2 gaps"],
    ]);
    expect(gapMenu([gaps[0], gaps[1]], () => {}).find((item) => item !== "sep" && item.label === "Mark Resolved")).toMatchObject({ disabled: true });
    expect(gapMenu(gaps, undefined).map((item) => (item === "sep" ? "sep" : item.label))).toEqual(["Copy Gap"]);
  });
});

describe("facts", () => {
  it.each([
    ["1020000.00", "USD", "$1,020,000.00"],
    ["1821600.5", "EUR", "€1,821,600.50"],
    ["12", null, "$12.00"],
    ["123456789012345678.99", "USD", "$123,456,789,012,345,678.99"],
    ["0.005", "USD", "$0.01"],
    ["-4.20", "USD", "-$4.20"],
  ])("amount %s %s reads %s", (amount, currency, text) => {
    expect(factAmountText({ amount, currency })).toBe(text);
  });

  it("a fact without an amount shows nothing", () => {
    expect(factAmountText({ amount: null, currency: "EUR" })).toBe("");
  });

  it("the evidence picker matches code, title or custodian and keeps the first 200", () => {
    const doc = (n: number, custodian: string | null = null) =>
      ({ id: `ev_${n}`, code: `EV-${String(n).padStart(4, "0")}`, title: `Letter ${n}`, custodian }) as EvidenceSummary;
    const rows = Array.from({ length: 450 }, (_, n) => doc(n + 1, n === 7 ? "Priya Raman" : null));
    expect(pickEvidence(rows, "")).toHaveLength(200);
    expect(pickEvidence(rows, "raman").map((r) => r.id)).toEqual(["ev_8"]);
    expect(pickEvidence(rows, "ev-0012").map((r) => r.id)).toEqual(["ev_12"]);
    expect(pickEvidence(rows, "letter 44")).toHaveLength(11);
  });
});

describe("issues and contradictions", () => {
  it("an issue title is cut at 300 characters, never inside one", async () => {
    const { cutTitle } = await import("./issues/IssuesArea");
    const title = `${"a".repeat(299)}😀tail`;
    expect(cutTitle(title)).toBe(`${"a".repeat(299)}😀`);
    expect(cutTitle("  short  ")).toBe("short");
  });

  it("a decision needs a note unless it reopens", async () => {
    const { decisionAllowed } = await import("./issues/IssuesArea");
    expect(decisionAllowed("CONFIRMED", "  ")).toBe(false);
    expect(decisionAllowed("OPEN", "")).toBe(true);
    expect(decisionAllowed("EXPLAINED", "Different dates")).toBe(true);
  });
});

describe("what an issue concerns", () => {
  it.each([
    ["EVIDENCE", "ev_1", "item evidence ev_1"],
    ["COUNT", "2", "item count 2"],
    ["PERSON", null, "nothing"],
    ["DAMAGE", "dmg_1", "area damages"],
    ["MATTER", "m", "nothing"],
  ])("%s %s opens %s", async (entityType, entityId, opens) => {
    const { issueTarget } = await import("./issues/IssuesArea");
    const seen: string[] = [];
    const ctx = {
      openItem: (kind: string, id: string) => seen.push(`item ${kind} ${id}`),
      openArea: (area: string) => seen.push(`area ${area}`),
    } as never;
    const target = issueTarget(ctx, { entityType, entityId, entityLabel: "L" } as never);
    target.open?.();
    expect(seen[0] ?? "nothing").toBe(opens);
  });
});
