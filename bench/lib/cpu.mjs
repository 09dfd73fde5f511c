// The CPU time of a program and all its processes, read from /proc/<pid>/stat.
import { readFileSync } from "node:fs";
import { setTimeout as delay } from "node:timers/promises";
import { children } from "./memory.mjs";

// /proc counts in clock ticks; Linux reports them at 100 a second to user space.
const tickMs = 10;

// Each process's user and system time so far, in ms, by process id, with its name.
function cpuByProcess(pids) {
  const out = new Map();
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, "utf8");
      const name = stat.slice(stat.indexOf("(") + 1, stat.lastIndexOf(")"));
      const fields = stat.slice(stat.lastIndexOf(")") + 2).split(" ");
      // utime and stime are fields 14 and 15 of the line, 12 and 13 after the name.
      out.set(pid, { name, ms: (Number(fields[11]) + Number(fields[12])) * tickMs });
    } catch {
      // gone meanwhile
    }
  }
  return out;
}

// CPU ms a second over `ms` of the processes of `roots` and all below them,
// in all and by process name. A process that starts or ends within the span
// counts for what it used inside it, as far as /proc still shows it.
export async function cpuPerSecond(roots, ms) {
  const every = () => [...new Set(roots.flatMap((root) => [root, ...children(root)]))];
  const before = cpuByProcess(every());
  const started = performance.now();
  await delay(ms);
  const after = cpuByProcess(every());
  const seconds = (performance.now() - started) / 1000;
  let total = 0;
  const byName = {};
  for (const [pid, { name, ms: used }] of after) {
    const spent = used - (before.get(pid)?.ms ?? 0);
    total += spent;
    byName[name] = Math.round(((byName[name] ?? 0) + spent / seconds) * 10) / 10;
  }
  return { msPerSecond: total / seconds, byName };
}
