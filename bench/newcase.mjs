// The paced reading of a long pleading in the real program against the
// stand-in: a pleading of 1,000 paragraphs whose reading sends 600 findings
// (and the final "done") in one burst, read into the demo case from the
// read-in dialog. The page records when the first event of the stream reached
// it, when the review opened (700 ms after the reading was done and drained),
// and every frame meanwhile. The reference is the schedule the pacing rules
// give for the same events: the reading machine alone (web/setup/newCase/
// reading.ts, loaded through Vite's module loader) on a virtual clock that
// ticks every 60 ms, in the same run. Figures:
// - drainMs: first event to drained in the program, against referenceDrainMs
//   (goal: at most 1.1x);
// - longestFrameMs: the longest gap between two frames meanwhile (goal: 50 ms);
//   reviewLongestFrameMs the same from drained until 300 ms after the review
//   has every entry drawn (at least the second after it opened; the review may
//   draw its entries over several frames), reviewClickLongestFrameMs the
//   longest frame from a click on one of the review's boxes to 300 ms after it
//   (an allegation, a party, a date, and "All Allegations" off and on again),
//   and idleLongestFrameMs for 3 s of the open dialog before the reading (what
//   the machine gives a window doing nothing).
import { spawnSync } from "node:child_process";
import { setTimeout as delay } from "node:timers/promises";
import { elementOf, launch, openArea, pageLookups, signInAndOpenCase } from "../tests/e2e/harness.mjs";
import { startService } from "../tests/e2e/service.mjs";
import { makeProfile, startKeyring } from "../tests/e2e/signin.mjs";
import { webModuleLoader } from "./lib/webModules.mjs";

// Signing in keeps the tokens in the Secret Service, which needs a session bus of its own.
if (!process.env.DBUS_SESSION_BUS_ADDRESS) {
  const again = spawnSync("dbus-run-session", ["--", process.execPath, import.meta.filename], { stdio: "inherit" });
  process.exit(again.status ?? 1);
}

const paragraphCount = 1000;
const reviewDelayMs = 700;
const tickMs = 60;
const round = (ms) => Math.round(ms * 10) / 10;

// The reading's events: the parsed pleading, then the findings and "done" at once.
function readingEvents() {
  const paragraphs = Array.from({ length: paragraphCount }, (_, i) => ({
    n: i + 1,
    text: `On ${(i % 28) + 1} March 2023 the defendant's line ${i % 9} ran ${i % 3 === 0 ? "hot" : "short"}, as paragraph ${i + 1} alleges.`,
  }));
  const headings = Array.from({ length: 10 }, (_, i) => ({ number: i + 1, title: `Claim ${i + 1}`, first: 100 * i + 1 }));
  const money = Array.from({ length: 20 }, (_, i) => ({ amount: `$${(i + 1) * 12_500}.00`, paragraph: 50 * i + 7 }));
  const parts = [];
  for (let c = 0; c < 10; c++) {
    parts.push({ type: "count", index: c, number: c + 1, title: `Claim ${c + 1} as read` });
    parts.push({ type: "against", index: c, against: ["Calder Brightline Components LLC"] });
    for (let e = 0; e < 4; e++) parts.push({ type: "element", count: c, title: `Element ${e + 1}`, paragraphs: e === 3 ? [] : [100 * c + e + 2] });
  }
  for (let p = 0; p < 20; p++) parts.push({ type: "party", name: `Party ${p + 1} ${p % 2 ? "LLC" : "Holdings"}`, role: p % 2 ? "DEFENDANT" : "PLAINTIFF" });
  for (let p = 0; p < 20; p++) parts.push({ type: "person", fullName: `Witness Number ${p + 1}`, role: "Engineer" });
  for (let f = 0; f < 400; f++) parts.push({ type: "fact", statement: paragraphs[f * 2].text, paragraphs: [f * 2 + 1] });
  for (let d = 0; d < 100; d++) parts.push({ type: "date", title: `Event ${d + 1}`, iso: d % 10 === 9 ? null : `2023-03-${String((d % 28) + 1).padStart(2, "0")}`, display: `${(d % 28) + 1} March 2023`, paragraphs: [d * 10 + 1] });
  // The review's entries: the pleading's two boxes (no referenced documents), then one per count, fact, party, person and date.
  const listed = new Set(["count", "fact", "party", "person", "date"]);
  return {
    findings: parts.length,
    reviewEntries: 2 + parts.filter((part) => listed.has(part.type)).length,
    events: [["parsed", { paragraphs, headings, money }], ...parts.map((part) => ["part", part]), ["done", { ingestionId: "ing_bench" }]],
  };
}

// The schedule the rules give: every event at once before the first tick, then one tick each 60 ms until drained.
async function referenceDrainMs(events) {
  const server = await webModuleLoader();
  try {
    const { ReadingMachine } = await server.ssrLoadModule("/setup/newCase/reading.ts");
    const machine = new ReadingMachine(0, () => false);
    for (const [event, data] of events) machine.push(event, data);
    let now = 0;
    while (!machine.outcome.drained) {
      now += tickMs;
      machine.tick(now);
      if (now > 3_600_000) throw new Error("the reference never drained");
    }
    return now;
  } finally {
    await server.close();
  }
}

startKeyring();
const service = await startService(["--authorize", "approve"]);
const profile = makeProfile();
const driver = await launch({ env: profile.env });
const { waitForElement, press } = pageLookups(() => driver);

try {
  const { events, findings, reviewEntries } = readingEvents();
  const reference = await referenceDrainMs(events);

  await signInAndOpenCase(driver, service.url);
  await driver.request("POST", driver.session("/window/rect"), { width: 1440, height: 900 });
  await openArea(driver, "Proof", "Evidence");
  await fetch(`${service.url}/__control/reading-stream`, { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify({ events, intervalMs: 0 }) });
  await press("Read In a Pleading", `document.querySelector("[role=tabpanel]:not([hidden])")`);
  const filter = await waitForElement(`return document.querySelector("[role=dialog] input[placeholder='Filter PDF and Word documents']")`, [], "the picker");
  await driver.type(filter, "HFS-0024");
  await waitForElement(`return [...document.querySelectorAll("[role=option]")].find((o) => o.textContent.includes("HFS-0024")) ?? null`, [], "the complaint");

  // Watches the page from the first event of the reading to the review.
  await driver.execute(`
    const now = () => performance.now();
    const seen = (window.__bench = { first: null, review: null, frames: [] });
    const heard = (payload) => {
      if (seen.first === null && String(payload?.id).startsWith("read-")) seen.first = now();
    };
    window.__QJ__.listen("stream", ({ payload }) => heard(payload));
    window.__QJ__.listen("stream-batch", ({ payload }) => Array.isArray(payload) && payload.forEach(heard));
    seen.complete = null;
    seen.clicks = [];
    seen.stop = false;
    new MutationObserver(() => {
      if (seen.review === null && document.querySelector(".readin-review")) seen.review = now();
      if (seen.review !== null && seen.complete === null && document.querySelectorAll(".readin-review .readin-entry").length >= ${reviewEntries}) seen.complete = now();
    }).observe(document.body, { subtree: true, childList: true });
    document.addEventListener("click", (event) => { if (event.target.closest?.(".readin-review")) seen.clicks.push(now()); }, true);
    seen.states = [];
    // A message posted in a frame's callback arrives once the page has drawn
    // that frame: how long the drawing took, script and layout and paint.
    seen.drawn = [];
    const drawing = new MessageChannel();
    drawing.port1.onmessage = ({ data }) => (seen.drawn[data] = now() - seen.frames[data]);
    const frame = () => {
      seen.frames.push(now());
      seen.states.push(document.querySelector(".reading-status")?.textContent ?? "");
      drawing.port2.postMessage(seen.frames.length - 1);
      if (!seen.stop) requestAnimationFrame(frame);
    };
    requestAnimationFrame(frame);`);
  // The same window's frames with the dialog open and nothing moving, for comparison on a busy machine.
  const idle = await driver.executeAsync(`const done = arguments[0]; const f = []; const start = performance.now();
    const frame = () => { f.push(performance.now()); if (performance.now() - start < 3000) requestAnimationFrame(frame); else done(f.slice(1).map((t, i) => t - f[i])); };
    requestAnimationFrame(frame);`);
  await driver.type(filter, "\uE007");
  await driver.waitFor(
    () =>
      driver.execute(`const seen = window.__bench; return seen.review !== null && seen.complete !== null && performance.now() > Math.max(seen.review + 1000, seen.complete + 300) + 100`),
    { what: "the review with every entry", timeout: Math.max(120_000, reference * 3), interval: 250 },
  );
  // Clicks on boxes in view: one entry of three lists, then a whole list off and on.
  const box = (script) => elementOf(driver, `const review = document.querySelector(".readin-review"); return ${script};`);
  const clickTargets = [
    `review.querySelector("section[aria-label=Allegations] .readin-entry input")`,
    `review.querySelector("section[aria-label=Parties] .readin-entry input")`,
    `review.querySelector("section[aria-label=Dates] .readin-entry input")`,
    `review.querySelector("input[aria-label='All Allegations']")`,
    `review.querySelector("input[aria-label='All Allegations']")`,
  ];
  for (const target of clickTargets) {
    await driver.click(await box(target));
    await delay(500);
  }
  const seen = await driver.execute(`window.__bench.stop = true; return window.__bench`);
  if (seen.clicks.length !== clickTargets.length) throw new Error(`the page saw ${seen.clicks.length} of ${clickTargets.length} clicks`);
  const drain = seen.review - reviewDelayMs - seen.first;
  const drained = seen.first + drain;
  const gapsWithin = (from, to) => {
    const frames = seen.frames.filter((t) => t >= from && t <= to);
    return frames.slice(1).map((t, i) => t - frames[i]);
  };
  // Every gap between two frames that ends after `from` and starts before `to` (the frame a moment falls in counts).
  const gapsAround = (from, to) =>
    seen.frames
      .slice(1)
      .map((t, i) => ({ start: seen.frames[i], end: t }))
      .filter((gap) => gap.end > from && gap.start < to)
      .map((gap) => gap.end - gap.start);
  const gaps = gapsWithin(seen.first, drained);
  const reviewGaps = gapsWithin(drained, Math.max(seen.review + 1000, seen.complete + 300));
  const clickGaps = seen.clicks.map((at) => Math.max(0, ...gapsAround(at, at + 300)));
  if (process.env.QJ_BENCH_DETAIL) {
    // The longest gaps, where they fell in the reading, how long the page took
    // to draw the frame that opened each, and what it showed on either side.
    const longestGaps = seen.frames
      .slice(1)
      .map((t, i) => ({
        at: round(seen.frames[i] - seen.first),
        ms: round(t - seen.frames[i]),
        drawnMs: round(seen.drawn[i] ?? NaN),
        before: seen.states[i],
        after: seen.states[i + 1],
      }))
      .filter((gap) => gap.at >= 0)
      .sort((a, b) => b.ms - a.ms)
      .slice(0, 8);
    console.error(JSON.stringify({ name: "newcase_reading_gaps", drainedAt: round(drain), longestGaps }));
    console.error(
      JSON.stringify({
        name: "newcase_review_frames",
        reviewGaps: reviewGaps.map(round).filter((ms) => ms > 20),
        completeAfterMs: round(seen.complete - seen.review),
        clickGaps: clickGaps.map(round),
      }),
    );
  }
  const ratio = drain / reference;
  const longest = Math.max(...gaps);
  console.log(
    JSON.stringify({
      name: "newcase_reading_drain",
      paragraphs: paragraphCount,
      findings,
      drainMs: round(drain),
      referenceDrainMs: reference,
      ratio: Math.round(ratio * 1000) / 1000,
      goal: 1.1,
      met: ratio <= 1.1,
      longestFrameMs: round(longest),
      longestFrameGoalMs: 50,
      longestFrameMet: longest <= 50,
      reviewLongestFrameMs: round(Math.max(0, ...reviewGaps)),
      reviewClickLongestFrameMs: round(Math.max(...clickGaps)),
      idleLongestFrameMs: round(Math.max(...idle)),
      runs: 1,
    }),
  );
} finally {
  await driver.stop();
  service.stop();
  await profile.remove();
}
