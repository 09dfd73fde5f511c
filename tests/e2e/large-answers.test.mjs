// Large answers through the real bridge: a case-folder file of megabytes, in
// characters of every UTF-8 length, reaches the page whole and unchanged,
// however the shell hands it over; an answer read once cannot be read again;
// a file too large for the page is refused with the command's own error.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { closeSync, mkdirSync, mkdtempSync, openSync, realpathSync, rmSync, ftruncateSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { launch } from "./harness.mjs";

describe("large answers through the bridge", () => {
  let folder;
  let root;
  let driver;
  // 1-, 2-, 3- and 4-byte characters, about 5 MiB, an odd number of bytes.
  const text = "a é € 𝄞 Calder’s reply\n".repeat(190_000) + "é";

  before(async () => {
    folder = realpathSync(mkdtempSync(join(tmpdir(), "qj-large-e2e-")));
    root = join(folder, "case");
    mkdirSync(root);
    writeFileSync(join(root, "large.json"), text);
    writeFileSync(join(root, "large.txt"), text);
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
});
