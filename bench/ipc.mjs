// Round trips through the real bridge: a trivial command (median and 99th
// percentile over 1,000 calls) and a 4 MiB text answered by drive_read.
import { mkdtempSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launch } from "../tests/e2e/harness.mjs";

const folder = realpathSync(mkdtempSync(join(tmpdir(), "qj-bench-ipc-")));
const answers = join(folder, "dialog-answers.json");
// The folder is "picked" in the dialog that test builds let a script answer.
writeFileSync(answers, JSON.stringify([folder]));
writeFileSync(join(folder, "big.txt"), "a".repeat(4 * 1024 * 1024));

const driver = await launch({ env: { QJ_TEST_DIALOG_ANSWERS: answers } });
try {
  const figures = await driver.executeAsync(`const done = arguments[1];
    (async () => {
      const times = [];
      const begin = performance.now();
      for (let i = 0; i < 1000; i++) {
        const start = performance.now();
        await window.__QJ__.invoke("show_cases", {});
        times.push(performance.now() - start);
      }
      const total = performance.now() - begin;
      times.sort((a, b) => a - b);
      await window.__QJ__.op("dialog", "open", { directory: true, multiple: false });
      const reads = [];
      for (let i = 0; i < 10; i++) {
        const start = performance.now();
        const text = await window.__QJ__.invoke("drive_read", { root: arguments[0], relativePath: "big.txt" });
        if (text.length !== 4 * 1024 * 1024) throw new Error("short read");
        reads.push(performance.now() - start);
      }
      reads.sort((a, b) => a - b);
      // The page's clock is coarse, so the mean over all calls is reported too.
      done({ median: times[500], p99: times[990], mean: total / 1000, read4MiB: reads[5] });
    })().catch((error) => done({ error: String(error) }));`, [folder]);
  if (figures.error) throw new Error(figures.error);
  console.log(JSON.stringify({
    name: "ipc",
    meanMs: +figures.mean.toFixed(3),
    medianMs: +figures.median.toFixed(3),
    p99Ms: +figures.p99.toFixed(3),
    goalMs: 0.5,
    read4MiBMs: +figures.read4MiB.toFixed(1),
    read4MiBGoalMs: 30,
  }));
} finally {
  await driver.stop();
  rmSync(folder, { recursive: true, force: true });
}
