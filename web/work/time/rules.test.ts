import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { activityCodeLabel, codeOptions, entrySourceLabel, taskCodeLabel, taskCodes, timekeeperRoleLabel } from "./labels";
import {
  dateWindows,
  entryAmountCents,
  formatDayLong,
  formatDecimalHours,
  formatDollars,
  formatElapsed,
  formatHoursMinutes,
  localIsoDateTime,
  localStart,
  maxExpenseCents,
  maxRateCents,
  readDollarCents,
  readEntryHours,
  roundToIncrement,
  shiftDay,
} from "./rules";

describe("billing rules", () => {
  it.each([
    [0, 6],
    [1, 6],
    [3, 6],
    [6, 6],
    [7, 12],
    [61, 66],
    [66, 66],
  ])("rounds %i minutes up to %i", (minutes, rounded) => {
    expect(roundToIncrement(minutes)).toBe(rounded);
  });

  it.each([
    ["45 minutes at $450.00", { minutes: 45, rateCents: 45_000, billable: true }, 33_750],
    ["the same not billable", { minutes: 45, rateCents: 45_000, billable: false }, 0],
    ["no rate", { minutes: 45, rateCents: null, billable: true }, 0],
    // 42 / 60 × 10,245 = 7,171.5 exactly; a float product lands below the half.
    ["42 minutes at $102.45, half up", { minutes: 42, rateCents: 10_245, billable: true }, 7_172],
    ["6 minutes at $100.45", { minutes: 6, rateCents: 10_045, billable: true }, 1_005],
  ])("values %s", (_name, entry, cents) => {
    expect(entryAmountCents(entry)).toBe(cents);
  });

  it.each([
    [90, "1:30"],
    [59.7, "1:00"],
    [5, "0:05"],
  ])("formats %s minutes as %s", (minutes, text) => {
    expect(formatHoursMinutes(minutes)).toBe(text);
  });

  it.each([
    [9, "0.2"],
    [21, "0.4"],
    [33, "0.6"],
    [51, "0.9"],
    [90, "1.5"],
    [0, "0.0"],
  ])("gives %i minutes as %s decimal hours, half up", (minutes, text) => {
    expect(formatDecimalHours(minutes)).toBe(text);
  });

  it.each([
    [-5, "0:00"],
    [59.9, "0:59"],
    [3_600, "1:00:00"],
    [3_725, "1:02:05"],
  ])("shows %s seconds elapsed as %s", (seconds, text) => {
    expect(formatElapsed(seconds)).toBe(text);
  });

  it("writes dollars with grouping and two decimals", () => {
    expect(formatDollars(123_450)).toBe("$1,234.50");
    expect(formatDollars(5)).toBe("$0.05");
  });
});

describe("typed figures of the time dialogs", () => {
  const stored = (reading: { state: string; value?: number; message?: string }) =>
    reading.state === "read" ? reading.value : reading.state === "bad" ? reading.message : null;

  // What each field kind stores for what was typed: minutes, cents, a message, or nothing (null).
  it.each([
    ["1,5", "Write hours as 1.5.", "Write cents after a full stop, as 1.50.", "Write cents after a full stop, as 1.50."],
    ["12,50", "Write hours as 1.5.", "Write cents after a full stop, as 12.50.", "Write cents after a full stop, as 12.50."],
    ["1,250.00", "Write hours as 1.5.", 125_000, 125_000],
    ["1.5", 90, 150, 150],
    [" 2 ", 120, 200, 200],
    ["1.2.3", "Write hours as 1.5.", "Write the amount as a number, such as 1,250.00.", "Write the amount as a number, such as 1,250.00."],
    ["", null, null, null],
    ["abc", "Write hours as 1.5.", "Write the amount as a number, such as 1,250.00.", "Write the amount as a number, such as 1,250.00."],
    ["-1", "Hours must be more than 0.", "The amount must be more than $0.00.", "The amount must be more than $0.00."],
    ["99999999999", "An entry can be at most 16 hours.", "The amount can be at most $10,000,000.00.", "The amount can be at most $5,000.00."],
    ["0", "Hours must be more than 0.", "The amount must be at least $0.01.", "The amount must be at least $0.01."],
    ["25", "An entry can be at most 16 hours.", 2_500, 2_500],
    ["16", 960, 1_600, 1_600],
    ["0.1", 6, 10, 10],
    ["1.55", 96, 155, 155],
    ["$1,234.5", "Write hours as 1.5.", 123_450, 123_450],
    ["0.285", 18, "Amounts are kept to the cent: write at most two decimals, as 12.50.", "Amounts are kept to the cent: write at most two decimals, as 12.50."],
    ["10000000", "An entry can be at most 16 hours.", 1_000_000_000, "The amount can be at most $5,000.00."],
    ["1,2,3", "Write hours as 1.5.", "Write the amount as 1,250.00 or 1250.00: a comma only between thousands.", "Write the amount as 1,250.00 or 1250.00: a comma only between thousands."],
  ])("reads %j as hours, an expense and a rate", (typed, minutes, expense, rate) => {
    expect(stored(readEntryHours(typed))).toBe(minutes);
    expect(stored(readDollarCents(typed, maxExpenseCents))).toBe(expense);
    expect(stored(readDollarCents(typed, maxRateCents))).toBe(rate);
  });
});

describe("labels", () => {
  it("looks codes up and keeps what it does not know", () => {
    expect(taskCodeLabel("L210")).toBe("Pleadings");
    expect(activityCodeLabel("Z999")).toBe("Z999");
    expect(activityCodeLabel(null)).toBe("");
    expect(codeOptions(taskCodes)[0]).toEqual({ value: "", label: "None" });
    expect(codeOptions(taskCodes)[1]).toEqual({ value: "L110", label: "L110 Fact investigation/development" });
    expect(codeOptions(taskCodes)).toHaveLength(29);
  });

  it("names sources and roles", () => {
    expect(entrySourceLabel({ source: "AUTOMATIC", endedAt: null })).toBe("Captured from activity");
    expect(entrySourceLabel({ source: "MANUAL", endedAt: "2026-03-02T10:00:00Z" })).toBe("Timer");
    expect(entrySourceLabel({ source: "MANUAL", endedAt: null })).toBe("Added by hand");
    expect(timekeeperRoleLabel("PARALEGAL")).toBe("Paralegal");
    expect(timekeeperRoleLabel("EXPERT")).toBe("EXPERT");
  });
});

describe("day windows", () => {
  it.each([
    ["one day", "2026-03-02", "2026-03-02", [["2026-03-02", "2026-03-02"]]],
    [
      "62 days in two",
      "2026-01-01",
      "2026-03-03",
      [
        ["2026-01-01", "2026-01-31"],
        ["2026-02-01", "2026-03-03"],
      ],
    ],
    [
      "63 days in three",
      "2026-01-01",
      "2026-03-04",
      [
        ["2026-01-01", "2026-01-31"],
        ["2026-02-01", "2026-03-03"],
        ["2026-03-04", "2026-03-04"],
      ],
    ],
    [
      "over 29 February",
      "2024-02-15",
      "2024-03-20",
      [
        ["2024-02-15", "2024-03-16"],
        ["2024-03-17", "2024-03-20"],
      ],
    ],
    ["reversed", "2026-03-04", "2026-03-01", []],
    ["no calendar day", "2026-02-30", "2026-03-01", []],
  ])("cuts %s", (_name, from, to, windows) => {
    expect(dateWindows(from, to, 31)).toEqual(windows);
  });
});

// Local days and starts in a zone with daylight saving and in one east of UTC.
describe.each(["America/New_York", "Asia/Kolkata"])("local time in %s", (zone) => {
  const previous = process.env.TZ;
  beforeAll(() => {
    process.env.TZ = zone;
  });
  afterAll(() => {
    if (previous === undefined) delete process.env.TZ;
    else process.env.TZ = previous;
  });

  it("shifts days across daylight-saving changes and month ends", () => {
    expect(shiftDay("2026-03-07", 1)).toBe("2026-03-08");
    expect(shiftDay("2026-03-08", 1)).toBe("2026-03-09");
    expect(shiftDay("2026-11-01", -1)).toBe("2026-10-31");
    expect(shiftDay("2024-02-28", 1)).toBe("2024-02-29");
    expect(shiftDay("2026-01-01", -1)).toBe("2025-12-31");
  });

  it("gives a start its own day's offset", () => {
    const winter = localStart("2026-03-07", "09:00")!;
    const summer = localStart("2026-03-09", "09:00")!;
    const expected = zone === "America/New_York" ? ["2026-03-07T09:00:00-05:00", "2026-03-09T09:00:00-04:00"] : ["2026-03-07T09:00:00+05:30", "2026-03-09T09:00:00+05:30"];
    expect([localIsoDateTime(winter), localIsoDateTime(summer)]).toEqual(expected);
    expect(localStart("2026-03-07", "9:00")).toBeNull();
    expect(localStart("2026-03-07", "24:00")).toBeNull();
  });

  it("shows a day that is no calendar date as sent", () => {
    expect(formatDayLong("2026-02-30")).toBe("2026-02-30");
    expect(formatDayLong("2026-03-02")).toContain("2026");
  });
});
