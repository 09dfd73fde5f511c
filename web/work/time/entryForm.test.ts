import { describe, expect, it } from "vitest";
import { decodeTimeEntry } from "./data";
import { entryFields, entryForm } from "./entryForm";
import { localIsoDateTime } from "./rules";
import { wireEntry } from "./testing";

const at = (hours: number, minutes: number, seconds = 0) => localIsoDateTime(new Date(2026, 2, 2, hours, minutes, seconds));
const entry = (minutes: number) =>
  decodeTimeEntry(wireEntry({ startedAt: at(9, 0, 31), endedAt: localIsoDateTime(new Date(Date.parse(at(9, 0, 31)) + minutes * 60_000)), minutes }));

describe("the entry dialog's fields", () => {
  it.each<[string, number, object, object, string[]]>([
    ["only the narrative of a 45-minute entry started at 09:00:31", 45, { narrative: "Call with client" }, { minutes: 45, narrative: "Call with client" }, []],
    ["only the billing of a 7-minute entry", 7, { billable: false }, { minutes: 7, billable: false }, []],
    ["the hours", 45, { hours: "1" }, { minutes: 60 }, ["endedAt"]],
    ["the start", 45, { start: "10:00" }, { minutes: 45, startedAt: at(10, 0) }, ["startedAt", "endedAt"]],
  ])("keeps what was not typed when editing %s", (_, minutes, typed, expected, moved) => {
    const edited = entry(minutes);
    const fields = entryFields(edited, { ...entryForm(edited, edited.day), ...typed })!;
    expect(fields).toMatchObject(expected);
    expect(["startedAt", "endedAt"].filter((key) => key in fields)).toEqual(moved);
    if (moved.includes("endedAt")) expect(Date.parse(fields.endedAt!) - Date.parse(fields.startedAt ?? edited.startedAt)).toBe(fields.minutes * 60_000);
  });

  it("reads every field of a new entry, rounded up to six minutes, and nothing while the hours are not a number", () => {
    const form = { ...entryForm(undefined, "2026-03-02"), narrative: " Draft motion ", hours: "0.1" };
    expect(entryFields(undefined, form)).toEqual({
      day: "2026-03-02",
      startedAt: at(9, 0),
      endedAt: at(9, 6),
      minutes: 6,
      narrative: "Draft motion",
      billable: true,
      taskCode: null,
      activityCode: null,
    });
    expect(entryFields(undefined, { ...form, hours: "soon" })).toBeNull();
  });
});
