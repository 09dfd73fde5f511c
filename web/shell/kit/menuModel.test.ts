import { describe, expect, it } from "vitest";
import { placeMenu, stepActive, type MenuItem } from "./menuModel";

describe("placeMenu", () => {
  const viewport = { viewportWidth: 1000, viewportHeight: 700, width: 220, height: 200 };
  it.each([
    { name: "fits where pressed", x: 100, y: 100, left: 100, top: 100 },
    { name: "near the right edge shifts left to 6 px inside", x: 990, y: 100, left: 774, top: 100 },
    { name: "exactly fitting at the bottom stays", x: 100, y: 494, left: 100, top: 494 },
    { name: "near the bottom opens upwards", x: 100, y: 600, left: 100, top: 400 },
    { name: "opening upwards never goes above 6 px", x: 100, y: 150, left: 100, top: 6, height: 600 },
  ])("$name", ({ x, y, left, top, height }) => {
    expect(placeMenu({ ...viewport, height: height ?? viewport.height, x, y })).toEqual({ left, top });
  });
});

describe("stepActive", () => {
  const action = (label: string, disabled = false): MenuItem => ({ label, disabled, onSelect: () => {} });
  const items: MenuItem[] = [action("a"), "sep", action("b", true), action("c"), action("d", true)];

  it.each<[number | null, 1 | -1, number | null]>([
    [null, 1, 0],
    [null, -1, 3],
    [0, 1, 3],
    [3, 1, 0],
    [0, -1, 3],
    [3, -1, 0],
  ])("from %j stepping %i gives %j", (from, step, to) => {
    expect(stepActive(items, from, step)).toBe(to);
  });

  it("finds nothing when every item is disabled or a separator", () => {
    expect(stepActive([action("x", true), "sep"], null, 1)).toBeNull();
    expect(stepActive([], null, -1)).toBeNull();
  });
});
