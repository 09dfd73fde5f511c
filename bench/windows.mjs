// What each item window adds: signed in, the demo case's window open, then
// five of its facts each in a window of its own, one after another, then five
// of its evidence items (each showing its file's preview, a PDF in the
// engine's viewer, which sends no load event: its frame is there, then the
// same settling time). The PSS of every process of the program (the shell,
// its web and network processes) 3 s after the case window settled and 3 s
// after each window settled; the growth divided by the windows opened
// (windows.fact_window_pss, windows.evidence_window_pss; goal: at most 60 MB),
// with what each window added in turn (`added`), which shows whether the first
// window pays a cost once that the later ones share. Beside each the PSS of a
// bare web view window (bench/reference/ticking.c --still, a whole program of
// one window), what a window costs with a web process of its own; and the
// count of web processes before and after, which stays the same when the
// windows of one case share theirs. Medians over QJ_BENCH_RUNS (1).
import { spawn } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as delay } from "node:timers/promises";
import { binary, newWindowHandle, programPids, signInAndOpenCase } from "../tests/e2e/harness.mjs";
import { median, printFigure } from "./lib/figure.mjs";
import { children } from "./lib/memory.mjs";
import { startProgram } from "./lib/program.mjs";

const runs = Number(process.env.QJ_BENCH_RUNS ?? 1);
const itemWindows = 5;
const settleMs = 3000;
const reference = join(binary, "..", "bench-ticking");
if (!existsSync(reference)) throw new Error(`no reference program at ${reference}: run bench/run windows`);

// PSS in MB of the processes of `roots` and all below them, and how many of
// them are web processes.
function pss(roots) {
  let kb = 0;
  let webProcesses = 0;
  for (const pid of new Set(roots.flatMap((root) => [root, ...children(root)]))) {
    try {
      kb += Number(/^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/smaps_rollup`, "utf8"))[1]);
      if (readFileSync(`/proc/${pid}/comm`, "utf8").startsWith("WebKitWebProces")) webProcesses++;
    } catch {
      // gone meanwhile
    }
  }
  return { mb: kb / 1024, webProcesses };
}

async function bareWindowMb() {
  const child = spawn(reference, ["--still"], { stdio: "ignore" });
  try {
    await delay(5000);
    return pss([child.pid]).mb;
  } finally {
    const exited = new Promise((done) => child.once("exit", done));
    child.kill("SIGTERM");
    await Promise.race([exited, delay(5000).then(() => child.kill("SIGKILL"))]);
  }
}

const kinds = [
  { kind: "fact", list: `facts?limit=${itemWindows}`, title: (item) => item.id, shown: "true" },
  {
    kind: "evidence",
    list: `evidence?limit=${itemWindows}&sort=code&order=asc`,
    title: (item) => item.code,
    shown: `!!document.querySelector("iframe.evidence-frame")`,
  },
];
const sample = { bare: [], ...Object.fromEntries(kinds.map(({ kind }) => [kind, { perWindow: [], added: [], before: [], after: [] }])) };
for (let run = 0; run < runs; run++) {
  const { service, profile, driver } = await startProgram();
  try {
    const caseHandle = await signInAndOpenCase(driver, service.url);
    const matterId = await driver.execute(`return document.querySelector("[data-testid=case-window]").dataset.matterId`);
    await delay(settleMs);
    for (const { kind, list, title, shown } of kinds) {
      await driver.switchTo(caseHandle);
      const listed = await driver.invoke("api_request", { method: "GET", path: `/api/v1/matters/${matterId}/${list}`, body: null });
      const items = listed.value.items.slice(0, itemWindows);
      if (items.length !== itemWindows) throw new Error(`the demo case lists ${items.length} items of ${kind}`);
      const before = pss(programPids());
      const added = [];
      let last = before;
      for (const item of items) {
        await driver.switchTo(caseHandle);
        const handles = await driver.windowHandles();
        const opened = await driver.invoke("open_item", { matterId, kind, id: item.id, title: title(item) });
        if (!opened.ok) throw new Error(`open_item: ${JSON.stringify(opened)}`);
        await driver.switchTo(await newWindowHandle(driver, handles));
        await driver.waitFor(() => driver.execute(`return document.readyState === "complete" && !!document.querySelector("[data-testid=item-window] [data-testid=titlebar] .title span") && ${shown}`), {
          what: `the ${kind} window`,
          timeout: 60_000,
        });
        await delay(settleMs);
        const now = pss(programPids());
        added.push(Math.round(now.mb - last.mb));
        last = now;
      }
      const after = last;
      sample[kind].perWindow.push((after.mb - before.mb) / itemWindows);
      sample[kind].added.push(added);
      sample[kind].before.push(before);
      sample[kind].after.push(after);
      if (process.env.QJ_BENCH_DETAIL) console.error(JSON.stringify({ run, kind, before, after }));
    }
  } finally {
    await driver.stop().catch(() => {});
    await profile.remove();
    await service.stop();
  }
  sample.bare.push(await bareWindowMb());
}
for (const { kind } of kinds)
  printFigure({
    name: `windows.${kind}_window_pss`,
    unit: "MB",
    ours: median(sample[kind].perWindow),
    reference: median(sample.bare),
    limit: 60,
    runs,
    added: sample[kind].added[0],
    webProcessesBefore: sample[kind].before[0].webProcesses,
    webProcessesAfter: sample[kind].after[0].webProcesses,
  });
