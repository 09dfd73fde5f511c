import { afterEach, describe, expect, it, vi } from "vitest";
import { parseCodeList, timelineEntryView, type TimelineEntry } from "./data";
import {
  askAboutEvent,
  canSubmitEvent,
  entryFields,
  eventDateText,
  eventFields,
  eventForm,
  filterEntries,
  groupByMonth,
  listKeyTarget,
  peopleChoices,
  sortEntries,
  timelineMenu,
  type TimelineMenuContext,
} from "./timelineModel";
import { fieldChanges } from "./data";

function entry(id: string, occurredAt: string | null, more: Record<string, unknown> = {}): TimelineEntry {
  return timelineEntryView({
    id,
    occurredAt: occurredAt === null ? null : `${occurredAt}T12:00:00Z`,
    precision: "DAY",
    displayDate: `shown ${id}`,
    title: `Event ${id}`,
    aiGenerated: false,
    confirmed: true,
    dateConflicts: [],
    counts: [],
    facts: [],
    people: [],
    evidence: [],
    transactions: [],
    ...more,
  });
}

describe("dates", () => {
  const original = process.env.TZ;
  afterEach(() => {
    process.env.TZ = original;
  });

  it.each(["America/Los_Angeles", "Pacific/Auckland"])("shows the calendar date in %s as in UTC", (zone) => {
    process.env.TZ = zone;
    expect(eventDateText(entry("a", "2024-03-03"))).toBe("Mar 3, 2024");
    expect(groupByMonth([entry("a", "2024-03-01")])[0].head).toBe("March 2024");
  });

  it.each([
    ["MONTH", "2024-03-01", "Mar 2024"],
    ["YEAR", "2024-01-01", "2024"],
    ["UNKNOWN", "2024-01-01", "Date unknown"],
    ["EXACT", "2022-08-31", "Aug 31, 2022"],
    ["DAY", null, "Date unknown"],
  ])("%s precision shows %s as %s", (precision, when, text) => {
    const displayDate = precision === "UNKNOWN" ? "Date unknown" : precision === "MONTH" ? "Mar 2024" : "2024";
    expect(eventDateText(entry("a", when, { precision, displayDate }))).toBe(text);
  });
});

describe("order and groups", () => {
  it("sorts stably by date with undated last, and groups consecutive months", () => {
    const entries = [entry("u1", null), entry("m2", "2024-03-20"), entry("f", "2024-02-01"), entry("m1", "2024-03-02"), entry("m3", "2024-03-20"), entry("u2", null)];
    const sorted = sortEntries(entries);
    expect(sorted.map((e) => e.id)).toEqual(["f", "m1", "m2", "m3", "u1", "u2"]);
    expect(groupByMonth(sorted).map((g) => [g.head, g.entries.length])).toEqual([
      ["February 2024", 1],
      ["March 2024", 3],
      ["Date unknown", 2],
    ]);
  });

  it("filters by text and by date conflicts", () => {
    const entries = [
      entry("a", "2024-01-01", { evidence: [{ id: "e", label: "HFS-0007" }] }),
      entry("b", "2024-01-02", { dateConflicts: [{ displayDate: "x", sources: [] }] }),
    ];
    expect(filterEntries(entries, "hfs-0007", false).map((e) => e.id)).toEqual(["a"]);
    expect(filterEntries(entries, "", true).map((e) => e.id)).toEqual(["b"]);
    expect(filterEntries(entries, "event a", true)).toEqual([]);
  });

  it.each([
    ["ArrowDown", -1, 0],
    ["ArrowUp", -1, 0],
    ["ArrowDown", 2, 2],
    ["ArrowUp", 0, 0],
    ["ArrowUp", 2, 1],
    ["Home", 1, 0],
    ["End", 0, 2],
    ["x", 0, undefined],
  ])("%s from %s selects %s of three", (key, current, target) => {
    expect(listKeyTarget(key, current, 3)).toBe(target);
  });
});

describe("menu", () => {
  const context = (canEdit: boolean, canAsk: boolean): TimelineMenuContext => ({ canEdit, canAsk, edit: vi.fn(), ask: vi.fn(), copy: vi.fn(), remove: vi.fn() });
  const labels = (items: ReturnType<typeof timelineMenu>) => items.map((item) => (item === "sep" ? "—" : `${item.label}${item.shortcut ? ` ${item.shortcut}` : ""}${item.danger ? " !" : ""}`));

  it.each([
    [true, true, 1, ["Edit Event…", "Ask AI About This Ctrl+J", "—", "Copy", "—", "Delete Event… !"]],
    [false, true, 1, ["Ask AI About This Ctrl+J", "—", "Copy"]],
    [false, false, 1, ["Copy"]],
    [true, true, 2, ["Copy", "—", "Delete 2 Events… !"]],
  ])("edit %s, ask %s, %s selected", (canEdit, canAsk, n, expected) => {
    const chosen = [entry("a", "2024-01-01"), entry("b", null)].slice(0, n);
    expect(labels(timelineMenu(context(canEdit, canAsk), chosen))).toEqual(expected);
  });

  it("copies date, title and evidence per line", () => {
    const ctx = context(false, false);
    const items = timelineMenu(ctx, [entry("a", "2024-01-01", { evidence: [{ id: "1", label: "A-1" }, { id: "2", label: "A-2" }] }), entry("b", null)]);
    (items[0] as { onSelect: () => void }).onSelect();
    expect(ctx.copy).toHaveBeenCalledWith("shown a\tEvent a\tA-1, A-2\nshown b\tEvent b\t\n");
  });

  it("asks about the first fact, else the first evidence item", () => {
    expect(askAboutEvent(entry("a", "2024-01-01", { facts: [{ id: "f1", label: "F-1" }], evidence: [{ id: "e1", label: "E" }] })).focus).toEqual({ label: "Event a", factId: "f1" });
    expect(askAboutEvent(entry("a", "2024-01-01", { evidence: [{ id: "e1", label: "E" }] }))).toEqual({
      question: "What does the record show about “Event a” (shown a)? Is it disputed anywhere?",
      focus: { label: "Event a", evidenceId: "e1" },
    });
  });
});

describe("event dialog", () => {
  const exact = entry("x", "2022-08-31", { precision: "EXACT", evidence: [{ id: "e", label: "HFS-0022" }], people: [{ id: "p", label: "Lanz" }], description: null });

  it("sends nothing for an exact entry saved unchanged", () => {
    const form = eventForm(exact);
    expect(form.knownTo).toBe("DAY");
    expect(fieldChanges(entryFields(exact), eventFields(form, parseCodeList))).toBeNull();
  });

  it("sends the first of the month for Month only with a four-digit year", () => {
    const form = { ...eventForm(exact), knownTo: "MONTH" as const, month: 3, year: " 2024 " };
    expect(fieldChanges(entryFields(exact), eventFields(form, parseCodeList))?.after).toEqual({ occurredAt: "2024-03-01", precision: "MONTH" });
    expect(canSubmitEvent({ ...form, year: "202" })).toBe(false);
    expect(eventFields({ ...form, knownTo: "YEAR" }, parseCodeList).occurredAt).toBe("2024-01-01");
  });

  it("allows Unknown with a title and sends no date", () => {
    const form = { ...eventForm(null), title: "Met", knownTo: "UNKNOWN" as const };
    expect(canSubmitEvent(form)).toBe(true);
    expect(canSubmitEvent({ ...form, title: "  " })).toBe(false);
    expect(eventFields(form, parseCodeList)).toMatchObject({ occurredAt: null, precision: "UNKNOWN", confirmed: true, sourceNote: null });
  });

  it("offers the matter's people and the entries' references, by name", () => {
    const choices = peopleChoices([{ id: "p", label: "Old name" }, { id: "q", label: "Bell" }], [exact]);
    expect(choices).toEqual([{ id: "q", label: "Bell" }, { id: "p", label: "Lanz" }]);
  });
});
