// The bridge against the platform's floor, in the same run:
// - a trivial command's round trip (show_cases), 1,000 calls, beside the
//   reference program's bare script-message round trip (bench/reference):
//   both programs run at once, driven by WebKitWebDriver, and take turns in
//   blocks of 100 calls timed by the same loop in their pages, so a shared
//   machine's load falls on both alike. Figures: the mean over all calls, and
//   the 99th percentile of single calls (the page's clock counts whole
//   milliseconds);
// - a 4 MiB drive_read answer (a text) beside the floor of any way of handing
//   it over: TextDecoder of the same bytes already in the page.
import { execFileSync } from "node:child_process";
import { mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { setTimeout as delay } from "node:timers/promises";
import { launch } from "../tests/e2e/harness.mjs";
import { makeProfile } from "../tests/e2e/signin.mjs";
import { Driver } from "../tests/e2e/webdriver.mjs";
import { median, printFigure } from "./lib/figure.mjs";

const blocks = 10;
const perBlock = 100;
const reads = 10;

// One block of round trips in a page; `call` is the script of one trip.
const block = (call) => `const done = arguments[arguments.length - 1];
  (async () => {
    const call = ${call};
    for (let i = 0; i < 10; i++) await call();
    const times = [];
    const begin = performance.now();
    for (let i = 0; i < ${perBlock}; i++) {
      const start = performance.now();
      await call();
      times.push(performance.now() - start);
    }
    done({ total: performance.now() - begin, times });
  })().catch((error) => done({ error: String(error) }));`;

async function startReference(page) {
  const program = join(resolve(process.env.QJ_RELEASE_DIR ?? "build-release"), "bench-reference");
  writeFileSync(join(page, "index.html"), `<!doctype html><html><head><link rel="stylesheet" href="/app.css"></head>
<body><div id="root">Reference</div></body></html>\n`);
  writeFileSync(join(page, "app.css"), "");
  writeFileSync(join(page, "app.js"), "");
  const driver = await Driver.start();
  // The reference this driver started; it should end with its session, but
  // once it lived on and held this benchmark's output open, so stopping ends
  // whatever of it is left.
  const running = () => {
    try {
      return execFileSync("pgrep", ["-f", `^${program} ${page}$`], { encoding: "utf8" }).split("\n").filter(Boolean).map(Number);
    } catch {
      return [];
    }
  };
  const stop = driver.stop.bind(driver);
  driver.stop = async () => {
    const started = running();
    await stop();
    for (let attempt = 0; attempt < 50 && running().some((pid) => started.includes(pid)); attempt++) await delay(100);
    for (const pid of running().filter((pid) => started.includes(pid))) process.kill(pid, "SIGTERM");
  };
  try {
    await driver.newSession(program, { args: [page] });
    await driver.waitFor(() => driver.execute("return document.readyState === 'complete'"), { what: "the reference page" });
  } catch (error) {
    await driver.stop();
    throw error;
  }
  return driver;
}

async function runBlock(driver, call) {
  const result = await driver.executeAsync(block(call));
  if (result.error) throw new Error(result.error);
  return result;
}

const summary = (results) => {
  const times = results.flatMap((each) => each.times).sort((a, b) => a - b);
  const total = results.reduce((sum, each) => sum + each.total, 0);
  return { mean: total / times.length, p99: times[Math.floor(times.length * 0.99)] };
};

const folder = realpathSync(mkdtempSync(join(tmpdir(), "qj-bench-ipc-")));
const root = join(folder, "case");
const page = join(folder, "reference-page");
mkdirSync(root);
mkdirSync(page);
const answers = join(folder, "dialog-answers.json");
// The folder is "picked" in the dialog that test builds let a script answer.
writeFileSync(answers, JSON.stringify([root]));
writeFileSync(join(root, "big.txt"), "a é € 𝄞 ".repeat((4 * 1024 * 1024) / 16));

const profile = makeProfile();
const ours = await launch({ env: { ...profile.env, QJ_TEST_DIALOG_ANSWERS: answers } });
let reference;
let figures;
try {
  if (process.env.QJ_BENCH_DETAIL) console.error("ours started");
  reference = await startReference(page);
  if (process.env.QJ_BENCH_DETAIL) console.error("reference started");
  for (const driver of [ours, reference]) await driver.request("POST", driver.session("/timeouts"), { script: 600000 });
  const oursTrips = [];
  const referenceTrips = [];
  for (let each = 0; each < blocks; each++) {
    if (process.env.QJ_BENCH_DETAIL) console.error("block", each);
    oursTrips.push(await runBlock(ours, `() => window.__QJ__.invoke("show_cases", {})`));
    referenceTrips.push(
      await runBlock(reference, `() => window.webkit.messageHandlers.qj.postMessage({ kind: "invoke", command: "show_cases", args: {} }).then(JSON.parse)`),
    );
  }
  const file = await ours.executeAsync(
    `const done = arguments[arguments.length - 1];
    (async () => {
      await window.__QJ__.op("dialog", "open", { directory: true, multiple: false });
      const read = [];
      const decoded = [];
      const bytes = new TextEncoder().encode(await window.__QJ__.invoke("drive_read", { root: arguments[0], relativePath: "big.txt" }));
      for (let i = 0; i < ${reads}; i++) {
        let start = performance.now();
        const text = await window.__QJ__.invoke("drive_read", { root: arguments[0], relativePath: "big.txt" });
        read.push(performance.now() - start);
        start = performance.now();
        const same = new TextDecoder().decode(bytes);
        decoded.push(performance.now() - start);
        if (text !== same) throw new Error("drive_read and the file differ");
      }
      done({ read, decoded });
    })().catch((error) => done({ error: String(error) }));`,
    [root],
  );
  if (file.error) throw new Error(file.error);
  figures = { ours: summary(oursTrips), reference: summary(referenceTrips), file };
} finally {
  await reference?.stop();
  await ours.stop();
  await profile.remove();
  rmSync(folder, { recursive: true, force: true });
}
const calls = blocks * perBlock;
printFigure({ name: "bridge.round_trip_mean", unit: "ms", ours: figures.ours.mean, reference: figures.reference.mean, goal: 1.5, calls });
printFigure({ name: "bridge.round_trip_p99", unit: "ms", ours: figures.ours.p99, reference: figures.reference.p99, goal: 1.5, calls });
printFigure({ name: "bridge.read_4MiB", unit: "ms", ours: median(figures.file.read), reference: median(figures.file.decoded), goal: 1.5, reads });
