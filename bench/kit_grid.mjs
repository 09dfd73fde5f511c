// The kit's data grid in the real web view beside its floor, in the same run:
// the kit gallery mounts a grid of 20,000 rows, which is then scrolled and
// sorted; the reference is a static page of the same rows (plain DOM, the
// grid's size and stylesheet, bench/reference/grid.html) served through the
// same app scheme and walked the same way. Figures are medians over runs, each
// run fresh starts of the program (one for the grid, one for the reference,
// and the same again without compositing for memory):
// - mount: the script work of mounting the grid (the gallery's
//   "kitgallery-grid-mount"), the first time after start (cold) and on the
//   third load of the gallery in one program (warm: layout and font caches
//   warm; each load compiles its scripts anew); the reference's is drawing
//   the same visible rows as plain DOM, cold and warm the same way.
//   The frame figures run each mount on to the end of the first frame that
//   shows the rows (laid out and painted), on both sides: the script figures
//   leave out the layout the engine does for that frame, which the grid does
//   not force but the static page does.
// - longest scroll frame: the longest time between two frames while the
//   list scrolls by a few rows a frame and then jumps across it, against the
//   static page scrolled by the same distances; scrollScriptMaxMs is the
//   longest script work of one scroll (the virtualizer and the rows it
//   draws). Under Xvfb, WebKit composites on a GL emulated in software, which
//   dominates the frames; the uncomposited walk is in the detail line.
// - sortTextScriptMs / sortNumberScriptMs: the script work of a header click
//   that sorts by a text column (Title) or a number column (Pages), the
//   rows drawn again included; sortTextFrameMs / sortNumberFrameMs from the
//   click to the next frame.
// - heap growth: the web process's anonymous memory (its heaps) from the page
//   before the gallery to the end of scrolling and sorting, with compositing
//   off so that no GL buffers count, each reading after a full collection of
//   the page's script heap (the test build's "qjCollect"); heapMountMb is
//   the part up to the mounted grid (which includes loading the gallery page
//   and its rows). The reference is the static page walked the same way: it
//   starts with only the rows the grid draws and, scrolled by the same
//   distances and sorted by the same two columns, draws the rows the grid
//   would show at each step as plain DOM (the floor of showing them: what
//   the engine keeps of drawing those rows counts on both sides);
//   referenceHeapMountMb is its part up to the first rows.
import { mkdtempSync, realpathSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launch } from "../tests/e2e/harness.mjs";
import { makeProfile } from "../tests/e2e/signin.mjs";
import { median, printFigure } from "./lib/figure.mjs";
import { allowReference, gridShapeScript, openReference, writeGridReference } from "./lib/gridReference.mjs";
import { collectedHeapMb } from "./lib/memory.mjs";

const runs = Number(process.env.QJ_BENCH_RUNS ?? 3);

const grid = `document.querySelector("[data-view=kitgallery] [role=grid]")`;
const referenceGrid = `document.querySelector("[data-reference=grid]")`;

// Answers the mount's script work and, as `frame`, the time to the end of the
// first frame that shows the grid.
async function openGallery(driver, load) {
  await driver.execute(`location.href = 'index.html?view=kitgallery&theme=light&load=${load}'`);
  return driver.waitFor(
    () =>
      driver.execute(`const [entry] = performance.getEntriesByName("kitgallery-grid-mount");
                      const [frame] = performance.getEntriesByName("kitgallery-grid-mount-frame");
                      return entry && frame && ${grid} && new URLSearchParams(location.search).get("load") === "${load}"
                        ? { mount: entry.duration, frame: frame.duration } : null;`),
    { what: "the gallery's grid" },
  );
}

// Scrolls a grid frame by frame, 240 frames of three rows each (a wheel or
// a fling), then 60 jumps across the list (dragging the thumb).
const scrollScript = (target) => `const done = arguments[arguments.length - 1];
  const grid = ${target};
  grid.scrollTop = 0;
  const max = grid.scrollHeight - grid.clientHeight;
  let frame = 0, last = null, longest = 0, script = 0, seed = 11, scrolled = 0;
  // Listeners on the grid run in the order added: the virtualizer's first.
  document.addEventListener("scroll", () => (scrolled = performance.now()), true);
  grid.addEventListener("scroll", () => (script = Math.max(script, performance.now() - scrolled)));
  const step = (now) => {
    if (last !== null) longest = Math.max(longest, now - last);
    last = now;
    if (frame < 240) grid.scrollTop = Math.min(max, (frame + 1) * 93);
    else if (frame < 300) { seed = (seed * 48271) % 2147483647; grid.scrollTop = (seed / 2147483647) * max; }
    else return done({ longest, script, max, rows: grid.querySelectorAll("[role=row]").length });
    frame++;
    requestAnimationFrame(step);
  };
  requestAnimationFrame((now) => { last = now; requestAnimationFrame(step); });`;

// Clicks a column header at the start of a frame; the page draws the sort
// in a microtask queued by the click, before the one queued here.
const sortScript = `const done = arguments[arguments.length - 1];
  const header = [...${grid}.querySelectorAll("[role=columnheader]")].find((each) => each.textContent === arguments[0]);
  requestAnimationFrame(() => {
    const start = performance.now();
    header.click();
    queueMicrotask(() => {
      const script = performance.now() - start;
      requestAnimationFrame(() => done({ script, frame: performance.now() - start, sort: header.getAttribute("aria-sort") }));
    });
  });`;

async function scroll(driver) {
  const result = await driver.executeAsync(scrollScript(grid));
  if (result.rows > 200) throw new Error(`the grid drew ${result.rows} rows`);
  return result;
}

async function scrollReference(driver, distance) {
  const result = await driver.executeAsync(scrollScript(referenceGrid));
  // The same distances only if the static list is as tall as the grid's.
  if (Math.abs(result.max - distance) > 2) throw new Error(`the reference scrolls ${result.max} px, the grid ${distance} px`);
  return result;
}

async function sortBy(driver, label) {
  const result = await driver.executeAsync(sortScript, [label]);
  if (result.sort !== "ascending") throw new Error(`a click on ${label} did not sort`);
  return result;
}

async function withProgram(env, run) {
  const driver = await launch({ env: { ...profile.env, QJ_TEST_DIALOG_ANSWERS: answers, ...env } });
  try {
    // Wide enough for every column next to the gallery's side panel.
    await driver.request("POST", driver.session("/window/rect"), { width: 1440, height: 900 });
    // A loaded machine may need longer than a script's usual 30 s.
    await driver.request("POST", driver.session("/timeouts"), { script: 600000 });
    return await run(driver);
  } finally {
    await driver.stop();
  }
}

const folder = realpathSync(mkdtempSync(join(tmpdir(), "qj-bench-grid-")));
const answers = join(folder, "dialog-answers.json");
const profile = makeProfile();

const keys = ["mount", "mountFrame", "mountWarm", "mountWarmFrame", "frame", "script", "uncomposited", "sortTextScript", "sortTextFrame", "sortNumberScript", "sortNumberFrame", "heapMount", "heap"];
const sample = Object.fromEntries(keys.map((key) => [key, []]));
const reference = Object.fromEntries(keys.map((key) => [key, []]));
let page = null;
let distance = 0;
try {
  for (let run = 0; run < runs; run++) {
    await withProgram({}, async (driver) => {
      const cold = await openGallery(driver, 1);
      sample.mount.push(cold.mount);
      sample.mountFrame.push(cold.frame);
      if (!page) page = await writeGridReference(folder, await driver.execute(gridShapeScript(grid)));
      const scrolled = await scroll(driver);
      distance = scrolled.max;
      sample.frame.push(scrolled.longest);
      sample.script.push(scrolled.script);
      await driver.execute(`${grid}.scrollTop = 0`);
      const text = await sortBy(driver, "Title");
      const number = await sortBy(driver, "Pages");
      sample.sortTextScript.push(text.script);
      sample.sortTextFrame.push(text.frame);
      sample.sortNumberScript.push(number.script);
      sample.sortNumberFrame.push(number.frame);
      await openGallery(driver, 2);
      const warm = await openGallery(driver, 3);
      sample.mountWarm.push(warm.mount);
      sample.mountWarmFrame.push(warm.frame);
    });
    await withProgram({}, async (driver) => {
      await allowReference(driver, folder, answers);
      const cold = await openReference(driver, page, 1);
      reference.mount.push(cold.mount);
      reference.mountFrame.push(cold.frame);
      const scrolled = await scrollReference(driver, distance);
      reference.frame.push(scrolled.longest);
      reference.script.push(scrolled.script);
      await openReference(driver, page, 2);
      const warm = await openReference(driver, page, 3);
      reference.mountWarm.push(warm.mount);
      reference.mountWarmFrame.push(warm.frame);
    });
    await withProgram({ WEBKIT_DISABLE_COMPOSITING_MODE: "1" }, async (driver) => {
      const before = await collectedHeapMb(driver);
      await openGallery(driver, 1);
      sample.heapMount.push((await collectedHeapMb(driver)) - before);
      sample.uncomposited.push((await scroll(driver)).longest);
      await driver.execute(`${grid}.scrollTop = 0`);
      await sortBy(driver, "Title");
      await sortBy(driver, "Pages");
      sample.heap.push((await collectedHeapMb(driver)) - before);
    });
    await withProgram({ WEBKIT_DISABLE_COMPOSITING_MODE: "1" }, async (driver) => {
      await allowReference(driver, folder, answers);
      const before = await collectedHeapMb(driver);
      await openReference(driver, page, 1, "window");
      reference.heapMount.push((await collectedHeapMb(driver)) - before);
      await scrollReference(driver, distance);
      await driver.execute(`${referenceGrid}.scrollTop = 0`);
      for (const label of ["Title", "Pages"]) await driver.execute(`referenceSort(arguments[0])`, [label]);
      reference.heap.push((await collectedHeapMb(driver)) - before);
    });
  }
} finally {
  await profile.remove();
  rmSync(folder, { recursive: true, force: true });
}

const figure = (values) => Math.round(median(values) * 10) / 10;
const pair = (key) => ({ ours: figure(sample[key]), reference: figure(reference[key]) });
printFigure({ name: "kit_grid.mount_cold_script", unit: "ms", ...pair("mount"), goal: 1.5, runs });
printFigure({ name: "kit_grid.mount_warm_script", unit: "ms", ...pair("mountWarm"), goal: 1.5, runs });
printFigure({ name: "kit_grid.mount_cold_frame", unit: "ms", ...pair("mountFrame"), goal: 1.5, runs });
printFigure({ name: "kit_grid.mount_warm_frame", unit: "ms", ...pair("mountWarmFrame"), goal: 1.5, runs });
printFigure({ name: "kit_grid.longest_scroll_frame", unit: "ms", ...pair("frame"), goal: 1.2, runs });
printFigure({ name: "kit_grid.heap_growth", unit: "MB", ...pair("heap"), goal: 1.5, runs });
console.log(
  JSON.stringify({
    name: "kit_grid",
    rows: 20000,
    scrollScriptMaxMs: figure(sample.script),
    referenceScrollScriptMaxMs: figure(reference.script),
    longestScrollFrameUncompositedMs: figure(sample.uncomposited),
    sortTextScriptMs: figure(sample.sortTextScript),
    sortTextFrameMs: figure(sample.sortTextFrame),
    sortNumberScriptMs: figure(sample.sortNumberScript),
    sortNumberFrameMs: figure(sample.sortNumberFrame),
    heapMountMb: figure(sample.heapMount),
    referenceHeapMountMb: figure(reference.heapMount),
    runs,
  }),
);
