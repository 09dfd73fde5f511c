// Runs the api_request benchmark program of the test build (tests/unit/server
// builds it beside the unit tests) and passes its JSON lines on.
import { spawnSync } from "node:child_process";
import { join } from "node:path";

const program = join(process.env.QJ_BUILD_DIR ?? "build", "tests/unit/server/qj_bench_api_request");
const run = spawnSync(program, [], { stdio: ["ignore", "pipe", "inherit"], encoding: "utf8" });
if (run.error || run.status !== 0) {
  console.log(JSON.stringify({ name: "api_request", failed: true, reason: String(run.error ?? `exit ${run.status}`) }));
} else {
  process.stdout.write(run.stdout);
}
