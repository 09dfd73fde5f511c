// The composer's editor window in the real program against the stand-in, in
// one program start: a paper opened in its own window saves 1.2 s after the
// last key and bases the next save on the answer; a save refused as stale
// (409) or locked (423) shows its banner; closing right after typing sends
// the save first and the text is there on reopening; a filed paper is
// read-only and exports through the scripted save dialog; the firm-drive
// declaration held by the second attorney is read-only until he lets go, then
// editable with his text; its saves send a fingerprint and a word count only;
// a second copy that saved first makes this one's save a conflict, whose
// text is in the draft, written first, and shown on Reload; its Word
// file is made on this computer and read back by LibreOffice. Screenshots
// of the papers (boxed and stacked captions, signature, tracked changes,
// drifted citations, pleading paper) in both themes go to $QJ_SHOTS (default
// a temp folder).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { createHash } from "node:crypto";
import { existsSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { caseWalk, composerPage, elementOf, focusXWindow, gridRow, newWindowHandle, officeReading, openArea, pressKeys, screenshotBothThemes, shownPanel, signInAndOpenCase } from "./harness.mjs";
import { startWalk } from "./service.mjs";

const shots = process.env.QJ_SHOTS ?? join(tmpdir(), "qj-composer-editor");
const sha256 = (text) => createHash("sha256").update(text).digest("hex");
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const motion = { id: "doc_hfs_01", title: "Motion for partial summary judgment on Count II" };
const declaration = { id: "doc_hfs_02", title: "Declaration of Tom Keefe" };
const complaint = { id: "doc_hfs_04", title: "Complaint" };
const brief = { id: "doc_hfs_05", title: "Appellee’s brief on the warranty question" };
const shared = { id: "doc_hfs_06", title: "Declaration for the California action" };
const wordsOf = (node) =>
  typeof node.text === "string" ? node.text.split(/\s+/).filter(Boolean).length : (node.content ?? []).reduce((sum, child) => sum + wordsOf(child), 0);
const paragraphs = (texts) => ({
  type: "doc",
  content: texts.map((text, i) => ({ type: "paragraph", attrs: { blockId: `bkeefe${String(i).padStart(9, "0")}` }, content: [{ type: "text", text }] })),
});

describe("composer editor walk", () => {
  let started;
  let service;
  let driver;
  let scratch;
  let caseFolder;
  let caseWindow;
  let matterId;
  let walk;
  let lee;

  before(async () => {
    mkdirSync(shots, { recursive: true });
    started = await startWalk("composer-editor");
    ({ driver, service, scratch } = started);
    caseFolder = join(scratch, "Harrow case");
    mkdirSync(join(caseFolder, "Composer"), { recursive: true });
    // The declaration's draft as the second attorney left it in the case folder.
    writeFileSync(join(caseFolder, "Composer", `${declaration.id}.json`), JSON.stringify(paragraphs(["I am the maintenance supervisor of the Columbus terminal."])));
  });
  after(() => started?.stop());

  const composer = (suffix = "") => `/api/v1/matters/${encodeURIComponent(matterId)}/composer${suffix}`;
  const { api, notices, waitForNotice, statusText, waitForStatus, editable, paperText, paperXWindow, waitForEditor, closePaper } = composerPage(() => driver);
  // The second attorney's own calls, in a session of his.
  const asLee = async (method, path, body) => {
    const reply = await fetch(`${service.url}${path}`, {
      method,
      headers: { authorization: `Bearer ${lee}`, "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    const text = await reply.text();
    assert.ok(reply.ok, `${method} ${path}: ${reply.status} ${text}`);
    return JSON.parse(text);
  };
  const fault = (rule) => walk.control("POST", "/__control/faults", [rule]);
  const saves = async (documentId) =>
    (await service.log()).entries.filter((entry) => entry.method === "PUT" && entry.pathname === composer(`/${documentId}`));
  const bannerText = () => driver.execute(`return document.querySelector(".composer-banner")?.textContent ?? null`);
  const editor = () => elementOf(driver, `return document.querySelector(".composer-doc")`);
  const button = (name) =>
    driver.waitFor(
      () =>
        elementOf(
          driver,
          `return [...document.querySelectorAll("button, [role=menuitem]")].find((b) => !b.disabled && b.textContent.trim() === arguments[0]) ?? null`,
          [name],
        ),
      { what: `the button "${name}"` },
    );


  // Opens the paper in its own window from the case window and waits for its editor.
  async function openPaper({ id, title }, { editableAtOnce = false } = {}) {
    await driver.switchTo(caseWindow);
    const before = await driver.windowHandles();
    await driver.invoke("open_item", { matterId, kind: "document", id, title });
    const handle = await newWindowHandle(driver, before);
    await driver.switchTo(handle);
    await waitForEditor(title);
    if (editableAtOnce) await driver.waitFor(editable, { what: `"${title}" to become editable` });
    return handle;
  }


  it("opens a paper in its own window, saves 1.2 s after the last key and bases the next save on the answer", async () => {
    caseWindow = await signInAndOpenCase(driver, service.url);
    matterId = await driver.execute(`return document.querySelector("[data-testid=case-window]").dataset.matterId`);
    walk = caseWalk(driver, service, matterId);
    lee = (await walk.control("POST", "/__control/sign-in", { userId: "usr_lee" })).accessToken;
    // The case folder on this computer, chosen in a scripted dialog; the lock loop ten times faster.
    started.scriptDialogs(caseFolder);
    await driver.executeAsync(
      `const [matterId, done] = arguments;
       window.__QJ__.op("dialog", "open", { directory: true, multiple: false })
         .then((root) => window.__QJ__.invoke("drive_allow", { root }).then(() => localStorage.setItem("tb.drive." + matterId, root)))
         .then(() => done(), (error) => done(String(error)));`,
      [matterId],
    );
    await driver.execute(`localStorage.setItem("tb.test.composerScale", "10")`);

    const window = await openPaper(motion, { editableAtOnce: true });
    await driver.request("POST", driver.session("/window/rect"), { width: 1500, height: 960 });
    await waitForStatus("Editing — others read only");
    await screenshotBothThemes(driver, shots, "paper-motion-boxed");
    const before = (await saves(motion.id)).length;
    // The page notes when each key arrived: the driver answers a typing command only once the page has drawn it.
    await driver.execute(`window.__lastKeyAt = 0; document.addEventListener("keydown", () => { window.__lastKeyAt = Date.now(); }, true);`);
    await driver.type(await editor(), "Renewed motion ");
    await driver.waitFor(async () => (await saves(motion.id)).length > before, { what: "the save" });
    await sleep(2000);
    const first = (await saves(motion.id)).slice(before);
    assert.equal(first.length, 1, "one save for all the typing");
    const gap = Date.parse(first[0].at) - (await driver.execute(`return window.__lastKeyAt`));
    assert.ok(gap >= 1150 && gap < 4000, `saved ${gap} ms after the last key`);
    const firstBody = JSON.parse(first[0].bodyText);
    assert.equal(firstBody.baseVersionId, "7");
    assert.match(JSON.stringify(firstBody.content), /Renewed motion /);
    await waitForStatus("Saved ");

    await driver.type(await editor(), "now ");
    await driver.waitFor(async () => (await saves(motion.id)).length > before + 1, { what: "the second save" });
    const second = JSON.parse((await saves(motion.id)).at(-1).bodyText);
    assert.equal(second.baseVersionId, "8", "based on the version the first save answered");

    // Ctrl+Z typed on the keyboard reaches the menu's accelerator and the page alike: one step goes.
    await driver.type(await editor(), "Alpha ");
    await sleep(800);
    await driver.type(await editor(), "Beta ");
    await sleep(800);
    focusXWindow(paperXWindow(motion.title));
    pressKeys("ctrl+z");
    await driver.waitFor(async () => !(await paperText()).includes("Beta "), { what: "the undo" });
    await sleep(600);
    assert.match(await paperText(), /now Alpha /, "one step undone, not two");
    assert.ok(!(await notices()).some((text) => text.startsWith("Undid")), "no kit action undone");
    await closePaper(window, caseWindow);
  });

  it("shows a 409 under its banner, read-only, and a 423 with the holder's message", async () => {
    const window = await openPaper(motion, { editableAtOnce: true });
    await fault({ method: "PUT", path: "/api/v1/matters/*/composer/doc_hfs_01", status: 409, body: { error: { code: "stale", message: "Someone saved this document after you opened it." } } });
    await driver.type(await editor(), "Lost ");
    await driver.waitFor(async () => (await bannerText())?.includes("Another copy of this document saved first."), { what: "the conflict banner" });
    assert.equal(await editable(), false);
    assert.match(await paperText(), /Lost /, "the typed text stays on screen");
    await waitForStatus("Changed elsewhere");
    await driver.click(await button("Reload"));
    await driver.waitFor(async () => (await editable()) && !(await paperText()).includes("Lost "), { what: "the reloaded paper" });
    assert.match(await paperText(), /Renewed motion now /);

    await fault({ method: "PUT", path: "/api/v1/matters/*/composer/doc_hfs_01", status: 423, body: { error: { code: "locked", message: "Jordan Lee is editing this document until 10:30 UTC." } } });
    // The lock's next check, seconds later with the timers scaled, makes the
    // paper editable again: the read-only state is caught in the page while
    // the banner shows, not read afterwards.
    await driver.execute(`window.__lockBanner = false;
      new MutationObserver((_, observer) => {
        if (!document.querySelector(".composer-banner")?.textContent.includes("Jordan Lee is editing this document until 10:30 UTC.")) return;
        if (document.querySelector(".composer-doc")?.getAttribute("contenteditable") === "true") return;
        if (!document.querySelector("[data-testid=composer-read-only]")) return;
        observer.disconnect();
        window.__lockBanner = true;
      }).observe(document.body, { childList: true, subtree: true, characterData: true, attributes: true });`);
    await driver.type(await editor(), "Held ");
    await driver.waitFor(() => driver.execute(`return window.__lockBanner`), { what: "the lock banner over a read-only paper" });
    // The lock is still this user's: the next answer lets the paper be edited, and the next flush saves it.
    await driver.waitFor(editable, { timeout: 10000, what: "the lock to come back" });
    await closePaper(window, caseWindow);
    const stored = await api("GET", composer(`/${motion.id}`));
    assert.match(JSON.stringify(stored.content), /Held /);
  });

  it("sends the save before a window closed right after typing, and the text is there on reopening", async () => {
    const window = await openPaper(motion, { editableAtOnce: true });
    const before = (await saves(motion.id)).length;
    await driver.type(await editor(), "Closing ");
    await closePaper(window, caseWindow);
    const after = (await saves(motion.id)).slice(before);
    assert.equal(after.length, 1);
    assert.equal(after[0].status, 200);
    const again = await openPaper(motion);
    assert.match(await paperText(), /Closing /);
    await closePaper(again, caseWindow);
  });

  it("opens a filed paper read-only without a lock and exports it through the scripted save dialog", async () => {
    const seq = (await service.log()).entries.at(-1).seq;
    const window = await openPaper(complaint);
    await waitForStatus("Filed · read only");
    assert.equal(await editable(), false);
    const pdf = join(scratch, "Complaint.pdf");
    started.scriptDialogs(pdf);
    await driver.click(await button("Export"));
    const items = await driver.waitFor(
      () => driver.execute(`const items = [...document.querySelectorAll("[role=menu] [role=menuitem]")].map((m) => m.textContent.trim()); return items.length ? items : null`),
      { what: "the export menu" },
    );
    assert.deepEqual(items, ["Word (.docx)", "Word, Changes Accepted", "PDF", "Filing Package (.zip)"]);
    await driver.click(await button("PDF"));
    await waitForNotice("Exported PDF");
    assert.equal(readFileSync(pdf).subarray(0, 5).toString(), "%PDF-");

    const zip = join(scratch, "Complaint.zip");
    started.scriptDialogs(zip);
    await driver.click(await button("Export"));
    await driver.click(await button("Filing Package (.zip)"));
    await waitForNotice("Saved filing package");
    assert.equal(readFileSync(zip).subarray(0, 2).toString(), "PK");
    const entries = (await service.log()).entries.filter((entry) => entry.seq > seq);
    assert.ok(!entries.some((entry) => entry.pathname === composer(`/${complaint.id}/lock`)), "a filed paper takes no lock");
    await closePaper(window, caseWindow);
  });

  it("shows the second attorney's lock read-only, then hands the paper over editable with his text", async () => {
    const window = await openPaper(declaration);
    await waitForStatus("Jordan Lee is editing");
    assert.equal(await editable(), false);
    // He saves his last words into the draft and lets go.
    const theirs = JSON.stringify(paragraphs(["I am the maintenance supervisor of the Columbus terminal.", "I removed the seized bearing myself."]));
    writeFileSync(join(caseFolder, "Composer", `${declaration.id}.json`), theirs);
    const meta = await asLee("GET", composer(`/${declaration.id}`));
    await asLee("PUT", composer(`/${declaration.id}`), { baseVersionId: String(meta.meta.revision), location: "FIRM_DRIVE", contentSha256: sha256(theirs), words: 15 });
    await asLee("DELETE", composer(`/${declaration.id}/lock`), {});
    await driver.waitFor(async () => (await editable()) && (await paperText()).includes("I removed the seized bearing myself."), {
      timeout: 15000,
      what: "the paper handed over with his text",
    });
    await waitForStatus("Editing — others read only");

    // A firm-drive save sends the fingerprint of the draft it wrote and the word count, never the text.
    const before = (await saves(declaration.id)).length;
    await driver.type(await editor(), "Sworn ");
    await driver.waitFor(async () => (await saves(declaration.id)).length > before, { what: "the firm-drive save" });
    const body = JSON.parse((await saves(declaration.id)).at(-1).bodyText);
    assert.deepEqual(Object.keys(body).sort(), ["baseVersionId", "contentSha256", "location", "words"]);
    const draft = readFileSync(join(caseFolder, "Composer", `${declaration.id}.json`), "utf8");
    assert.match(draft, /Sworn /);
    assert.equal(body.contentSha256, sha256(draft));
    assert.equal(body.location, "FIRM_DRIVE");
    assert.equal(body.words, wordsOf(JSON.parse(draft)));

    // Another copy on this computer saves first: this one is refused. Its text went to the draft before the
    // service was asked, so nothing typed here is lost, and Reload shows the draft.
    await driver.switchTo(caseWindow);
    const current = await api("GET", composer(`/${declaration.id}`));
    const winner = paragraphs(["The winning copy of the declaration."]);
    const saved = await driver.executeAsync(
      `const [matterId, documentId, base, content, done] = arguments;
       const hooks = window.__qjComposer;
       hooks.rememberDraftPath(documentId, "Composer/" + documentId + ".json");
       hooks.saveDocument(matterId, documentId, base, content).then((reply) => done(reply.versionId), (error) => done(JSON.stringify(error)));`,
      [matterId, declaration.id, String(current.meta.revision), winner],
    );
    assert.equal(saved, String(current.meta.revision + 1));
    await driver.switchTo(window);
    await driver.type(await editor(), "Mine ");
    await driver.waitFor(async () => (await bannerText())?.includes("Another copy of this document saved first."), { what: "the conflict banner" });
    assert.match(readFileSync(join(caseFolder, "Composer", `${declaration.id}.json`), "utf8"), /Mine /, "the refused save's text is in the draft");
    await driver.click(await button("Reload"));
    await driver.waitFor(async () => (await editable()) && /Mine /.test(await paperText()), { what: "the draft's text after Reload" });
    await closePaper(window, caseWindow);
  });

  it("exports the firm-drive declaration as Word made on this computer, read back by LibreOffice", async () => {
    const window = await openPaper(declaration, { editableAtOnce: true });
    await driver.click(await button("Export"));
    const items = await driver.waitFor(
      () => driver.execute(`const items = [...document.querySelectorAll("[role=menu] [role=menuitem]")].map((m) => m.textContent.trim()); return items.length ? items : null`),
      { what: "the export menu" },
    );
    assert.deepEqual(items, ["Word (.docx)"]);
    const dest = join(scratch, "Declaration of Tom Keefe.docx");
    started.scriptDialogs(dest);
    await driver.click(await button("Word (.docx)"));
    await waitForNotice("Exported Word");
    // The service never saw the text: no export request went to it.
    assert.ok(!(await service.log()).entries.some((entry) => entry.pathname.startsWith(composer(`/${declaration.id}/export`))));
    const xml = execFileSync("unzip", ["-p", dest, "word/document.xml"], { encoding: "utf8" });
    assert.match(xml, /I removed the seized bearing myself\./);
    const flat = officeReading(dest, scratch);
    assert.match(flat, /I removed the seized bearing myself\./);
    assert.match(flat, /<dc:title>Declaration of Tom Keefe<\/dc:title>/);
    await closePaper(window, caseWindow);
  });

  it("opens a paper as a case-window tab and in the quick look", async () => {
    await driver.switchTo(caseWindow);
    await openArea(driver, "Work", "Composer");
    const drawn = (scope) =>
      driver.execute(
        `const paper = document.querySelector(arguments[0])?.querySelector(".composer-doc");
         return paper && {
           editable: paper.getAttribute("contenteditable") === "true",
           cites: [...paper.querySelectorAll(".composer-cite, .composer-authority")].filter((cite) => cite.textContent.trim() !== "").length,
           notes: [...paper.querySelectorAll(".composer-footnote")].map((note) => note.textContent),
         };`,
        [scope],
      );
    // The row menu's Open in Tab: the paper in the case window, editable, its citations and notes drawn.
    const row = await gridRow(driver, motion.title, shownPanel);
    await driver.click(row);
    await driver.execute(
      `const box = arguments[0].getBoundingClientRect();
       arguments[0].dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: box.left + 40, clientY: box.top + 8 }));`,
      [{ "element-6066-11e4-a52e-4f735466cecf": row }],
    );
    await driver.click(
      await driver.waitFor(() => elementOf(driver, `return [...document.querySelectorAll("[role=menu] [role=menuitem]")].find((m) => m.textContent.trim() === "Open in Tab") ?? null`), {
        what: "Open in Tab",
      }),
    );
    const tab = await driver.waitFor(async () => {
      const shown = await drawn(shownPanel);
      return shown?.editable && shown.cites > 0 ? shown : null;
    }, { what: "the paper in its tab, editable" });
    assert.ok(tab.cites >= 5, `${tab.cites} citations drawn`);
    assert.deepEqual(tab.notes, ["1", "2"]);
    assert.match(await driver.execute(`return document.querySelector(arguments[0]).textContent`, [shownPanel]), /Open in New Window/);
    await driver.click(await elementOf(driver, `return document.querySelector("[aria-label='Close ${motion.title}']")`));
    await driver.waitFor(async () => (await drawn(shownPanel)) === null, { what: "the tab to close" });

    // Space on a row: the quick look shows the paper read-only and takes no lock.
    const locks = async () => (await service.log()).entries.filter((entry) => entry.pathname === composer(`/${brief.id}/lock`)).length;
    const locksBefore = await locks();
    await driver.click(await gridRow(driver, brief.title, shownPanel));
    await driver.execute(`document.activeElement.dispatchEvent(new KeyboardEvent("keydown", { key: " ", bubbles: true, cancelable: true }))`);
    const look = await driver.waitFor(async () => {
      const shown = await drawn(".ql");
      return shown?.cites > 0 ? shown : null;
    }, { what: "the paper in the quick look" });
    assert.equal(look.editable, false);
    await sleep(1000);
    assert.equal(await locks(), locksBefore, "no lock taken for a quick look");
    await driver.click(await elementOf(driver, `return document.querySelector(".ql [aria-label=Close]")`));
    await driver.waitFor(async () => (await drawn(".ql")) === null, { what: "the quick look to close" });
  });

  it("lays out the papers in their courts' formats", async () => {
    const boxed = await openPaper(brief);
    await driver.request("POST", driver.session("/window/rect"), { width: 1500, height: 960 });
    await screenshotBothThemes(driver, shots, "paper-brief-stacked");
    await closePaper(boxed, caseWindow);
    const pleading = await openPaper(shared);
    await driver.request("POST", driver.session("/window/rect"), { width: 1500, height: 960 });
    await waitForStatus("Read only");
    assert.equal(await editable(), false);
    assert.ok(await driver.execute(`return document.querySelectorAll(".composer-pleading-lines span").length >= 28`));
    await screenshotBothThemes(driver, shots, "paper-pleading");
    await closePaper(pleading, caseWindow);
    assert.ok(existsSync(join(shots, "paper-pleading-dark.png")));
    assert.deepEqual(await walk.breaches(), []);
  });
});
