// The evidence area in the real program against the stand-in: the list, an
// edit undone from the Edit menu, a privilege call and a flag, a PDF shown in
// a tab at a chosen page and zoom, a download answered as HTML that runs
// nothing, files dragged in from another program and uploaded, a file filed
// in the case folder whose registration reply was lost, found by Check again,
// a firm-drive item uploaded into the service later, and a long list answered
// whole through the shell.
// Screenshots of the list, an item and the upload popover in both themes go
// to $QJ_SHOTS (default a temp folder).
import assert from "node:assert/strict";
import { createHash } from "node:crypto";
import { spawn } from "node:child_process";
import { mkdirSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { buildDragSource, dragInto, focusXWindow, pageLookups, pressKeys, shownPanel, xWindowNamed } from "./harness.mjs";
import { startWalk } from "./service.mjs";

const shots = process.env.QJ_SHOTS ?? join(tmpdir(), "qj-evidence");
const Key = { enter: "\uE007" };
const elementKey = "element-6066-11e4-a52e-4f735466cecf";
const sha256 = (bytes) => createHash("sha256").update(bytes).digest("hex");

describe("evidence walk", () => {
  let started;
  let service;
  let driver;
  let matterId;
  let scratch;
  let scriptDialogs;
  let caseWindow;
  let source;
  let caseFolder;
  let driveRecord;

  before(async () => {
    mkdirSync(shots, { recursive: true });
    started = await startWalk("evidence");
    ({ service, driver, scratch, scriptDialogs } = started);
  });
  after(async () => {
    source?.kill();
    await started?.stop();
  });

  const { element, waitForElement, button, press } = pageLookups(() => driver);
  const panel = `document.querySelector("${shownPanel}")`;
  const field = (label) =>
    waitForElement(
      `return [...document.querySelectorAll("[role=dialog] label.form-field")]
         .find((l) => l.querySelector(".form-label").textContent.trim() === arguments[0])?.querySelector("input, textarea, select") ?? null`,
      [label],
      `the field "${label}"`,
    );
  const row = (text) =>
    waitForElement(
      `return [...(${panel}).querySelectorAll("[role=grid] [role=row]")].find((r) => r.getAttribute("aria-rowindex") !== "1" && r.textContent.includes(arguments[0])) ?? null`,
      [text],
      `the row "${text}"`,
    );
  const chooseFromMenu = async (rowId, label) => {
    await driver.execute(
      `const box = arguments[0].getBoundingClientRect();
       arguments[0].dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: box.left + 40, clientY: box.top + 8 }));`,
      [{ [elementKey]: rowId }],
    );
    await driver.click(
      await waitForElement(
        `return [...document.querySelectorAll("[role=menu] [role=menuitem]")].find((m) => m.textContent.startsWith(arguments[0]) && !m.getAttribute("aria-disabled")) ?? null`,
        [label],
        `the menu item "${label}"`,
      ),
    );
  };
  const notices = () => driver.execute(`return [...document.querySelectorAll("[data-testid=notices] .notice .t")].map((t) => t.textContent)`);
  const waitForNotice = (text) =>
    driver.waitFor(async () => (await notices()).find((shown) => shown === text || (text instanceof RegExp && text.test(shown))), { what: `the notice "${text}"` });
  const api = async (method, path, body) => {
    const reply = await driver.invoke("api_request", { method, path, ...(body === undefined ? {} : { body }) });
    assert.equal(reply.ok, true, JSON.stringify(reply));
    return reply.value;
  };
  const matter = (suffix) => `/api/v1/matters/${encodeURIComponent(matterId)}${suffix}`;
  const evidenceByCode = async (code) => {
    const list = await api("GET", matter(`/evidence?limit=200&sort=code&order=asc`));
    const found = list.items.find((item) => item.code === code);
    assert.ok(found, `no ${code}`);
    return api("GET", matter(`/evidence/${found.id}`));
  };
  const setTheme = (theme) =>
    driver.execute(`localStorage.setItem("tb.theme", arguments[0]); document.documentElement.setAttribute("data-theme", arguments[0]);`, [theme]);
  const screenshots = async (name) => {
    for (const theme of ["light", "dark"]) {
      await setTheme(theme);
      await driver.executeAsync(`const done = arguments[0]; document.fonts.ready.then(() => requestAnimationFrame(() => requestAnimationFrame(() => done())));`);
      writeFileSync(join(shots, `${name}-${theme}.png`), Buffer.from(await driver.screenshot(), "base64"));
    }
    await setTheme("light");
  };
  // Only the rows on screen are drawn: the filter brings one into view.
  const filterTo = async (text) => {
    await driver.click(await waitForElement(`return document.querySelector("[role=tab][data-tab-key=evidence]")`, [], "the evidence tab"));
    const filter = await waitForElement(`return (${panel}).querySelector("input[placeholder=Filter]")`, [], "the filter");
    await driver.clear(filter);
    await driver.type(filter, text);
    return row(text);
  };
  const openRow = async (text) => {
    await driver.click(await filterTo(text));
    await driver.keys([{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value: Key.enter }, { type: "keyUp", value: Key.enter }] }]);
  };

  const caseWindowId = async () => xWindowNamed(`^${await driver.title()}$`);
  const addFault = async (rule) => {
    const added = await fetch(`${service.url}/__control/faults`, { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify(rule) });
    assert.equal(added.status, 201);
  };
  const ran = () => driver.execute(`return window.__ran === true`);
  const hostile = "<html><body><script>try { top.__ran = true; } catch {} window.__ran = true;</script>evil</body></html>";
  const panelShows = async (text) => {
    try {
      await driver.waitFor(() => driver.execute(`return (${panel}).textContent.includes(arguments[0])`, [text]), { what: `the panel to show "${text}"` });
    } catch (error) {
      writeFileSync(join(shots, "failed.png"), Buffer.from(await driver.screenshot(), "base64"));
      throw error;
    }
  };

  it("signs in and opens the case's evidence list", async () => {
    await driver.waitFor(() => driver.execute(`return document.querySelector("[data-testid=launcher]")?.dataset.state === "signin"`), { what: "the sign-in screen" });
    await press("Use a different server");
    const server = await element(`return [...document.querySelectorAll("label")].find((l) => l.textContent.trim().startsWith("Server"))?.querySelector("input") ?? null`);
    await driver.clear(server);
    await driver.type(server, service.url);
    await press("Sign in with your browser");
    matterId = await driver.waitFor(
      () => driver.execute(`return [...document.querySelectorAll("[data-testid=case-row]")].find((r) => !r.querySelector(".pill"))?.dataset.matterId ?? null`),
      { what: "an open case in the list" },
    );
    // A firm-drive record claiming to be a PDF kept as HTML, registered before the list is read.
    caseFolder = join(scratch, "Harrow case");
    mkdirSync(caseFolder);
    writeFileSync(join(caseFolder, "x.html"), hostile);
    const bytes = readFileSync(join(caseFolder, "x.html"));
    driveRecord = await api("POST", matter("/evidence/register"), {
      filename: "x.html",
      size: bytes.length,
      sha256: sha256(bytes),
      mimeType: "application/pdf",
      relativePath: "x.html",
    });

    const before = await driver.windowHandles();
    await driver.type(await button("Open", `document.querySelector("[data-testid=cases-list]")`), Key.enter);
    caseWindow = await driver.waitFor(async () => (await driver.windowHandles()).find((h) => !before.includes(h)), { what: "the case window" });
    await driver.switchTo(caseWindow);
    await driver.request("POST", driver.session("/window/rect"), { width: 1500, height: 940 });
    await driver.click(await waitForElement(`return document.querySelector("[role=tab][data-tab-key=evidence]")`, [], "the evidence tab"));
    await row("HFS-0001");
    const status = await driver.waitFor(() => driver.execute(`return document.querySelector("[data-testid=statusbar]")?.textContent.match(/([\\d,]+) items/)?.[1] ?? null`), {
      what: "the item count in the status line",
    });
    const listed = await api("GET", matter("/evidence?limit=1"));
    assert.equal(Number(status.replace(/,/g, "")), listed.total);
    await screenshots("evidence-list");
  });

  it("shows a PDF in a tab at page 3 and 150 %", async () => {
    await openRow("HFS-0033");
    const frame = await waitForElement(`return (${panel}).querySelector("iframe.evidence-frame")`, [], "the PDF frame");
    await press("Page 3", panel);
    for (let i = 0; i < 5; i++) await press("Zoom in", panel);
    const src = await driver.waitFor(() => driver.execute(`const f = (${panel}).querySelector("iframe.evidence-frame"); return f && /#page=3&zoom=150$/.test(f.getAttribute("src")) ? f.getAttribute("src") : null`), { what: "the frame at page 3 and 150 %" });
    assert.match(src, /^asset:\/\/localhost\/.*\.pdf#page=3&zoom=150$/);
    // The viewer sits in the file document's inner frame, where the shell hands the fragment on.
    try {
      await driver.request("POST", driver.session("/frame"), { id: { [elementKey]: frame } });
      const inner = await waitForElement(`return document.querySelector("iframe")`, [], "the viewer's frame");
      await driver.request("POST", driver.session("/frame"), { id: { [elementKey]: inner } });
      const viewer = await driver.waitFor(
        () =>
          driver.execute(`const app = window.PDFViewerApplication;
            return app?.pagesCount ? { page: app.page, pages: app.pagesCount, scale: app.pdfViewer.currentScale, hash: location.hash } : null`),
        { what: "the PDF viewer's pages" },
      );
      assert.deepEqual(viewer, { page: 3, pages: 4, scale: 1.5, hash: "#page=3&zoom=150" });
    } finally {
      await driver.request("POST", driver.session("/frame"), { id: null });
    }
    await screenshots("evidence-item");
  });

  it("edits an item from the row menu and takes it back from the Edit menu", async () => {
    const target = await filterTo("HFS-0002");
    await driver.click(target);
    await chooseFromMenu(target, "Edit Details…");
    const title = await field("Title");
    const before = (await evidenceByCode("HFS-0002")).title;
    await driver.clear(title);
    await driver.type(title, "Schedule A, signed");
    await press("Save", `document.querySelector("[role=dialog]")`);
    await waitForNotice("Updated HFS-0002");
    assert.equal((await evidenceByCode("HFS-0002")).title, "Schedule A, signed");
    await row("Schedule A, signed");
    await screenshots("evidence-edited");

    const windowId = await caseWindowId();
    focusXWindow(windowId);
    pressKeys("ctrl+z");
    await waitForNotice("Undid updated HFS-0002");
    assert.equal((await evidenceByCode("HFS-0002")).title, before);
  });

  it("marks an item work product and flags it", async () => {
    const target = await filterTo("HFS-0002");
    await driver.click(target);
    await chooseFromMenu(target, "Mark Work Product");
    await waitForNotice("Marked HFS-0002 work product");
    await chooseFromMenu(await row("HFS-0002"), "Flag for Attention");
    await waitForNotice("Flagged HFS-0002");
    const saved = await evidenceByCode("HFS-0002");
    assert.equal(saved.privilege, "ATTORNEY_WORK_PRODUCT");
    assert.ok(saved.significance, "flagged with a significance");
    await driver.waitFor(() => driver.execute(`return (${panel}).querySelector(".inspector")?.textContent.includes("Flagged") ?? false`), { what: "the inspector's flag" });
  });

  it("runs nothing from a PDF download the service answers as HTML", async () => {
    const target = await evidenceByCode("HFS-0001");
    assert.equal(target.mimeType, "application/pdf");
    await addFault({
      method: "GET",
      path: `/api/v1/matters/*/evidence/${target.id}/download`,
      status: 200,
      body: hostile,
      headers: { "content-type": "text/html" },
    });
    await openRow("HFS-0001");
    await panelShows("Can’t show this file");
    assert.equal(await driver.execute(`return (${panel}).querySelector("iframe")`), null);
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(await ran(), false);
  });

  // Files picked with "Add files" and kept on the firm drive, until the status bar counts them added.
  const addToFirmDrive = async (paths, { added = true } = {}) => {
    await driver.click(await waitForElement(`return document.querySelector("[role=tab][data-tab-key=evidence]")`, [], "the evidence tab"));
    scriptDialogs(paths);
    await press("Add files", panel);
    const title = paths.length === 1 ? "Add 1 file to evidence" : `Add ${paths.length} files to evidence`;
    const sheet = `[...document.querySelectorAll("[role=dialog]")].find((d) => d.textContent.includes(${JSON.stringify(title)}))`;
    await waitForElement(`return ${sheet}`, [], `the sheet "${title}"`);
    await driver.click(await waitForElement(`return [...(${sheet}).querySelectorAll("label.radio")].find((l) => l.textContent.includes("Firm drive"))?.querySelector("input") ?? null`, [], "the firm drive's choice"));
    await press("Add", sheet);
    if (!added) return;
    await driver.waitFor(() => driver.execute(`return document.querySelector("[data-testid=statusbar]")?.textContent.includes(arguments[0]) ?? false`, [`${paths.length} added`]), {
      what: "the files to be added",
    });
  };

  it("checks a firm-drive record against the case folder and refuses a PDF record kept as HTML", async () => {
    await openRow(driveRecord.code);
    await panelShows("On the firm drive");
    scriptDialogs(caseFolder);
    await press("Choose case folder…", panel);
    await panelShows("Can’t show this file");
    assert.equal(await driver.execute(`return (${panel}).querySelector("iframe")`), null);
    await new Promise((resolve) => setTimeout(resolve, 500));
    assert.equal(await ran(), false);
  });

  it("uploads two files dragged in from another program and shows them in the popover", async () => {
    const dragSource = buildDragSource(scratch);
    const files = ["Calder invoice scan.txt", "Shore follow-up.txt"].map((name, index) => {
      const path = join(scratch, name);
      writeFileSync(path, `${name}\n${"line of the exhibit\n".repeat(200 * (index + 1))}`);
      return path;
    });
    await driver.click(await waitForElement(`return document.querySelector("[role=tab][data-tab-key=evidence]")`, [], "the evidence tab"));
    const targetWindow = await caseWindowId();
    source = spawn(dragSource, files, { stdio: "ignore" });
    await dragInto(xWindowNamed("^Drag Source$"), targetWindow, {
      path: [300, 360, 400],
      entered: () => waitForElement(`return document.querySelector(".drop-overlay")`, [], "the drop overlay"),
      drop: [420, 420],
    });

    // The drop's data comes from the source after the button is released: it
    // stays until the sheet shows that the files arrived.
    const sheet = `[...document.querySelectorAll("[role=dialog]")].find((d) => d.textContent.includes("Add 2 files to evidence"))`;
    await waitForElement(`return ${sheet}`, [], "the sheet for two files");
    source.kill();
    source = undefined;
    // The case asks where new files go: into the service.
    await driver.click(await waitForElement(`return [...(${sheet}).querySelectorAll("label.radio")].find((l) => l.textContent.includes("Quorva Jyx"))?.querySelector("input") ?? null`, [], "the service's choice"));
    await press("Add", sheet);
    await driver.waitFor(() => driver.execute(`return document.querySelector("[data-testid=statusbar]")?.textContent.includes("2 added") ?? false`), {
      what: "both uploads to finish",
    });
    const list = await api("GET", matter("/evidence?limit=200&sort=code&order=asc"));
    const stored = [];
    for (const item of list.items) stored.push(await api("GET", matter(`/evidence/${item.id}`)));
    for (const file of files) {
      const digest = sha256(readFileSync(file));
      assert.ok(stored.some((item) => item.sha256 === digest), `${file} stored with its fingerprint`);
    }
    await press("2 added", `document.querySelector("[data-testid=statusbar]")`);
    await waitForElement(`return document.querySelector("[role=dialog][aria-label=Uploads]")`, [], "the uploads popover");
    await screenshots("evidence-uploads");
  });

  it("adds picked files to the case folder, then warns of one changed and misses one deleted", async () => {
    const picked = ["Keefe site notes.txt", "Line 3 photo log.txt"].map((name) => {
      const path = join(scratch, name);
      writeFileSync(path, `${name}\nrecorded on site\n`);
      return path;
    });
    await addToFirmDrive(picked);
    const list = await api("GET", matter("/evidence?limit=200&sort=code&order=asc"));
    const added = ["Keefe site notes.txt", "Line 3 photo log.txt"].map((name) => list.items.find((item) => item.location === "FIRM_DRIVE" && item.path?.endsWith(name)));
    assert.ok(added.every(Boolean), JSON.stringify(list.items.filter((item) => item.location === "FIRM_DRIVE").map((item) => item.path)));
    for (const [index, item] of added.entries()) assert.equal(readFileSync(join(caseFolder, item.path), "utf8"), readFileSync(picked[index], "utf8"));

    // Changed, and longer than the text the shell reads, which the sheet says.
    writeFileSync(join(caseFolder, added[0].path), "changed after it was added\n" + "A line of the site notes, written again.\n".repeat(11_000));
    rmSync(join(caseFolder, added[1].path));
    await openRow(added[0].code);
    await waitForElement(`return (${panel}).querySelector(".evidence-warning")`, [], "the warning band");
    await panelShows("changed after it was added");
    await panelShows("Only the first 400,000 bytes of this file's text were read");
    await screenshots("evidence-changed");
    await openRow(added[1].code);
    await panelShows("Not in the case folder");
  });

  it("files a copy whose registration reply is lost: to check while the list can't be read, then found by Check again and registered once", async () => {
    const path = join(scratch, "Keefe delivery note.txt");
    writeFileSync(path, "Keefe delivery note\nlot 2209, 4,800 bearings\n");
    const registerPath = matter("/evidence/register");
    // The service registers the copy and its reply is lost; reading the evidence back fails as well.
    await addFault({ method: "POST", path: registerPath, cutBeforeHeaders: true, afterHandling: true });
    const listing = await fetch(`${service.url}/__control/faults`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ method: "GET", path: matter("/evidence"), cutBeforeHeaders: true, times: 0 }),
    }).then((reply) => reply.json());
    await addToFirmDrive([path], { added: false });
    const statusbar = `document.querySelector("[data-testid=statusbar]")`;
    await driver.waitFor(() => driver.execute(`return (${statusbar}).textContent.includes("1 upload to check")`), { what: "the registration to check" });
    await fetch(`${service.url}/__control/faults/${listing.ids[0]}`, { method: "DELETE" });

    await press("1 upload to check", statusbar);
    const popover = `document.querySelector("[role=dialog][aria-label=Uploads]")`;
    const row = `[...(${popover}).querySelectorAll(".up-row")].find((r) => r.textContent.includes("Keefe delivery note.txt"))`;
    assert.equal(await driver.execute(`return (${row}).textContent`), "Keefe delivery note.txtCouldn’t tell whether the file was added to evidence. Check again to find out.");
    await driver.click(await waitForElement(`return (${row}).querySelector("[aria-label='Check again']")`, [], "Check again"));
    await driver.waitFor(() => driver.execute(`return (${row}).dataset.state === "done"`), { what: "the registration found" });
    const held = (await api("GET", matter("/evidence?limit=200&sort=code&order=asc"))).items.filter((item) => item.path?.endsWith("Keefe delivery note.txt"));
    assert.equal(held.length, 1, "registered once");
    assert.ok(await driver.execute(`return (${row}).textContent.includes(arguments[0])`, [held[0].code]));
    const registrations = (await service.log()).entries.filter(
      (entry) => entry.method === "POST" && entry.pathname === registerPath && entry.bodyText?.includes("Keefe delivery note.txt"),
    );
    assert.equal(registrations.length, 1, "the registration sent once");
    writeFileSync(join(shots, "evidence-registration-found.png"), Buffer.from(await driver.screenshot(), "base64"));
    await press("1 added", statusbar);
  });

  it("uploads a firm-drive item into the service later: the same record, kept by the service, downloads with its fingerprint", async () => {
    const path = join(scratch, "Keefe invoice.txt");
    writeFileSync(path, "Keefe invoice\nfor the line 3 teardown\n");
    await addToFirmDrive([path]);
    const record = (await api("GET", matter("/evidence?limit=200&sort=code&order=asc"))).items.find((item) => item.path?.endsWith("Keefe invoice.txt"));
    assert.equal(record?.location, "FIRM_DRIVE");

    const target = await filterTo(record.code);
    await driver.click(target);
    await chooseFromMenu(target, "Upload to Quorva Jyx");
    await driver.waitFor(async () => (await evidenceByCode(record.code)).location === "TAMBERON", { what: "the record to be kept by the service" });
    await driver.waitFor(() => driver.execute(`return document.querySelector("[data-testid=statusbar]")?.textContent.includes("1 added") ?? false`), { what: "the upload to finish" });
    await press("1 added", `document.querySelector("[data-testid=statusbar]")`);
    const popover = await waitForElement(`return document.querySelector("[role=dialog][aria-label=Uploads]")`, [], "the uploads popover");
    const shown = await driver.execute(`return arguments[0].textContent`, [{ [elementKey]: popover }]);
    assert.ok(shown.includes(record.code) && !shown.includes("Already in evidence"), shown);

    const kept = await evidenceByCode(record.code);
    assert.deepEqual([kept.id, kept.location, kept.path], [record.id, "TAMBERON", null]);
    const fetched = await driver.invoke("api_fetch_file", { path: matter(`/evidence/${record.id}/download`) });
    assert.equal(fetched.ok, true, JSON.stringify(fetched));
    assert.equal(sha256(readFileSync(fetched.value)), sha256(readFileSync(path)));
    assert.equal(kept.sha256, sha256(readFileSync(path)));
  });

  it("reads a long list that is ASCII but for a few characters as the service sent it", async () => {
    // Past the size that goes to the page in shared memory, with characters of
    // every UTF-8 length in one record of 500, which the shell escapes.
    const items = Array.from({ length: 3000 }, (_, i) => ({ id: `e${i}`, title: i % 500 === 0 ? `Calder’s reply é € 𝄞 ${i}` : `Calder's reply ${i}` }));
    const value = { items, nextCursor: null, total: items.length };
    const body = JSON.stringify(value);
    assert.ok(body.length > 64 * 1024);
    await addFault({ method: "GET", path: matter("/evidence/escaped"), status: 200, times: 1, body, headers: { "content-type": "application/json; charset=utf-8" } });
    const read = await driver.invoke("api_request", { method: "GET", path: matter("/evidence/escaped"), body: null });
    assert.equal(read.ok, true, JSON.stringify(read).slice(0, 300));
    assert.deepEqual(read.value, value);
  });

  it("sends a long page's cursor and count ahead of its rows, which the page can ask on before it has them", async () => {
    const items = Array.from({ length: 2000 }, (_, i) => ({ id: `e${i}`, title: `Exhibit ${i}`, links: { nextCursor: "inner" } }));
    const value = { items, nextCursor: "c2000", total: 20_037 };
    await addFault({ method: "GET", path: matter("/evidence/ahead"), status: 200, times: 1, body: JSON.stringify(value), headers: { "content-type": "application/json" } });
    const seen = await driver.executeAsync(`const done = arguments[arguments.length - 1];
      const seen = [];
      window.__QJ__.invoke("api_request", { method: "GET", path: arguments[0], body: null }, (head) => seen.push({ head }))
        .then((answer) => { seen.push({ rows: answer.items.length, nextCursor: answer.nextCursor }); done(seen); }, (error) => done({ error }));`, [matter("/evidence/ahead")]);
    assert.deepEqual(seen, [{ head: { nextCursor: "c2000", total: 20_037 } }, { rows: 2000, nextCursor: "c2000" }]);
  });
});
