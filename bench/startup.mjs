// Start-up and memory of the release build beside the reference program
// (bench/reference), each started the same way and in turns: from exec to the
// first contentful paint that its page reports (QJ_REPORT_FIRST_PAINT), with
// no automation session, and the PSS of the program and all its WebKit
// processes 2 s after that paint. Medians over QJ_BENCH_RUNS runs (5).
import { spawn } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { makeProfile } from "../tests/e2e/signin.mjs";
import { median, printFigure } from "./lib/figure.mjs";
import { children } from "./lib/memory.mjs";

const release = resolve(process.env.QJ_RELEASE_DIR ?? "build-release");
const program = join(release, "quorva-jyx");
const reference = join(release, "bench-reference");
const runs = Number(process.env.QJ_BENCH_RUNS ?? 5);

// A page for the reference of the same make-up and size as the program's
// first page: the HTML, one script that draws the view, one stylesheet.
function referencePage() {
  const dist = join(release, "dist");
  const html = readFileSync(join(dist, "index.html"), "utf8");
  const size = (pattern) => {
    const found = pattern.exec(html);
    return found ? statSync(join(dist, found[1])).size : 0;
  };
  const scriptBytes = size(/<script[^>]*src="\/([^"]+)"/);
  const styleBytes = size(/<link rel="stylesheet"[^>]*href="\/([^"]+)"/);
  const folder = mkdtempSync(join(tmpdir(), "qj-bench-reference-"));
  let script = "";
  for (let index = 0; script.length < scriptBytes - 400; index++)
    script += `function part${index}(value) { return { id: "part${index}", value: value + ${index}, label: "Part ${index} of the view" }; }\n`;
  script += `const root = document.getElementById("root");
const heading = document.createElement("h1");
heading.textContent = "Sign in to your firm";
const line = document.createElement("p");
line.textContent = part0("Server address").label;
root.append(heading, line);\n`;
  let style = "";
  for (let index = 0; style.length < styleBytes; index++) style += `.rule-${index} { color: #123456; margin: ${index % 16}px; }\n`;
  writeFileSync(join(folder, "app.js"), script);
  writeFileSync(join(folder, "app.css"), style);
  writeFileSync(join(folder, "index.html"), `<!doctype html>
<html lang="en"><head><meta charset="UTF-8"><title>Reference</title>
<script type="module" src="/app.js"></script><link rel="stylesheet" href="/app.css"></head>
<body><div id="root"></div></body></html>\n`);
  return folder;
}

function pssMb(pid) {
  let kb = 0;
  const parts = {};
  for (const each of [pid, ...children(pid)]) {
    try {
      const own = Number(/^Pss:\s+(\d+) kB/m.exec(readFileSync(`/proc/${each}/smaps_rollup`, "utf8"))[1]);
      kb += own;
      const name = readFileSync(`/proc/${each}/comm`, "utf8").trim();
      parts[name] = Math.round(((parts[name] ?? 0) + own) / 1024);
    } catch {
      // gone meanwhile
    }
  }
  if (process.env.QJ_BENCH_DETAIL) console.error(JSON.stringify(parts));
  return kb / 1024;
}

const sleep = (ms) => new Promise((done) => setTimeout(done, ms));

// One start: milliseconds from exec to the first paint, and MB 2 s later.
async function startOnce(command, args, env) {
  const started = Date.now();
  const child = spawn(command, args, { env: { ...process.env, ...env, QJ_REPORT_FIRST_PAINT: "1" }, stdio: ["ignore", "pipe", "ignore"] });
  try {
    const paint = await new Promise((done, fail) => {
      let output = "";
      const timer = setTimeout(() => fail(new Error(`${command}: no first paint within 60 s`)), 60000);
      child.stdout.on("data", (chunk) => {
        output += chunk;
        const found = /qj-first-paint (\d+(?:\.\d+)?)\nqj-page-times start (\d+(?:\.\d+)?) ready (\d+(?:\.\d+)?)/.exec(output);
        if (found) {
          clearTimeout(timer);
          done({ paint: Number(found[1]), start: Number(found[2]), ready: Number(found[3]) });
        }
      });
      child.on("exit", (code) => fail(new Error(`${command} ended (${code}) before its first paint`)));
    });
    await sleep(2000);
    return {
      paintMs: paint.paint - started,
      memoryMb: pssMb(child.pid),
      // Exec to the page's start (the shell and the web process starting),
      // then to its scripts having run, then to the paint.
      shellMs: paint.start - started,
      scriptsMs: paint.ready ? paint.ready - paint.start : null,
      pageMs: paint.paint - paint.start,
    };
  } finally {
    const exited = new Promise((done) => child.once("exit", done));
    child.kill("SIGTERM");
    await Promise.race([exited, sleep(5000).then(() => child.kill("SIGKILL"))]);
    // Its web processes end with it.
    await sleep(300);
  }
}

const page = referencePage();
const profile = makeProfile();
const ours = { paints: [], memories: [], shell: [], scripts: [], page: [] };
const theirs = { paints: [], memories: [], shell: [], scripts: [], page: [] };
const keep = (into, start) => {
  into.paints.push(start.paintMs);
  into.memories.push(start.memoryMb);
  into.shell.push(start.shellMs);
  if (start.scriptsMs !== null) into.scripts.push(start.scriptsMs);
  into.page.push(start.pageMs);
};
const split = (from) => ({ shellMs: Math.round(median(from.shell)), scriptsMs: Math.round(median(from.scripts) ?? 0), pageMs: Math.round(median(from.page)) });
try {
  for (let run = 0; run < runs; run++) {
    const a = await startOnce(program, [], profile.env);
    keep(ours, a);
    const b = await startOnce(reference, [page], profile.env);
    keep(theirs, b);
    if (process.env.QJ_BENCH_DETAIL) console.error(JSON.stringify({ run, ours: a, reference: b }));
  }
  printFigure({ name: "startup.first_paint", unit: "ms", ours: median(ours.paints), reference: median(theirs.paints), goal: 1.3, runs });
  printFigure({ name: "startup.memory_pss", unit: "MB", ours: median(ours.memories), reference: median(theirs.memories), goal: 1.2, runs });
  // Where the time to the first paint goes (medians): exec to the page's
  // start, the page's start to its scripts having run, the page's start to
  // the paint.
  console.log(JSON.stringify({ name: "startup.split", ours: split(ours), reference: split(theirs), runs }));
} finally {
  rmSync(page, { recursive: true, force: true });
  await profile.remove();
}
