// The updater as the pages drive it: check, download and install through
// __QJ__.op, then a restart that starts the installed program. Runs a copy of
// the test build, since an install replaces the program file.
import assert from "node:assert/strict";
import { existsSync, readFileSync } from "node:fs";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { feedToolsMissing, startFeed } from "./updater-feed.mjs";
import { Driver } from "./webdriver.mjs";

describe("updater operations", { skip: feedToolsMissing }, () => {
  let feed;
  let driver;
  let program;
  let original;
  let marker;

  const op = (module, operation, args = {}) =>
    driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__QJ__.op(arguments[0], arguments[1], arguments[2]).then(
         (value) => done({ ok: true, value }), (error) => done({ ok: false, error }));`,
      [module, operation, args],
    );

  before(async () => {
    feed = await startFeed();
    program = feed.copyProgram();
    original = readFileSync(program);
    marker = join(feed.folder, "restarted");
    driver = await Driver.start({ env: { ...feed.env, QJ_RESTART_MARKER: marker } });
    await driver.newSession(program);
    await driver.waitFor(() => driver.execute("return document.readyState === 'complete' && !!window.__QJ__"), {
      what: "the main page",
    });
  });
  after(async () => {
    await driver?.stop();
    await feed?.close();
  });

  it("answers null while the feed offers nothing newer", async () => {
    feed.offer("0.1.33", Buffer.from("unused"));
    assert.deepEqual(await op("updater", "check"), { ok: true, value: null });
    assert.deepEqual(await op("updater", "download_and_install", { version: "0.1.33" }), {
      ok: false,
      error: "No update was found by the last check; check for updates first.",
    });
  });

  it("refuses a tampered release and keeps the program", async () => {
    const bytes = Buffer.from("#!/bin/sh\necho new\n");
    feed.offer("0.2.0", Buffer.from("#!/bin/sh\necho evil\n"), { signedBytes: bytes });
    const found = await op("updater", "check");
    assert.equal(found.ok, true);
    assert.equal(found.value.version, "0.2.0");
    assert.deepEqual(await op("updater", "download_and_install", { version: "0.2.0" }), {
      ok: false,
      error: "the release file does not match its signature",
    });
    assert.ok(readFileSync(program).equals(original));
  });

  it("forgets what an earlier check found when a later one fails, and says when the feed is too large", async () => {
    feed.offer("0.2.0", Buffer.from("#!/bin/sh\necho new\n"));
    assert.equal((await op("updater", "check")).value.version, "0.2.0");
    feed.state.feed = { status: 500, body: "" };
    assert.deepEqual(await op("updater", "check"), { ok: false, error: "the update feed answered with status: 500" });
    assert.deepEqual(await op("updater", "download_and_install", { version: "0.2.0" }), {
      ok: false,
      error: "No update was found by the last check; check for updates first.",
    });
    feed.state.feed = { status: 200, body: JSON.stringify({ version: "0.3.0", notes: "x".repeat(70 * 1024) }) };
    assert.deepEqual(await op("updater", "check"), { ok: false, error: "the update feed's answer is too large to be a feed" });
    assert.ok(readFileSync(program).equals(original));
  });

  it("installs the release the check found and restarts into it", async () => {
    // The "release" only leaves a note of where it was started from.
    const bytes = Buffer.from('#!/bin/sh\necho "$0" > "$QJ_RESTART_MARKER"\n');
    feed.offer("0.2.0", bytes);
    assert.deepEqual(await op("updater", "check"), {
      ok: true,
      value: { version: "0.2.0", currentVersion: "0.1.33", notes: "Faster uploads", date: "2025-01-02T03:04:05Z" },
    });
    assert.deepEqual(await op("updater", "download_and_install", { version: "0.2.0" }), { ok: true, value: null });
    assert.deepEqual(readFileSync(program), bytes);

    // The program may be gone before the answer reaches the driver.
    await op("process", "restart").catch(() => {});
    await driver.waitFor(() => existsSync(marker), { what: "the installed program to start" });
    assert.equal(readFileSync(marker, "utf8").trim(), program);
  });
});
