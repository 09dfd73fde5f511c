// The case-folder commands in the real program, through the bridge: a folder
// and a file picked in the (scripted) dialogs become usable, the folder is
// saved as a case folder and is usable again after a restart, and the page
// reads, writes, adds, fingerprints and extracts text inside it.
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, readdirSync, realpathSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { launch } from "./harness.mjs";
import { makeProfile } from "./signin.mjs";

const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

// A one-page PDF with `text` in Helvetica, its cross-reference offsets computed as written.
function tinyPdf(text) {
  const content = `BT /F1 24 Tf 72 700 Td (${text}) Tj ET`;
  const objects = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [4 0 R] /Count 1 >>",
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents 5 0 R /Resources << /Font << /F1 3 0 R >> >> >>",
    `<< /Length ${content.length} >>\nstream\n${content}\nendstream`,
  ];
  let pdf = "%PDF-1.4\n";
  const offsets = objects.map((object, index) => {
    const offset = pdf.length;
    pdf += `${index + 1} 0 obj\n${object}\nendobj\n`;
    return offset;
  });
  const xref = pdf.length;
  pdf += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) pdf += `${String(offset).padStart(10, "0")} 00000 n \n`;
  pdf += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return pdf;
}

describe("case folder through the bridge", () => {
  let folder;
  let root;
  let answers;
  let profile;
  let driver;
  const memo = "Café witness statement — Harrow v. Calder\nsecond line\n";

  before(async () => {
    // Canonical, so the paths the program answers compare as written.
    folder = realpathSync(mkdtempSync(join(tmpdir(), "qj-drive-e2e-")));
    root = join(folder, "Harrow v. Calder");
    mkdirSync(join(root, "Correspondence"), { recursive: true });
    mkdirSync(join(root, ".cache"), { recursive: true });
    writeFileSync(join(root, "Correspondence", "memo.txt"), memo);
    writeFileSync(join(root, "Brief.pdf"), tinyPdf("Bearing hardness deviation"));
    writeFileSync(join(root, ".cache", "skipped.bin"), Buffer.alloc(1000));
    writeFileSync(join(folder, "outside.txt"), "not in the case folder");
    writeFileSync(join(folder, "exhibit.csv"), "date,amount\n2021-03-02,1200\n");
    answers = join(folder, "dialog-answers.json");
    writeFileSync(answers, "[]");
    profile = makeProfile();
    driver = await launch({ env: { ...profile.env, QJ_TEST_DIALOG_ANSWERS: answers } });
  });
  after(async () => {
    await driver?.stop();
    await profile?.remove();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  const pick = (answer, options) => {
    writeFileSync(answers, JSON.stringify([answer]));
    return driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__QJ__.op("dialog", "open", arguments[0]).then(
         (value) => done({ ok: true, value }), (error) => done({ ok: false, error }));`,
      [options],
    );
  };
  const value = async (command, args) => {
    const answer = await driver.invoke(command, args);
    assert.equal(answer.ok, true, `${command}: ${JSON.stringify(answer)}`);
    return answer.value;
  };
  const errorCode = async (command, args) => {
    const answer = await driver.invoke(command, args);
    assert.equal(answer.ok, false, `${command} should fail: ${JSON.stringify(answer)}`);
    return answer.error.code;
  };

  it("uses a folder only once it is chosen, and saves it as a case folder", async () => {
    assert.equal(await errorCode("drive_status", { root }), "not_chosen");
    assert.deepEqual(await pick(root, { directory: true, multiple: false }), { ok: true, value: root });
    assert.deepEqual(await value("drive_status", { root }), {
      online: true,
      writable: true,
      files: 2,
      bytes: Buffer.byteLength(memo) + readFileSync(join(root, "Brief.pdf")).length,
    });
    assert.ok(!existsSync(join(root, ".quorva-jyx-write-check")), "the write probe is removed");

    assert.equal(await value("drive_allow", { root }), null);
    assert.equal(await value("drive_allow", { root }), null);
    const saved = join(profile.env.XDG_DATA_HOME, "com.quorvajyx.desktop", "case-folders.json");
    assert.deepEqual(JSON.parse(readFileSync(saved, "utf8")), [root], "saved once");
  });

  it("reads, writes, locates, fingerprints and extracts text inside the folder", async () => {
    const memoPath = "Correspondence/memo.txt";
    assert.equal(await value("drive_read", { root, relativePath: memoPath }), memo);
    assert.equal(await value("drive_read", { root, relativePath: "Correspondence/none.txt" }), null);
    assert.equal(await value("drive_text", { root, relativePath: memoPath }), memo);
    assert.deepEqual(await value("drive_text", { root, relativePath: memoPath, details: true }), { text: memo, truncated: false });
    assert.equal(await value("drive_path", { root, relativePath: memoPath }), join(root, "Correspondence", "memo.txt"));
    assert.equal(
      await value("drive_fingerprint", { root, relativePath: memoPath }),
      sha256(readFileSync(join(root, "Correspondence", "memo.txt"))),
    );

    // The PDF helper is found beside the installed program.
    const pdfText = await value("drive_text", { root, relativePath: "Brief.pdf" });
    assert.match(pdfText, /Bearing hardness deviation/);

    const draft = JSON.stringify({ title: "Motion to compel", body: "Señor Calder’s reply" });
    assert.equal(await value("drive_write", { root, relativePath: "Drafts/motion.json", text: draft }), null);
    assert.equal(readFileSync(join(root, "Drafts", "motion.json"), "utf8"), draft);
    assert.equal(await value("drive_read", { root, relativePath: "Drafts/motion.json" }), draft);
    const rewritten = draft.replace("compel", "dismiss");
    assert.equal(await value("drive_write", { root, relativePath: "Drafts/motion.json", text: rewritten }), null);
    assert.equal(await value("drive_read", { root, relativePath: "Drafts/motion.json" }), rewritten);
    assert.deepEqual(readdirSync(join(root, "Drafts")), ["motion.json"], "no partial file is left behind");

    for (const relativePath of ["../outside.txt", "Drafts/../../outside.txt"])
      assert.equal(await errorCode("drive_read", { root, relativePath }), "bad_path", relativePath);
    assert.equal(await errorCode("drive_read", { root: folder, relativePath: "outside.txt" }), "not_chosen");
    assert.equal(await errorCode("drive_path", { root, relativePath: "Correspondence/none.txt" }), "missing");
  });

  it("adds a picked file under a free name", async () => {
    const exhibit = join(folder, "exhibit.csv");
    const bytes = readFileSync(exhibit);
    assert.equal(await errorCode("drive_add", { root, subfolder: "Exhibits", file: exhibit }), "not_chosen");
    assert.deepEqual(await pick(exhibit, { multiple: false }), { ok: true, value: exhibit });
    const expected = (filename) => ({
      relativePath: `Exhibits/${filename}`,
      filename,
      size: bytes.length,
      sha256: sha256(bytes),
      inPlace: false,
    });
    assert.deepEqual(await value("drive_add", { root, subfolder: "Exhibits", file: exhibit }), expected("exhibit.csv"));
    assert.deepEqual(await value("drive_add", { root, subfolder: "Exhibits", file: exhibit }), expected("exhibit (2).csv"));
    assert.deepEqual(readFileSync(join(root, "Exhibits", "exhibit (2).csv")), bytes);
    assert.equal(
      await value("drive_fingerprint", { root, relativePath: "Exhibits/exhibit (2).csv" }),
      sha256(bytes),
    );
    // A file already inside the folder is taken where it is.
    const inside = join(root, "Correspondence", "memo.txt");
    assert.deepEqual(await value("drive_add", { root, subfolder: "Exhibits", file: inside }), {
      relativePath: "Correspondence/memo.txt",
      filename: "memo.txt",
      size: Buffer.byteLength(memo),
      sha256: sha256(memo),
      inPlace: true,
    });
  });

  it("keeps the saved case folder usable after a restart, but not what was only picked", async () => {
    await driver.stop();
    driver = await launch({ env: { ...profile.env, QJ_TEST_DIALOG_ANSWERS: answers } });
    assert.match(await value("drive_read", { root, relativePath: "Drafts/motion.json" }), /dismiss/);
    assert.equal((await value("drive_status", { root })).online, true);
    const exhibit = join(folder, "exhibit.csv");
    assert.equal(await errorCode("drive_add", { root, subfolder: "Exhibits", file: exhibit }), "not_chosen");
  });
});
