// The kit's data grid in the real web view: the kit gallery mounts a grid of
// 20,000 rows, which is then scrolled and sorted. Figures are medians over
// runs, each run a fresh start of the program:
// - mountScriptMs: the script work of mounting the grid (the gallery's
//   "kitgallery-grid-mount"), the first time after start; mountWarmScriptMs
//   the same on the third load of the gallery in one program (layout and
//   font caches warm; each load compiles its scripts anew).
// - longestScrollFrameMs: the longest time between two frames while the
//   grid scrolls by a few rows a frame and then jumps across the list;
//   scrollScriptMaxMs the longest script work of one scroll (the virtualizer
//   and the rows it draws). Under Xvfb, WebKit composites on a GL emulated in
//   software, which dominates the frames; longestScrollFrameUncompositedMs is
//   the same walk with WebKit's compositing turned off.
// - sortTextScriptMs / sortNumberScriptMs: the script work of a header click
//   that sorts by a text column (Title) or a number column (Pages), the
//   rows drawn again included; sortTextFrameMs / sortNumberFrameMs from the
//   click to the next frame.
// - heapGrowthMb: growth of the web process's anonymous memory (its heaps)
//   from the page before the gallery to the end of scrolling and sorting,
//   with compositing off so that no GL buffers count; heapMountMb the part
//   up to the mounted grid (which includes loading the gallery page and its
//   rows). No collection can be forced from the page, so uncollected garbage
//   counts too: these are upper bounds.
import { setTimeout as delay } from "node:timers/promises";
import { launch } from "../tests/e2e/harness.mjs";
import { median } from "./lib/drive.mjs";
import { printLimit } from "./lib/figure.mjs";
import { webHeapMb } from "./lib/memory.mjs";

const runs = Number(process.env.QJ_BENCH_RUNS ?? 3);

const grid = `document.querySelector("[data-view=kitgallery] [role=grid]")`;

async function openGallery(driver, load) {
  await driver.execute(`location.href = 'index.html?view=kitgallery&theme=light&load=${load}'`);
  return driver.waitFor(
    () =>
      driver.execute(`const entry = performance.getEntriesByName("kitgallery-grid-mount")[0];
                      return entry && ${grid} && new URLSearchParams(location.search).get("load") === "${load}" ? entry.duration : null;`),
    { what: "the gallery's grid" },
  );
}

// Scrolls the grid frame by frame, 240 frames of three rows each (a wheel or
// a fling), then 60 jumps across the list (dragging the thumb).
const scrollScript = `const done = arguments[arguments.length - 1];
  const grid = ${grid};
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
    else return done({ longest, script, rows: grid.querySelectorAll("[role=row]").length });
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
  const result = await driver.executeAsync(scrollScript);
  if (result.rows > 200) throw new Error(`the grid drew ${result.rows} rows`);
  return result;
}

async function sortBy(driver, label) {
  const result = await driver.executeAsync(sortScript, [label]);
  if (result.sort !== "ascending") throw new Error(`a click on ${label} did not sort`);
  return result;
}

async function withProgram(env, run) {
  const driver = await launch({ env });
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

const sample = { mount: [], mountWarm: [], frame: [], script: [], uncomposited: [], sortTextScript: [], sortTextFrame: [], sortNumberScript: [], sortNumberFrame: [], heapMount: [], heap: [] };
for (let run = 0; run < runs; run++) {
  await withProgram({}, async (driver) => {
    sample.mount.push(await openGallery(driver, 1));
    const scrolled = await scroll(driver);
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
    sample.mountWarm.push(await openGallery(driver, 3));
  });
  await withProgram({ WEBKIT_DISABLE_COMPOSITING_MODE: "1" }, async (driver) => {
    await delay(1000);
    const before = webHeapMb();
    await openGallery(driver, 1);
    await delay(1000);
    sample.heapMount.push(webHeapMb() - before);
    sample.uncomposited.push((await scroll(driver)).longest);
    await driver.execute(`${grid}.scrollTop = 0`);
    await sortBy(driver, "Title");
    await sortBy(driver, "Pages");
    await delay(1000);
    sample.heap.push(webHeapMb() - before);
  });
}

const figure = (values) => Math.round(median(values) * 10) / 10;
// The goals with a fixed limit; the scroll frame's goal is a ratio to a static
// page of the same rows, which this benchmark does not draw yet, so its
// figures stay in the detail line below.
printLimit({ name: "kit_grid.mount_cold_script", unit: "ms", ours: figure(sample.mount), limit: 32 });
printLimit({ name: "kit_grid.mount_warm_script", unit: "ms", ours: figure(sample.mountWarm), limit: 16 });
printLimit({ name: "kit_grid.heap_growth_uncollected", unit: "MB", ours: figure(sample.heap), limit: 20 });
console.log(
  JSON.stringify({
    name: "kit_grid",
    rows: 20000,
    mountScriptMs: figure(sample.mount),
    mountWarmScriptMs: figure(sample.mountWarm),
    mountGoalMs: 16,
    longestScrollFrameMs: figure(sample.frame),
    longestScrollFrameUncompositedMs: figure(sample.uncomposited),
    scrollScriptMaxMs: figure(sample.script),
    longestScrollFrameGoalMs: 50,
    sortTextScriptMs: figure(sample.sortTextScript),
    sortTextFrameMs: figure(sample.sortTextFrame),
    sortNumberScriptMs: figure(sample.sortNumberScript),
    sortNumberFrameMs: figure(sample.sortNumberFrame),
    heapMountMb: figure(sample.heapMount),
    heapGrowthMb: figure(sample.heap),
    heapGrowthGoalMb: 20,
    runs,
  }),
);
