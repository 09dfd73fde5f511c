import { describe, expect, it } from "vitest";
import { proposalFromParts, readingClock, readingDate, ReadingMachine, readingStoppedPartWay } from "./reading";

type Event = [string, unknown];

/**
 * Runs a script on a virtual clock of 60 ms ticks: ["wait", ms] lets that much
 * time pass, the rest are pushed; then it ticks until drained or stopped.
 */
function play(events: Event[], { end = true } = {}) {
  const machine = new ReadingMachine(0);
  let now = 0;
  const tick = () => machine.tick((now += 60));
  for (const [event, data] of events) {
    if (event === "wait") while (now < (data as number)) tick();
    else machine.push(event, data);
  }
  if (end) machine.ended();
  for (let ticks = 0; ticks < 400 && !machine.outcome.drained && !machine.outcome.error; ticks++) tick();
  return machine;
}

const party = (name: string, role = "DEFENDANT") => ["part", { type: "party", name, role }] as Event;
const done: Event = ["done", { ingestionId: "i1" }];

describe("the reading machine", () => {
  it.each<[string, Event[], (machine: ReadingMachine) => void]>([
    [
      "a party twice in other case and punctuation is one entry",
      [party("Brennick Mills, Inc."), party("brennick  mills inc"), party("Dana Okafor", "PLAINTIFF"), done],
      ({ outcome }) => {
        expect(outcome.view.cast).toEqual([
          { name: "Brennick Mills, Inc.", role: "Defendant", org: true, party: true },
          { name: "Dana Okafor", role: "Plaintiff", org: false, party: true },
        ]);
      },
    ],
    [
      "a count replaces its heading's claim; one without a number takes the next",
      [
        ["parsed", { paragraphs: [{ n: 1, text: "a" }, { n: 2, text: "b" }], headings: [{ number: 1, title: "COUNT I", first: 2 }], money: [] }],
        ["wait", 600],
        ["part", { type: "count", index: 0, number: 1, title: "Breach of Contract" }],
        ["part", { type: "count", index: 1, number: null, title: "Fraud" }],
        ["part", { type: "element", count: 1, title: "Reliance", paragraphs: [2] }],
        ["part", { type: "element", count: 7, title: "Nowhere", paragraphs: [1] }],
        done,
      ],
      ({ outcome }) => {
        expect(outcome.view.claims.map(({ key, number, title, pending, ai, elements }) => ({ key, number, title, pending, ai, elements }))).toEqual([
          { key: "h1", number: 1, title: "Breach of Contract", pending: false, ai: 0, elements: [] },
          { key: "a1", number: 2, title: "Fraud", pending: false, ai: 1, elements: [{ title: "Reliance", paragraphs: [2] }] },
        ]);
        expect(outcome.view.status).toBe("Read");
        expect(outcome.view.progress).toBe(1);
      },
    ],
    [
      "dates sort by ISO date with undated ones last",
      [
        ["part", { type: "date", title: "Undated", iso: null, display: "that spring", paragraphs: [] }],
        ["part", { type: "date", title: "Late", iso: "2024-05-02", display: "May 2", paragraphs: [3] }],
        ["part", { type: "date", title: "Early", iso: "2023-01-09", display: "Jan 9", paragraphs: [] }],
        done,
      ],
      ({ outcome }) => expect(outcome.view.dates.map((date) => [date.title, date.paragraph])).toEqual([["Early", null], ["Late", 3], ["Undated", null]]),
    ],
    [
      "done shows the sums held for paragraphs not yet swept",
      [
        ["parsed", { paragraphs: Array.from({ length: 20 }, (_, i) => ({ n: i + 1, text: "" })), headings: [], money: [{ amount: "$5", paragraph: 19 }, { amount: "$9", paragraph: 20 }, { amount: "$1" }] }],
        done,
      ],
      ({ outcome }) => {
        expect(outcome.view.money).toEqual([{ amount: "$5", paragraph: 19 }, { amount: "$9", paragraph: 20 }]);
        expect(outcome.payload).toEqual({ ingestionId: "i1" });
        expect(outcome.view.focus).toBeNull();
      },
    ],
    [
      "an end without done stops part way",
      [party("Acme LLC")],
      ({ outcome }) => {
        expect(outcome.error).toBe(readingStoppedPartWay);
        expect(outcome.view.cast).toHaveLength(1);
        expect(outcome.drained).toBe(false);
      },
    ],
    [
      "an error event stops at once with its sentence, or the default",
      [party("Acme LLC"), ["error", {}], done],
      ({ outcome }) => {
        expect(outcome.error).toBe("The reading stopped.");
        expect(outcome.view.cast).toEqual([]);
        expect(outcome.payload).toBeNull();
      },
    ],
  ])("%s", (_name, script, check) => {
    const machine = play(script);
    check(machine);
  });

  it("paces steps by their waits, faster for a longer queue, and on every tick under reduced motion", () => {
    const script: Event[] = [party("A Corp"), party("B Corp"), party("C Corp"), done];
    const timesOf = (reduced: boolean) => {
      const machine = new ReadingMachine(0, () => reduced);
      for (const [event, data] of script) machine.push(event, data);
      const seen: number[] = [];
      for (let t = 60; t < 3000 && !machine.outcome.drained; t += 60) {
        const before = machine.outcome.view.cast.length;
        machine.tick(t);
        if (machine.outcome.view.cast.length > before) seen.push(t);
      }
      return { seen, took: machine.outcome.took };
    };
    // 360 − 22 × 3 queued = 294 ms after the first, then 316 ms: the next ticks after those.
    expect(timesOf(false).seen).toEqual([60, 360, 720]);
    expect(timesOf(true).seen).toEqual([60, 120, 180]);
    expect(timesOf(true).took).toBe(240);
  });

  it.each([
    [400, 120],
    [20, 300],
  ])("moves through %i paragraphs' first lap at the pause's next tick (%i ms apart)", (count, apart) => {
    const machine = new ReadingMachine(0);
    machine.push("parsed", { paragraphs: Array.from({ length: count }, (_, i) => ({ n: i + 1, text: "" })), headings: [], money: [] });
    const moves: number[] = [];
    for (let t = 60; moves.length < 3; t += 60) {
      const before = machine.outcome.view.focus;
      machine.tick(t);
      if (machine.outcome.view.focus !== before) moves.push(t);
    }
    expect(moves[2] - moves[1]).toBe(apart);
    expect(machine.outcome.view.status).toBe(`Reading ¶ 3 of ${count}`);
    expect(machine.outcome.view.progress).toBeCloseTo(0.06 + (0.29 * 3) / count);
  });
});

it("makes the proposal from the findings", () => {
  expect(
    proposalFromParts([
      { type: "party", name: "Brennick Mills Co.", role: "DEFENDANT" },
      { type: "party", name: "Dana Okafor", role: "PLAINTIFF" },
      { type: "count", index: 4, number: null, title: "Fraud" },
      { type: "against", index: 4, against: ["Brennick Mills Co."] },
      { type: "element", count: 4, title: "Reliance", paragraphs: [8] },
      { type: "element", count: 9, title: "Lost", paragraphs: [] },
      { type: "person", fullName: "Lee Park", role: null },
      { type: "fact", statement: "Paid late.", paragraphs: [3] },
      { type: "unknown" },
    ]),
  ).toEqual({
    parties: [
      { name: "Brennick Mills Co.", role: "DEFENDANT", kind: "ENTITY" },
      { name: "Dana Okafor", role: "PLAINTIFF", kind: "INDIVIDUAL" },
    ],
    counts: [{ number: 1, title: "Fraud", against: ["Brennick Mills Co."], elements: [{ title: "Reliance", paragraphs: [8] }] }],
    people: [{ fullName: "Lee Park", role: null }],
    facts: [{ statement: "Paid late.", paragraphs: [3] }],
    dates: [],
  });
});

it.each([
  [{ iso: "2024-03-05", display: "March 5th" }, "5 Mar 2024"],
  [{ iso: "2024-00-00", display: "2024" }, "2024"],
  [{ iso: null, display: "that spring" }, "that spring"],
])("shows the reading date %j as %s", (date, shown) => expect(readingDate(date)).toBe(shown));

it("shows the clock in minutes and seconds", () => expect([readingClock(0), readingClock(65_400), readingClock(600_000)]).toEqual(["0:00", "1:05", "10:00"]));
