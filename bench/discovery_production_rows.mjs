// A production of 20,000 documents in the real program, against a stand-in
// seeded with that many. Figures, medians over runs:
// - the time from opening the set (Enter on its row) to its documents drawn
//   in the item's grid, the case window reloaded before each run so that
//   nothing is cached and its own first reads over, so that the set is read
//   alone; against curl fetching the same detail in the same run (goal: at
//   most 1.5x). With QJ_BENCH_DETAIL the same read made from the page through
//   the shell, nothing decoded, is timed too, with JSON.parse of its text in
//   the page, beside the open made right after the reload, while the window
//   reads its evidence, and each open is broken down by the reader's marks:
//   from Enter to the read asked (the item's tab opening), the read through
//   the shell, the model's decode, the mapping to the views' rows, and from
//   there to the first document row drawn (the item's render, the grid's
//   sort and mount, the first frame).
// - the longest keystroke of typing into the set's filter, to the next
//   frame, against the same word typed into the kit gallery grid's filter
//   over its 20,000 rows in the same program (goal: at most 1.2x, under
//   100 ms).
import { caseWindowReady, curlMs, galleryFilterMs, longestKeystroke, openSteps, reloadPage, shownPanel, windowQuiet, withCaseWindow } from "./lib/area.mjs";
import { median } from "./lib/drive.mjs";
import { figure } from "./lib/figure.mjs";
import { openArea } from "../tests/e2e/harness.mjs";

const runs = Number(process.env.QJ_BENCH_RUNS ?? 3);
const documents = 20_000;
const name = "Bench production";
const setRow = `[...document.querySelectorAll("${shownPanel} [role=grid][aria-label=Productions] [role=row]")].find((r) => r.textContent.includes(arguments[0]))`;

// With the set's row selected: Enter on the grid, then the wait for the first document row drawn.
const openAndWait = `
  const done = arguments[arguments.length - 1];
  const row = ${setRow};
  requestAnimationFrame(() => {
    performance.mark("bench-production-press");
    const start = performance.now();
    row.closest("[role=grid]").dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    const wait = () => {
      const drawn = document.querySelector("${shownPanel} [role=grid][aria-label=Documents] [role=row][aria-rowindex='2']");
      if (drawn) done({ ms: performance.now() - start });
      else if (performance.now() - start > 25000) done({ ms: null });
      else requestAnimationFrame(wait);
    };
    requestAnimationFrame(wait);
  });`;

// The detail read from the page through the shell, the answer not decoded
// nor drawn: the shell's part of the open; beside it, JSON.parse of the same
// text already in the page, the least any read of it takes in the page.
const shellRead = (driver, path) =>
  driver.executeAsync(
    `const done = arguments[arguments.length - 1];
     const start = performance.now();
     window.__QJ__.invoke("api_request", { method: "GET", path: arguments[0], body: null }).then((answer) => {
       const readMs = performance.now() - start;
       const text = JSON.stringify(answer);
       const parsing = performance.now();
       JSON.parse(text);
       done({ readMs, parseMs: performance.now() - parsing });
     }, (error) => done(String(error)));`,
    [path],
  );

// A press on the set's row in a freshly loaded case window, then Enter, to
// its first document row; `service` given, once the window's own reads are over.
async function openSetMs(driver, service) {
  await reloadPage(driver, caseWindowReady);
  if (service) await windowQuiet(service);
  await openArea(driver, "Discovery", "Productions");
  await driver.waitFor(() => driver.execute(`return !!${setRow}`, [name]), { timeout: 60000, what: "the bench set in the list" });
  if (await driver.execute(`return !!document.querySelector("[role=grid][aria-label=Documents]")`)) throw new Error("the reloaded window kept the set open");
  await driver.click(Object.values(await driver.execute(`return ${setRow}`, [name]))[0]);
  const result = await driver.executeAsync(openAndWait, [name]);
  if (result.ms === null) throw new Error("the documents were not drawn within 25 s");
  return result.ms;
}

const sample = { open: [], curl: [], shell: [], parse: [], beside: [] };
let typed;
let galleryFilter;
await withCaseWindow(["--seed-volume", String(documents)], async ({ driver, service, base }) => {
  const authorization = `Bearer ${(await (await fetch(`${service.url}/__control/sign-in`, { method: "POST", body: "{}" })).json()).accessToken}`;
  const api = async (method, path, body) => {
    const reply = await fetch(`${service.url}${base}${path}`, {
      method,
      headers: { authorization, ...(body ? { "content-type": "application/json" } : {}) },
      body: body ? JSON.stringify(body) : undefined,
    });
    if (!reply.ok) throw new Error(`${method} ${path}: ${reply.status} ${await reply.text()}`);
    return reply.json();
  };
  const ids = [];
  for (let cursor = null; ; ) {
    const page = await api("GET", `/evidence?limit=200${cursor ? `&cursor=${encodeURIComponent(cursor)}` : ""}`);
    ids.push(...page.items.map((item) => item.id));
    cursor = page.nextCursor;
    if (!cursor || ids.length >= documents) break;
  }
  const set = await api("POST", "/productions", { name });
  for (let at = 0; at < Math.min(ids.length, documents); at += 2000) await api("POST", `/productions/${set.id}/items`, { evidenceIds: ids.slice(at, Math.min(at + 2000, documents)) });
  const path = `${base}/productions/${set.id}`;

  for (let run = 0; run < runs; run++) {
    if (process.env.QJ_BENCH_DETAIL) sample.beside.push(await openSetMs(driver));
    sample.open.push(await openSetMs(driver, service));
    sample.curl.push(curlMs([`${service.url}${path}`], authorization));
    if (process.env.QJ_BENCH_DETAIL) {
      const breakdown = await openSteps(
        driver,
        "bench-production-press",
        [["askMs", "production-asked"], ["readMs", "production-read"], ["decodeMs", "production-decoded"], ["mapMs", "production-mapped"]],
        sample.open.at(-1),
      );
      const alone = await shellRead(driver, path);
      sample.shell.push(alone.readMs);
      sample.parse.push(alone.parseMs);
      console.error(JSON.stringify({ run, openMs: Math.round(sample.open.at(-1)), ...breakdown, curlMs: Math.round(sample.curl.at(-1)), shellReadMs: Math.round(alone.readMs), parseInPageMs: Math.round(alone.parseMs) }));
    }
  }

  const shownRows = `Number(document.querySelector("${shownPanel} [role=grid][aria-label=Documents]").getAttribute("aria-rowcount")) - 1`;
  typed = await longestKeystroke(driver, `${shownPanel} input[aria-label=Filter]`, "bell", shownRows);
  galleryFilter = median(await galleryFilterMs(driver, 5, "bell"));
});

const round = (value) => Math.round(value * 10) / 10;
const shell = sample.shell.length > 0 ? { shellReadMs: round(median(sample.shell)), parseInPageMs: round(median(sample.parse)), openBesideTheWindowsReadsMs: round(median(sample.beside)) } : {};
console.log(JSON.stringify(figure({ name: "discovery_production_rows", unit: "ms", ours: median(sample.open), reference: median(sample.curl), goal: 1.5, documents, ...shell, runs })));
const filterFigure = figure({ name: "discovery_production_filter", unit: "ms", ours: typed.ms, reference: galleryFilter, goal: 1.2, documents, shown: typed.count });
console.log(JSON.stringify({ ...filterFigure, goal: `${filterFigure.goal} and < 100 ms`, met: filterFigure.met && typed.ms < 100 }));
