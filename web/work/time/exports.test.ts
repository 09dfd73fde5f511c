import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { decodeTimeEntry, type Expense } from "./data";
import { timeCsv } from "./exports";
import { wireEntry } from "./testing";

const previous = process.env.TZ;
beforeAll(() => {
  process.env.TZ = "UTC";
});
afterAll(() => {
  if (previous === undefined) delete process.env.TZ;
  else process.env.TZ = previous;
});

const matter = { id: "m-harrow", name: "Harrow v. Calder", caseNumber: "1:24-cv-00318" };

const expense: Expense = {
  id: "x1",
  userId: "u2",
  userName: "Sam Whitfield",
  day: "2026-03-03",
  amountCents: 18_450,
  description: "@courier, \"rush\"",
  code: "E107",
  billable: true,
  status: "EXPORTED",
  receipt: null,
  createdAt: "2026-03-03T12:00:00Z",
};

describe("timeCsv", () => {
  it("writes entries and expenses from whole minutes and cents, guarding user text", () => {
    const entries = [
      decodeTimeEntry(wireEntry({ minutes: 42, rateCents: 10_245, narrative: '=HYPERLINK("x"), then\rmore' })),
      // Not billable, with a rate: the amount still shows.
      decodeTimeEntry(wireEntry({ id: "te-2", startedAt: "2026-03-02T13:00:00Z", endedAt: "2026-03-02T13:06:00Z", minutes: 6, rateCents: 10_045, billable: false, status: "APPROVED", source: "AUTOMATIC", taskCode: null, activityCode: null, narrative: "-2 calls" })),
      decodeTimeEntry(wireEntry({ id: "te-3", status: "RUNNING", endedAt: null })),
    ];
    expect(timeCsv(matter, entries, [expense])).toBe(
      [
        "Date,Matter,Case number,Person,Start,End,Hours,Rate,Amount,Billable,Narrative,Status,Source,Task code,Activity code,Relates to",
        `2026-03-02,Harrow v. Calder,1:24-cv-00318,Dana Okafor,09:00,10:30,0.7,102.45,71.72,yes,"'=HYPERLINK(""x""), then\rmore",captured,timer,L310,A104,`,
        "2026-03-02,Harrow v. Calder,1:24-cv-00318,Dana Okafor,13:00,13:06,0.1,100.45,10.05,no,'-2 calls,approved,recorded as worked,,,",
        "",
        "Expenses",
        "Date,Matter,Case number,Person,Amount,Billable,Description,Expense code,Billed",
        `2026-03-03,Harrow v. Calder,1:24-cv-00318,Sam Whitfield,184.50,yes,"'@courier, ""rush""",E107,yes`,
      ].join("\n"),
    );
  });

  it("writes the header alone for an empty range, with no line end after it", () => {
    expect(timeCsv(matter, [], [])).toBe("Date,Matter,Case number,Person,Start,End,Hours,Rate,Amount,Billable,Narrative,Status,Source,Task code,Activity code,Relates to");
  });
});
