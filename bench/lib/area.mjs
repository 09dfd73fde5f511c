// What the benchmarks of a case window's areas share: the program signed in
// to the stand-in with the demo case open, the program's own token for curl,
// page reloads, the press that opens an area until its first rows, a
// keystroke in a field to the next frame, and the kit gallery grid's sort of
// 20,000 rows as the reference of a keystroke.
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { focusXWindow, launch, newWindowHandle, signInAndOpenCase, xWindowNamed } from "../../tests/e2e/harness.mjs";
import { startService } from "../../tests/e2e/service.mjs";
import { makeProfile, startKeyring } from "../../tests/e2e/signin.mjs";

// Runs `measure` with the program signed in and the demo case's window current.
export async function withCaseWindow(serviceArgs, measure) {
  startKeyring();
  const service = await startService(["--authorize", "approve", ...serviceArgs]);
  const profile = makeProfile();
  const driver = await launch({ env: profile.env });
  try {
    await driver.request("POST", driver.session("/window/rect"), { width: 1440, height: 900 });
    // Reading a large case's lists may take longer than a script's usual 30 s.
    await driver.request("POST", driver.session("/timeouts"), { script: 600000 });
    // A large case's window takes a while to gather its counts.
    await signInAndOpenCase(driver, service.url, { timeout: 120000 });
    const matterId = await driver.execute(`return document.querySelector("[data-testid=case-window]").dataset.matterId`);
    return await measure({ driver, service, matterId, base: `/api/v1/matters/${matterId}` });
  } finally {
    await driver.stop();
    service.stop();
    await profile.remove();
  }
}

// The bearer header of the program's last request below `base`, as the stand-in logged it.
export async function programAuthorization(service, base) {
  const { entries } = await (await fetch(`${service.url}/__control/log`)).json();
  const authorization = entries.reverse().find((entry) => entry.pathname.startsWith(base) && entry.headers.authorization)?.headers.authorization;
  if (!authorization) throw new Error("no request of the program carried a token");
  return authorization;
}

// Milliseconds of curl reading `urls` with that header side by side, each on a
// connection of its own, and of parsing each reply as JSON once all are in:
// the floor of an open that reads its lists in parallel and must parse them.
export function curlParsedMs(urls, authorization) {
  const folder = mkdtempSync(join(tmpdir(), "qj-bench-curl-"));
  try {
    const files = urls.map((_, index) => join(folder, `${index}.json`));
    const args = ["-sf", "--no-progress-meter", "-H", `Authorization: ${authorization}`, "--parallel", "--parallel-immediate", "--parallel-max", String(urls.length)];
    urls.forEach((url, index) => args.push("-o", files[index], url));
    const start = process.hrtime.bigint();
    execFileSync("curl", args);
    for (const file of files) JSON.parse(readFileSync(file, "utf8"));
    return Number(process.hrtime.bigint() - start) / 1e6;
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

// Milliseconds of one curl reading `urls` with that header, in parallel or one after another.
export function curlMs(urls, authorization, { parallel = false } = {}) {
  const args = ["-sf", "--no-progress-meter", "-H", `Authorization: ${authorization}`, ...(parallel ? ["--parallel"] : [])];
  for (const url of urls) args.push("-o", "/dev/null", url);
  const start = process.hrtime.bigint();
  execFileSync("curl", args);
  return Number(process.hrtime.bigint() - start) / 1e6;
}

// Reloads the window's page and waits for the new page to pass `ready` (a script expression).
export async function reloadPage(driver, ready) {
  await driver.execute(`window.__benchOldPage = true; location.reload();`);
  await driver.waitFor(() => driver.execute(`return !window.__benchOldPage && document.readyState === "complete" && ${ready}`), { timeout: 120000, what: "the reloaded page" });
}

// Waits until the stand-in has logged no request for 700 ms: a reloaded case
// window's own reads as it opens (its evidence list of 100 pages, for its
// search) are over, so that what is timed next is read alone, as curl reads it.
export async function windowQuiet(service) {
  const started = Date.now();
  let seq = 0;
  let since = Date.now();
  for (;;) {
    const { entries } = await (await fetch(`${service.url}/__control/log?since=${seq}`)).json();
    if (entries.length > 0) {
      seq = entries.at(-1).seq;
      since = Date.now();
    } else if (Date.now() - since >= 700) return;
    if (Date.now() - started > 120000) throw new Error("the case window's reads did not end");
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

export const shownPanel = "[role=tabpanel]:not([hidden])";
export const caseWindowReady = `!!document.querySelector("[data-testid=case-window] .sect-panel .nav-item") && !!document.querySelector(".rail-avatar")`;

// Shows the sidebar group holding `label` (a press on an open group closes it).
export function showSidebarArea(driver, group, label) {
  return driver.waitFor(
    () =>
      driver.execute(
        `if ([...document.querySelectorAll(".sect-panel .chrome-nav-open .label")].some((l) => l.textContent === arguments[1])) return true;
         const button = document.querySelector("nav[aria-label=Sections] button[aria-label='" + arguments[0] + "']");
         if (button.getAttribute("aria-pressed") !== "true") button.click();
         return false;`,
        [group, label],
      ),
    { interval: 300, what: `${label} in the sidebar` },
  );
}

// The mark `openAreaMs` sets at its press, from which an area's own marks are read.
export const pressMark = "bench-area-press";

// Milliseconds from a press on the sidebar's `label` to the first drawn row of the grid `grid`.
export function openAreaMs(driver, label, grid) {
  return driver.executeAsync(
    `const done = arguments[arguments.length - 1];
     const press = [...document.querySelectorAll(".sect-panel .chrome-nav-open")].find((b) => b.querySelector(".label")?.textContent === arguments[0]);
     performance.mark("${pressMark}");
     const start = performance.now();
     press.click();
     const look = () => {
       if (document.querySelector("${shownPanel} [role=grid][aria-label='" + arguments[1] + "'] [role=row]:not(.head)")) done(performance.now() - start);
       else requestAnimationFrame(look);
     };
     requestAnimationFrame(look);`,
    [label, grid],
  );
}

// The open just made, split by an area's own marks: for each [name, mark] of
// `steps`, the milliseconds from the step before (the mark `press` first) to
// that mark; and toRowsMs, from the last mark to the rows, `openMs` after the press.
export const openSteps = (driver, press, steps, openMs) =>
  driver.execute(
    `const at = (name) => performance.getEntriesByName(name).at(-1)?.startTime;
     const press = at(arguments[0]);
     const split = {};
     let before = 0;
     for (const [name, mark] of arguments[1]) {
       const since = at(mark) - press;
       split[name] = Math.round(since - before);
       before = since;
     }
     split.toRowsMs = Math.round(arguments[2] - before);
     return split;`,
    [press, steps, openMs],
  );

// One letter more in the field `field` (a selector) at the start of a frame, to
// the next frame: {ms, script} (script: the work before the event returned),
// and `count`, the script expression's value after it.
export function keystroke(driver, field, letter, count) {
  return driver.executeAsync(
    `const done = arguments[arguments.length - 1];
     const field = document.querySelector(arguments[0]);
     const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
     requestAnimationFrame(() => {
       const start = performance.now();
       setValue.call(field, field.value + arguments[1]);
       field.dispatchEvent(new Event("input", { bubbles: true }));
       const script = performance.now() - start;
       requestAnimationFrame(() => done({ ms: performance.now() - start, script, count: ${count} }));
     });`,
    [field, letter],
  );
}

// Empties the field, as a user's select-all and delete.
export function clearField(driver, field) {
  return driver.execute(
    `const field = document.querySelector(arguments[0]);
     Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(field, "");
     field.dispatchEvent(new Event("input", { bubbles: true }));`,
    [field],
  );
}

// The longest keystroke of typing `word` into the field, one letter at a time.
export async function longestKeystroke(driver, field, word, count) {
  let longest = 0;
  let last;
  for (const letter of word) {
    last = await keystroke(driver, field, letter, count);
    longest = Math.max(longest, last.ms);
    if (process.env.QJ_BENCH_DETAIL) console.error(letter, JSON.stringify(last));
  }
  return { ms: longest, count: last.count };
}

// Milliseconds from a click on the kit gallery grid's "Title" header to the
// next frame, in the current window (a shown one: a hidden window draws no
// frames), the gallery loaded afresh for each run.
export async function gallerySortMs(driver, runs) {
  const ready = `!!document.querySelector("[data-view=kitgallery] [role=grid] [role=row]:not(.head)")`;
  await driver.execute(`location.href = 'index.html?view=kitgallery&theme=light'`);
  await driver.waitFor(() => driver.execute(`return ${ready}`), { what: "the gallery's grid" });
  const samples = [];
  for (let run = 0; run < runs; run++) {
    await reloadPage(driver, ready);
    samples.push(
      await driver.executeAsync(`const done = arguments[arguments.length - 1];
        const header = [...document.querySelectorAll("[data-view=kitgallery] [role=grid] [role=columnheader]")].find((each) => each.textContent === "Title");
        requestAnimationFrame(() => {
          const start = performance.now();
          header.click();
          requestAnimationFrame(() => done(performance.now() - start));
        });`),
    );
  }
  return samples;
}

// The longest keystroke of typing `word` into the kit gallery grid's filter
// (20,000 rows), one letter at a time, to the next frame, in the current window
// (a shown one), the gallery loaded afresh for each run and typed into a second
// after its rows show, as an area's filter is typed into seconds after its
// rows: the reference of an area's filter key.
export async function galleryFilterMs(driver, runs, word) {
  const ready = `!!document.querySelector("[data-view=kitgallery] [role=grid] [role=row]:not(.head)")`;
  const field = "[data-view=kitgallery] input[placeholder=Filter]";
  await driver.execute(`location.href = 'index.html?view=kitgallery&theme=light'`);
  await driver.waitFor(() => driver.execute(`return ${ready}`), { what: "the gallery's grid" });
  const samples = [];
  for (let run = 0; run < runs; run++) {
    await reloadPage(driver, ready);
    await new Promise((settled) => setTimeout(settled, 1000));
    samples.push((await longestKeystroke(driver, field, word, "0")).ms);
  }
  return samples;
}

/**
 * Makes a brief titled `title` in the case holding `fixture` (tracking changes
 * if asked), opens it in its own editor window of 1600x1000, waits until the
 * paper can be typed in (`timeout` ms at most) and gives that window the X
 * server's focus, so keys can be pressed into it.
 */
export async function openBenchPaper(driver, { matterId, title, fixture, trackChanges = false, timeout = 120000 }) {
  const made = await driver.executeAsync(
    `const [matterId, title, fixture, trackChanges, done] = arguments;
     const invoke = window.__QJ__.invoke;
     const base = "/api/v1/matters/" + encodeURIComponent(matterId) + "/composer";
     (async () => {
       const meta = await invoke("api_request", { method: "POST", path: base, body: { templateKey: "brief", title, formatKey: "us-ohsd" } });
       const path = base + "/" + encodeURIComponent(meta.id);
       await invoke("api_request", { method: "PUT", path, body: { baseVersionId: String(meta.revision), content: fixture } });
       if (trackChanges) await invoke("api_request", { method: "PATCH", path, body: { trackChanges: true } });
       return { id: meta.id };
     })().then(done, (error) => done({ error: JSON.stringify(error) }));`,
    [matterId, title, fixture, trackChanges],
  );
  if (made.error) throw new Error(`the benchmark's paper could not be made: ${made.error}`);

  const before = await driver.windowHandles();
  await driver.invoke("open_item", { matterId, kind: "document", id: made.id, title });
  await driver.switchTo(await newWindowHandle(driver, before));
  await driver.request("POST", driver.session("/window/rect"), { width: 1600, height: 1000 });
  await driver.waitFor(() => driver.execute(`return document.querySelector(".composer-doc")?.getAttribute("contenteditable") === "true"`), {
    timeout,
    what: "the paper to become editable",
  });
  focusXWindow(xWindowNamed(`^${title}`));
}

/**
 * A page script that puts the caret at the end of the paper's middle
 * paragraph of some length, scrolled into view, in the editor `doc` names
 * (an expression run in the page, such as `document.querySelector(".composer-doc")`).
 * With `editableText`, at the end of its last text that can be typed in: a
 * footnote number or citation drawn by the editor is not, and two editors
 * that draw those differently then still take the keys at the same place.
 */
export function caretInMiddleParagraph(doc, { editableText = false } = {}) {
  return `const doc = ${doc};
       const paragraphs = [...doc.children].filter((el) => el.tagName === "P" && el.textContent.length > 40);
       const target = paragraphs[Math.floor(paragraphs.length / 2)];
       target.scrollIntoView({ block: "center" });
       doc.focus();
       const walker = document.createTreeWalker(target, NodeFilter.SHOW_TEXT, ${editableText}
         ? { acceptNode: (node) => (node.parentElement.closest("[contenteditable=false]") ? NodeFilter.FILTER_REJECT : NodeFilter.FILTER_ACCEPT) }
         : null);
       let last = null;
       while (walker.nextNode()) last = walker.currentNode;
       getSelection().collapse(last, last.length);`;
}
