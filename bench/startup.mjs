// Start-up and memory: from exec to the launcher's first paint, and the
// resident memory of the program with its web processes, medians over runs.
import { readFileSync, readdirSync } from "node:fs";
import { launch, programPids } from "../tests/e2e/harness.mjs";

const runs = Number(process.env.QJ_BENCH_RUNS ?? 5);
const ticksPerSecond = 100;
const bootTime = Number(/^btime (\d+)$/m.exec(readFileSync("/proc/stat", "utf8"))[1]);

function startedAtMs(pid) {
  const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
  return (bootTime + Number(fields[19]) / ticksPerSecond) * 1000;
}

function descendants(pid) {
  const children = [];
  for (const entry of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
    try {
      const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
      const parent = Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]);
      if (parent === pid) children.push(Number(entry), ...descendants(Number(entry)));
    } catch {
      // gone meanwhile
    }
  }
  return children;
}

function residentKb(pid) {
  try {
    const rollup = readFileSync(`/proc/${pid}/smaps_rollup`, "utf8");
    return Number(/^Pss:\s+(\d+) kB/m.exec(rollup)[1]);
  } catch {
    return 0;
  }
}

const median = (values) => values.sort((a, b) => a - b)[Math.floor(values.length / 2)];
const paints = [];
const memories = [];
for (let run = 0; run < runs; run++) {
  const driver = await launch();
  try {
    const paint = await driver.waitFor(
      () => driver.execute(`const p = performance.getEntriesByName("first-contentful-paint")[0];
                            return p ? performance.timeOrigin + p.startTime : null;`),
      { what: "first paint" },
    );
    const [pid] = programPids();
    paints.push(paint - startedAtMs(pid));
    await new Promise((resolve) => setTimeout(resolve, 1500));
    // WebKit's web and network processes are children of the program.
    memories.push([pid, ...descendants(pid)].reduce((sum, each) => sum + residentKb(each), 0) / 1024);
  } finally {
    await driver.stop();
  }
}
console.log(JSON.stringify({
  name: "startup",
  firstPaintMs: Math.round(median(paints)),
  firstPaintGoalMs: 500,
  memoryMb: Math.round(median(memories)),
  memoryGoalMb: 150,
  runs,
}));
