// A keyboard walk through the data grid of the kit gallery (20,000 rows) in
// the real program: the keys go through WebKitGTK's own event path, and the
// selection is read back from what the page draws.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { setTimeout as delay } from "node:timers/promises";
import { focusXWindow, hasXdotool, launch, pressKeys, programPids, xWindowNamed } from "./harness.mjs";

// W3C WebDriver key values.
const Key = {
  up: "\uE013",
  down: "\uE015",
  home: "\uE011",
  end: "\uE010",
  shift: "\uE008",
  control: "\uE009",
  escape: "\uE00C",
  enter: "\uE007",
  space: " ",
};

describe("keyboard walk through a grid", () => {
  let driver;

  before(async () => {
    driver = await launch();
    // Wide enough for every column of the grid next to the gallery's side panel.
    await driver.request("POST", driver.session("/window/rect"), { width: 1440, height: 900 });
    await driver.execute("location.href = 'index.html?view=kitgallery&theme=light'");
    await driver.waitFor(
      () => driver.execute(`return document.querySelector("[data-view=kitgallery] [role=grid] [role=row][aria-rowindex='2']") !== null`),
      { what: "the kit gallery's grid" },
    );
  });
  after(async () => {
    await driver?.stop();
  });

  // Presses the keys together (the first ones held as modifiers), then lets go in reverse.
  const chord = (...keys) =>
    driver.keys([
      {
        type: "key",
        id: "keyboard",
        actions: [...keys.map((value) => ({ type: "keyDown", value })), ...[...keys].reverse().map((value) => ({ type: "keyUp", value }))],
      },
    ]);

  // What the page shows: the codes of the drawn rows marked selected (only
  // rows near the view are drawn), whether they lie inside the grid's visible
  // box, the status line, and whether the grid holds the focus.
  const shown = () =>
    driver.execute(`const grid = document.querySelector("[data-view=kitgallery] [role=grid]");
      const box = grid.getBoundingClientRect();
      const header = grid.querySelector("[role=row][aria-rowindex='1']").getBoundingClientRect();
      const drawn = [...grid.querySelectorAll("[role=row]:not([aria-rowindex='1'])")];
      const rows = drawn.filter((row) => row.getAttribute("aria-selected") === "true");
      return {
        selected: rows.map((row) => row.querySelector("[role=gridcell]").textContent).sort(),
        drawn: drawn.length,
        inView: rows.some((row) => {
          const r = row.getBoundingClientRect();
          return r.top >= header.bottom - 1 && r.bottom <= box.bottom + 1;
        }),
        status: document.querySelector(".statusbar span").textContent,
        focused: document.activeElement === grid,
      };`);

  // Every drawn row selected, for selections of thousands of rows.
  const EVERY_DRAWN = Symbol("every drawn row");

  const expectShown = async (selected, status, what) => {
    // A selection is shown once its cursor row has also scrolled into view;
    // on a loaded machine the scroll can land a frame after the selection.
    const matches = (now) =>
      now.status === status &&
      (selected !== EVERY_DRAWN && selected.length === 0 ? true : now.inView) &&
      (selected === EVERY_DRAWN
        ? now.selected.length === now.drawn
        : JSON.stringify(now.selected) === JSON.stringify([...selected].sort()));
    try {
      await driver.waitFor(async () => matches(await shown()), { timeout: 5000, what });
    } catch {
      // The assertions below show the difference.
    }
    const now = await shown();
    assert.equal(now.status, status, what);
    if (selected === EVERY_DRAWN) assert.equal(now.selected.length, now.drawn, `${what}: every drawn row is selected`);
    else assert.deepEqual(now.selected, [...selected].sort(), what);
    return now;
  };

  const code = (n) => `EV-${String(n).padStart(5, "0")}`;
  const codes = (from, to) => Array.from({ length: to - from + 1 }, (_, index) => code(from + index));

  it("takes the focus when shown and moves, grows and clears the selection by the keys", async () => {
    // The grid takes the keyboard in an effect run after the frame that first shows its rows.
    await driver.waitFor(async () => (await shown()).focused || null, { what: "the grid's focus on first display", timeout: 5000 });

    // Each step: the keys pressed together, then the drawn selection and the status line.
    const steps = [
      [[Key.down], [code(1)], "Ready", "ArrowDown with no cursor selects the first row"],
      [[Key.up], [code(1)], "Ready", "ArrowUp stops at the first row"],
      [[Key.down], [code(2)], "Ready", "ArrowDown moves to the next row"],
      [[Key.down], [code(3)], "Ready", "and again"],
      [[Key.shift, Key.down], codes(3, 4), "2 selected", "Shift+ArrowDown grows the range from the anchor"],
      [[Key.shift, Key.down], codes(3, 5), "3 selected", "one row at a time"],
      [[Key.shift, Key.up], codes(3, 4), "2 selected", "Shift+ArrowUp shrinks it"],
      [[Key.shift, Key.up], codes(3, 3), "Ready", "back to the anchor"],
      [[Key.shift, Key.up], codes(2, 3), "2 selected", "and grows it upwards past the anchor"],
      [[Key.up], [code(1)], "Ready", "an arrow without Shift selects one row again"],
      [[Key.end], [code(20000)], "Ready", "End selects the last row"],
      [[Key.down], [code(20000)], "Ready", "ArrowDown stops at the last row"],
      [[Key.shift, Key.up], codes(19999, 20000), "2 selected", "the anchor moved with End"],
      [[Key.home], [code(1)], "Ready", "Home selects the first row"],
      [[Key.shift, Key.end], EVERY_DRAWN, "20,000 selected", "Shift+End selects every row down to the last"],
      [[Key.escape], [], "0 selected", "Escape empties the selection"],
      [[Key.control, "a"], EVERY_DRAWN, "20,000 selected", "Ctrl+A selects every row"],
      [[Key.escape], [], "0 selected", "Escape empties it again"],
    ];
    for (const [keys, selected, status, what] of steps) {
      await chord(...keys);
      const now = await expectShown(selected, status, what);
      if (selected.length !== 0) assert.equal(now.inView, true, `${what}: the cursor row is scrolled into view`);
      assert.equal(now.focused, true, `${what}: the grid keeps the focus`);
      assert.ok(now.drawn > 10 && now.drawn < 200, `${what}: only the rows near the view are drawn (${now.drawn})`);
    }
  });

  it("opens, opens in a new window and quick-looks the cursor row", async () => {
    await chord(Key.home);
    await chord(Key.down);
    await chord(Key.down);
    await expectShown([code(3)], "Ready", "the third row");
    await chord(Key.enter);
    await expectShown([code(3)], `Opened ${code(3)}`, "Enter opens the cursor row");
    await chord(Key.control, Key.enter);
    await expectShown([code(3)], `Opened ${code(3)} in a new window`, "Ctrl+Enter opens it in its own window");
    // The moves above may still be settling the scroll: compare Space against where it rests.
    const scrollTop = () => driver.execute(`return document.querySelector("[data-view=kitgallery] [role=grid]").scrollTop`);
    const [resting] = await driver.waitFor(async () => {
      const first = await scrollTop();
      await delay(200);
      return first === (await scrollTop()) ? [first] : null;
    }, { what: "the grid's scroll to rest" });
    await chord(Key.space);
    await expectShown([code(3)], `Quick look of ${code(3)}`, "Space shows its quick look");
    assert.equal(await scrollTop(), resting, "Space does not scroll the grid");
  });

  it("moves in the shown order after a sort and from a row pressed with the mouse", async () => {
    const header = await driver.find("[data-view=kitgallery] [role=columnheader]:first-child");
    await driver.click(header); // Code was ascending: now descending
    await driver.waitFor(
      () => driver.execute(`return document.querySelector("[data-view=kitgallery] [role=columnheader]").getAttribute("aria-sort") === "descending"`),
      { what: "the descending sort" },
    );
    await driver.execute(`document.querySelector("[data-view=kitgallery] [role=grid]").focus()`);
    await chord(Key.home);
    await expectShown([code(20000)], "Ready", "Home is the first shown row");
    await chord(Key.down);
    await expectShown([code(19999)], "Ready", "ArrowDown follows the descending order");

    const row = await driver.find(`[data-view=kitgallery] [role=grid] [role=row][aria-rowindex='6']`);
    await driver.click(row);
    await expectShown([code(19996)], "Ready", "a press selects the row and makes it the anchor");
    await chord(Key.shift, Key.up);
    await chord(Key.shift, Key.up);
    await expectShown(codes(19996, 19998), "3 selected", "Shift+ArrowUp grows the range from the pressed row");
    await chord(Key.escape);
    await expectShown([], "0 selected", "Escape");
  });

  // WebDriver hands its keys to the page directly; a user's Ctrl+A passes the
  // window and its menu's Select All first.
  it(
    "selects every row for a Ctrl+A typed on the keyboard",
    { skip: hasXdotool ? false : "xdotool is not installed" },
    async () => {
      focusXWindow(xWindowNamed("Quorva Jyx", programPids()[0]));
      await driver.execute(`document.querySelector("[data-view=kitgallery] [role=grid]").focus()`);
      pressKeys("Home");
      await expectShown([code(20000)], "Ready", "Home typed on the keyboard");
      pressKeys("ctrl+a");
      await expectShown(EVERY_DRAWN, "20,000 selected", "Ctrl+A typed on the keyboard");
    },
  );
});
