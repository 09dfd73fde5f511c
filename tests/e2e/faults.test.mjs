// A bad day in the real program: killed mid-copy and started again; quit
// while a sign-in waits for a browser that never answers.
import assert from "node:assert/strict";
import { chmodSync, closeSync, existsSync, ftruncateSync, mkdirSync, mkdtempSync, openSync, readdirSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { launch, programPids } from "./harness.mjs";
import { startService, startWalk } from "./service.mjs";
import { spawnSync } from "node:child_process";
import { makeProfile, storedSecretCount } from "./signin.mjs";

// The names of the program's temporary files: "." + name + "." + 16 hex digits + ".partial".
const temporary = /^\..+\.[0-9a-f]{16}\.partial$/;

describe("a copy into the case folder killed halfway", () => {
  let folder;
  let root;
  let answers;
  let profile;
  let driver;

  before(async () => {
    folder = realpathSync(mkdtempSync(join(tmpdir(), "qj-faults-e2e-")));
    root = join(folder, "Harrow v. Calder");
    mkdirSync(root, { recursive: true });
    // Large enough that the copy is still running when it is killed, sparse
    // so that it costs no disk space of its own.
    const big = openSync(join(folder, "big-exhibit.bin"), "w");
    ftruncateSync(big, 4 * 1024 ** 3);
    closeSync(big);
    mkdirSync(join(folder, "later"));
    writeFileSync(join(folder, "later", "big-exhibit.bin"), "a small exhibit of the same name");
    answers = join(folder, "dialog-answers.json");
    profile = makeProfile();
    driver = await start();
  });
  after(async () => {
    await driver?.stop();
    await profile?.remove();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  const start = () => launch({ env: { ...profile.env, QJ_TEST_DIALOG_ANSWERS: answers } });
  const pick = (path, options) => {
    writeFileSync(answers, JSON.stringify([path]));
    return driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__QJ__.op("dialog", "open", arguments[0]).then((value) => done(value), (error) => done({ error }));`,
      [options],
    );
  };
  const exhibits = () => (existsSync(join(root, "Exhibits")) ? readdirSync(join(root, "Exhibits")) : []);
  const records = () => {
    const journal = join(profile.env.XDG_DATA_HOME, "com.quorvajyx.desktop", "unfinished");
    return existsSync(journal) ? readdirSync(journal) : [];
  };

  it("leaves no torn file under the exhibit's name, and the next start removes the rest", async () => {
    assert.equal(await pick(root, { directory: true, multiple: false }), root);
    assert.equal((await driver.invoke("drive_allow", { root })).ok, true);
    const big = join(folder, "big-exhibit.bin");
    assert.equal(await pick(big, { multiple: false }), big);
    // Started, not awaited: the program is killed while it copies.
    await driver.execute(`window.__QJ__.invoke("drive_add", arguments[0]).catch(() => {})`, [
      { root, subfolder: "Exhibits", file: big },
    ]);
    await driver.waitFor(() => exhibits().some((name) => temporary.test(name)), { what: "the copy to start", interval: 10 });
    for (const pid of programPids()) process.kill(pid, "SIGKILL");
    await driver.stop();

    const left = exhibits();
    assert.ok(!left.includes("big-exhibit.bin"), `a torn copy under the real name: ${left}`);
    assert.equal(left.length, 1, `only the hidden temporary file: ${left}`);
    assert.match(left[0], temporary);
    assert.equal(records().length, 1);

    driver = await start();
    await driver.waitFor(() => exhibits().length === 0 && records().length === 0, { what: "the leftover to be removed at start" });
    const later = join(folder, "later", "big-exhibit.bin");
    assert.equal(await pick(later, { multiple: false }), later);
    const added = await driver.invoke("drive_add", { root, subfolder: "Exhibits", file: later });
    assert.equal(added.ok, true, JSON.stringify(added));
    assert.equal(added.value.filename, "big-exhibit.bin", "the name is free again");
    assert.deepEqual(exhibits(), ["big-exhibit.bin"]);
  });
});

describe("quitting while a sign-in waits for the browser", () => {
  let service;
  let profile;
  let driver;
  let opened;

  before(async () => {
    service = await startService();
    profile = makeProfile();
    // A browser that only notes it was asked: the program waits for a
    // callback that never comes.
    const follower = join(profile.env.XDG_CONFIG_HOME, "..", "follow-authorize");
    opened = join(profile.env.XDG_CONFIG_HOME, "..", "browser-opened");
    writeFileSync(follower, `#!/bin/sh\ntouch '${opened}'\n`);
    chmodSync(follower, 0o755);
    driver = await launch({ env: profile.env });
  });
  after(async () => {
    await driver?.stop();
    service?.stop();
    await profile?.remove();
  });

  const element = async (script) => Object.values((await driver.execute(script)) ?? { none: null })[0];
  const button = (name) =>
    element(`return [...document.querySelectorAll("button")].find((b) => (b.getAttribute("aria-label") ?? b.textContent.trim()) === ${JSON.stringify(name)}) ?? null`);

  it("ends the program at once when its last window closes", async () => {
    await driver.click(await driver.waitFor(() => button("Use a different server"), { what: "the sign-in screen" }));
    const field = await element(
      `return [...document.querySelectorAll("label")].find((l) => l.textContent.trim().startsWith("Server"))?.querySelector("input") ?? null`,
    );
    await driver.clear(field);
    await driver.type(field, service.url);
    await driver.click(await button("Sign in with your browser"));
    // The program listens for the callback from before it opens the browser.
    await driver.waitFor(() => existsSync(opened), { what: "the browser to be opened" });
    const pids = programPids();
    assert.ok(pids.length > 0);
    await driver.closeWindow().catch(() => {});
    // The wait for the browser lasts five minutes; quitting must not.
    await driver.waitFor(() => !programPids().some((pid) => pids.includes(pid)), { what: "the program to exit", timeout: 30000 });
  });
});

describe("a locked keyring", () => {
  let walk;
  let service;
  let driver;

  before(async () => {
    walk = await startWalk("faults-keyring");
    ({ service, driver } = walk);
  });
  after(async () => {
    await walk?.stop();
    unlockedKeyring();
  });

  const bus = (...args) =>
    spawnSync("dbus-send", ["--session", "--print-reply", "--dest=org.freedesktop.secrets", "/org/freedesktop/secrets", ...args], {
      encoding: "utf8",
    }).stdout;
  // The daemon started again, unlocked with its password, as after a log-in.
  const unlockedKeyring = () => {
    spawnSync("gnome-keyring-daemon", ["--replace", "--unlock", "--components=secrets"], { input: "qj-e2e-keyring", encoding: "utf8" });
    for (let attempt = 0; attempt < 100 && !/boolean true/.test(spawnSync("dbus-send", ["--session", "--print-reply",
      "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus.NameHasOwner", "string:org.freedesktop.secrets"],
      { encoding: "utf8" }).stdout); attempt++)
      spawnSync("sleep", ["0.05"]);
  };
  const revokes = async () => (await service.log()).entries.filter((entry) => entry.pathname === "/api/v1/auth/revoke").length;

  // Locked in place, or the daemon gone and started again by the bus with its keyring locked.
  const lockCollection = () => {
    const collection = /object path "([^"]+)"/.exec(bus("org.freedesktop.Secret.Service.ReadAlias", "string:default"))?.[1];
    assert.ok(collection, "the default collection");
    bus("org.freedesktop.Secret.Service.Lock", `array:objpath:${collection}`);
  };
  const killDaemon = () => {
    const owner = spawnSync("dbus-send", ["--session", "--print-reply", "--dest=org.freedesktop.DBus", "/org/freedesktop/DBus",
      "org.freedesktop.DBus.GetConnectionUnixProcessID", "string:org.freedesktop.secrets"], { encoding: "utf8" }).stdout;
    const pid = Number(/uint32 (\d+)/.exec(owner)?.[1]);
    assert.ok(pid > 0, "the keyring daemon's process");
    process.kill(pid);
    for (let attempt = 0; attempt < 100; attempt++) {
      try {
        process.kill(pid, 0);
        spawnSync("sleep", ["0.05"]);
      } catch {
        return;
      }
    }
  };

  for (const [how, lock] of [["locked", lockCollection], ["killed and started again locked", killDaemon]]) {
    it(`${how}: answers at once instead of waiting for an unlock, and a sign-out it could not finish does not come back`, async () => {
      // Earlier walks leave their tokens in the shared keyring, one per server address: one left for this
      // stand-in's port would be replaced by the sign-in, not added to.
      const origin = new URL(service.url).origin;
      spawnSync("secret-tool", ["clear", "service", "com.quorvajyx.desktop", "account", origin]);
      const before = storedSecretCount(origin);
      const signedIn = await driver.invoke("auth_sign_in", { server: service.url });
      assert.equal(signedIn.ok, true, JSON.stringify(signedIn));
      assert.equal(storedSecretCount(origin), before + 1);

      lock();

      // A 401 makes the next call refresh, which needs the stored token.
      await fetch(`${service.url}/__control/unauthorized`, { method: "POST", body: JSON.stringify({ count: 1 }), headers: { "content-type": "application/json" } });
      const started = Date.now();
      const refused = await driver.invoke("api_request", { method: "GET", path: "/api/v1/me" });
      assert.equal(refused.ok, false, JSON.stringify(refused));
      assert.equal(refused.error.code, "keychain", JSON.stringify(refused));
      assert.match(refused.error.message, /locked/);
      assert.ok(Date.now() - started < 10000, "no wait for an unlock prompt");

      const revoked = await revokes();
      const signedOut = await driver.invoke("auth_sign_out", {});
      assert.equal(signedOut.ok, false, "the token stays stored, and the answer says so");
      assert.equal(signedOut.error.code, "keychain");
      assert.equal(await revokes(), revoked, "nothing to revoke with while the token can't be read");
      await driver.stop();

      // The next start, the keyring unlocked: not signed in again, and the token is gone.
      unlockedKeyring();
      driver = await walk.relaunch();
      const restored = await driver.invoke("auth_restore", { server: service.url });
      assert.deepEqual(restored, { ok: true, value: false });
      assert.equal(storedSecretCount(origin), before);
      assert.equal(await revokes(), revoked + 1, "revoked with the token it could reach at last");
      // And at the start after that, still signed out.
      driver = await walk.relaunch();
      assert.deepEqual(await driver.invoke("auth_restore", { server: service.url }), { ok: true, value: false });
    });
  }
});
