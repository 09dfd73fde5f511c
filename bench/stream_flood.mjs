// An api_stream flood in the real program against the stand-in: a million
// small events (100,000 scripted, sent ten times over) as fast as the stand-in
// writes them. The launcher page counts the events as the page-side bridge
// hands them on (each "stream-batch" unpacked, in order) and runs a 50 ms
// timer throughout; node samples the memory of the program and its web
// processes. Figures:
// - events_per_second: events the page received a second, against the rate
//   the stand-in wrote them (the same stream, same run);
// - worst_timer_lag_ms: how late the page's 50 ms timer fired at worst,
//   against a limit of 100 ms (beside it, the same timer in five quiet
//   seconds before the flood);
// - program_peak_mb: the program's own anonymous resident memory at its
//   peak, against what it held before plus the relay's bound (25 MB);
// - peak_memory_mb: the same for the program and its web processes
//   together, against the same before the flood.
import { readFileSync } from "node:fs";
import { programPids } from "../tests/e2e/harness.mjs";
import { printFigure } from "./lib/figure.mjs";
import { children } from "./lib/memory.mjs";
import { startProgram } from "./lib/program.mjs";

const distinct = 100_000;
const repeat = Number(process.env.QJ_FLOOD_REPEAT ?? 10);
const total = distinct * repeat;

// Anonymous resident memory in MB: the program's own, and its web processes'.
function anonMb() {
  const mb = (pid) => {
    try {
      return Number(/^RssAnon:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1]) / 1024;
    } catch {
      return 0; // gone meanwhile
    }
  };
  const program = programPids().reduce((sum, pid) => sum + mb(pid), 0);
  const web = programPids().flatMap(children).reduce((sum, pid) => sum + mb(pid), 0);
  return { program, web, total: program + web };
}

const { service, profile, driver, control } = await startProgram();

try {
  const signedIn = await driver.invoke("auth_sign_in", { server: service.url });
  if (!signedIn.ok) throw new Error(`sign-in: ${JSON.stringify(signedIn)}`);
  const events = Array.from({ length: distinct }, (_, n) => ["tick", { n }]);
  await control("POST", "assistant-stream", { events, intervalMs: 0, repeat });
  // The same timer for five quiet seconds first: what this machine's noise alone makes of it.
  const quietLag = await driver.executeAsync(`
    const done = arguments[arguments.length - 1];
    let worst = 0;
    let due = performance.now() + 50;
    const timer = setInterval(() => {
      worst = Math.max(worst, performance.now() - due);
      due = performance.now() + 50;
    }, 50);
    setTimeout(() => { clearInterval(timer); done(worst); }, 5000);`);
  const before = anonMb();

  await driver.execute(`
    const now = () => performance.now();
    const flood = (window.__flood = { count: 0, outOfOrder: 0, first: null, last: null, worstLag: 0, done: null });
    const take = (payload) => {
      if (payload?.id !== "flood") return;
      if (payload.event === "tick") {
        if (payload.data.n !== flood.count % ${distinct}) flood.outOfOrder += 1;
        flood.count += 1;
        flood.first ??= now();
        flood.last = now();
      }
    };
    window.__QJ__.listen("stream", ({ payload }) => take(payload));
    window.__QJ__.listen("stream-batch", ({ payload }) => Array.isArray(payload) && payload.forEach(take));
    let due = now() + 50;
    const timer = setInterval(() => {
      flood.worstLag = Math.max(flood.worstLag, now() - due);
      due = now() + 50;
    }, 50);
    window.__QJ__.invoke("api_stream", { id: "flood", path: "/api/v1/matters/mat_harrow_calder/assistant", body: { question: "A flood, please." } })
      .then(() => (flood.done = "ok"), (error) => (flood.done = JSON.stringify(error)))
      .finally(() => clearInterval(timer));`);

  let peak = before;
  const sampler = setInterval(() => {
    const now = anonMb();
    if (now.total > peak.total) peak = now;
  }, 200);
  let flood;
  try {
    flood = await driver.waitFor(() => driver.execute(`return window.__flood.done !== null ? window.__flood : null`), {
      what: "the flood's end",
      timeout: 300_000,
      interval: 500,
    });
  } finally {
    clearInterval(sampler);
  }
  if (flood.done !== "ok" || flood.count !== total || flood.outOfOrder !== 0) throw new Error(`the flood: ${JSON.stringify(flood)}`);
  await new Promise((resolve) => setTimeout(resolve, 10_000));
  const after = anonMb();
  const { writes } = await control("GET", "assistant-stream");
  const written = total / ((writes.at(-1).at - writes[0].at) / 1000);
  const delivered = flood.count / ((flood.last - flood.first) / 1000);

  printFigure({ name: "stream_flood.events_per_second", unit: "events/s", ours: delivered, reference: written, goal: 0.8, atLeast: true });
  printFigure({ name: "stream_flood.worst_timer_lag_ms", unit: "ms", ours: flood.worstLag, reference: quietLag, limit: 100 });
  // The program holds at most the relay's stated bound (8 MiB of events not yet
  // taken, a 64 KiB batch on its way, a 16 MiB unfinished block) beyond what it
  // held before; the web process's share is the page's garbage, collected as
  // the engine sees fit.
  printFigure({ name: "stream_flood.program_peak_mb", unit: "MB", ours: peak.program, reference: before.program, limit: Math.round(before.program + 25) });
  printFigure({
    name: "stream_flood.peak_memory_mb",
    unit: "MB",
    ours: peak.total,
    reference: before.total,
    goal: 1.5,
    webMb: Math.round(peak.web),
    webBeforeMb: Math.round(before.web),
    webTenSecondsAfterMb: Math.round(after.web),
  });
} finally {
  await driver.stop();
  await service.stop();
  await profile.remove();
}
