// The 300-page court paper (bench/lib/composerFixture.mjs at half its size,
// about 1 MB of JSON; the status bar's page count is printed beside the figures) in the real program's editor window against the
// stand-in, beside the same paper in a bare view of the editor toolkit with
// the composer's schema and no plugins, node views or window (the test
// build's `mountBareEditor`), in the same web page and run; while one is
// typed in, the other is out of the page's layout. Keys go through
// the X server into the middle of the paper, one at a time, each timed from
// its press to the frame after it; the two editors take turns in rounds of
// `QJ_BENCH_ROUND` keys (each round's first key, on the switch, not counted).
// Then one paste of 1 MB of text (paragraphs of about 600 characters) into
// each, timed from the paste until it is all in the paper and drawn.
// Figures:
// - composer_long_typing_p99: the 99th percentile, the window against the
//   bare view (goal: at most 1.25x).
// - composer_long_typing_frame: the longest gap between frames while typing
//   in the window (goal: at most 100 ms).
// - composer_long_paste: the 1 MB paste, the window against the bare view
//   (goal: at most 2x); the longest frame gap and the time to the first sign
//   of progress beside it.
import { caretInMiddleParagraph, openBenchPaper, withCaseWindow } from "./lib/area.mjs";
import { composerFixture } from "./lib/composerFixture.mjs";
import { median, percentile, printFigure } from "./lib/figure.mjs";
import { pressKeys } from "../tests/e2e/harness.mjs";

const keys = Number(process.env.QJ_BENCH_KEYS ?? 300);
const round = Number(process.env.QJ_BENCH_ROUND ?? 50);
const title = "Long paper benchmark brief";
const pasteBytes = 1_000_000;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// 1 MB of plain text in paragraphs, the same on every run.
function pasteText() {
  const words = "the quality manager released the lot on a deviation that the buyer never accepted in writing".split(" ");
  const lines = [];
  let size = 0;
  for (let n = 0; size < pasteBytes; n++) {
    const line = [];
    for (let w = 0; line.join(" ").length < 600; w++) line.push(words[(n * 7 + w * 3) % words.length]);
    const text = `${n + 1}. ${line.join(" ")}.`;
    lines.push(text);
    size += text.length + 2;
  }
  return lines.join("\n\n").slice(0, pasteBytes);
}

const latencies = { composer: [], bare: [] };
const frames = { composer: [], bare: [] };
let paste = null;
let pages = null;

await withCaseWindow([], async ({ driver, matterId }) => {
  const fixture = composerFixture({ scale: 0.5 });
  await openBenchPaper(driver, { matterId, title, fixture, trackChanges: true, timeout: 300000 });
  await sleep(1000);
  pages = await driver.execute(`return document.querySelector("[data-testid=composer-status] span").textContent.match(/of (\\d+)/)?.[1] ?? null`);

  // The bare view, on a paper of the same size and type as the window's,
  // over the window (hidden while the window is typed in).
  const mounted = await driver.executeAsync(
    `const [fixture, done] = arguments;
     const paper = document.querySelector(".composer-paper");
     const overlay = document.createElement("div");
     overlay.id = "bench-bare";
     overlay.style.cssText = "position:fixed;inset:0;overflow:auto;background:#fff;z-index:100000;visibility:hidden";
     const sheet = document.createElement("div");
     sheet.className = "composer-paper";
     sheet.style.cssText = paper.style.cssText + ";transform:none;margin:0 auto";
     overlay.append(sheet);
     document.body.append(overlay);
     window.__qjComposer.mountBareEditor(sheet, fixture).then((view) => {
       window.__benchBare = view;
       done(true);
     }, (error) => done({ error: String(error) }));`,
    [fixture],
  );
  if (mounted !== true) throw new Error(`the bare view could not be mounted: ${JSON.stringify(mounted)}`);

  // Every key, from its press to the frame after it, and the gaps between
  // frames while a round is typed.
  await driver.execute(
    `window.__benchKeys = [];
     window.__benchFrames = [];
     document.addEventListener("keydown", () => {
       const pressed = performance.now();
       requestAnimationFrame(() => setTimeout(() => window.__benchKeys.push(performance.now() - pressed), 0));
     }, true);
     window.__benchWatch = (on) => {
       window.__benchWatching = on;
       if (!on) return;
       let last = performance.now();
       const tick = (now) => {
         if (!window.__benchWatching) return;
         window.__benchFrames.push(now - last);
         last = now;
         requestAnimationFrame(tick);
       };
       requestAnimationFrame(tick);
     };`,
  );

  // Shows one editor and puts the caret at the end of the paragraph in the
  // middle of its paper. The other is taken out of the page's layout, so
  // neither editor's keys pay for laying out the other's 300 pages: the bare
  // view alone is the bare page, and the window alone is the program.
  const show = async (kind) => {
    await driver.execute(
      `const [kind] = arguments;
       const overlay = document.getElementById("bench-bare");
       overlay.style.visibility = "visible";
       overlay.style.display = kind === "bare" ? "block" : "none";
       document.getElementById("root").style.display = kind === "bare" ? "none" : "";
` + caretInMiddleParagraph(`kind === "bare" ? window.__benchBare.dom : document.querySelector(".composer-win .composer-doc")`, { editableText: true }),
      [kind],
    );
    // The shown paper laid out again, and the window's panels redrawn.
    await sleep(1000);
  };

  const letters = "the supplier certified conformance ";
  let typed = 0;
  const typeRound = async (kind) => {
    await show(kind);
    const start = await driver.execute(`window.__benchFrames = []; return window.__benchKeys.length`);
    for (let index = 0; index <= round; index++) {
      const letter = letters[typed++ % letters.length];
      pressKeys(letter === " " ? "space" : letter);
      if (index === 0) {
        await driver.executeAsync(`const [count, done] = arguments; const look = () => (window.__benchKeys.length >= count ? done(true) : setTimeout(look, 1)); look();`, [start + 1]);
        await driver.execute(`window.__benchFrames = []; window.__benchWatch(true);`);
        continue;
      }
      await driver.executeAsync(
        `const [count, done] = arguments;
         const look = () => (window.__benchKeys.length >= count ? done(true) : setTimeout(look, 1));
         look();`,
        [start + index + 1],
      );
    }
    const { all, gaps } = await driver.execute(`window.__benchWatch(false); return { all: window.__benchKeys, gaps: window.__benchFrames }`);
    latencies[kind].push(...all.slice(start + 1, start + 1 + round));
    frames[kind].push(...gaps);
  };

  // A first round of each warms both; not counted.
  for (const kind of ["composer", "bare"]) await typeRound(kind);
  for (const kind of ["composer", "bare"]) {
    latencies[kind] = [];
    frames[kind] = [];
  }
  while (latencies.composer.length < keys) for (const kind of ["composer", "bare"]) await typeRound(kind);

  // The paste: a paste event carrying the text, as the clipboard hands it over.
  const text = pasteText();
  const pasteInto = async (kind) => {
    await show(kind);
    return driver.executeAsync(
      `const [kind, text, done] = arguments;
       const view = kind === "bare" ? window.__benchBare : null;
       const doc = kind === "bare" ? view.dom : document.querySelector(".composer-win .composer-doc");
       const gaps = [];
       let watching = true;
       let last = performance.now();
       const tick = (now) => {
         if (!watching) return;
         gaps.push(now - last);
         last = now;
         requestAnimationFrame(tick);
       };
       requestAnimationFrame(tick);
       const before = doc.textContent.length;
       const data = new DataTransfer();
       data.setData("text/plain", text);
       const start = performance.now();
       let progressAt = null;
       doc.dispatchEvent(new ClipboardEvent("paste", { clipboardData: data, bubbles: true, cancelable: true }));
       const finish = () => {
         watching = false;
         const grown = doc.textContent.length - before;
         done({ ms: performance.now() - start, longestFrame: Math.max(0, ...gaps), progressMs: progressAt, grown });
       };
       const look = () => {
         const busy = document.querySelector("[data-testid=composer-pasting]") !== null;
         if (busy && progressAt === null) progressAt = performance.now() - start;
         if (kind === "bare" || !busy) requestAnimationFrame(() => setTimeout(finish, 0));
         else setTimeout(look, 5);
       };
       // The paste's first frame, then until it is all in.
       requestAnimationFrame(() => setTimeout(look, 0));`,
      [kind, text],
    );
  };
  const bare = await pasteInto("bare");
  const ours = await pasteInto("composer");
  paste = { ours, bare };
});

const bareP99 = percentile(latencies.bare, 0.99);
printFigure({
  name: "composer_long_typing_p99",
  unit: "ms",
  ours: percentile(latencies.composer, 0.99),
  reference: bareP99,
  goal: 1.25,
  keys: latencies.composer.length,
  pages,
  oursMedian: median(latencies.composer),
  referenceMedian: median(latencies.bare),
});
printFigure({ name: "composer_long_typing_frame", unit: "ms", ours: Math.max(...frames.composer), reference: Math.max(...frames.bare), limit: 100 });
printFigure({
  name: "composer_long_paste",
  unit: "ms",
  ours: paste.ours.ms,
  reference: paste.bare.ms,
  goal: 2,
  bytes: pasteBytes,
  oursLongestFrame: Math.round(paste.ours.longestFrame),
  referenceLongestFrame: Math.round(paste.bare.longestFrame),
  oursFirstProgressMs: paste.ours.progressMs === null ? null : Math.round(paste.ours.progressMs),
  oursGrown: paste.ours.grown,
  referenceGrown: paste.bare.grown,
});
