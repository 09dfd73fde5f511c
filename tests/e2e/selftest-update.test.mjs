// The update self-test of the real program (a copy of the test build, so an
// install replaces the copy) against a signed feed served here over https.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { readFileSync, statSync } from "node:fs";
import { join, dirname } from "node:path";
import { after, before, describe, it } from "node:test";
import { binary } from "./harness.mjs";
import { feedToolsMissing, startFeed } from "./updater-feed.mjs";
import { freePort } from "./webdriver.mjs";

describe("update self-test", { skip: feedToolsMissing }, () => {
  let feed;
  const offer = (...args) => feed.offer(...args);

  // Runs a fresh copy of the program in self-test mode until it ends.
  const selftest = async ({ feedAddress = feed.feedUrl, reportPath } = {}) => {
    const program = feed.copyProgram();
    const report = join(dirname(program), "report.txt");
    const child = spawn(program, [], {
      stdio: ["ignore", "ignore", "pipe"],
      env: {
        ...process.env,
        TB_UPDATE_SELFTEST: reportPath ?? report,
        ...feed.env,
        QJ_TEST_UPDATER_FEED_URL: feedAddress,
      },
    });
    let errors = "";
    child.stderr.on("data", (chunk) => (errors += chunk));
    const code = await new Promise((resolve) => child.on("exit", (status, signal) => resolve(signal ?? status)));
    let line = null;
    try {
      line = readFileSync(report, "utf8");
    } catch {
      // no report
    }
    return { code, line, program, errors };
  };

  before(async () => {
    feed = await startFeed();
  });
  after(async () => {
    await feed?.close();
  });

  it("reports no update when the feed offers this version or an older one", async () => {
    for (const version of ["0.1.33", "0.1.2"]) {
      offer(version, Buffer.from("unused"));
      const outcome = await selftest();
      assert.equal(outcome.code, 0, outcome.errors);
      assert.equal(outcome.line, 'Ok("no update")\n', version);
    }
  });

  it("installs a newer signed release over the program file", async () => {
    const bytes = Buffer.from("#!/bin/sh\necho 'Quorva Jyx 0.2.0'\n");
    offer("0.2.0", bytes);
    const outcome = await selftest();
    assert.equal(outcome.code, 0, outcome.errors);
    assert.equal(outcome.line, 'Ok("installed 0.2.0")\n');
    assert.deepEqual(readFileSync(outcome.program), bytes);
    assert.equal(statSync(outcome.program).mode & 0o777, 0o755);
    assert.equal(execFileSync(outcome.program, { encoding: "utf8" }), "Quorva Jyx 0.2.0\n");
  });

  it("installs nothing and says why for a bad release", async () => {
    const original = readFileSync(binary);
    const bytes = Buffer.from("#!/bin/sh\necho new\n");
    const cases = [
      ["tampered release", () => offer("0.2.0", Buffer.from("#!/bin/sh\necho evil\n"), { signedBytes: bytes }),
        'Err("install: the release file does not match its signature")\n'],
      ["wrong key", () => offer("0.2.0", bytes, { key: "stranger" }), /^Err\("install: the release was signed with key [0-9A-F]{16}, not with the release key [0-9A-F]{16}"\)\n$/],
      ["failed download", () => {
        offer("0.2.0", bytes);
        feed.state.release = { status: 500, body: "" };
      }, 'Err("install: Download request failed with status: 500")\n'],
      ["feed that is not JSON", () => {
        feed.state.feed = { status: 200, body: "<html>maintenance</html>" };
      }, 'Err("check: the update feed is not valid JSON")\n'],
    ];
    for (const [what, arrange, expected] of cases) {
      arrange();
      const outcome = await selftest();
      assert.equal(outcome.code, 0, `${what}: ${outcome.errors}`);
      if (expected instanceof RegExp) assert.match(outcome.line, expected, what);
      else assert.equal(outcome.line, expected, what);
      assert.ok(readFileSync(outcome.program).equals(original), `${what}: the program file changed`);
    }
  });

  it("still ends with exit code 0 when the report path is empty", async () => {
    offer("0.1.33", Buffer.from("unused"));
    const outcome = await selftest({ reportPath: "" });
    assert.equal(outcome.code, 0, outcome.errors);
    assert.equal(outcome.line, null);
  });

  it("reports an unreachable feed", async () => {
    const port = await freePort();
    const outcome = await selftest({ feedAddress: `https://127.0.0.1:${port}/desktop/latest.json` });
    assert.equal(outcome.code, 0, outcome.errors);
    assert.match(outcome.line, /^Err\("check: the update feed cannot be reached: .+"\)\n$/);
  });
});
