// Large answers through the real bridge: a case-folder file of megabytes, in
// characters of every UTF-8 length, reaches the page whole and unchanged,
// however the shell hands it over; an answer read once cannot be read again;
// a file too large for the page is refused with the command's own error;
// two windows reading at once each get their own answer, also two windows of
// one case, which share their web process; the shared memory of an answer no
// page takes is released.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { closeSync, mkdirSync, mkdtempSync, openSync, readdirSync, readFileSync, readlinkSync, realpathSync, rmSync, ftruncateSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { setTimeout as delay } from "node:timers/promises";
import { launch, openWindowBy, programPids } from "./harness.mjs";

describe("large answers through the bridge", () => {
  let folder;
  let root;
  let driver;
  // 1-, 2-, 3- and 4-byte characters, about 5 MiB, an odd number of bytes.
  const text = "a é € 𝄞 Calder’s reply\n".repeat(190_000) + "é";
  const other = "Ω ü 🜂 Brennan’s notes\n".repeat(120_000);

  before(async () => {
    folder = realpathSync(mkdtempSync(join(tmpdir(), "qj-large-e2e-")));
    root = join(folder, "case");
    mkdirSync(root);
    writeFileSync(join(root, "large.json"), text);
    writeFileSync(join(root, "large.txt"), text);
    writeFileSync(join(root, "other.json"), other);
    // Sparse: its size is all that is read of it.
    const huge = openSync(join(root, "huge.json"), "w");
    ftruncateSync(huge, 600 * 1024 * 1024);
    closeSync(huge);
    const answers = join(folder, "dialog-answers.json");
    writeFileSync(answers, JSON.stringify([root]));
    driver = await launch({ env: { QJ_TEST_DIALOG_ANSWERS: answers } });
    const picked = await driver.executeAsync(`const done = arguments[arguments.length - 1];
      window.__QJ__.op("dialog", "open", { directory: true, multiple: false }).then(done, (error) => done({ error }));`);
    assert.equal(picked, root);
  });
  after(async () => {
    await driver?.stop();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  // The SHA-256 of the UTF-8 of the command's answer, and its length, made in the page.
  const digestOf = (command, relativePath) =>
    driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__QJ__.invoke(arguments[0], { root: arguments[1], relativePath: arguments[2] })
         .then(async (text) => {
           const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(text));
           done({ length: text.length, sha256: [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, "0")).join("") });
         }, (error) => done({ error }));`,
      [command, root, relativePath],
    );
  const sha256 = (value) => createHash("sha256").update(value).digest("hex");

  // The shared-memory answers the program and its web processes hold open.
  const heldAnswers = () => {
    const below = (pid) =>
      readdirSync("/proc")
        .filter((entry) => /^\d+$/.test(entry))
        .filter((entry) => {
          try {
            const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
            return Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]) === pid;
          } catch {
            return false;
          }
        })
        .flatMap((entry) => [Number(entry), ...below(Number(entry))]);
    let count = 0;
    for (const pid of programPids().flatMap((pid) => [pid, ...below(pid)])) {
      try {
        for (const fd of readdirSync(`/proc/${pid}/fd`))
          if (readlinkSync(`/proc/${pid}/fd/${fd}`).includes("memfd:qj-answer")) count++;
      } catch {
        // gone meanwhile
      }
    }
    return count;
  };

  it("hands the whole text over, no character split", async () => {
    assert.deepEqual(await digestOf("drive_read", "large.json"), { length: text.length, sha256: sha256(text) });
    // Read twice: each call's answer is its own.
    assert.deepEqual(await digestOf("drive_read", "large.json"), { length: text.length, sha256: sha256(text) });
    // drive_text cuts at 400,000 bytes, at a character's boundary.
    const bytes = Buffer.from(text);
    let end = 400_000;
    while ((bytes[end] & 0xc0) === 0x80) end--;
    const expected = bytes.subarray(0, end).toString("utf8");
    assert.ok(!expected.includes("\ufffd"));
    assert.deepEqual(await digestOf("drive_text", "large.txt"), { length: expected.length, sha256: sha256(expected) });
  });

  it("refuses a file too large for the page with the command's own error", async () => {
    const answer = await driver.invoke("drive_read", { root, relativePath: "huge.json" });
    assert.deepEqual(answer, { ok: false, error: { status: 0, code: "file", message: "The file is too large to open here." } });
    // The page is still answering.
    assert.equal((await driver.invoke("drive_read", { root, relativePath: "none.json" })).value, null);
  });

  it("serves no answer at an address the page was not given", async () => {
    const status = await driver.executeAsync(`const done = arguments[arguments.length - 1];
      fetch("app://localhost/.answers/" + "0".repeat(48)).then((response) => done(response.status), (error) => done(String(error)));`);
    assert.equal(status, 404);
  });

  it("gives each of two windows reading at once its own answer, and keeps nothing once taken", async () => {
    const main = driver.mainHandle;
    const { handle: second } = await driver.request("POST", driver.session("/window/new"), { type: "window" });
    await driver.switchTo(second);
    await driver.waitFor(() => driver.execute("return document.readyState === 'complete' && !!window.__QJ__"), { what: "the second page" });
    // Both reads are under way before either answer is looked at.
    const start = (relativePath) =>
      driver.execute(
        `window.__read = window.__QJ__.invoke("drive_read", { root: arguments[0], relativePath: arguments[1] })
           .then(async (text) => {
             const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(text));
             return [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, "0")).join("");
           }, (error) => ({ error }));`,
        [root, relativePath],
      );
    const finish = () => driver.executeAsync("window.__read.then(arguments[arguments.length - 1]);");
    await start("other.json");
    await driver.switchTo(main);
    await start("large.json");
    assert.equal(await finish(), sha256(text));
    await driver.switchTo(second);
    assert.equal(await finish(), sha256(other));
    await driver.waitFor(() => heldAnswers() === 0, { what: "the taken answers' memory to be released" });

    // A page that goes away before it takes its answer: the answer's memory
    // is released all the same, with the new page or once its time is up.
    await driver.execute(
      `window.__QJ__.invoke("drive_read", { root: arguments[0], relativePath: "large.json" }); location.reload();`,
      [root],
    );
    await delay(500);
    await driver.waitFor(() => heldAnswers() === 0, { timeout: 50_000, interval: 500, what: "the untaken answer to be released" });
    await driver.closeWindow();
    await driver.switchTo(main);
  });

  it("gives each of a case's two windows, which share a web process, its own answer", async () => {
    const openWindow = (command, args) => openWindowBy(driver, command, args);
    const caseWindow = await openWindow("open_case", { matterId: "answers", title: "Answers" });
    const itemWindow = await openWindow("open_item", { matterId: "answers", kind: "memo", id: "1", title: "Memo" });
    const start = (relativePath) =>
      driver.execute(
        `window.__read = window.__QJ__.invoke("drive_read", { root: arguments[0], relativePath: arguments[1] })
           .then(async (text) => [...new Uint8Array(await crypto.subtle.digest("SHA-256", new TextEncoder().encode(text)))].map((b) => b.toString(16).padStart(2, "0")).join(""),
             (error) => ({ error }));`,
        [root, relativePath],
      );
    const finish = () => driver.executeAsync("window.__read.then(arguments[arguments.length - 1]);");
    await driver.switchTo(caseWindow);
    await start("other.json");
    await driver.switchTo(itemWindow);
    await start("large.json");
    assert.equal(await finish(), sha256(text));
    await driver.switchTo(caseWindow);
    assert.equal(await finish(), sha256(other));
    for (const handle of [itemWindow, caseWindow]) {
      await driver.switchTo(handle);
      await driver.closeWindow().catch(() => {});
    }
    await driver.waitFor(async () => (await driver.windowHandles()).length === 1, { what: "the windows to close" });
    await driver.switchTo(driver.mainHandle);
  });
});
