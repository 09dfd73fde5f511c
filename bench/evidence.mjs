// The evidence list of a large case in the real program against the stand-in,
// which holds 20,000 generated items besides the demo case's own. Figures,
// medians over runs:
// - openMs: from the start of the list's read to its first rows on screen
//   (the area's "evidence-list-rows" measure: the case window shows the
//   Evidence tab's panel, hidden, as it opens, so the read starts with the
//   window; 100 pages of 200 read through the shell, decoded and drawn, the
//   area's chunk and the grid's mount included), the case window reloaded
//   before each run so that nothing is cached; against curl reading the same
//   100 pages with the same token in the same run (goal: at most 1.5x). With
//   QJ_BENCH_DETAIL the same 100 requests made from the page through the
//   shell, each answer parsed by the bridge and nothing mapped or drawn, are
//   timed too, to tell the shell's part; beside them as many trivial round
//   trips through the bridge (what the page's messages cost, no request
//   made), and curl once more with a new connection per page, as the shell
//   connects.
// - evidence_own_per_page: the open less curl reading the same 100 pages one
//   after another with a new connection each (the stand-in's serial page
//   time), divided by the 100 pages (goal: at most 3 ms a page).
// - filterKeyMs, sortFrameMs, longestScrollFrameMs: a keystroke in the
//   filter to the next frame (the longest of one word), a click on the Title
//   header to the next frame, and the longest frame while the grid scrolls
//   and jumps; each against the same walk over the kit gallery's grid of
//   20,000 rows in the same program (goal: at most 1.2x for the key, 1.5x
//   for the others).
// - jumpFrameMs, stepFrameMs: the longest frame while the grid jumps to 40
//   places across the list and its middle, and then while it moves down by
//   600 px a frame, in its first order; against the static page of the same
//   rows in that order (bench/reference/grid.html, all 20,000 drawn as plain
//   DOM) walked the same way in the same program (goal: at most 1.2x).
// - heapGrowthMb: growth of the web processes' anonymous memory from the case
//   window holding only the demo items to the same window holding 20,000
//   after filtering, scrolling and sorting, with compositing off, each
//   reading after a full collection of the page's script heap; against a
//   static page of the same grid (bench/reference/grid.html) that holds the
//   demo items' records and then all 20,000 of them as parsed from the
//   service's answers, walked the same way, each side in a fresh program
//   (goal: at most 1.5x). What the engine keeps outside the script heap
//   (freed pages not yet given back, caches of layout and fonts) cannot be
//   collected on request: both readings bound the list's memory from above.
//   heapShownMb and referenceHeapShownMb are the parts up to the 20,000 rows
//   first shown, before the walk.
import { execFileSync } from "node:child_process";
import { mkdtempSync, realpathSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { setTimeout as delay } from "node:timers/promises";
import { launch, signInAndOpenCase } from "../tests/e2e/harness.mjs";
import { startService } from "../tests/e2e/service.mjs";
import { makeProfile, startKeyring } from "../tests/e2e/signin.mjs";
import { median } from "./lib/drive.mjs";
import { programAuthorization } from "./lib/area.mjs";
import { allowReference, gridShapeScript, openReference, writeGridReference } from "./lib/gridReference.mjs";
import { collectedHeapMb } from "./lib/memory.mjs";
import { webModuleLoader } from "./lib/webModules.mjs";

const runs = Number(process.env.QJ_BENCH_RUNS ?? 3);
const volume = 20_000;
const shown = "[role=tabpanel]:not([hidden])";
const evidenceGrid = `document.querySelector("${shown} [role=grid][aria-label=Evidence]")`;
const galleryGrid = `document.querySelector("[data-view=kitgallery] [role=grid]")`;
const referenceGrid = `document.querySelector("[data-reference=grid]")`;

// One letter more in the filter at the start of a frame, to the next frame.
const keyScript = (scope) => `const done = arguments[arguments.length - 1];
  const field = document.querySelector("${scope} input[placeholder=Filter]");
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  requestAnimationFrame(() => {
    const start = performance.now();
    setValue.call(field, field.value + arguments[0]);
    field.dispatchEvent(new Event("input", { bubbles: true }));
    requestAnimationFrame(() => done(performance.now() - start));
  });`;
const clearScript = (scope) => `const field = document.querySelector("${scope} input[placeholder=Filter]");
  Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, "");
  field.dispatchEvent(new Event("input", { bubbles: true }));`;

const sortScript = (grid) => `const done = arguments[arguments.length - 1];
  const header = [...${grid}.querySelectorAll("[role=columnheader]")].find((each) => each.textContent === "Title");
  requestAnimationFrame(() => {
    const start = performance.now();
    header.click();
    queueMicrotask(() => requestAnimationFrame(() => done({ frame: performance.now() - start, sort: header.getAttribute("aria-sort") })));
  });`;

// 240 frames of three rows each, then 60 jumps across the list.
const scrollScript = (grid) => `const done = arguments[arguments.length - 1];
  const grid = ${grid};
  grid.scrollTop = 0;
  const max = grid.scrollHeight - grid.clientHeight;
  let frame = 0, last = null, longest = 0, seed = 11;
  const step = (now) => {
    if (last !== null) longest = Math.max(longest, now - last);
    last = now;
    if (frame < 240) grid.scrollTop = Math.min(max, (frame + 1) * 93);
    else if (frame < 300) { seed = (seed * 48271) % 2147483647; grid.scrollTop = (seed / 2147483647) * max; }
    else return done({ longest, max, rows: grid.querySelectorAll("[role=row]").length });
    frame++;
    requestAnimationFrame(step);
  };
  requestAnimationFrame((now) => { last = now; requestAnimationFrame(step); });`;

// 40 jumps across the list and one to its middle, then 60 moves of 600 px
// down, a move a frame; the longest gap after a jump and after a move.
const jumpScript = (grid) => `const done = arguments[arguments.length - 1];
  const grid = ${grid};
  grid.scrollTop = 0;
  const max = grid.scrollHeight - grid.clientHeight;
  let frame = 0, last = null, jump = 0, step = 0, seed = 7;
  const walk = (now) => {
    const gap = now - last;
    last = now;
    // Each gap is the frame that draws the move made in the frame before.
    if (frame >= 1 && frame <= 41) jump = Math.max(jump, gap);
    else if (frame >= 42) step = Math.max(step, gap);
    if (frame < 40) { seed = (seed * 48271) % 2147483647; grid.scrollTop = (seed / 2147483647) * max; }
    else if (frame === 40) grid.scrollTop = max / 2;
    else if (frame < 101) grid.scrollTop = Math.min(max, grid.scrollTop + 600);
    else return done({ jump, step, max });
    frame++;
    requestAnimationFrame(walk);
  };
  requestAnimationFrame((now) => { last = now; requestAnimationFrame(walk); });`;

async function walk(driver, grid, filterScope, word) {
  let filter = 0;
  for (const letter of word) filter = Math.max(filter, await driver.executeAsync(keyScript(filterScope), [letter]));
  await driver.execute(clearScript(filterScope));
  await delay(300);
  const scrolled = await driver.executeAsync(scrollScript(grid));
  if (scrolled.rows > 200) throw new Error(`the grid drew ${scrolled.rows} rows`);
  await driver.execute(`${grid}.scrollTop = 0`);
  const sorted = await driver.executeAsync(sortScript(grid));
  if (sorted.sort !== "ascending") throw new Error("a click on Title did not sort");
  return { filter, scroll: scrolled.longest, sort: sorted.frame };
}

// A loaded machine draws the walks slowly: give each script room.
const allowScripts = (driver) => driver.request("POST", driver.session("/timeouts"), { script: 300_000 });
// The window at 1440 x 900, its scripts given room.
async function prepareWindow(driver) {
  await driver.request("POST", driver.session("/window/rect"), { width: 1440, height: 900 });
  await allowScripts(driver);
}
// Signs the program in to the stand-in and opens the demo case; answers the
// case's API path.
async function openDemoCase(driver, service) {
  await prepareWindow(driver);
  await signInAndOpenCase(driver, service.url);
  const matterId = await driver.execute(`return document.querySelector("[data-testid=case-window]").dataset.matterId`);
  return `/api/v1/matters/${matterId}`;
}

async function reload(driver, ready) {
  await driver.execute(`window.__benchOldPage = true; location.reload();`);
  await driver.waitFor(() => driver.execute(`return !window.__benchOldPage && document.readyState === "complete" && ${ready}`), { what: "the reloaded page" });
}

// The list's pages as the program reads them, following the cursors with the
// program's own token up to the list's cap (the page crossing it whole): their
// addresses, and the records as the service answers them, in the list's order.
async function listPages(service, base, authorization) {
  const pages = [];
  const records = [];
  let cursor = null;
  do {
    const query = new URLSearchParams({ limit: "200", sort: "code", order: "asc", ...(cursor ? { cursor } : {}) });
    const url = `${service.url}${base}/evidence?${query}`;
    const page = await (await fetch(url, { headers: { authorization } })).json();
    pages.push(url);
    records.push(...page.items);
    cursor = page.nextCursor;
  } while (cursor && records.length < volume);
  return { pages, records };
}

const caseReady = `!!document.querySelector("[data-testid=case-window] .sect-panel .nav-item") && !!document.querySelector(".rail-avatar")`;
// The same requests from the page through the shell, one after another, each
// answer parsed by the bridge and then dropped; and as many trivial round
// trips through the bridge, one after another.
const shellPagesMs = (driver, paths) =>
  driver.executeAsync(`const done = arguments[arguments.length - 1];
    (async () => {
      let start = performance.now();
      for (const path of arguments[0]) await window.__QJ__.invoke("api_request", { method: "GET", path, body: null });
      const pagesMs = performance.now() - start;
      start = performance.now();
      for (let i = 0; i < arguments[0].length; i++) await window.__QJ__.op("app", "version");
      done({ pagesMs, tripsMs: performance.now() - start });
    })().catch((error) => done({ error: String(error) }));`, [paths]);
const showEvidence = async (driver) => {
  const tab = await driver.execute(`return document.querySelector("[role=tab][data-tab-key=evidence]")`);
  await driver.click(Object.values(tab)[0]);
  try {
    await driver.waitFor(() => driver.execute(`return !!${evidenceGrid}?.querySelector("[role=row]:not(.head)")`), { what: "the evidence rows", timeout: 60_000 });
  } catch (error) {
    console.error(await driver.execute(`return document.querySelector("${shown}")?.textContent.slice(0, 300) + " | " + document.querySelector("[data-testid=statusbar]")?.textContent`));
    throw error;
  }
};
const setVolume = async (service, evidence) => {
  const reply = await fetch(`${service.url}/__control/volume`, { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify({ evidence }) });
  if (!reply.ok) throw new Error(`the volume was refused: ${await reply.text()}`);
};

startKeyring();
const sample = { open: [], curl: [], curlFresh: [], ownPerPage: [], filter: [], sort: [], scroll: [], galleryFilter: [], gallerySort: [], galleryScroll: [], jump: [], step: [], referenceJump: [], referenceStep: [], heap: [], referenceHeap: [], heapShown: [], referenceHeapShown: [] };
const folder = realpathSync(mkdtempSync(join(tmpdir(), "qj-bench-evidence-")));
const answers = join(folder, "dialog-answers.json");

// The times, in a program that composites as it does for users.
{
  const service = await startService(["--authorize", "approve", "--seed-volume", String(volume)]);
  const profile = makeProfile();
  const driver = await launch({ env: { ...profile.env, QJ_TEST_DIALOG_ANSWERS: answers } });
  try {
    const base = await openDemoCase(driver, service);
    const authorization = await programAuthorization(service, base);
    // The pages the program reads, found by following the cursors once.
    const { pages, records } = await listPages(service, base, authorization);
    if (pages.length !== 100) throw new Error(`the list takes ${pages.length} pages`);
    let staticPage = null;

    for (let run = 0; run < runs; run++) {
      await reload(driver, caseReady);
      await showEvidence(driver);
      const opened = await driver.waitFor(() => driver.execute(`return performance.getEntriesByName("evidence-list-rows")[0]?.duration ?? null`), { what: "the list's measure" });
      sample.open.push(opened);
      const start = process.hrtime.bigint();
      execFileSync("curl", ["-sf", "--no-progress-meter", "-H", `Authorization: ${authorization}`, ...pages.flatMap((url) => ["-o", "/dev/null", url])]);
      sample.curl.push(Number(process.hrtime.bigint() - start) / 1e6);
      // curl again with a new connection for every page, as the shell makes
      // them: the stand-in's serial page time, which the program's own time
      // a page is counted from.
      const fresh = process.hrtime.bigint();
      execFileSync("curl", ["-sf", "--no-progress-meter", "-H", `Authorization: ${authorization}`, "-H", "Connection: close", ...pages.flatMap((url) => ["-o", "/dev/null", url])]);
      sample.curlFresh.push(Number(process.hrtime.bigint() - fresh) / 1e6);
      sample.ownPerPage.push((opened - sample.curlFresh.at(-1)) / pages.length);
      if (process.env.QJ_BENCH_DETAIL) {
        const shell = await shellPagesMs(driver, pages.map((url) => url.slice(service.url.length)));
        console.error(JSON.stringify({ run, openMs: opened, curlMs: sample.curl.at(-1), curlFreshConnectionsMs: sample.curlFresh.at(-1), shellPagesMs: shell.pagesMs ?? shell.error, bridgeTripsMs: shell.tripsMs }));
      }
      // In the list's first order, as the static page stands.
      const jumped = await driver.executeAsync(jumpScript(evidenceGrid));
      sample.jump.push(jumped.jump);
      sample.step.push(jumped.step);
      staticPage ??= { file: await writeGridReference(folder, await driver.execute(gridShapeScript(evidenceGrid)), { ...(await referenceRows(records)), name: "jumps.html" }), distance: jumped.max };
      const figures = await walk(driver, evidenceGrid, shown, "bearing");
      sample.filter.push(figures.filter);
      sample.scroll.push(figures.scroll);
      sample.sort.push(figures.sort);
    }

    await driver.execute(`location.href = 'index.html?view=kitgallery&theme=light'`);
    const galleryReady = `!!${galleryGrid}?.querySelector("[role=row]:not(.head)")`;
    await driver.waitFor(() => driver.execute(`return ${galleryReady}`), { what: "the gallery's grid" });
    for (let run = 0; run < runs; run++) {
      await reload(driver, galleryReady);
      // Typed into once its rows have settled, as the evidence list is after its curl.
      await delay(1000);
      const figures = await walk(driver, galleryGrid, "[data-view=kitgallery]", "bearing");
      sample.galleryFilter.push(figures.filter);
      sample.galleryScroll.push(figures.scroll);
      sample.gallerySort.push(figures.sort);
    }

    // The static page of the same rows, all drawn, walked the same way (last: it is served from elsewhere).
    await allowReference(driver, folder, answers);
    for (let run = 0; run < runs; run++) {
      // All 20,000 rows as plain DOM take minutes to load on a busy machine.
      await openReference(driver, staticPage.file, run + 1, "all", { timeout: 900_000 });
      const jumped = await driver.executeAsync(jumpScript(referenceGrid));
      if (Math.abs(jumped.max - staticPage.distance) > 2) throw new Error(`the static page scrolls ${jumped.max} px, the grid ${staticPage.distance} px`);
      sample.referenceJump.push(jumped.jump);
      sample.referenceStep.push(jumped.step);
    }
  } finally {
    await driver.stop();
    service.stop();
    await profile.remove();
  }
}

// The evidence grid's rows for the static page: the records in the grid's
// first order (by date, undated last), each row's cells as the grid shows
// them, and for each column the record's field it shows as it stands.
async function referenceRows(records) {
  const loader = await webModuleLoader();
  try {
    const { evidenceTypeLabel, privilegePill, productionStatusLabels } = await loader.ssrLoadModule("/shell/labels.ts");
    const { isoDayPart } = await loader.ssrLoadModule("/shell/format.ts");
    // ISO dates sort as texts; "~" after any of them. The sort keeps ties in order.
    const day = (record) => record.dateCreated ?? "~";
    const ordered = [...records].sort((a, b) => (day(a) < day(b) ? -1 : day(a) > day(b) ? 1 : 0));
    const rows = ordered.map((r) => {
      const pill = privilegePill(r.privilege) ?? productionStatusLabels[r.productionStatus] ?? { label: r.productionStatus, tone: "" };
      return [null, null, isoDayPart(r.dateCreated), null, evidenceTypeLabel(r.evidenceType), r.location === "FIRM_DRIVE" ? "Firm drive" : "Quorva Jyx", [pill.label, pill.tone]];
    });
    return { rows, data: { records: ordered, fields: ["code", "title", null, "custodian", null, null, null] } };
  } finally {
    await loader.close();
  }
}

// Memory, with compositing off so that no GL buffers count, each side in a
// fresh program and each reading after a full collection of the page's
// script heap. Ours: the case window's list holding only the demo items, then
// the same window reloaded to hold 20,000 more, filtered, scrolled and
// sorted. The reference: a static page of the same grid holding the demo
// items' records and drawing their rows, then one holding all the records,
// scrolled by the same distances and sorted by Title (the floor of holding
// the list's data and drawing the rows in view; it has no filter, so what a
// cleared filter keeps counts against ours).
const reference = { before: null, after: null, distance: 0 };
try {
  for (let run = 0; run < runs; run++) {
    const service = await startService(["--authorize", "approve"]);
    const profile = makeProfile();
    const driver = await launch({ env: { ...profile.env, WEBKIT_DISABLE_COMPOSITING_MODE: "1" } });
    try {
      const base = await openDemoCase(driver, service);
      await showEvidence(driver);
      await delay(1000);
      const before = await collectedHeapMb(driver);
      const authorization = reference.before ? null : await programAuthorization(service, base);
      const demo = authorization ? (await listPages(service, base, authorization)).records : null;
      await setVolume(service, volume);
      await reload(driver, caseReady);
      await showEvidence(driver);
      // The grid as it first shows, for the static page.
      const shape = authorization ? await driver.execute(gridShapeScript(evidenceGrid)) : null;
      reference.distance = await driver.execute(`return ${evidenceGrid}.scrollHeight - ${evidenceGrid}.clientHeight`);
      // Once the filter's texts are read ahead.
      await delay(1000);
      sample.heapShown.push((await collectedHeapMb(driver)) - before);
      await walk(driver, evidenceGrid, shown, "bearing");
      sample.heap.push((await collectedHeapMb(driver)) - before);
      if (authorization) {
        const { records: all } = await listPages(service, base, authorization);
        if (all.length !== shape.rowCount) throw new Error(`the grid holds ${shape.rowCount} rows, the service ${all.length}`);
        reference.before = await writeGridReference(folder, { ...shape, rowCount: demo.length }, { ...(await referenceRows(demo)), name: "demo.html" });
        reference.after = await writeGridReference(folder, shape, { ...(await referenceRows(all)), name: "all.html" });
      }
    } finally {
      await driver.stop();
      service.stop();
      await profile.remove();
    }

    const staticProfile = makeProfile();
    const staticDriver = await launch({ env: { ...staticProfile.env, WEBKIT_DISABLE_COMPOSITING_MODE: "1", QJ_TEST_DIALOG_ANSWERS: answers } });
    try {
      await prepareWindow(staticDriver);
      await allowReference(staticDriver, folder, answers);
      await openReference(staticDriver, reference.before, 1, "window");
      await delay(1000);
      const before = await collectedHeapMb(staticDriver);
      await openReference(staticDriver, reference.after, 2, "window");
      sample.referenceHeapShown.push((await collectedHeapMb(staticDriver)) - before);
      const scrolled = await staticDriver.executeAsync(scrollScript(referenceGrid));
      if (Math.abs(scrolled.max - reference.distance) > 2) throw new Error(`the reference scrolls ${scrolled.max} px, the grid ${reference.distance} px`);
      await staticDriver.execute(`${referenceGrid}.scrollTop = 0; referenceSort("Title")`);
      sample.referenceHeap.push((await collectedHeapMb(staticDriver)) - before);
    } finally {
      await staticDriver.stop();
      await staticProfile.remove();
    }
  }
} finally {
  rmSync(folder, { recursive: true, force: true });
}

const round = (value) => Math.round(value * 10) / 10;
const pair = (name, ours, reference, factor, goal, extra = {}) => {
  const [o, r] = [median(ours), median(reference)];
  console.log(JSON.stringify({ name, ...extra, ours: round(o), reference: round(r), ratio: round(o / r), goal, met: o <= factor * r, runs }));
};
pair("evidence_open", sample.open, sample.curl, 1.5, "≤ 1.5× curl of the same 100 pages", { items: volume, unit: "ms" });
// The open less the stand-in's serial page time (a new connection a page, as
// the shell reads them), over the 100 pages: what the program itself spends a
// page, its first sort and drawing of the 20,000 rows included.
console.log(JSON.stringify({ name: "evidence_own_per_page", unit: "ms", ours: round(median(sample.ownPerPage)), reference: round(median(sample.curlFresh) / 100), goal: "≤ 3 ms a page", met: median(sample.ownPerPage) <= 3, runs }));
pair("evidence_filter_key", sample.filter, sample.galleryFilter, 1.2, "≤ 1.2× the kit gallery grid", { unit: "ms" });
pair("evidence_sort", sample.sort, sample.gallerySort, 1.5, "≤ 1.5× the kit gallery grid", { unit: "ms" });
pair("evidence_scroll_frame", sample.scroll, sample.galleryScroll, 1.5, "≤ 1.5× the kit gallery grid", { unit: "ms" });
pair("evidence_jump_frame", sample.jump, sample.referenceJump, 1.2, "≤ 1.2× the static page of the same rows", { unit: "ms" });
pair("evidence_step_frame", sample.step, sample.referenceStep, 1.2, "≤ 1.2× the static page of the same rows", { unit: "ms" });
pair("evidence_heap_growth", sample.heap, sample.referenceHeap, 1.5, "≤ 1.5× a static page of the list's own rows", { unit: "MB" });
console.log(JSON.stringify({ name: "evidence_heap", heapShownMb: round(median(sample.heapShown)), referenceHeapShownMb: round(median(sample.referenceHeapShown)), runs }));
