import { describe, expect, it } from "vitest";
import {
  boolean,
  characterCount,
  day,
  enumeration,
  exactDecimal,
  integer,
  isoDate,
  isoDateTime,
  list,
  literal,
  map,
  nullable,
  object,
  oneOf,
  optional,
  optionalNullable,
  partial,
  queryInteger,
  read,
  strict,
  text,
  trimmed,
  validate,
  withDefault,
  type AnySchema,
} from "./schema";

function accepted(schema: AnySchema, value: unknown): boolean {
  return validate(schema, value).ok;
}

function firstMessage(schema: AnySchema, value: unknown): string | undefined {
  const result = validate(schema, value);
  return result.ok ? undefined : result.issues[0].message;
}

describe("value types", () => {
  it.each([
    ["2024-03-01T09:30:00Z", true],
    ["2024-03-01T09:30:00.123456+05:30", true],
    ["2024-03-01T23:59:59-00:00", true],
    ["2024-03-01T09:30Z", false],
    ["2024-03-01T09:30:00+0530", false],
    ["2024-03-01 09:30:00Z", false],
    ["2024-03-01T09:30:00", false],
    ["2023-02-29T09:30:00Z", false],
    ["2024-03-01T24:00:00Z", false],
    ["2024-03-01T09:60:00Z", false],
    ["2024-03-01T09:30:00+05:60", false],
    ["2024-03-01T09:30:00.Z", false],
  ])("IsoDateTime %s → %s", (value, ok) => {
    expect(accepted(isoDateTime(), value)).toBe(ok);
  });

  it.each([
    ["2024-02-29", true],
    ["2000-02-29", true],
    ["2100-02-29", false],
    ["2023-02-29", false],
    ["2024-02-30", false],
    ["2024-04-31", false],
    ["2024-12-31", true],
    ["2024-13-01", false],
    ["2024-00-10", false],
    ["2024-1-01", false],
    ["2024-01-01T00:00:00Z", false],
  ])("IsoDate %s → %s", (value, ok) => {
    expect(accepted(isoDate(), value)).toBe(ok);
  });

  it.each([
    ["2024-02-30", true],
    ["2024-99-99", true],
    ["2024-2-03", false],
    ["20240203", false],
    [" 2024-02-03", false],
  ])("Day %s → %s (shape only)", (value, ok) => {
    expect(accepted(day(), value)).toBe(ok);
  });

  it("refuses a day with the rule's own message", () => {
    expect(firstMessage(day(), "3 March")).toBe("a day is YYYY-MM-DD");
  });

  it.each([
    ["0", 2, true],
    ["-12.5", 2, true],
    ["123456789012345678.25", 2, true],
    ["1234567890123456789", 2, false],
    ["1.255", 2, false],
    [".5", 2, false],
    ["5.", 2, false],
    ["+5", 2, false],
    ["1e3", 2, false],
    ["1,000.00", 2, false],
    ["0.12345678", 8, true],
    ["0.123456789", 8, false],
    ["-", 2, false],
  ])("ExactDecimal %s with %i decimals → %s", (value, decimals, ok) => {
    expect(accepted(exactDecimal(decimals), value)).toBe(ok);
  });

  it("refuses money sent as a number, with the decimals written out", () => {
    expect(firstMessage(exactDecimal(2), 12.5)).toBe("An exact number with up to two decimal places.");
    expect(firstMessage(exactDecimal(8), "1.123456789")).toBe("An exact number with up to eight decimal places.");
  });
});

describe("texts and numbers", () => {
  it.each([
    ["  title  ", true, "title"],
    ["   ", false, undefined],
    ["x".repeat(300), true, "x".repeat(300)],
    [` ${"x".repeat(300)} `, true, "x".repeat(300)],
    ["x".repeat(301), false, undefined],
    [42, false, undefined],
  ])("trimmed 1 to 300: %j", (value, ok, kept) => {
    const result = validate(trimmed(1, 300), value);
    expect(result.ok).toBe(ok);
    if (result.ok) expect(result.value).toBe(kept);
  });

  it("counts characters, not UTF-16 units", () => {
    expect(characterCount("a😀b")).toBe(3);
    expect(accepted(text({ max: 3 }), "a😀b")).toBe(true);
    expect(accepted(text({ max: 2 }), "a😀b")).toBe(false);
  });

  it("lower-cases after trimming before the pattern applies", () => {
    const email = text({ trim: true, lower: true, pattern: /^[a-z]+@[a-z]+\.[a-z]{2,}$/ });
    expect(validate(email, "  Ann@Firm.COM ")).toEqual({ ok: true, value: "ann@firm.com" });
  });

  it.each([
    [integer({ min: 1, max: 960 }), 960, true],
    [integer({ min: 1, max: 960 }), 961, false],
    [integer({ min: 1, max: 960 }), 0, false],
    [integer(), 1.5, false],
    [integer(), Number.NaN, false],
    [integer(), "5", false],
    [queryInteger({ min: 1, max: 200 }), "200", true],
    [queryInteger({ min: 1, max: 200 }), "201", false],
    [queryInteger({ min: 1, max: 200 }), "2.5", false],
    [queryInteger({ min: 1, max: 200 }), "ten", false],
  ])("numbers %#", (schema, value, ok) => {
    expect(accepted(schema, value)).toBe(ok);
  });

  it("converts a query number from its text", () => {
    expect(validate(queryInteger(), "42")).toEqual({ ok: true, value: 42 });
  });
});

describe("bodies", () => {
  const Create = strict({
    title: trimmed(1, 300),
    kind: withDefault(enumeration(["OTHER", "MISSING"]), "OTHER"),
    note: optionalNullable(text({ max: 10 })),
    count: optional(integer()),
    parent: nullable(text()),
  });

  it.each([
    [{ title: "a", parent: null }, true],
    [{ title: "a", parent: "p", note: null, count: 3 }, true],
    [{ parent: null }, false],
    [{ title: "a" }, false],
    [{ title: "a", parent: null, count: null }, false],
    [{ title: "a", parent: null, assignee: "x" }, false],
    [{ title: "a", parent: null, kind: "NOPE" }, false],
    [null, false],
    [[], false],
  ])("strict body %j → %s", (body, ok) => {
    expect(accepted(Create, body)).toBe(ok);
  });

  it("fills defaults and keeps texts trimmed", () => {
    expect(validate(Create, { title: "  a ", parent: null })).toEqual({ ok: true, value: { title: "a", kind: "OTHER", parent: null } });
  });

  it("names an unknown key of a strict body", () => {
    const result = validate(Create, { title: "a", parent: null, assignee: "x" });
    expect(result.ok ? [] : result.issues.map((each) => each.path)).toEqual(["assignee"]);
  });

  it("drops unknown keys of a non-strict body", () => {
    const Loose = object({ custodian: optional(text({ max: 300 })) });
    expect(validate(Loose, { custodian: "Ann", extra: 1 })).toEqual({ ok: true, value: { custodian: "Ann" } });
  });

  it("makes a patch of a create body without its defaults", () => {
    const Patch = partial(Create);
    expect(validate(Patch, {})).toEqual({ ok: true, value: {} });
    expect(validate(Patch, { note: null })).toEqual({ ok: true, value: { note: null } });
    expect(accepted(Patch, { title: " " })).toBe(false);
    expect(accepted(Patch, { extra: 1 })).toBe(false);
  });

  it("reports where in a list a rule broke", () => {
    const Body = strict({ items: list(object({ text: trimmed(1, 20) }), { min: 1, max: 2 }) });
    const result = validate(Body, { items: [{ text: "a" }, { text: " " }] });
    expect(result.ok ? [] : result.issues.map((each) => each.path)).toEqual(["items[1].text"]);
    expect(accepted(Body, { items: [] })).toBe(false);
    expect(accepted(Body, { items: [{ text: "a" }, { text: "b" }, { text: "c" }] })).toBe(false);
  });

  it("picks a strict form by its discriminator", () => {
    const Withholding = oneOf([strict({ withheld: literal(true), reason: trimmed(1, 10) }), strict({ withheld: literal(false) })], {
      discriminator: "withheld",
    });
    expect(accepted(Withholding, { withheld: true, reason: "x" })).toBe(true);
    expect(accepted(Withholding, { withheld: true })).toBe(false);
    expect(accepted(Withholding, { withheld: false })).toBe(true);
    expect(accepted(Withholding, { withheld: false, reason: "x" })).toBe(false);
    expect(accepted(Withholding, { withheld: "yes" })).toBe(false);
  });

  it("checks map keys against their enumeration", () => {
    const Statuses = map(enumeration(["LOW", "HIGH"]), integer());
    expect(accepted(Statuses, { LOW: 1, HIGH: 2 })).toBe(true);
    expect(accepted(Statuses, { MEDIUM: 1 })).toBe(false);
  });
});

describe("reading replies", () => {
  const Row = object({
    id: text(),
    count: integer(),
    done: boolean(),
    tags: list(text()),
    kind: enumeration(["A", "B", "OTHER"], { fallback: "OTHER" }),
    first: enumeration(["X", "Y"]),
    note: nullable(text()),
    extra: optional(text()),
    named: withDefault(nullable(text()), null),
    nested: object({ total: integer() }),
  });

  it("fills every missing key with its default", () => {
    expect(read(Row, {})).toEqual({
      id: "",
      count: 0,
      done: false,
      tags: [],
      kind: "OTHER",
      first: "X",
      note: null,
      named: null,
      nested: { total: 0 },
    });
  });

  it("tolerates junk without throwing", () => {
    const row = read(Row, { id: 7, count: "3", done: "yes", tags: ["a", 2, null, "b"], kind: "NEW", note: 5, extra: 9, nested: [] });
    expect(row).toMatchObject({ id: "", count: 0, done: false, tags: ["a", "b"], kind: "OTHER", note: null, nested: { total: 0 } });
    expect("extra" in row).toBe(false);
    expect(read(Row, "not an object")).toEqual(read(Row, {}));
    expect(read(list(Row), [null, 3, { id: "r1" }]).map((each) => each.id)).toEqual(["r1"]);
  });

  it("keeps keys the contract does not name", () => {
    expect(read(Row, { id: "r1", future: { a: 1 } })).toMatchObject({ id: "r1", future: { a: 1 } });
  });

  it("answers a reply that reads as it came without copying it, and never changes one that does not", () => {
    const whole = { id: "r1", count: 2, done: true, tags: ["a"], kind: "A", first: "Y", note: null, named: "n", nested: { total: 1 }, future: 1 };
    const rows = [whole, { ...whole, id: "r2" }];
    expect(read(list(Row), rows)).toBe(rows);
    expect(read(Row, whole)).toBe(whole);

    // Each way a key must change, at the first key, the last, and below: the reading is a copy, the reply untouched.
    const broken = [
      { ...whole, id: 7 },
      { ...whole, nested: { total: "1" } },
      { ...whole, tags: ["a", 2] },
      { ...whole, extra: 9 },
      { ...whole, named: undefined },
    ];
    for (const reply of broken) {
      const before = structuredClone(reply);
      const row = read(Row, reply);
      expect(row).not.toBe(reply);
      expect(reply).toEqual(before);
      expect(row).toMatchObject({ count: 2, future: 1, tags: ["a"], nested: { total: reply === broken[1] ? 0 : 1 } });
    }
    expect("extra" in read(Row, broken[3])).toBe(false);
    expect(read(Row, broken[4]).named).toBeNull();
    // A list with an entry left out or read anew is a new list.
    const mixed = [whole, null, { ...whole, count: "x" }];
    const read3 = read(list(Row), mixed);
    expect(read3.map((row) => row.count)).toEqual([2, 0]);
    expect(read3[0]).toBe(whole);
    expect(mixed).toHaveLength(3);
  });

  it("takes reply dates and amounts as they come", () => {
    const Reply = object({ at: isoDateTime(), amount: nullable(exactDecimal(2)) });
    expect(read(Reply, { at: "2024-03-01", amount: "12.345" })).toEqual({ at: "2024-03-01", amount: "12.345" });
  });
});
