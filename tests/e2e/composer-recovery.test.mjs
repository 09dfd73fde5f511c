// Nothing typed into a paper is lost, in the real program against the
// stand-in: a save whose reply is cut after the service took it is confirmed
// and adopted, not reported as a conflict; text typed while the service
// answers 503 stays on this computer when File › Sign Out closes the paper's
// window, and is offered back, restored and saved when the paper is opened
// again after signing in; text typed while the service holds a save is kept
// on this computer within a second, and offered back whole when the program
// is killed before that save is answered; the Footnote button asks for the
// note's text in a new paper.
// Screenshots go to $QJ_SHOTS (default a temp folder).
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readdirSync, statSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { buttonNamed, caseWalk, composerPage, elementOf, focusXWindow, newWindowHandle, programPids, signInAndOpenCase, xWindowNamed } from "./harness.mjs";
import { startWalk } from "./service.mjs";

const shots = process.env.QJ_SHOTS ?? join(tmpdir(), "qj-composer-recovery");
const motion = { id: "doc_hfs_01", title: "Motion for partial summary judgment on Count II" };

describe("composer recovery walk", () => {
  let started;
  let service;
  let driver;
  let caseWindow;
  let matterId;
  let walk;

  before(async () => {
    mkdirSync(shots, { recursive: true });
    // The usual umask: what the program keeps must be private all the same.
    process.umask(0o022);
    started = await startWalk("composer-recovery");
    ({ driver, service } = started);
  });
  after(() => started?.stop());

  const composer = (suffix = "") => `/api/v1/matters/${encodeURIComponent(matterId)}/composer${suffix}`;
  const { api, statusText, waitForStatus, editable, paperText, waitForEditor, closePaper } = composerPage(() => driver);
  const fault = (rules) => walk.control("POST", "/__control/faults", rules);
  const clearFaults = () => walk.control("DELETE", "/__control/faults");
  const saves = async () => (await service.log()).entries.filter((entry) => entry.method === "PUT" && entry.pathname === composer(`/${motion.id}`));
  const editor = () => elementOf(driver, `return document.querySelector(".composer-doc")`);
  const bannerTexts = () => driver.execute(`return [...document.querySelectorAll(".composer-banner")].map((b) => b.textContent)`);
  const storedText = async () => JSON.stringify((await api("GET", composer(`/${motion.id}`))).content);
  const kept = () =>
    driver.execute(`return Object.keys(localStorage).filter((key) => key.startsWith("quorva.recovery.")).map((key) => localStorage.getItem(key)).join("")`);

  // From the list of cases, the first case's window.
  async function openFirstCase() {
    const handles = await driver.windowHandles();
    await driver.type(await buttonNamed(driver, "Open", "[data-testid=cases-list]"), "\uE007");
    caseWindow = await newWindowHandle(driver, handles);
    await driver.switchTo(caseWindow);
    await driver.waitFor(() => driver.execute(`return !!document.querySelector("[data-testid=case-window] .sect-panel .nav-item")`), { what: "the case window" });
  }

  async function openPaper() {
    await driver.switchTo(caseWindow);
    const before = await driver.windowHandles();
    await driver.invoke("open_item", { matterId, kind: "document", id: motion.id, title: motion.title });
    const handle = await newWindowHandle(driver, before);
    await driver.switchTo(handle);
    await waitForEditor(motion.title);
    await driver.waitFor(editable, { what: "the paper to become editable" });
    return handle;
  }

  it("adopts a save whose reply was cut after the service took it instead of calling it a conflict", async () => {
    caseWindow = await signInAndOpenCase(driver, service.url);
    matterId = await driver.execute(`return document.querySelector("[data-testid=case-window]").dataset.matterId`);
    walk = caseWalk(driver, service, matterId);
    await openPaper();
    await waitForStatus("Editing — others read only");
    const before = (await saves()).length;
    // The service commits the save, then the connection is cut before its reply.
    await fault([{ method: "PUT", path: "/api/v1/matters/*/composer/doc_hfs_01", cutBeforeHeaders: true, afterHandling: true, times: 1 }]);
    await driver.type(await editor(), "Lost reply ");
    await driver.waitFor(async () => (await saves()).length > before, { what: "the save whose reply is cut" });
    assert.match(await storedText(), /Lost reply /, "the service took the first save");
    // The retry is refused as stale; the service's copy is ours, so it is adopted.
    await driver.waitFor(async () => (await saves()).length > before + 1, { timeout: 15000, what: "the retried save" });
    await waitForStatus("Saved ", 15000);
    assert.ok(!(await bannerTexts()).some((text) => text.includes("Another copy")), "no conflict banner");
    assert.ok(await editable(), "still editable");
    await driver.type(await editor(), "after ");
    await driver.waitFor(async () => /Lost reply after /.test(await storedText()), { timeout: 15000, what: "the next save on the adopted revision" });
    await clearFaults();
  });

  it("the Footnote button asks for the note's text in a new paper", async () => {
    // A new paper tracks no changes and holds no citation yet: nothing else has drawn a note or citation before the note comes.
    const made = await api("POST", composer(), { templateKey: "motion", title: "Motion to compel", formatKey: "federal" });
    const paperWindow = await driver.windowHandle();
    await driver.switchTo(caseWindow);
    const before = await driver.windowHandles();
    await driver.invoke("open_item", { matterId, kind: "document", id: made.id, title: made.title });
    const handle = await newWindowHandle(driver, before);
    await driver.switchTo(handle);
    await waitForEditor(made.title);
    await driver.waitFor(editable, { what: "the new paper to become editable" });
    await driver.click(await buttonNamed(driver, "Footnote"));
    const area = await driver.waitFor(() => elementOf(driver, `return document.querySelector("textarea[placeholder='Footnote text']")`), { what: "the footnote's text sheet" });
    writeFileSync(join(shots, "footnote-sheet.png"), Buffer.from(await driver.screenshot(), "base64"));
    await driver.type(area, "See the dispatch log.");
    await driver.click(await buttonNamed(driver, "Save footnote"));
    await driver.waitFor(async () => /See the dispatch log\./.test(JSON.stringify((await api("GET", composer(`/${made.id}`))).content)), { timeout: 15000, what: "the note's text saved" });
    await closePaper(handle, paperWindow);
  });

  it("keeps text typed while the service holds a save on this computer within a second", async () => {
    await fault([{ method: "PUT", path: "/api/v1/matters/*/composer/doc_hfs_01", delayMs: 8000, times: 1 }]);
    const before = (await saves()).length;
    await driver.type(await editor(), "Held save. ");
    await driver.waitFor(async () => (await saves()).length > before, { what: "the save the service holds" });
    await driver.type(await editor(), "Typed while it was held.");
    // The save is still held: only the copy on this computer can have the later sentence.
    await driver.waitFor(async () => (await kept()).includes("Typed while it was held."), { timeout: 3000, what: "the copy to follow the text" });
    assert.doesNotMatch(await storedText(), /Typed while it was held/);
    await driver.waitFor(async () => /Typed while it was held\./.test(await storedText()), { timeout: 30000, what: "the later text saved once the held save landed" });
    await driver.waitFor(async () => !(await kept()).includes("Typed while it was held."), { timeout: 10000, what: "the copy dropped once all is saved" });
    await clearFaults();
  });

  it("keeps what a 503 kept from the service through File › Sign Out, and offers it back after signing in again", async () => {
    await fault([{ method: "PUT", path: "/api/v1/matters/*/composer/doc_hfs_01", status: 503, times: 0 }]);
    const before = (await saves()).length;
    await driver.type(await editor(), "Typed while the service was down. ");
    await driver.waitFor(async () => (await saves()).length > before, { what: "the refused save" });
    await driver.waitFor(async () => (await statusText()).includes("Not saved"), { what: "the failed save's state" });
    const paperWindow = await driver.windowHandle();

    // File › Sign Out in the case window: the paper's window is asked to close first.
    // The menu acts in the focused window: the case window is given the focus first.
    await driver.switchTo(caseWindow);
    const title = await driver.executeAsync(`const done = arguments[0]; window.__QJ__.op("window", "title").then(done, () => done(""))`);
    focusXWindow(xWindowNamed("^" + title.replace(/[.*+?^${}()|[\]\\]/g, "\\$&") + "$"), { pointer: [40, 300] });
    await driver.waitFor(() => driver.execute("return document.hasFocus()"), { what: "the case window to have the focus" });
    await driver.execute(`window.__QJ__.emit("menu", "file.sign_out").catch(() => {})`);
    await driver.switchTo(driver.mainHandle);
    await driver.waitFor(async () => {
      const handles = await driver.windowHandles();
      return !handles.includes(paperWindow) && !handles.includes(caseWindow);
    }, { timeout: 20000, what: "the paper's and the case's windows to close" });
    await driver.waitFor(() => driver.execute(`return document.querySelector("[data-testid=launcher]")?.dataset.state === "signin"`), { what: "the sign-in screen" });

    await clearFaults();
    await driver.click(await buttonNamed(driver, "Sign in with your browser"));
    await driver.waitFor(() => driver.execute(`return !!document.querySelector("[data-testid=case-row]")`), { what: "the case rows" });
    await openFirstCase();
    await openPaper();
    await driver.waitFor(() => elementOf(driver, `return document.querySelector("[data-testid=composer-recovery]")`), { what: "the offer of the kept text" });
    assert.match(await driver.execute(`return document.querySelector("[data-testid=composer-recovery]").textContent`), /never reached the service/);
    assert.doesNotMatch(await paperText(), /Typed while the service was down/);
    assert.doesNotMatch(await storedText(), /Typed while the service was down/, "the service never had it");
    writeFileSync(join(shots, "recovery-offer.png"), Buffer.from(await driver.screenshot(), "base64"));
    await driver.click(await buttonNamed(driver, "Restore"));
    await driver.waitFor(async () => /Typed while the service was down/.test(await paperText()), { what: "the kept text in the paper" });
    await driver.waitFor(async () => /Typed while the service was down/.test(await storedText()), { timeout: 15000, what: "the kept text saved" });
    assert.equal(await driver.execute(`return Object.keys(localStorage).filter((key) => key.startsWith("quorva.recovery.")).length`), 0, "the copy goes once saved");
  });
  it("offers the whole text after the program is killed while the service holds a save, what was typed after it went too", async () => {
    await fault([{ method: "PUT", path: "/api/v1/matters/*/composer/doc_hfs_01", hang: true, times: 1 }]);
    const before = (await saves()).length;
    await driver.type(await editor(), "Sent before the crash. ");
    await driver.waitFor(async () => (await saves()).length > before, { what: "the save the service holds" });
    await driver.type(await editor(), "Typed after it went.");
    await driver.waitFor(async () => (await kept()).includes("Typed after it went."), { timeout: 3000, what: "the copy to follow the text" });
    for (const pid of programPids()) process.kill(pid, "SIGKILL");

    driver = await started.relaunch();
    const state = await driver.waitFor(
      () => driver.execute(`const s = document.querySelector("[data-testid=launcher]")?.dataset.state; return s === "signin" || s === "cases" ? s : null`),
      { what: "the launcher" },
    );
    if (state === "signin") caseWindow = await signInAndOpenCase(driver, service.url);
    else await openFirstCase();
    await openPaper();
    await driver.waitFor(() => elementOf(driver, `return document.querySelector("[data-testid=composer-recovery]")`), { what: "the offer of the kept text" });
    await driver.click(await buttonNamed(driver, "Restore"));
    await driver.waitFor(async () => /Sent before the crash\. Typed after it went\./.test(await paperText()), { what: "the whole kept text in the paper" });
    await driver.waitFor(async () => /Sent before the crash\. Typed after it went\./.test(await storedText()), { timeout: 15000, what: "the whole text saved" });
  });

  it("keeps everything it wrote under the profile's folders private to the user", () => {
    const { XDG_DATA_HOME, XDG_CACHE_HOME, XDG_CONFIG_HOME } = started.profile.env;
    // What the walk's profile itself holds: the test browser and its settings.
    const walkOwn = new Set([join(XDG_DATA_HOME, "applications"), join(XDG_CONFIG_HOME, "mimeapps.list")]);
    const open = [];
    let seen = 0;
    const visit = (path) => {
      for (const entry of readdirSync(path, { withFileTypes: true })) {
        const full = join(path, entry.name);
        if (walkOwn.has(full) || entry.isSymbolicLink()) continue;
        seen += 1;
        if ((statSync(full).mode & 0o077) !== 0) open.push(`${full} ${(statSync(full).mode & 0o777).toString(8)}`);
        if (entry.isDirectory()) visit(full);
      }
    };
    for (const folder of [XDG_DATA_HOME, XDG_CACHE_HOME, XDG_CONFIG_HOME]) if (existsSync(folder)) visit(folder);
    assert.ok(seen > 3, `the program wrote its profile (${seen} entries)`);
    assert.deepEqual(open, []);
  });
});
