import { describe, expect, it } from "vitest";
import { lastDayOfPeriod, usageShares } from "./aiModel";

describe("AI use", () => {
  it("gives everyone 0 % when nobody used any tokens, and names a row by its user id or else its name", () => {
    const rows = usageShares([
      { userId: null, name: "Agents", tokens: 0 },
      { userId: "u1", name: "Dana Okafor", tokens: 0 },
    ]);
    expect(rows.map((row) => [row.rowId, row.share])).toEqual([
      ["Agents", 0],
      ["u1", 0],
    ]);
  });

  it("ends a period one day before its end instant", () => {
    expect(lastDayOfPeriod("2026-03-01T00:00:00Z")).toBe("2026-02-28T00:00:00.000Z");
  });
});
