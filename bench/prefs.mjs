// The Files pane of the preferences window with 20 open cases whose folders
// hold 10,000 files each, in the real program against the stand-in (the cases
// list answered by a fault rule). Figures, medians over runs, each run on a
// freshly loaded window so nothing is cached:
// - statusesMs: from a press on "Files" until every case shows its folder's
//   status pill; against 20 `drive_status` calls on the same folders made
//   together through the bridge in the same window (goal: at most 1.2x).
// - rowsMs: from the same press until the 20 rows are drawn, to show that the
//   first paint does not wait for the statuses (goal: before the statuses).
// - longestFrameMs: the longest time between two frames meanwhile (goal:
//   under 50 ms), beside the longest while the 20 bridge calls alone run.
// QJ_BENCH_DEBUG=1 prints each run's frame gaps over 50 ms (start, length).
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launch, newWindowHandle, signInAndOpenCase } from "../tests/e2e/harness.mjs";
import { startService } from "../tests/e2e/service.mjs";
import { makeProfile, startKeyring } from "../tests/e2e/signin.mjs";
import { reloadPage } from "./lib/area.mjs";
import { median } from "./lib/drive.mjs";

const runs = Number(process.env.QJ_BENCH_RUNS ?? 5);
const caseCount = 20;
const filesPerCase = 10_000;
const demoMatter = "mat_harrow_calder";

startKeyring();
const service = await startService(["--authorize", "approve"]);
const profile = makeProfile();
const driver = await launch({ env: profile.env });
// Made after start-up, so the sweep of earlier runs' folders never sees it; the
// program takes what lies below a "quorva-jyx-…" temp folder as chosen.
const own = mkdtempSync(join(tmpdir(), "quorva-jyx-bench-"));
const sample = { statuses: [], reference: [], rows: [], frame: [], referenceFrame: [] };
try {
  await driver.request("POST", driver.session("/timeouts"), { script: 600000 });
  const matters = [];
  const roots = [];
  for (let n = 0; n < caseCount; n++) {
    const id = n === 0 ? demoMatter : `mat_bench_${n}`;
    const root = join(own, `case-${n}`);
    mkdirSync(join(root, "Evidence"), { recursive: true });
    for (let f = 0; f < filesPerCase; f++) writeFileSync(join(root, "Evidence", `file-${f}.txt`), `file ${f} of case ${n}\n`);
    roots.push(root);
    matters.push({ id, name: `Bench case ${n + 1}`, caption: `Bench ${n + 1} v. Other`, court: null, caseNumber: null, practiceArea: "LITIGATION", role: "ATTORNEY", closedAt: null, firm: { id: "firm_ashdown", name: "Ashdown Pryce LLP" } });
  }
  const caseHandle = await signInAndOpenCase(driver, service.url, { timeout: 120000 });
  const added = await fetch(`${service.url}/__control/faults`, {
    method: "POST",
    headers: { "content-type": "application/json" },
    body: JSON.stringify([{ method: "GET", path: "/api/v1/matters", status: 200, body: { matters }, times: 0 }]),
  });
  if (added.status !== 201) throw new Error(`the fault rule was refused: ${await added.text()}`);
  await driver.execute(
    `arguments[0].forEach((id, n) => localStorage.setItem("tb.drive." + id, arguments[1][n]))`,
    [matters.map((matter) => matter.id), roots],
  );

  const before = await driver.windowHandles();
  const opened = await driver.invoke("open_prefs", { pane: "general" });
  if (!opened.ok) throw new Error(`open_prefs failed: ${JSON.stringify(opened)}`);
  await driver.switchTo(await newWindowHandle(driver, before));
  const general = `document.querySelector("[data-testid=prefs-window]")?.dataset.pane === "general"`;
  await driver.waitFor(() => driver.execute(`return ${general}`), { what: "the General pane" });

  for (let run = 0; run < runs; run++) {
    await reloadPage(driver, general);
    const reference = await driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       let last = null, longest = 0, finished = false;
       const frame = (now) => {
         if (last !== null) longest = Math.max(longest, now - last);
         last = now;
         if (!finished) requestAnimationFrame(frame);
       };
       requestAnimationFrame(frame);
       const start = performance.now();
       Promise.all(arguments[0].map((root) => window.__QJ__.invoke("drive_status", { root }))).then(
         (all) => { finished = true; done({ ms: performance.now() - start, longest, online: all.filter((s) => s.online).length }); },
         (error) => done({ error }));`,
      [roots],
    );
    if (reference.error || reference.online !== caseCount) throw new Error(`drive_status: ${JSON.stringify(reference)}`);
    sample.reference.push(reference.ms);
    sample.referenceFrame.push(reference.longest);

    // A fresh page again, so the statuses read for the reference aren't cached anywhere.
    await reloadPage(driver, general);
    const pane = await driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       const count = arguments[0];
       let last = null, longest = 0, rows = null, finished = false;
       const gaps = [];
       const frame = (now) => {
         if (last !== null && now - last > 50) gaps.push([Math.round(last - start), Math.round(now - last)]);
         if (last !== null) longest = Math.max(longest, now - last);
         last = now;
         if (!finished) requestAnimationFrame(frame);
       };
       requestAnimationFrame(frame);
       const button = [...document.querySelectorAll("nav[aria-label=Settings] button")].find((b) => b.textContent.trim() === "Files");
       const start = performance.now();
       const check = () => {
         const now = performance.now();
         if (rows === null && document.querySelectorAll("[data-testid=case-folder]").length === count) rows = now - start;
         if (document.querySelectorAll("[data-testid=case-folder] .pill").length === count) {
           finished = true;
           observer.disconnect();
           done({ ms: now - start, rows, longest, gaps });
         }
       };
       const observer = new MutationObserver(check);
       observer.observe(document.body, { subtree: true, childList: true, characterData: true });
       button.click();`,
      [caseCount],
    );
    sample.statuses.push(pane.ms);
    sample.rows.push(pane.rows);
    sample.frame.push(pane.longest);
    if (process.env.QJ_BENCH_DEBUG) console.error(JSON.stringify({ pane, reference }));
  }
  await driver.closeWindow().catch(() => {});
  await driver.switchTo(caseHandle);
} finally {
  await driver.stop();
  service.stop();
  await profile.remove();
  rmSync(own, { recursive: true, force: true });
}

const statusesMs = median(sample.statuses);
const referenceMs = median(sample.reference);
const rowsMs = median(sample.rows);
const longestFrameMs = Math.max(...sample.frame);
const figure = (name, ours, reference, ratio, goal, met) => console.log(JSON.stringify({ name, ours, reference, ratio, goal, met }));
figure("prefs.files.statusesMs", Math.round(statusesMs), Math.round(referenceMs), Number((statusesMs / referenceMs).toFixed(2)), "<= 1.2x 20 drive_status calls", statusesMs <= 1.2 * referenceMs);
figure("prefs.files.rowsMs", Math.round(rowsMs), Math.round(statusesMs), Number((rowsMs / statusesMs).toFixed(2)), "rows drawn before the statuses", rowsMs < statusesMs);
// Beside it, the longest frame while the 20 bridge calls alone run: what the shell's replies cost the page by themselves.
const referenceFrameMs = Math.max(...sample.referenceFrame);
figure("prefs.files.longestFrameMs", Math.round(longestFrameMs), Math.round(referenceFrameMs), Number((longestFrameMs / referenceFrameMs).toFixed(2)), "<= 50 ms", longestFrameMs <= 50);
