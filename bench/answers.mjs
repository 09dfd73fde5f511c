// Large answers parsed in the page, against the platform's floor in the same
// page and run:
// - drive_read of a case-folder JSON file and api_request of a reply of the
//   stand-in, 1, 4 and 16 MiB of JSON records with characters of every UTF-8
//   length: from the call to the parsed value (drive_read answers the text,
//   parsed by the page as the composer does), against JSON.parse of the same
//   text already in the page (goal: at most 2.5x, 16 MiB 3x) and against
//   TextDecoder plus JSON.parse of the same bytes already in the page (goal:
//   at most 1.5x). Medians over runs taken in turns. api_request's figures
//   include the stand-in's own time to send the reply (its text written
//   once beforehand), shown beside them as curl's time to read it; one more
//   at 16 MiB has a reply whose keys are in byte order already, which the
//   shell answers as it came.
// - api_request of a reply of about 150 KB, the size of one cursor page of a
//   list, against TextDecoder plus JSON.parse of the same bytes: the fixed
//   costs of an answer in shared memory (goal: at most 1.5x, as the others),
//   with the stand-in's own time to send it beside, as curl reads it.
// - drive_text at its largest answer (400,000 bytes of text) against
//   TextDecoder of the same bytes in the page (goal: at most 1.5x).
// - a 60 MB api_request reply: the largest growth of the program and its web
//   processes together (resident memory, plus the shared memory of answers
//   in flight, which no process maps) from before the call until the page
//   holds the parsed value, against the reply's size (goal: at most 3x);
//   beside it each side's own peak growth and what the page's value still
//   holds 3 s later.
import { statSync, readdirSync, readFileSync, readlinkSync, writeFileSync, mkdirSync } from "node:fs";
import { execFileSync } from "node:child_process";
import { join } from "node:path";
import { setTimeout as delay } from "node:timers/promises";
import { programPids, signInAndOpenCase } from "../tests/e2e/harness.mjs";
import { startWalk } from "../tests/e2e/service.mjs";
import { median, printFigure } from "./lib/figure.mjs";
import { programAuthorization } from "./lib/area.mjs";
import { children } from "./lib/memory.mjs";

const runs = Number(process.env.QJ_BENCH_RUNS ?? 7);
const mib = 1024 * 1024;
const sizes = (process.env.QJ_BENCH_SIZES ?? "1,4,16").split(",").filter(Boolean).map(Number);
const replyPath = "/api/v1/bench/answer";

// The same records in this process and in the page: `count` of them, their
// keys in the order a service writes them or, `inOrder`, in byte order.
const makeValue = `(count, inOrder = false) => {
  const items = [];
  for (let i = 0; i < count; i++) {
    const item = { id: "e" + i, title: "Exhibit " + i + " — Calder’s reply é € 𝄞", code: "E-" + i, pages: i % 97,
      note: "Brennan’s notes ü Ω 🜂 ".repeat(1 + (i % 3)), privileged: i % 5 === 0 };
    items.push(inOrder ? Object.fromEntries(Object.entries(item).sort(([a], [b]) => (a < b ? -1 : 1))) : item);
  }
  return inOrder ? { items, nextCursor: null, total: count } : { items, total: count, nextCursor: null };
}`;
const valueOf = eval(makeValue);
// The record count whose JSON is about `bytes` long.
const countFor = (bytes) => Math.round(bytes / (Buffer.byteLength(JSON.stringify(valueOf(1000))) / 1000));

// Times `call` (an async function of the page answering the parsed value)
// and both references over the same answer, in turns. The answer is the
// records of arguments[0], or for a text answer the text arguments[1]. The
// page's clock counts whole milliseconds, so each sample of a short answer
// is the mean of `repeat` calls in a row.
const timed = (call, { text = false, repeat = 1 } = {}) => `const done = arguments[arguments.length - 1];
  (async () => {
    const json = ${text ? "arguments[1]" : `JSON.stringify((${makeValue})(arguments[0]))`};
    const source = ${text ? "JSON.stringify(json)" : "json"};
    const bytes = new TextEncoder().encode(json);
    const call = ${call};
    const got = await call();
    if ((typeof got === "string" ? got : JSON.stringify(got)).length !== json.length) throw new Error("the answer differs");
    const ours = [], parsed = [], floor = [];
    for (let i = 0; i < ${runs}; i++) {
      let start = performance.now();
      for (let k = 0; k < ${repeat}; k++) await call();
      ours.push((performance.now() - start) / ${repeat});
      start = performance.now();
      for (let k = 0; k < ${repeat}; k++) JSON.parse(source);
      parsed.push((performance.now() - start) / ${repeat});
      start = performance.now();
      for (let k = 0; k < ${repeat}; k++) {
        const decoded = new TextDecoder().decode(bytes);
        ${text ? "" : "JSON.parse(decoded);"}
      }
      floor.push((performance.now() - start) / ${repeat});
    }
    done({ ours, parsed, floor, bytes: bytes.length });
  })().catch((error) => done({ error: String(error) }));`;

// Resident memory of the program (its own process) and of its other
// processes (web, network), each with the shared memory of answers it holds
// open (counted once), in bytes. An answer a process has mapped (the program
// while it receives a reply into it) is in its resident memory already.
function programMemory() {
  const seen = new Set();
  const count = (pid) => {
    let bytes = Number(/^VmRSS:\s+(\d+) kB/m.exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1]) * 1024;
    for (const line of readFileSync(`/proc/${pid}/maps`, "utf8").split("\n")) {
      if (line.includes("memfd:qj-answer")) seen.add(Number(line.split(/\s+/)[4]));
    }
    for (const fd of readdirSync(`/proc/${pid}/fd`)) {
      const path = `/proc/${pid}/fd/${fd}`;
      if (!readlinkSync(path).includes("memfd:qj-answer")) continue;
      const { ino, size } = statSync(path);
      if (!seen.has(ino)) bytes += size;
      seen.add(ino);
    }
    return bytes;
  };
  const memory = { program: 0, others: 0 };
  for (const pid of programPids()) {
    for (const [kind, each] of [["program", pid], ...children(pid).map((child) => ["others", child])]) {
      try {
        memory[kind] += count(each);
      } catch {
        // gone meanwhile
      }
    }
  }
  return memory;
}

// curl's own time for one transfer, from its start to the last byte.
function curlTransferMs(url, authorization) {
  const seconds = execFileSync("curl", ["-sf", "-o", "/dev/null", "-w", "%{time_total}", "-H", `Authorization: ${authorization}`, url], { encoding: "utf8" });
  return Number(seconds) * 1000;
}

const walk = await startWalk("bench-answers");
const figures = [];
try {
  const { driver, service, scratch } = walk;
  const root = join(scratch, "case");
  mkdirSync(root);
  await driver.request("POST", driver.session("/timeouts"), { script: 600000 });
  await signInAndOpenCase(driver, service.url, { timeout: 120000 });
  walk.scriptDialogs(root);
  await driver.executeAsync(`const done = arguments[arguments.length - 1];
    window.__QJ__.op("dialog", "open", { directory: true, multiple: false }).then(done, done);`);
  // The case window's own first reads are over before anything is timed.
  await delay(5000);
  // The reply's text is written once, when the fault is set, and the
  // stand-in then sends those bytes with the headers of its own JSON replies:
  // the same bytes it would write for the value, without writing the value
  // out again for every call timed.
  // A body this large can meet a kept-alive connection the stand-in closes
  // just then (idle for its keep-alive time): the fault is then sent once more.
  const fault = async (value) => {
    const body = JSON.stringify({ method: "GET", path: replyPath, status: 200, times: 0, body: JSON.stringify(value),
      headers: { "content-type": "application/json; charset=utf-8" } });
    const send = () => fetch(`${service.url}/__control/faults`, { method: "POST", headers: { "content-type": "application/json" }, body });
    const response = await send().catch(send);
    if (!response.ok) throw new Error(`the stand-in refused the fault: ${response.status}`);
  };
  const clearFaults = () => fetch(`${service.url}/__control/faults`, { method: "DELETE" });

  for (const size of sizes) {
    const count = countFor(size * mib);
    const value = valueOf(count);
    writeFileSync(join(root, `answer-${size}.json`), JSON.stringify(value));
    await fault(value);
    const read = await driver.executeAsync(
      timed(`async () => JSON.parse(await window.__QJ__.invoke("drive_read", { root: ${JSON.stringify(root)}, relativePath: "answer-${size}.json" }))`, { repeat: size < 4 ? 4 : 1 }),
      [count],
    );
    const request = await driver.executeAsync(
      timed(`() => window.__QJ__.invoke("api_request", { method: "GET", path: "${replyPath}", body: null })`, { repeat: size < 4 ? 4 : 1 }),
      [count],
    );
    // The stand-in's own time to send the reply, as curl reading it with the
    // program's token counts it (curl's start-up left out).
    const authorization = await programAuthorization(service, replyPath);
    const curl = median(Array.from({ length: runs }, () => curlTransferMs(service.url + replyPath, authorization)));
    await clearFaults();
    for (const [command, result] of [["drive_read", read], ["api_request", request]]) {
      if (result.error) throw new Error(`${command} ${size} MiB: ${result.error}`);
      const detail = { bytes: result.bytes, runs, ...(command === "api_request" ? { curlMs: Math.round(curl * 10) / 10 } : {}) };
      figures.push({ name: `answers.${command}_${size}MiB`, unit: "ms", ours: median(result.ours), reference: median(result.parsed), goal: size >= 16 ? 3 : 2.5, ...detail });
      figures.push({ name: `answers.${command}_${size}MiB_floor`, unit: "ms", ours: median(result.ours), reference: median(result.floor), goal: 1.5, ...detail });
    }
  }

  // A reply whose keys are in order already is answered as it came.
  {
    const count = countFor(16 * mib);
    await fault(valueOf(count, true));
    const result = await driver.executeAsync(
      timed(`() => window.__QJ__.invoke("api_request", { method: "GET", path: "${replyPath}", body: null })`),
      [count],
    );
    await clearFaults();
    if (result.error) throw new Error(`api_request in order: ${result.error}`);
    figures.push({ name: "answers.api_request_16MiB_in_order", unit: "ms", ours: median(result.ours), reference: median(result.parsed), goal: 3, bytes: result.bytes, runs });
  }

  // A reply of the size of one cursor page of a list, whose fixed costs
  // (the shared memory, the messages, the page's envelope) weigh most.
  {
    const count = countFor(150_000);
    await fault(valueOf(count));
    const result = await driver.executeAsync(
      timed(`() => window.__QJ__.invoke("api_request", { method: "GET", path: "${replyPath}", body: null })`, { repeat: 20 }),
      [count],
    );
    // The stand-in's own time to send it, which the answer includes and its reference does not.
    const authorization = await programAuthorization(service, replyPath);
    const curl = median(Array.from({ length: runs }, () => curlTransferMs(service.url + replyPath, authorization)));
    await clearFaults();
    if (result.error) throw new Error(`api_request 150 KB: ${result.error}`);
    figures.push({ name: "answers.api_request_150KB_floor", unit: "ms", ours: median(result.ours), reference: median(result.floor), goal: 1.5, bytes: result.bytes, runs, curlMs: Math.round(curl * 100) / 100 });
  }

  // drive_text answers at most 400,000 bytes.
  const text = "a é € 𝄞 Calder’s reply\n".repeat(20_000);
  writeFileSync(join(root, "notes.txt"), text);
  let end = 400_000;
  while ((Buffer.from(text)[end] & 0xc0) === 0x80) end--;
  const extracted = await driver.executeAsync(
    timed(`() => window.__QJ__.invoke("drive_text", { root: ${JSON.stringify(root)}, relativePath: "notes.txt" })`, { text: true, repeat: 20 }),
    [0, Buffer.from(text).subarray(0, end).toString("utf8")],
  );
  if (extracted.error) throw new Error(`drive_text: ${extracted.error}`);
  figures.push({ name: "answers.drive_text_400KB_floor", unit: "ms", ours: median(extracted.ours), reference: median(extracted.floor), goal: 1.5, bytes: extracted.bytes, runs });

  // 60 MB through api_request, the page keeping the parsed value.
  const large = valueOf(countFor(60e6));
  const largeBytes = Buffer.byteLength(JSON.stringify(large));
  await fault(large);
  await delay(2000);
  const before = programMemory();
  const peak = { ...before, total: before.program + before.others };
  const sample = () => {
    const now = programMemory();
    peak.program = Math.max(peak.program, now.program);
    peak.others = Math.max(peak.others, now.others);
    peak.total = Math.max(peak.total, now.program + now.others);
  };
  const sampler = setInterval(sample, 20);
  const held = await driver.executeAsync(`const done = arguments[arguments.length - 1];
    const start = performance.now();
    window.__QJ__.invoke("api_request", { method: "GET", path: "${replyPath}", body: null })
      .then((value) => { window.__kept = value; done({ items: value.items.length, ms: performance.now() - start }); }, (error) => done({ error }));`);
  await delay(500);
  clearInterval(sampler);
  sample();
  await delay(3000);
  const after = programMemory();
  await clearFaults();
  if (held.error) throw new Error(`api_request 60 MB: ${JSON.stringify(held.error)}`);
  const mb = (bytes) => Math.round(bytes / 1e5) / 10;
  figures.push({
    name: "answers.api_request_60MB_memory",
    unit: "MB",
    ours: (peak.total - before.program - before.others) / 1e6,
    reference: largeBytes / 1e6,
    goal: 3,
    callMs: Math.round(held.ms),
    programPeakGrowthMb: mb(peak.program - before.program),
    webPeakGrowthMb: mb(peak.others - before.others),
    // What the page's parsed value still holds once the call is over.
    webHeldAfterMb: mb(after.others - before.others),
  });
} finally {
  await walk.stop();
}
for (const each of figures) printFigure(each);
