// Reports and the audit log in the real program against the stand-in, each
// figure beside its reference from the same run (one run):
// - longReportLayoutMs: a chronology of 3,000 more rows (about 60 pages),
//   from the reply being read to the pages laid out (the page's
//   "report-reply" and "report-pages" marks); goal 1,000 ms;
// - wordSaveMs: its Word file through "Word" and the scripted save dialog,
//   click to the "Saved" toast, against wordFetchMs, a plain HTTP read of the
//   same address from this process (after one untimed read that warms the
//   stand-in); the medians of QJ_BENCH_RUNS of each, at least nine; goal at
//   most 1.5 times;
// - auditShownMs: the audit log of 12,000 events opened until its rows show
//   (25 reads of 200), against auditFetchMs, the same 25 reads made here one
//   after the other; goal at most 2 times;
// - filterKeystrokeMs: one key in the log's filter field to the next frame
//   after the rows changed; goal 100 ms;
// - csvMs: "Export CSV" of the 5,000 rows to the "Saved" toast; goal 200 ms.
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launch } from "../tests/e2e/harness.mjs";
import { startService } from "../tests/e2e/service.mjs";
import { makeProfile, startKeyring } from "../tests/e2e/signin.mjs";
import { median } from "./lib/drive.mjs";

const runs = Number(process.env.QJ_BENCH_RUNS ?? 5);

startKeyring();
const folder = mkdtempSync(join(tmpdir(), "qj-bench-reports-"));
const answers = join(folder, "dialog-answers.json");
writeFileSync(answers, "[]");
const service = await startService(["--authorize", "approve"]);
const profile = makeProfile();
const driver = await launch({ env: { ...profile.env, QJ_TEST_DIALOG_ANSWERS: answers } });
const control = (method, path, body) =>
  fetch(`${service.url}/__control/${path}`, { method, headers: { "content-type": "application/json" }, body: body && JSON.stringify(body) }).then((r) => r.json());
const element = async (js, args = []) => Object.values(await driver.execute(js, args))[0];
const click = (js) => driver.execute(`(${js}).click()`);
const round = (ms) => Math.round(ms * 10) / 10;
const newWindow = async (before) => {
  const handle = await driver.waitFor(async () => (await driver.windowHandles()).find((h) => !before.includes(h)), { what: "a new window" });
  await driver.switchTo(handle);
  return handle;
};
// Clicks, then waits in the page for a toast holding the text; the time between.
const timedToast = (buttonScript, text) =>
  driver.executeAsync(
    `const done = arguments[arguments.length - 1];
     const start = performance.now();
     const check = () => [...document.querySelectorAll(".notices .notice")].some((n) => n.textContent.includes(arguments[0]));
     new MutationObserver((_, observer) => { if (check()) { observer.disconnect(); done(performance.now() - start); } })
       .observe(document.body, { subtree: true, childList: true, characterData: true });
     (${buttonScript}).click();`,
    [text],
  );

try {
  await driver.request("POST", driver.session("/window/rect"), { width: 1440, height: 900 });
  await driver.waitFor(() => driver.execute(`return document.querySelector("[data-testid=launcher]")?.dataset.state === "signin"`), { what: "sign-in" });
  await click(`[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Use a different server")`);
  const field = await driver.waitFor(() => element(`return [...document.querySelectorAll("label")].find((l) => l.textContent.trim().startsWith("Server"))?.querySelector("input") ?? null`));
  await driver.clear(field);
  await driver.type(field, service.url);
  await click(`[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Sign in with your browser")`);
  const matterId = await driver.waitFor(() => driver.execute(`return document.querySelector("[data-testid=case-row]")?.dataset.matterId ?? null`), { what: "the cases" });
  let before = await driver.windowHandles();
  await driver.type(await element(`return [...document.querySelectorAll("[data-testid=cases-list] button")].find((b) => b.textContent.trim() === "Open")`), "\uE007");
  const caseHandle = await newWindow(before);
  await driver.waitFor(() => driver.execute(`return !!document.querySelector(".ov-strip")`), { what: "the overview" });

  const { accessToken } = await control("POST", "sign-in", {});
  const timedFetch = async (path) => {
    const start = performance.now();
    const response = await fetch(`${service.url}${path}`, { headers: { authorization: `Bearer ${accessToken}` } });
    const body = Buffer.from(await response.arrayBuffer());
    if (!response.ok) throw new Error(`${path}: ${response.status}`);
    return { ms: performance.now() - start, body };
  };

  // The long report.
  await control("POST", "report-rows", { rows: 3000 });
  before = await driver.windowHandles();
  await driver.execute(`window.__QJ__.emit("menu", "file.reports")`);
  await driver.waitFor(() => driver.execute(`return !!document.querySelector("[role=option]")`), { what: "the reports sheet" });
  await driver.execute(`[...document.querySelectorAll("[role=option]")].find((o) => o.textContent === "Master chronology").dispatchEvent(new MouseEvent("dblclick", { bubbles: true }))`);
  await newWindow(before);
  const layout = await driver.waitFor(
    () =>
      driver.execute(`const reply = performance.getEntriesByName("report-reply")[0];
        const pages = performance.getEntriesByName("report-pages").find((m) => reply && m.startTime >= reply.startTime);
        const stack = document.querySelector("[data-testid=report-pages]");
        return reply && pages && stack ? { ms: pages.startTime - reply.startTime, pages: Number(stack.dataset.pages) } : null`),
    { what: "the laid-out pages", timeout: 60000 },
  );
  // The service makes the file anew for each read and its time moves a lot on a
  // busy machine: each run saves once and reads once, one after the other, and
  // the figures are the medians. Each save goes to a file of its own, whose name
  // the toast must show, so that an earlier save's toast is not taken for it.
  // The stand-in's first Word file costs it more than the next ones (its own
  // code warming up): one read, untimed, before the first save, which would
  // otherwise pay for it alone. One save against one read swings by half
  // (the stand-in's time for the file moves 40-115 ms on a busy machine), so
  // there are at least nine of each.
  await timedFetch(`/api/v1/matters/${matterId}/reports/chronology?format=docx`);
  const wordRuns = Math.max(runs, 9);
  const wordSaves = [];
  const wordFetches = [];
  for (let run = 0; run < wordRuns; run++) {
    const wordName = `chronology-${run + 1}.docx`;
    writeFileSync(answers, JSON.stringify([join(folder, wordName)]));
    wordSaves.push(await timedToast(`[...document.querySelectorAll(".reports-toolbar button")].find((b) => b.textContent.trim() === "Word")`, `Saved ${wordName}`));
    wordFetches.push((await timedFetch(`/api/v1/matters/${matterId}/reports/chronology?format=docx`)).ms);
    await driver.waitFor(() => driver.execute(`return [...document.querySelectorAll(".reports-toolbar button")].find((b) => b.textContent.trim() === "Word")?.disabled === false`), { what: "Word again" });
  }
  const wordSaveMs = median(wordSaves);
  const wordFetch = { ms: median(wordFetches) };
  await driver.closeWindow();
  await driver.switchTo(caseHandle);

  // The audit log at its cap.
  await control("POST", "audit", { count: 12000 });
  let auditFetchMs = 0;
  let cursor = null;
  for (let page = 0; page < 25; page++) {
    const read = await timedFetch(`/api/v1/matters/${matterId}/audit?limit=200${cursor ? `&cursor=${encodeURIComponent(cursor)}` : ""}`);
    auditFetchMs += read.ms;
    cursor = JSON.parse(read.body.toString()).nextCursor;
  }
  before = await driver.windowHandles();
  const opened = performance.now();
  await driver.execute(`window.__QJ__.emit("menu", "window.audit")`);
  await newWindow(before);
  await driver.waitFor(() => driver.execute(`return /Audit Log5,?000 /.test(document.body.textContent)`), {
    what: "5,000 rows",
    timeout: 30000,
    interval: 20,
  });
  const auditShownMs = performance.now() - opened;


  const filterKeystrokeMs = await driver.executeAsync(`const done = arguments[arguments.length - 1];
    const input = document.querySelector("[role=toolbar] input");
    const grid = document.querySelector("[role=grid][aria-label='Audit log']");
    const start = performance.now();
    new MutationObserver((_, observer) => { observer.disconnect(); requestAnimationFrame(() => done(performance.now() - start)); })
      .observe(grid, { subtree: true, childList: true, characterData: true });
    const setter = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
    setter.call(input, "s");
    input.dispatchEvent(new Event("input", { bubbles: true }));`);
  await driver.execute(`const input = document.querySelector("[role=toolbar] input");
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set.call(input, "");
    input.dispatchEvent(new Event("input", { bubbles: true }));`);
  await driver.waitFor(() => driver.execute(`return /Audit Log5,?000 /.test(document.body.textContent)`), { what: "all rows again" });
  writeFileSync(answers, JSON.stringify([join(folder, "audit.csv")]));
  const csvMs = await timedToast(`[...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Export CSV")`, "Saved audit.csv");

  console.log(
    JSON.stringify({
      name: "reports",
      reportRows: 3000,
      reportPages: layout.pages,
      longReportLayoutMs: round(layout.ms),
      longReportLayoutGoalMs: 1000,
      wordSaveMs: round(wordSaveMs),
      wordFetchMs: round(wordFetch.ms),
      wordRatio: round(wordSaveMs / wordFetch.ms),
      wordRatioGoal: 1.5,
      wordSavesMs: wordSaves.map(round),
      wordFetchesMs: wordFetches.map(round),
      auditShownMs: round(auditShownMs),
      auditFetchMs: round(auditFetchMs),
      auditRatio: round(auditShownMs / auditFetchMs),
      auditRatioGoal: 2,
      filterKeystrokeMs: round(filterKeystrokeMs),
      filterKeystrokeGoalMs: 100,
      csvMs: round(csvMs),
      csvGoalMs: 200,
      wordRuns,
      runs: 1,
    }),
  );
} finally {
  await driver.stop();
  service.stop();
  await profile.remove();
  rmSync(folder, { recursive: true, force: true });
}
