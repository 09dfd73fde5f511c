// The facts of a large case in the real program against the stand-in, seeded
// with 20,000 generated facts beside 20,000 generated documents. Figures,
// medians over runs:
// - factsOpenMs: from a press on "Facts" in the sidebar to its first rows on
//   screen, every page of 500 read one after another, the area's chunk and
//   the grid's mount included (the case window reloaded before each run);
//   against one curl reading the same pages one after another with the same
//   token (goal: at most 1.5x). The press waits until the case window has read
//   its own evidence list (100 pages for its search, begun as it opens), so
//   that the facts are read alone, as curl reads them; with QJ_BENCH_DETAIL
//   the press right after the reload, the two lists read side by side, is
//   timed too, and each open is split where the area's read has every page
//   read and mapped (factsReadMs, then readToRowsMs to the rows on screen).
// - factsFilterMs: the longest keystroke, to the next frame, of typing a word
//   into the facts filter (statements, codes, names); linkPickMs the same in
//   the "Link evidence" sheet's document search over the 20,000 documents,
//   typed a second after its documents show, as the gallery's filter is
//   typed a second after its rows (typed at once, the first key lands on
//   the end of the sheet's opening, the inspector, the sheet's first 200
//   rows and its texts read ahead, and in some runs waits several hundred
//   milliseconds after its handler has returned);
//   each against the same word typed into the kit gallery grid's filter over
//   its 20,000 rows in the same program (goal: at most 1.2x).
import { caseWindowReady, clearField, curlMs, galleryFilterMs, longestKeystroke, openAreaMs, openSteps, pressMark, programAuthorization, reloadPage, shownPanel, showSidebarArea, windowQuiet, withCaseWindow } from "./lib/area.mjs";
import { median } from "./lib/drive.mjs";

const runs = Number(process.env.QJ_BENCH_RUNS ?? 5);
const generated = 20_000;
const filterField = `${shownPanel} input[placeholder=Filter]`;
const factRows = `Number(document.querySelector("${shownPanel} [role=grid][aria-label=Facts]").getAttribute("aria-rowcount")) - 1`;
const pickField = `[role=dialog] input[placeholder="Code or title"]`;
const pickRows = `document.querySelectorAll("[role=dialog] [role=listbox][aria-label=Documents] [role=option]").length`;

// One page of facts; the busy stand-in may drop a kept-alive connection, so a failed read is tried again.
async function readPage(url, authorization) {
  for (let attempt = 1; ; attempt++) {
    try {
      return await (await fetch(url, { headers: { authorization, connection: "close" } })).json();
    } catch (error) {
      if (attempt === 3) throw error;
    }
  }
}

const sample = { open: [], curl: [], filter: [], pick: [], galleryFilter: [], galleryPick: [] };
let facts = 0;
let pages = 0;
await withCaseWindow(["--seed-volume", String(generated), "--seed-facts", String(generated)], async ({ driver, service, base }) => {
  const authorization = await programAuthorization(service, base);
  // The pages the area reads, as their addresses, for curl.
  const urls = [];
  for (let cursor = null; ; ) {
    const url = `${service.url}${base}/facts?limit=500${cursor === null ? "" : `&cursor=${encodeURIComponent(cursor)}`}`;
    urls.push(url);
    const page = await readPage(url, authorization);
    cursor = page.nextCursor;
    if (!cursor || page.items.length === 0) break;
  }
  pages = urls.length;

  for (let run = 0; run < runs; run++) {
    if (process.env.QJ_BENCH_DETAIL) {
      await reloadPage(driver, caseWindowReady);
      await showSidebarArea(driver, "Case", "Facts");
      const beside = await openAreaMs(driver, "Facts", "Facts");
      console.error(JSON.stringify({ run, factsOpenWhileTheWindowReadsItsEvidenceMs: beside }));
    }
    await reloadPage(driver, caseWindowReady);
    await windowQuiet(service);
    await showSidebarArea(driver, "Case", "Facts");
    if (await driver.execute(`return !!document.querySelector("[role=grid][aria-label=Facts]")`)) throw new Error("the reloaded window kept the facts");
    sample.open.push(await openAreaMs(driver, "Facts", "Facts"));
    if (process.env.QJ_BENCH_DETAIL) {
      console.error(JSON.stringify({ run, ...(await openSteps(driver, pressMark, [["factsReadMs", "facts-list-read"]], sample.open.at(-1))) }));
    }
    sample.curl.push(curlMs(urls, authorization));
    // The area holds at most its page cap of facts, here fewer than the case has.
    await driver.waitFor(() => driver.execute(`return ${factRows} >= ${generated}`), { timeout: 60000, what: "every fact the area holds" });

    const typed = await longestKeystroke(driver, filterField, "bell", factRows);
    sample.filter.push(typed.ms);
    console.error(JSON.stringify({ run, openMs: sample.open.at(-1), curlMs: sample.curl.at(-1), filterMs: typed.ms }));
    facts = typed.count;
    await clearField(driver, filterField);

    // The sheet of the first fact, through its inspector.
    await driver.execute(`document.querySelector("${shownPanel} [role=grid][aria-label=Facts] [role=row]:not(.head)").dispatchEvent(new MouseEvent("mousedown", { bubbles: true, button: 0 }))`);
    await driver.waitFor(() => driver.execute(`const b = [...document.querySelectorAll("${shownPanel} .inspector button")].find((each) => each.textContent.trim() === "Link evidence"); if (b) b.click(); return !!b;`), {
      what: "the inspector's Link evidence",
    });
    await driver.waitFor(() => driver.execute(`return ${pickRows} > 0`), { timeout: 240000, what: "the documents to pick from" });
    await new Promise((settled) => setTimeout(settled, 1000));
    sample.pick.push((await longestKeystroke(driver, pickField, "lot 2209", pickRows)).ms);
    await driver.execute(`[...document.querySelectorAll("[role=dialog] button")].find((b) => b.textContent === "Cancel").click()`);
  }
  if (facts === 0 || facts > generated) throw new Error(`the filter left ${facts} facts`);
  sample.galleryFilter.push(...(await galleryFilterMs(driver, runs, "bell")));
  sample.galleryPick.push(...(await galleryFilterMs(driver, runs, "lot 2209")));
});

const round = (value) => Math.round(value * 10) / 10;
const open = median(sample.open);
const curl = median(sample.curl);
console.log(JSON.stringify({ name: "claims_facts_open", facts: generated, pages, oursMs: round(open), referenceMs: round(curl), ratio: round(open / curl), goal: "≤ 1.5× curl", met: open <= 1.5 * curl, runs }));
for (const [name, values, reference, extra] of [
  ["claims_facts_filter_key", sample.filter, sample.galleryFilter, { shownAfter: facts }],
  ["claims_link_evidence_key", sample.pick, sample.galleryPick, { documents: generated }],
]) {
  const [ours, theirs] = [median(values), median(reference)];
  console.log(JSON.stringify({ name, ...extra, oursMs: round(ours), referenceMs: round(theirs), ratio: round(ours / theirs), goal: "≤ 1.2× the gallery's filter", met: ours <= 1.2 * theirs, runs }));
}
