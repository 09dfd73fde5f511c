// Runs the upload benchmark program of the test build (tests/unit/transfer
// builds it beside the unit tests) and passes its JSON lines on.
import { spawnSync } from "node:child_process";
import { join } from "node:path";

const program = join(process.env.QJ_BUILD_DIR ?? "build", "tests/unit/transfer/qj_bench_upload");
const run = spawnSync(program, [], { stdio: ["ignore", "pipe", "inherit"], encoding: "utf8" });
if (run.error || run.status !== 0) {
  console.log(JSON.stringify({ name: "upload", failed: true, reason: String(run.error ?? `exit ${run.status}`) }));
} else {
  process.stdout.write(run.stdout);
}
