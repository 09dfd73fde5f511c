import { afterAll, beforeAll, describe, expect, it, vi } from "vitest";

// Pin the system's locale and time zone, so the cases read the same on every machine.
const { previousZone } = vi.hoisted(() => {
  const previousZone = process.env.TZ;
  const Real = Intl.DateTimeFormat;
  const pinned = function (locales?: string | string[], options?: Intl.DateTimeFormatOptions) {
    return new Real(locales ?? "en-GB", options);
  } as unknown as typeof Intl.DateTimeFormat;
  const intl = Object.create(Intl) as typeof Intl;
  Object.defineProperty(intl, "DateTimeFormat", { value: pinned });
  (globalThis as { Intl: typeof Intl }).Intl = intl;
  process.env.TZ = "America/New_York";
  return { previousZone };
});
afterAll(() => {
  (globalThis as { Intl: typeof Intl }).Intl = Object.getPrototypeOf(Intl) as typeof Intl;
  if (previousZone === undefined) delete process.env.TZ;
  else process.env.TZ = previousZone;
});

import { countText, formatAgo, formatBytes, formatCount, formatDate, formatDateTime, formatWholeMoney, initials, isoDayPart, numberFormatFor } from "./format";

beforeAll(() => expect(new Date("2025-03-03T23:30:00-05:00").getDate()).toBe(3));

describe("dates", () => {
  it.each([
    ["an instant late in the evening west of UTC, read in UTC", "2025-03-03T23:30:00-05:00", "4 Mar 2025"],
    ["a calendar day", "2025-03-03", "3 Mar 2025"],
    ["empty", "", "—"],
    ["missing", null, "—"],
    ["text that is no date, shown as it is", "soon", "soon"],
  ])("formatDate of %s", (_name, text, expected) => {
    expect(formatDate(text)).toBe(expected);
  });

  it.each([
    ["the same instant in the local zone", "2025-03-03T23:30:00-05:00", "3 Mar 2025, 23:30"],
    ["a UTC instant", "2025-07-01T08:05:00Z", "1 Jul 2025, 4:05"],
    ["empty", "", "—"],
  ])("formatDateTime of %s", (_name, text, expected) => {
    expect(formatDateTime(text)).toBe(expected);
  });

  it.each([
    ["2025-03-03T23:30:00-05:00", "2025-03-03"],
    ["2025-03-03", "2025-03-03"],
    ["", "—"],
    [undefined, "—"],
  ])("isoDayPart of %j", (text, expected) => {
    expect(isoDayPart(text)).toBe(expected);
  });
});

describe("sizes and counts", () => {
  it.each([
    [0, "0 B"],
    [1023, "1023 B"],
    [1024, "1 KB"],
    [1536, "2 KB"],
    [1_048_575, "1024 KB"],
    [1_048_576, "1.0 MB"],
    [1_572_864, "1.5 MB"],
    [1024 ** 3, "1.0 GB"],
    [5.25 * 1024 ** 3, "5.3 GB"],
  ])("formatBytes(%d) is %s", (bytes, expected) => {
    expect(formatBytes(bytes)).toBe(expected);
  });

  it.each([
    [999, "999"],
    [1_000, "1K"],
    [1_499, "1K"],
    [13_400, "13K"],
    [999_999, "1000K"],
    [1_000_000, "1.0M"],
    [1_250_000, "1.3M"],
  ])("formatCount(%d) is %s", (count, expected) => {
    expect(formatCount(count)).toBe(expected);
  });

  it.each([
    [0, "0 s ago"],
    [59, "59 s ago"],
    [59.6, "1 min ago"],
    [90, "2 min ago"],
    [3_570, "1 h ago"],
    [7_200, "2 h ago"],
    [-5, "0 s ago"],
  ])("formatAgo %d seconds is %s", (seconds, expected) => {
    const now = 1_700_000_000_000;
    expect(formatAgo(now - seconds * 1000, now)).toBe(expected);
  });
});

describe("initials", () => {
  it.each([
    ["alpha beta gamma", "AB"],
    ["  Ada   Lovelace ", "AL"],
    ["Cher", "C"],
    ["émile zola", "ÉZ"],
    ["", ""],
  ])("of %j is %j", (name, expected) => {
    expect(initials(name)).toBe(expected);
  });
});

describe("whole money", () => {
  it.each([
    ["1250000.75", "USD", "$1,250,001"],
    ["1250000.49", "USD", "$1,250,000"],
    ["123456789012345678.99", "USD", "$123,456,789,012,345,679"],
    ["1200.50", "EUR", "€1,201"],
    ["-500.50", "USD", "-$501"],
    ["-0.2", "USD", "$0"],
    ["5.00", "??", "5 ??"],
    ["twelve", "USD", "twelve USD"],
  ])("of %s %s is %s: rounded, never cut, in its own currency", (decimal, currency, shown) => {
    expect(formatWholeMoney(decimal, currency)).toBe(shown);
  });
});

describe("counts with their nouns", () => {
  it.each([
    [0, "item", undefined, "0 items"],
    [1, "item", undefined, "1 item"],
    [2, "item", undefined, "2 items"],
    [1234, "item", undefined, "1,234 items"],
    [1, "entry", "entries", "1 entry"],
    [3, "entry", "entries", "3 entries"],
    [1, "person", "people", "1 person"],
  ])("%d %s", (count, one, many, expected) => {
    expect(countText(count, one, many)).toBe(expected);
  });
});

describe("numbers in a locale", () => {
  it.each([
    ["English", "en-US", "20,037"],
    ["German", "de-DE", "20.037"],
    // A system with no language set groups nothing in the engine.
    ["the POSIX locale", "en-US-u-va-posix", "20,037"],
  ])("%s", (_name, locale, expected) => {
    expect(numberFormatFor(locale).format(20_037)).toBe(expected);
  });
});
