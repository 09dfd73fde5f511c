import { describe, expect, it } from "vitest";
import { effectiveCursor, initialCursorState, pressKey, pressRow, type GridCursorState, type GridHandlers } from "./gridSelection";

const ids = ["a", "b", "c", "d", "e"];
const plain = { button: 0, shift: false, toggle: false };
const all: GridHandlers = { open: true, openWindow: true, quickLook: true };

function state(anchor: string | null, cursor: string | null, reported: string[] | null): GridCursorState {
  return { anchor, cursor, reported };
}

describe("pressRow", () => {
  it.each([
    {
      name: "plain press selects one",
      sel: ["a", "b"],
      st: state("a", "b", ["a", "b"]),
      id: "d",
      mods: plain,
      next: ["d"],
      anchor: "d",
      cursor: "d",
    },
    {
      name: "shift extends down from the anchor",
      sel: ["b"],
      st: state("b", "b", ["b"]),
      id: "d",
      mods: { ...plain, shift: true },
      next: ["b", "c", "d"],
      anchor: "b",
      cursor: "d",
    },
    {
      name: "shift above the anchor keeps shown order",
      sel: ["d"],
      st: state("d", "d", ["d"]),
      id: "b",
      mods: { ...plain, shift: true },
      next: ["b", "c", "d"],
      anchor: "d",
      cursor: "b",
    },
    {
      name: "shift without anchor is a plain press",
      sel: [],
      st: initialCursorState,
      id: "c",
      mods: { ...plain, shift: true },
      next: ["c"],
      anchor: "c",
      cursor: "c",
    },
    {
      name: "shift with a hidden anchor selects only the row",
      sel: ["z"],
      st: state("z", "z", ["z"]),
      id: "c",
      mods: { ...plain, shift: true },
      next: ["c"],
      anchor: "c",
      cursor: "c",
    },
    {
      name: "ctrl adds at the end",
      sel: ["d"],
      st: state("d", "d", ["d"]),
      id: "a",
      mods: { ...plain, toggle: true },
      next: ["d", "a"],
      anchor: "a",
      cursor: "a",
    },
    {
      name: "ctrl takes a selected row out",
      sel: ["a", "c", "d"],
      st: state("d", "d", ["a", "c", "d"]),
      id: "c",
      mods: { ...plain, toggle: true },
      next: ["a", "d"],
      anchor: "c",
      cursor: null,
    },
    {
      name: "right press outside the selection replaces it",
      sel: ["a", "b"],
      st: state("a", "b", ["a", "b"]),
      id: "e",
      mods: { ...plain, button: 2 },
      next: ["e"],
      anchor: "e",
      cursor: "e",
    },
  ])("$name", ({ sel, st, id, mods, next, anchor, cursor }) => {
    const result = pressRow(ids, sel, st, id, mods)!;
    expect(result.selection).toEqual(next);
    expect(result.state.anchor).toBe(anchor);
    expect(result.state.cursor).toBe(cursor);
  });

  it("right press inside a multiple selection keeps it", () => {
    expect(pressRow(ids, ["a", "b"], state("a", "b", ["a", "b"]), "a", { ...plain, button: 2 })).toBeNull();
  });
});

describe("effectiveCursor", () => {
  it("trusts its cursor only while the selection is the one it reported", () => {
    expect(effectiveCursor(state("a", "b", ["a", "b", "c"]), ["a", "b", "c"])).toBe("b");
    expect(effectiveCursor(state("a", "b", ["a", "b", "c"]), ["e", "d"])).toBe("d");
    expect(effectiveCursor(state("a", null, ["a", "c"]), ["a", "c"])).toBe("c");
    expect(effectiveCursor(state("a", "b", ["a"]), [])).toBeNull();
  });
});

describe("pressKey", () => {
  const key = (sel: string[], st: GridCursorState, name: string, mods = { shift: false, command: false }, handlers = all) =>
    pressKey(ids, sel, st, name, mods, handlers);
  const selectionOf = (outcome: ReturnType<typeof pressKey>) => (outcome && outcome.kind === "select" ? outcome.selection : outcome);

  it.each([
    { name: "down moves on", sel: ["b"], st: state("b", "b", ["b"]), k: "ArrowDown", next: ["c"] },
    { name: "down without cursor goes to the first", sel: [], st: initialCursorState, k: "ArrowDown", next: ["a"] },
    { name: "up without cursor goes to the first", sel: [], st: initialCursorState, k: "ArrowUp", next: ["a"] },
    { name: "up from a hidden cursor goes to the first", sel: ["z"], st: state("z", "z", ["z"]), k: "ArrowUp", next: ["a"] },
    { name: "down stops at the last", sel: ["e"], st: state("e", "e", ["e"]), k: "ArrowDown", next: ["e"] },
    { name: "up stops at the first", sel: ["a"], st: state("a", "a", ["a"]), k: "ArrowUp", next: ["a"] },
    { name: "home", sel: ["c"], st: state("c", "c", ["c"]), k: "Home", next: ["a"] },
    { name: "end", sel: ["c"], st: state("c", "c", ["c"]), k: "End", next: ["e"] },
    { name: "owner-set selection moves from its last id", sel: ["d", "b"], st: state("a", "a", ["a"]), k: "ArrowDown", next: ["c"] },
    { name: "escape empties", sel: ["b", "c"], st: state("b", "c", ["b", "c"]), k: "Escape", next: [] },
  ])("$name", ({ sel, st, k, next }) => {
    expect(selectionOf(key(sel, st, k))).toEqual(next);
  });

  it("shift+arrows grow and shrink the range one row at a time from the anchor", () => {
    const shift = { shift: true, command: false };
    let sel: string[] = ["c"];
    let st = state("c", "c", ["c"]);
    const step = (name: string) => {
      const outcome = key(sel, st, name, shift);
      if (!outcome || outcome.kind !== "select") throw new Error("expected a selection");
      sel = outcome.selection;
      st = outcome.state;
      return sel;
    };
    expect(step("ArrowDown")).toEqual(["c", "d"]);
    expect(step("ArrowDown")).toEqual(["c", "d", "e"]);
    expect(step("ArrowUp")).toEqual(["c", "d"]);
    expect(step("ArrowUp")).toEqual(["c"]);
    expect(step("ArrowUp")).toEqual(["b", "c"]);
    expect(step("Home")).toEqual(["a", "b", "c"]);
  });

  it("shift+click above the anchor then shift+up adds one row at the top", () => {
    const clicked = pressRow(ids, ["d"], state("d", "d", ["d"]), "c", { button: 0, shift: true, toggle: false })!;
    expect(clicked.selection).toEqual(["c", "d"]);
    expect(selectionOf(key(clicked.selection, clicked.state, "ArrowUp", { shift: true, command: false }))).toEqual(["b", "c", "d"]);
  });

  it("ctrl+A selects every shown row in order", () => {
    expect(selectionOf(key(["c"], state("c", "c", ["c"]), "a", { shift: false, command: true }))).toEqual(ids);
    expect(selectionOf(key(["c"], state("c", "c", ["c"]), "A", { shift: false, command: true }))).toEqual(ids);
    expect(key(["c"], state("c", "c", ["c"]), "a")).toBeNull();
  });

  it.each([
    { name: "enter opens the cursor row", k: "Enter", command: false, handlers: all, outcome: { kind: "open", id: "b", newWindow: false } },
    {
      name: "ctrl+enter opens it in a window",
      k: "Enter",
      command: true,
      handlers: all,
      outcome: { kind: "open", id: "b", newWindow: true },
    },
    {
      name: "ctrl+enter without a window handler opens it",
      k: "Enter",
      command: true,
      handlers: { ...all, openWindow: false },
      outcome: { kind: "open", id: "b", newWindow: false },
    },
    { name: "enter without open handler does nothing", k: "Enter", command: false, handlers: { ...all, open: false }, outcome: null },
    { name: "space quick-looks", k: " ", command: false, handlers: all, outcome: { kind: "quickLook", id: "b" } },
    { name: "space without quick look does nothing", k: " ", command: false, handlers: { ...all, quickLook: false }, outcome: null },
  ])("$name", ({ k, command, handlers, outcome }) => {
    expect(key(["a", "b"], state("a", "b", ["a", "b"]), k, { shift: false, command }, handlers)).toEqual(outcome);
  });

  it("enter and space do nothing while the cursor row is not shown", () => {
    expect(key(["z"], state("z", "z", ["z"]), "Enter")).toBeNull();
    expect(key([], initialCursorState, " ")).toBeNull();
  });

  it("no key acts on an empty grid", () => {
    expect(pressKey([], [], initialCursorState, "ArrowDown", { shift: false, command: false }, all)).toBeNull();
    expect(pressKey([], ["a"], initialCursorState, "Escape", { shift: false, command: false }, all)).toBeNull();
  });
});
