// drive_fingerprint of a 100 MB file against `openssl dgst -sha256` on the
// same file, alternating, medians over runs, as speeds.
import { execFileSync } from "node:child_process";
import { randomBytes } from "node:crypto";
import { openSync, writeSync, closeSync } from "node:fs";
import { join } from "node:path";
import { median, timeCommand, timeProcessMs, withCaseFolder } from "./lib/drive.mjs";
import { printFigure } from "./lib/figure.mjs";

const runs = Number(process.env.QJ_BENCH_RUNS ?? 5);
const size = 100 * 1000 * 1000;

await withCaseFolder(async (driver, folder) => {
  const file = join(folder, "evidence.bin");
  const out = openSync(file, "w");
  const block = randomBytes(1 << 20);
  for (let written = 0; written < size; written += block.length)
    writeSync(out, block, 0, Math.min(block.length, size - written));
  closeSync(out);

  const expected = execFileSync("openssl", ["dgst", "-sha256", "-r", file], { encoding: "utf8" }).split(" ")[0];
  const ours = [];
  const reference = [];
  for (let run = 0; run < runs; run++) {
    const timed = await timeCommand(driver, "drive_fingerprint", { root: folder, relativePath: "evidence.bin" });
    ours.push(timed.ms);
    reference.push(timeProcessMs(() => execFileSync("openssl", ["dgst", "-sha256", file])));
  }
  const check = await driver.invoke("drive_fingerprint", { root: folder, relativePath: "evidence.bin" });
  if (check.value !== expected) throw new Error(`fingerprint ${check.value} differs from openssl's ${expected}`);
  // Speeds, so the ratio reads as "at least 0.95 of openssl's".
  const megabytes = size / 1e6;
  printFigure({
    name: "fingerprint_100mb",
    unit: "MB/s",
    ours: megabytes / (median(ours) / 1000),
    reference: megabytes / (median(reference) / 1000),
    goal: 0.95,
    atLeast: true,
    runs,
  });
});
