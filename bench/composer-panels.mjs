// Typing in the shared 100-page court paper (bench/lib/composerFixture.mjs)
// in the real program's editor window against the stand-in, with a side
// panel open against the panels hidden, in one window and one run. Keys go
// through the X server into the middle of the paper, one at a time; each is
// timed from its key press to the frame after it. The three states take
// turns in rounds of `QJ_BENCH_ROUND` keys, so a busy moment of the shared
// machine falls on all of them alike; each round's first key, which lands on
// the switch between states, is not counted. Figures:
// - composer_typing_review_p99: the 99th percentile with the Review panel
//   open (its checklist, tracked changes and comments) against the panels
//   hidden (goal: at most 1.25x).
// - composer_typing_evidence_p99: the same with the Evidence panel open (it
//   follows the paragraph at the cursor on every transaction).
import { caretInMiddleParagraph, openBenchPaper, withCaseWindow } from "./lib/area.mjs";
import { composerFixture } from "./lib/composerFixture.mjs";
import { median, percentile, printFigure } from "./lib/figure.mjs";
import { pressKeys } from "../tests/e2e/harness.mjs";

const keys = Number(process.env.QJ_BENCH_KEYS ?? 500);
const round = Number(process.env.QJ_BENCH_ROUND ?? 50);
const title = "Panels benchmark brief";
const states = ["hidden", "review", "evidence"];
const panelLabels = { review: "Review", evidence: "Evidence" };

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

const latencies = { hidden: [], review: [], evidence: [] };

await withCaseWindow([], async ({ driver, matterId }) => {
  await openBenchPaper(driver, { matterId, title, fixture: composerFixture() });

  // Every key the paper receives, from its press to the frame after it.
  await driver.execute(
    `window.__benchKeys = [];
     document.querySelector(".composer-doc").addEventListener("keydown", () => {
       const pressed = performance.now();
       requestAnimationFrame(() => setTimeout(() => window.__benchKeys.push(performance.now() - pressed), 0));
     }, true);`,
  );

  // Shows the state's panel (or hides the column), then puts the caret at the
  // end of the paragraph in the middle of the paper, where the keys go.
  const show = async (state) => {
    const ready = await driver.execute(
      `const [label] = arguments;
       const toggle = [...document.querySelectorAll("button[aria-pressed]")].find((b) => b.textContent.trim() === "Panels");
       const shown = toggle.getAttribute("aria-pressed") === "true";
       if ((label === null) === shown) toggle.click();
       if (label === null) return true;
       const tab = [...document.querySelectorAll(".composer-panel-tabs [role=tab]")].find((t) => t.textContent === label);
       if (!tab) return false;
       tab.click();
       return true;`,
      [panelLabels[state] ?? null],
    );
    if (!ready) throw new Error(`the editor window offers no ${panelLabels[state]} panel`);
    await sleep(600);
    await driver.execute(caretInMiddleParagraph(`document.querySelector(".composer-doc")`));
    await sleep(300);
  };

  const letters = "the supplier certified conformance ";
  let typed = 0;
  const typeRound = async (state) => {
    await show(state);
    const start = await driver.execute(`return window.__benchKeys.length`);
    for (let index = 0; index <= round; index++) {
      const letter = letters[typed++ % letters.length];
      pressKeys(letter === " " ? "space" : letter);
      await driver.executeAsync(
        `const [count, done] = arguments;
         const look = () => (window.__benchKeys.length >= count ? done(true) : setTimeout(look, 1));
         look();`,
        [start + index + 1],
      );
    }
    const all = await driver.execute(`return window.__benchKeys`);
    // The first key after the switch waits for the switch's own work
    // (showing or removing the panel column, moving the caret) in every state
    // alike, so it is typed but not counted.
    latencies[state].push(...all.slice(start + 1, start + 1 + round));
  };

  // A first round of each state loads the panels' code and fills their queries; not counted.
  for (const state of states) await typeRound(state);
  for (const state of states) latencies[state] = [];
  while (latencies.hidden.length < keys) for (const state of states) await typeRound(state);
});

const hiddenP99 = percentile(latencies.hidden, 0.99);
for (const state of ["review", "evidence"]) {
  printFigure({
    name: `composer_typing_${state}_p99`,
    unit: "ms",
    ours: percentile(latencies[state], 0.99),
    reference: hiddenP99,
    goal: 1.25,
    keys: latencies[state].length,
    oursMedian: median(latencies[state]),
    referenceMedian: median(latencies.hidden),
  });
}
