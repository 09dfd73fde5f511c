// The program at rest: signed in, the demo case's window open (the launcher
// hidden behind it), nothing touched. After 20 s of quiet, the CPU time a
// second of every process of the program (the shell, its web and network
// processes), read from /proc/<pid>/stat over 15 s:
// - rest.timer_cpu: with the user's timer running on the case, so its badge
//   ticks each second; against a bare WebKitGTK window of the case window's
//   size showing a static page whose one line of text changes every second
//   (bench/reference/ticking.c), measured the same way in the same run (goal:
//   at most 1.5x), and under 20 ms a second (rest.timer_cpu_limit);
// - rest.still_cpu: without a timer; against the same window with nothing
//   changing (goal: at most 1.5x).
// Medians over QJ_BENCH_RUNS (1); each figure gives its processes' shares.
import { spawn } from "node:child_process";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { setTimeout as delay } from "node:timers/promises";
import { binary, programPids, signInAndOpenCase } from "../tests/e2e/harness.mjs";
import { median, printFigure } from "./lib/figure.mjs";
import { cpuPerSecond } from "./lib/cpu.mjs";
import { startProgram } from "./lib/program.mjs";

const runs = Number(process.env.QJ_BENCH_RUNS ?? 1);
const quietMs = 20_000;
const spanMs = 15_000;
const demoMatterId = "mat_harrow_calder";
const reference = join(binary, "..", "bench-ticking");
if (!existsSync(reference)) throw new Error(`no reference program at ${reference}: run bench/run rest`);

async function referenceAtRest(still) {
  const child = spawn(reference, still ? ["--still"] : [], { stdio: "ignore" });
  try {
    await delay(quietMs);
    return await cpuPerSecond([child.pid], spanMs);
  } finally {
    const exited = new Promise((done) => child.once("exit", done));
    child.kill("SIGTERM");
    await Promise.race([exited, delay(5000).then(() => child.kill("SIGKILL"))]);
  }
}

const programAtRest = async () => {
  await delay(quietMs);
  return cpuPerSecond(programPids(), spanMs);
};

const { service, profile, driver } = await startProgram();
try {
  const caseHandle = await signInAndOpenCase(driver, service.url);
  const badge = () => driver.execute(`return !!document.querySelector("[data-testid=running-timer] .time-elapsed")`);
  const setTimer = async (running) => {
    const path = `/api/v1/matters/${demoMatterId}/time/timer/${running ? "start" : "stop"}`;
    const answer = await driver.invoke("api_request", { method: "POST", path, body: running ? { narrative: "Reading the bearing reports" } : {} });
    if (!answer.ok && running) throw new Error(`the timer did not start: ${JSON.stringify(answer)}`);
    // The window reads the timer once a minute; a reload reads it now.
    await driver.execute("location.reload()");
    await driver.waitFor(() => driver.execute(`return !!document.querySelector("[data-testid=case-window] .rail-avatar")`), { what: "the case window" });
    await driver.waitFor(async () => (await badge()) === running, { what: running ? "the timer's badge" : "no timer's badge" });
  };

  const still = { ours: [], reference: [] };
  const ticking = { ours: [], reference: [] };
  for (let run = 0; run < runs; run++) {
    await driver.switchTo(caseHandle);
    await setTimer(false);
    still.ours.push(await programAtRest());
    still.reference.push(await referenceAtRest(true));
    await driver.switchTo(caseHandle);
    await setTimer(true);
    ticking.ours.push(await programAtRest());
    ticking.reference.push(await referenceAtRest(false));
    if (process.env.QJ_BENCH_DETAIL) console.error(JSON.stringify({ run, still: still.ours.at(-1), ticking: ticking.ours.at(-1) }));
  }
  const figure = (name, side, goal) => {
    const ours = median(side.ours.map((each) => each.msPerSecond));
    const theirs = median(side.reference.map((each) => each.msPerSecond));
    const mid = side.ours.find((each) => each.msPerSecond === ours);
    const midReference = side.reference.find((each) => each.msPerSecond === theirs);
    printFigure({ name, unit: "ms/s", ours, reference: theirs, goal, runs, processes: mid.byName, referenceProcesses: midReference.byName });
    return ours;
  };
  const timerMs = figure("rest.timer_cpu", ticking, 1.5);
  printFigure({ name: "rest.timer_cpu_limit", unit: "ms/s", ours: timerMs, limit: 20, runs });
  figure("rest.still_cpu", still, 1.5);
} finally {
  await driver.stop().catch(() => {});
  await profile.remove();
  await service.stop();
}
