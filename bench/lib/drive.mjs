// What the case-folder benchmarks share: a folder the program takes as chosen
// without a dialog (folders in the system temp folder named "quorva-jyx-…"
// are the program's own), and timing.
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launch } from "../../tests/e2e/harness.mjs";

export async function withCaseFolder(run) {
  const driver = await launch();
  // Made after start-up, so the sweep of earlier runs' folders never sees it.
  const own = mkdtempSync(join(tmpdir(), "quorva-jyx-bench-"));
  // What lies below such a folder is chosen, not the folder itself.
  const folder = join(own, "case");
  mkdirSync(folder);
  try {
    return await run(driver, folder);
  } finally {
    await driver.stop();
    rmSync(own, { recursive: true, force: true });
  }
}

// Milliseconds of one command call inside the page.
export async function timeCommand(driver, command, args) {
  const result = await driver.executeAsync(
    `const done = arguments[arguments.length - 1];
     const start = performance.now();
     window.__QJ__.invoke(arguments[0], arguments[1]).then(
       () => done({ ms: performance.now() - start, ok: true }),
       (error) => done({ ms: performance.now() - start, ok: false, error }));`,
    [command, args],
  );
  if (!result.ok) throw new Error(`${command} failed: ${JSON.stringify(result.error)}`);
  return result;
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

export function timeProcessMs(run) {
  const start = process.hrtime.bigint();
  run();
  return Number(process.hrtime.bigint() - start) / 1e6;
}
