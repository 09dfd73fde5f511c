import { describe, expect, it } from "vitest";
import { listCount } from "./listCount";

describe("listCount", () => {
  it.each([
    ["before the first reply", undefined, undefined, undefined],
    ["a list read whole", 37, 37, 37],
    ["a list read whole whose last page crossed the cap", 20_150, 20_150, 20_150],
    ["a list cut at the cap", 20_000, 20_037, "Showing the first 20,000 of 20,037"],
    ["rows still being counted", undefined, 20_037, 20_037],
    ["a service that counts fewer than it sent", 12, 10, 10],
  ])("%s", (_, held, total, shown) => {
    expect(listCount(held, total)).toBe(shown);
  });
});
