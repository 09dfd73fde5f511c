// The composer's document list in the real program against the stand-in, in
// one program start: the case's documents with another attorney's lock, a
// status change taken back from the Edit menu, New Document on the service and
// on the firm drive (its draft written into a case folder chosen in a scripted
// dialog), a window that holds its close until a slow pending save reached
// the service, and the idle lock, which signs out only after such a save.
// Screenshots of the list, the inspector and the dialog in both themes go to
// $QJ_SHOTS (default a temp folder).
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { caseWalk, composerPage, gridRow, newWindowHandle, openArea, pageLookups, screenshotBothThemes, shownPanel, signInAndOpenCase } from "./harness.mjs";
import { startWalk } from "./service.mjs";

const shots = process.env.QJ_SHOTS ?? join(tmpdir(), "qj-composer");
const elementKey = "element-6066-11e4-a52e-4f735466cecf";
const demoTitles = ["Motion for partial summary judgment on Count II", "Declaration of Tom Keefe", "Harrow's second set of interrogatories", "Complaint"];

describe("composer walk", () => {
  let started;
  let service;
  let driver;
  let caseFolder;
  let caseWindow;
  let matterId;
  let walk;
  let draftWindow;

  before(async () => {
    mkdirSync(shots, { recursive: true });
    started = await startWalk("composer");
    ({ service, driver } = started);
    caseFolder = join(started.scratch, "Harrow case");
    mkdirSync(caseFolder);
  });
  after(async () => {
    await started?.stop();
  });

  const { waitForElement, press } = pageLookups(() => driver);
  const { closePaper } = composerPage(() => driver);
  const panel = `document.querySelector("${shownPanel}")`;
  const dialog = `document.querySelector("[role=dialog]")`;
  const api = async (method, path, body) => {
    const reply = await driver.invoke("api_request", { method, path, ...(body === undefined ? {} : { body }) });
    assert.equal(reply.ok, true, JSON.stringify(reply));
    return reply.value;
  };
  const composer = (suffix = "") => `/api/v1/matters/${encodeURIComponent(matterId)}/composer${suffix}`;
  const documents = async () => (await api("GET", composer())).items;
  const byTitle = async (title) => (await documents()).find((document) => document.title === title);
  const notices = () => driver.execute(`return [...document.querySelectorAll("[data-testid=notices] .notice .t")].map((t) => t.textContent)`);
  const waitForNotice = (text) => driver.waitFor(async () => (await notices()).find((shown) => shown === text), { what: `the notice "${text}"` });
  const openRowMenu = (rowId) =>
    driver.execute(
      `const box = arguments[0].getBoundingClientRect();
       arguments[0].dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: box.left + 40, clientY: box.top + 8 }));`,
      [{ [elementKey]: rowId }],
    );
  const menuItems = () =>
    driver.waitFor(
      () =>
        driver.execute(`const items = [...document.querySelectorAll("[role=menu] [role=menuitem]")];
          return items.length ? items.map((m) => ({ label: m.textContent.trim(), disabled: m.getAttribute("aria-disabled") === "true" })) : null`),
      { what: "the row menu" },
    );
  const chooseMenuItem = async (label) =>
    driver.click(
      await waitForElement(
        `return [...document.querySelectorAll("[role=menu] [role=menuitem]")].find((m) => m.textContent.trim() === arguments[0] && m.getAttribute("aria-disabled") !== "true") ?? null`,
        [label],
        `the menu item "${label}"`,
      ),
    );
  const closeMenu = () => driver.execute(`document.activeElement?.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape", bubbles: true }))`);
  const select = async (title) => driver.click(await gridRow(driver, title, shownPanel));
  const inspectorText = () => driver.execute(`return (${panel}).querySelector(".inspector")?.textContent ?? ""`);
  const setStorage = (key, value) => driver.execute(`localStorage.setItem(arguments[0], arguments[1])`, [key, value]);
  // A pending save as an editor leaves it: the document's text with one more
  // paragraph, registered as a flush that sends it through the page's own save.
  const holdPendingSave = (documentId, text) =>
    driver.executeAsync(
      `const [matterId, documentId, text, done] = arguments;
       const hooks = window.__qjComposer;
       const before = hooks.pendingFlushCount();
       hooks.openDocument(matterId, documentId).then((opened) => {
         const content = { ...opened.content, content: [...opened.content.content, { type: "paragraph", attrs: { blockId: "bpending000000001" }, content: [{ type: "text", text }] }] };
         hooks.registerFlush(() => hooks.saveDocument(matterId, documentId, opened.meta.currentVersionId, content));
         done(hooks.pendingFlushCount() - before);
       }, (error) => done(JSON.stringify(error)));`,
      [matterId, documentId, text],
    );
  const savesOf = async (documentId) =>
    (await service.log()).entries.filter((entry) => entry.method === "PUT" && entry.pathname.endsWith(`/composer/${documentId}`));

  it("lists the case's documents, with another attorney's lock", async () => {
    caseWindow = await signInAndOpenCase(driver, service.url);
    matterId = await driver.execute(`return document.querySelector("[data-testid=case-window]").dataset.matterId`);
    walk = caseWalk(driver, service, matterId);
    await driver.request("POST", driver.session("/window/rect"), { width: 1600, height: 960 });
    // The second attorney takes the interrogatories' lock in a session of his own.
    const lee = await walk.control("POST", "/__control/sign-in", { userId: "usr_lee" });
    const interrogatories = (await documents()).find((document) => document.title === demoTitles[2]);
    const locked = await fetch(`${service.url}${composer(`/${interrogatories.id}/lock`)}`, {
      method: "POST",
      headers: { authorization: `Bearer ${lee.accessToken}`, "content-type": "application/json" },
      body: "{}",
    });
    assert.equal(locked.status, 200);
    // The firm's administrator has the case ask where each new draft goes.
    const admin = await walk.control("POST", "/__control/sign-in", { userId: "usr_alicia" });
    const patched = await fetch(`${service.url}/api/v1/matters/${encodeURIComponent(matterId)}/files-settings`, {
      method: "PATCH",
      headers: { authorization: `Bearer ${admin.accessToken}`, "content-type": "application/json" },
      body: JSON.stringify({ composerDraftLocation: "ASK" }),
    });
    assert.equal(patched.status, 200);
    // The window read the case's file settings as it opened: a fresh page reads them again.
    await driver.execute(`window.__oldPage = true; location.reload();`);
    await driver.waitFor(() => driver.execute(`return !window.__oldPage && !!document.querySelector("[data-testid=case-window] [data-testid=sidebar]")`), { what: "the reloaded case window" });

    await openArea(driver, "Work", "Composer");
    const listed = await documents();
    for (const title of demoTitles) assert.ok(listed.some((document) => document.title === title), title);
    for (const { title } of listed) await gridRow(driver, title, shownPanel);
    await driver.waitFor(
      () => driver.execute(`return document.querySelector("[data-testid=statusbar]")?.textContent.includes(arguments[0]) ?? false`, [`${listed.length} documents`]),
      { what: "the document count in the status line" },
    );
    const row = await driver.execute(
      `const row = [...(${panel}).querySelectorAll("[role=row]")].find((r) => r.textContent.includes(arguments[0]));
       return [...row.querySelectorAll("[role=gridcell]")].map((cell) => cell.textContent.trim())`,
      [demoTitles[2]],
    );
    assert.deepEqual([row[1], row[2], row[5]], ["Interrogatories", "Draft", "Jordan Lee"]);
    await screenshotBothThemes(driver, shots, "composer-list");
  });

  it("offers no delete while the other attorney holds the lock", async () => {
    await select(demoTitles[2]);
    await driver.waitFor(async () => (await inspectorText()).includes("Locked by"), { what: "the inspector" });
    assert.equal(await driver.execute(`return (${panel}).querySelector(".inspector button[aria-label=Delete]")?.disabled ?? null`), true);
    await openRowMenu(await gridRow(driver, demoTitles[2], shownPanel));
    const items = await menuItems();
    assert.deepEqual(
      items.filter((item) => ["Open in Tab", "Duplicate", "Change Status…", "Delete…"].includes(item.label)),
      [
        { label: "Open in Tab", disabled: false },
        { label: "Duplicate", disabled: false },
        { label: "Change Status…", disabled: false },
        { label: "Delete…", disabled: true },
      ],
    );
    await closeMenu();
  });

  it("changes a status from the row menu and takes it back from the Edit menu", async () => {
    await select(demoTitles[0]);
    await screenshotBothThemes(driver, shots, "composer-inspector");
    await openRowMenu(await gridRow(driver, demoTitles[0], shownPanel));
    await chooseMenuItem("Change Status…");
    const status = await waitForElement(`return (${dialog})?.querySelector("select") ?? null`, [], "the status field");
    await driver.execute(
      `const field = arguments[0];
       Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(field, "CLIENT_REVIEW");
       field.dispatchEvent(new Event("change", { bubbles: true }));`,
      [{ [elementKey]: status }],
    );
    await press("Save", dialog);
    await waitForNotice("Marked client review");
    assert.equal((await byTitle(demoTitles[0])).status, "CLIENT_REVIEW");

    await walk.press("ctrl+z");
    await waitForNotice("Undid marked client review");
    await driver.waitFor(async () => (await byTitle(demoTitles[0])).status === "ATTORNEY_REVIEW", { what: "the former status on the service" });
  });

  it("creates a document from a template on the service", async () => {
    await walk.dismissToasts();
    await walk.writesSince();
    const count = (await documents()).length;
    await press("New Document");
    const groups = await driver.waitFor(
      () =>
        driver.execute(`const groups = [...document.querySelectorAll("[role=dialog] fieldset.composer-template-group")];
          return groups.length ? groups.map((g) => ({ group: g.querySelector("legend").textContent, templates: g.querySelectorAll("input[type=radio]").length })) : null`),
      { what: "the template groups" },
    );
    assert.equal(groups.length, 5);
    assert.equal(groups.reduce((sum, group) => sum + group.templates, 0), 19);
    // The case's court proposes its own format.
    assert.equal(await driver.execute(`return (${dialog}).querySelector("select[aria-label='Court format']").value`), "us-ohsd");
    // Without a case folder on this computer an asked location starts on the
    // service, once the firm's file settings have been read.
    const saveTo = await driver.waitFor(() => driver.execute(`return (${dialog}).querySelector("input[name=save-to]:checked")?.value ?? null`), { what: "the chosen location" });
    assert.equal(saveTo, "TAMBERON");
    await driver.click(await waitForElement(`return (${dialog}).querySelector("input[name=template][value=motion]")`, [], "the motion template"));
    await screenshotBothThemes(driver, shots, "composer-new-document");
    const before = await driver.windowHandles();
    await press("Create", dialog);
    const [write] = await walk.waitForWrites(1);
    assert.equal(write.call, "POST /composer");
    assert.equal(write.status, 201);
    assert.equal(write.body.templateKey, "motion");
    assert.equal(write.body.location ?? "TAMBERON", "TAMBERON");
    // The new document opens in its own window; back to the list.
    const opened = await newWindowHandle(driver, before);
    await driver.switchTo(opened);
    await driver.closeWindow().catch(() => {});
    await driver.waitFor(async () => !(await driver.windowHandles()).includes(opened), { what: "the document's window to close" });
    await driver.switchTo(caseWindow);
    assert.equal((await documents()).length, count + 1);
  });

  it("creates a firm-drive draft after the case folder is chosen", async () => {
    await walk.writesSince();
    await press("New Document");
    await driver.click(await waitForElement(`return (${dialog})?.querySelector("input[name=template][value=declaration]") ?? null`, [], "the declaration template"));
    await driver.click(await waitForElement(`return (${dialog}).querySelector("input[name=save-to][value=FIRM_DRIVE]")`, [], "the firm-drive choice"));
    const create = () => driver.execute(`return [...(${dialog}).querySelectorAll("button")].find((b) => b.textContent.trim() === "Create")?.disabled ?? null`);
    assert.equal(await create(), true);
    started.scriptDialogs(caseFolder);
    await press("Choose case folder…", dialog);
    await driver.waitFor(async () => (await create()) === false, { what: "Create to allow the firm drive" });
    const before = await driver.windowHandles();
    await press("Create", dialog);
    const [write] = await walk.waitForWrites(1);
    assert.equal(write.call, "POST /composer");
    assert.equal(write.body.location, "FIRM_DRIVE");
    draftWindow = await newWindowHandle(driver, before);

    const created = (await documents()).find((document) => document.location === "FIRM_DRIVE" && document.docType === "declaration" && document.title !== demoTitles[1]);
    assert.equal(created.path, `Composer/${created.id}.json`);
    const file = join(caseFolder, "Composer", `${created.id}.json`);
    await driver.waitFor(() => existsSync(file), { what: "the draft in the case folder" });
    const text = readFileSync(file, "utf8");
    const stored = await api("GET", composer(`/${created.id}`));
    assert.deepEqual(JSON.parse(text), stored.content);
    assert.equal(text, JSON.stringify(JSON.parse(text)), "the draft is compact JSON");
    await gridRow(driver, created.title, shownPanel);
    await select(created.title);
    await driver.waitFor(async () => (await inspectorText()).includes(`Firm drive · Composer/${created.id}.json`), { what: "the draft's location in the inspector" });
  });

  it("holds a window's close until its slow pending save reached the service", async () => {
    const motion = await byTitle(demoTitles[0]);
    await driver.switchTo(draftWindow);
    await driver.waitFor(() => driver.execute(`return document.readyState === "complete" && !!window.__qjComposer`), { what: "the window's test hooks" });
    await setStorage("tb.test.flushDelay", "3000");
    assert.equal(await holdPendingSave(motion.id, "Saved as the window closed."), 1);
    const savesBefore = (await savesOf(motion.id)).length;
    const asked = Date.now();
    await closePaper(draftWindow, caseWindow);
    const gone = Date.now();
    // Timed by the clocks, not by sleeps, which a loaded machine stretches:
    // the save left only after its delay, and the window was there until it came.
    const saves = await savesOf(motion.id);
    assert.equal(saves.length, savesBefore + 1);
    assert.equal(saves.at(-1).status, 200);
    const saved = Date.parse(saves.at(-1).at);
    assert.ok(saved - asked >= 2900, `the save came ${saved - asked} ms after the close was asked`);
    assert.ok(gone >= saved, "the window waited for its save");
    const stored = await api("GET", composer(`/${motion.id}`));
    assert.equal(stored.content.content.at(-1).content[0].text, "Saved as the window closed.");
  });

  it("signs out on the idle lock only after the case window's pending save reached the service", async () => {
    await driver.switchTo(caseWindow);
    // Fifteen minutes become nine seconds; the page's timers are read when it loads.
    await setStorage("tb.test.idleScale", "100");
    await driver.execute(`window.__oldPage = true; location.reload();`);
    await driver.waitFor(() => driver.execute(`return !window.__oldPage && document.readyState === "complete" && !!window.__qjComposer`), { what: "the reloaded case window" });
    const motion = await byTitle(demoTitles[0]);
    assert.equal(await holdPendingSave(motion.id, "Saved before the idle lock."), 1);
    const seq = (await service.log()).entries.at(-1).seq;

    await driver.waitFor(async () => !(await driver.windowHandles()).includes(caseWindow), { timeout: 30000, what: "the idle lock to close the case window" });
    await driver.switchTo(driver.mainHandle);
    await driver.waitFor(() => driver.execute(`return document.querySelector("[data-testid=launcher]")?.dataset.state === "signin"`), {
      timeout: 15000,
      what: "the sign-in screen",
    });
    assert.match(await driver.execute(`return document.body.textContent`), /Signed out after 15 minutes without activity/);
    const entries = (await service.log()).entries.filter((entry) => entry.seq > seq);
    const save = entries.findIndex((entry) => entry.method === "PUT" && entry.pathname === composer(`/${motion.id}`));
    const revoke = entries.findIndex((entry) => entry.pathname === "/api/v1/auth/revoke");
    assert.ok(save >= 0 && entries[save].status === 200, "the pending save reached the service");
    assert.ok(revoke > save, "the sign-out came after the save");
    await setStorage("tb.test.idleScale", "1");
    assert.deepEqual(await walk.breaches(), []);
  });
});
