// The bridge against the platform's floor, in the same run:
// - a trivial command's round trip (show_cases) over 1,000 calls, beside the
//   reference program's bare script-message round trip (bench/reference), both
//   timed by the same loop in the page: the mean over all calls, and the 99th
//   percentile of single calls (the page's clock counts whole milliseconds);
// - a 4 MiB drive_read answer beside a fetch() of the same file through the
//   program's own app scheme (test builds serve files of the
//   file-access scope there), in the same page.
import { spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { launch } from "../tests/e2e/harness.mjs";
import { makeProfile } from "../tests/e2e/signin.mjs";
import { median, printFigure } from "./lib/figure.mjs";

const calls = 1000;
const reads = 10;

// The loop both programs run; `call` makes one round trip.
const roundTrips = `async (call) => {
  const times = [];
  for (let i = 0; i < 50; i++) await call();
  const begin = performance.now();
  for (let i = 0; i < ${calls}; i++) {
    const start = performance.now();
    await call();
    times.push(performance.now() - start);
  }
  const mean = (performance.now() - begin) / ${calls};
  times.sort((a, b) => a - b);
  return { mean, p99: times[Math.floor(${calls} * 0.99)] };
}`;

// The reference's figures: its page runs the loop at load and prints them.
async function referenceRoundTrips() {
  const program = join(resolve(process.env.QJ_RELEASE_DIR ?? "build-release"), "bench-reference");
  const page = mkdtempSync(join(tmpdir(), "qj-bench-reference-"));
  writeFileSync(join(page, "index.html"), `<!doctype html><html><head><script type="module" src="/app.js"></script>
<link rel="stylesheet" href="/app.css"></head><body><div id="root">Reference</div></body></html>\n`);
  writeFileSync(join(page, "app.css"), "");
  writeFileSync(
    join(page, "app.js"),
    `const handler = window.webkit.messageHandlers.qj;
     (${roundTrips})(() => handler.postMessage({ kind: "invoke", command: "ping", args: {} }).then(JSON.parse))
       .then((figures) => handler.postMessage({ kind: "report", text: "qj-round-trips " + JSON.stringify(figures) }))
       .then(() => handler.postMessage({ kind: "quit" }));\n`,
  );
  try {
    const child = spawn(program, [page], { stdio: ["ignore", "pipe", "ignore"] });
    return await new Promise((done, fail) => {
      let output = "";
      const timer = setTimeout(() => {
        child.kill("SIGKILL");
        fail(new Error("the reference printed no round trips within 120 s"));
      }, 120000);
      child.stdout.on("data", (chunk) => {
        output += chunk;
        const found = /qj-round-trips (\{.*\})/.exec(output);
        if (found) {
          clearTimeout(timer);
          child.kill("SIGTERM");
          done(JSON.parse(found[1]));
        }
      });
    });
  } finally {
    rmSync(page, { recursive: true, force: true });
  }
}

const folder = realpathSync(mkdtempSync(join(tmpdir(), "qj-bench-ipc-")));
const root = join(folder, "case");
const answers = join(folder, "dialog-answers.json");
// The folder is "picked" in the dialog that test builds let a script answer.
writeFileSync(answers, JSON.stringify([root]));
mkdirSync(root);
writeFileSync(join(root, "big.txt"), "a é € 𝄞 ".repeat(4 * 1024 * 1024 / 16));

const profile = makeProfile();
const driver = await launch({ env: { ...profile.env, QJ_TEST_DIALOG_ANSWERS: answers } });
let ours;
try {
  // A loaded machine may need longer than a script's usual 30 s.
  await driver.request("POST", driver.session("/timeouts"), { script: 600000 });
  ours = await driver.executeAsync(
    `const done = arguments[arguments.length - 1];
    (async () => {
      const trips = await (${roundTrips})(() => window.__QJ__.invoke("show_cases", {}));
      await window.__QJ__.op("dialog", "open", { directory: true, multiple: false });
      // Allowed as a case folder, so its files are in the file-access scope.
      await window.__QJ__.invoke("drive_allow", { root: arguments[0] });
      // Test builds serve files of the scope through the app scheme too: a fetch the page may make.
      const url = "app://localhost/.test-files/" + encodeURIComponent(arguments[0] + "/big.txt");
      const read = [];
      const fetched = [];
      for (let i = 0; i < ${reads}; i++) {
        let start = performance.now();
        const text = await window.__QJ__.invoke("drive_read", { root: arguments[0], relativePath: "big.txt" });
        read.push(performance.now() - start);
        start = performance.now();
        const same = await (await fetch(url)).text();
        fetched.push(performance.now() - start);
        if (text !== same) throw new Error("drive_read and fetch differ");
      }
      done({ trips, read, fetched });
    })().catch((error) => done({ error: String(error) }));`,
    [root],
  );
} finally {
  await driver.stop();
  await profile.remove();
  rmSync(folder, { recursive: true, force: true });
}
if (ours.error) throw new Error(ours.error);
const floor = await referenceRoundTrips();
printFigure({ name: "bridge.round_trip_mean", unit: "ms", ours: ours.trips.mean, reference: floor.mean, goal: 1.5, calls });
printFigure({ name: "bridge.round_trip_p99", unit: "ms", ours: ours.trips.p99, reference: floor.p99, goal: 1.5, calls });
printFigure({ name: "bridge.read_4MiB", unit: "ms", ours: median(ours.read), reference: median(ours.fetched), goal: 1.5, reads });
