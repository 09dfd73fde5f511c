// The Time area's Report over a year in the real program, against a stand-in seeded with
// 10,000 entries and 500 expenses: from choosing the range (366 days) to the figures drawn,
// which takes twelve 31-day reads of entries and one of expenses. The reference, in the same
// run, is curl making the same thirteen reads in parallel. Each run moves the range by a day,
// so no read is answered from the program's cache; before the first, curl reads another year
// untimed, so that the stand-in is as warm for the program's reads as for curl's. Then `timeCsv` of that year's rows, bundled
// from the area's module and run in the page.
import { execFileSync, spawnSync } from "node:child_process";
import { createRequire } from "node:module";
import { resolve } from "node:path";
import { buttonNamed, launch, openArea, repository, signInAndOpenCase } from "../tests/e2e/harness.mjs";
import { startService } from "../tests/e2e/service.mjs";
import { makeProfile, startKeyring } from "../tests/e2e/signin.mjs";
import { median } from "./lib/drive.mjs";

// Signing in keeps the tokens in the Secret Service, which needs a session bus of its own.
if (!process.env.DBUS_SESSION_BUS_ADDRESS) {
  const again = spawnSync("dbus-run-session", ["--", process.execPath, import.meta.filename], { stdio: "inherit" });
  process.exit(again.status ?? 1);
}

const runs = Number(process.env.QJ_BENCH_RUNS ?? 5);
const entries = 10_000;
const expenses = 500;

const require = createRequire(resolve(repository, "web/package.json"));
const esbuild = require("esbuild");
const bundle = await esbuild.build({
  stdin: { contents: 'export { timeCsv } from "./work/time/exports";', resolveDir: resolve(repository, "web"), loader: "ts" },
  bundle: true,
  write: false,
  format: "iife",
  globalName: "timeExports",
  platform: "browser",
  target: "es2022",
  minify: true,
  logLevel: "silent",
  define: { "import.meta.env": "{}" },
});

const dayMs = 86_400_000;
const dayText = (ms) => new Date(ms).toISOString().slice(0, 10);
const today = Math.floor(Date.now() / dayMs) * dayMs;

// Sets a day field as a person picking a date would, then times until the Report can export
// again: both reads settled and the figures drawn.
const chooseAndWait = `const done = arguments[arguments.length - 1];
  const [label, day] = arguments;
  const field = document.querySelector(".time-range input[aria-label='" + label + "']");
  const exportButton = [...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Export CSV");
  const setValue = Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value").set;
  const start = performance.now();
  setValue.call(field, day);
  field.dispatchEvent(new Event("input", { bubbles: true }));
  const wait = () => {
    if (!exportButton.disabled) {
      const figures = document.querySelector("[data-testid=time-figures]").textContent;
      return done({ ms: performance.now() - start, figures });
    }
    requestAnimationFrame(wait);
  };
  requestAnimationFrame(wait);`;

// Milliseconds for curl to make the reads side by side.
function curlInParallel(token, urls) {
  const start = process.hrtime.bigint();
  execFileSync("curl", ["--silent", "--no-progress-meter", "--parallel", "--parallel-immediate", "--parallel-max", "13", "-H", `authorization: Bearer ${token}`, ...urls.flatMap((u) => [u, "-o", "/dev/null"])], { stdio: "ignore" });
  return Number(process.hrtime.bigint() - start) / 1e6;
}

startKeyring();
const service = await startService(["--authorize", "approve", "--seed-time-entries", String(entries), "--seed-expenses", String(expenses)]);
const profile = makeProfile();
const driver = await launch({ env: { ...profile.env, TZ: "UTC" } });
const samples = { ours: [], curl: [], csv: [] };
let reads = 0;
let rows = 0;
try {
  await driver.request("POST", driver.session("/window/rect"), { width: 1440, height: 900 });
  await signInAndOpenCase(driver, service.url);
  const matterId = await driver.execute(`return document.querySelector("[data-testid=case-window]").dataset.matterId`);
  const token = (await (await fetch(`${service.url}/__control/sign-in`, { method: "POST", body: "{}" })).json()).accessToken;
  await openArea(driver, "Work", "Time");
  await driver.click(await buttonNamed(driver, "Report", ".subtabs"));
  await driver.waitFor(() => driver.execute(`return !![...document.querySelectorAll("button")].find((b) => b.textContent.trim() === "Export CSV" && !b.disabled)`), {
    what: "the Report",
  });

  // The curl reads of each run find the stand-in warm from the program's reads just before:
  // a year of another range read first, by curl and untimed, warms it for the first run too.
  const warmFrom = today - (runs + 400) * dayMs;
  const warmUrls = [
    ...Array.from({ length: 12 }, (_, w) => `/time/entries?from=${dayText(warmFrom + w * 31 * dayMs)}&to=${dayText(warmFrom + (w * 31 + 30) * dayMs)}`),
    `/time/expenses?from=${dayText(warmFrom)}&to=${dayText(warmFrom + 365 * dayMs)}`,
  ].map((path) => `${service.url}/api/v1/matters/${matterId}${path}`);
  curlInParallel(token, warmUrls);

  for (let run = 0; run < runs; run++) {
    const to = dayText(today - run * dayMs);
    const from = dayText(today - (run + 365) * dayMs);
    // A short range ending on `to` first, then the year before it.
    await driver.executeAsync(chooseAndWait, ["To", to]);
    const mark = (await service.log()).entries.at(-1)?.seq ?? 0;
    const ours = await driver.executeAsync(chooseAndWait, ["From", from]);
    samples.ours.push(ours.ms);

    const asked = (await (await fetch(`${service.url}/__control/log?since=${mark}`)).json()).entries.filter((e) =>
      [`/api/v1/matters/${matterId}/time/entries`, `/api/v1/matters/${matterId}/time/expenses`].includes(e.pathname),
    );
    reads = asked.length;
    if (reads !== 13) throw new Error(`the Report made ${reads} reads, not 13`);
    const urls = asked.map((e) => `${service.url}${e.url}`);
    samples.curl.push(curlInParallel(token, urls));
  }

  // The CSV of the last run's year, from the service's own rows.
  const to = dayText(today - (runs - 1) * dayMs);
  const from = dayText(today - (runs - 1 + 365) * dayMs);
  const read = async (path) => (await (await fetch(`${service.url}/api/v1/matters/${matterId}${path}`, { headers: { authorization: `Bearer ${token}` } })).json()).items;
  const yearEntries = await read(`/time/entries?from=${from}&to=${to}`);
  const yearExpenses = await read(`/time/expenses?from=${from}&to=${to}`);
  rows = yearEntries.length + yearExpenses.length;
  const csv = await driver.execute(
    `${bundle.outputFiles[0].text}
     const [entries, expenses] = arguments;
     const matter = { id: "m", name: "Harrow v. Calder Brightline", caseNumber: "2:23-cv-01482" };
     const times = [];
     let bytes = 0;
     for (let i = 0; i < 5; i++) {
       const start = performance.now();
       bytes = timeExports.timeCsv(matter, entries, expenses).length;
       times.push(performance.now() - start);
     }
     return { times, bytes };`,
    [yearEntries, yearExpenses],
  );
  samples.csv.push(...csv.times);
} finally {
  await driver.stop();
  service.stop();
  await profile.remove();
}

const round = (value) => Math.round(value * 10) / 10;
const ours = median(samples.ours);
const curl = median(samples.curl);
console.log(JSON.stringify({ name: "time_report_year", entries, expenses, reads, oursMs: round(ours), referenceMs: round(curl), ratio: round(ours / curl), goal: 1.5, met: ours <= 1.5 * curl, runs, oursEachMs: samples.ours.map(round), referenceEachMs: samples.curl.map(round) }));
const csv = median(samples.csv);
console.log(JSON.stringify({ name: "time_csv_year", rows, oursMs: round(csv), goalMs: 200, met: csv < 200 }));
