import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { setTimeout as delay } from "node:timers/promises";
import { readFileSync, readdirSync } from "node:fs";
import { launch, openWindowBy, programPids } from "./harness.mjs";

describe("windows", () => {
  let driver;
  before(async () => {
    // Each page reports its first paint on the program's output.
    driver = await launch({ env: { QJ_REPORT_FIRST_PAINT: "1" } });
  });
  after(async () => {
    await driver?.stop();
  });

  // The native window's title, which is not the page's document title.
  const nativeTitle = () =>
    driver.executeAsync(`const done = arguments[0]; window.__QJ__.op("window", "title").then(done, done);`);

  const mainVisibility = async () => {
    await driver.switchTo(driver.mainHandle);
    return driver.execute("return document.visibilityState");
  };

  it("opens a case window from the page, hides main, and focuses rather than duplicates", async () => {
    const opened = await driver.invoke("open_case", { matterId: "m 1/x", title: "Acme v. Beta" });
    assert.deepEqual(opened, { ok: true, value: null });
    const handles = await driver.waitFor(async () => {
      const all = await driver.windowHandles();
      return all.length === 2 ? all : null;
    }, { what: "the case window" });
    const caseHandle = handles.find((handle) => handle !== driver.mainHandle);
    await driver.switchTo(caseHandle);
    await driver.waitFor(() => driver.execute("return document.readyState === 'complete'"), { what: "the case page" });
    assert.equal(await driver.url(), "app://localhost/index.html?view=case&matter=m+1%2Fx");
    assert.equal(await nativeTitle(), "Acme v. Beta");
    const rect = await driver.windowRect();
    assert.deepEqual([rect.width, rect.height], [1440, 900]);
    assert.equal(await driver.execute("return window.__QJ__ !== undefined"), true);
    await driver.waitFor(async () => (await mainVisibility()) === "hidden", { what: "main to hide" });

    await driver.switchTo(caseHandle);
    const again = await driver.invoke("open_case", { matterId: "m1x", title: "Other title" });
    assert.equal(again.ok, true);
    assert.equal((await driver.windowHandles()).length, 2);
    assert.equal(await nativeTitle(), "Acme v. Beta");
  });

  it("delivers events to the addressed window only", async () => {
    await driver.switchTo(driver.mainHandle);
    await driver.execute(`window.__got = [];
      window.__QJ__.listen("ping", (event) => window.__got.push(event.payload));`);
    const handles = await driver.windowHandles();
    const caseHandle = handles.find((handle) => handle !== driver.mainHandle);
    await driver.switchTo(caseHandle);
    await driver.execute(`window.__got = [];
      window.__QJ__.listen("ping", (event) => window.__got.push(event.payload));`);
    await driver.executeAsync(`const done = arguments[0];
      window.__QJ__.emit("ping", { to: "main" }, "main").then(() =>
        window.__QJ__.emit("ping", { to: "all" })).then(done);`);
    await driver.waitFor(async () => (await driver.execute("return window.__got.length")) === 1, { what: "the event" });
    assert.deepEqual(await driver.execute("return window.__got"), [{ to: "all" }]);
    await driver.switchTo(driver.mainHandle);
    assert.deepEqual(await driver.execute("return window.__got"), [{ to: "main" }, { to: "all" }]);
  });

  it("brings main back when the last case window closes", async () => {
    const handles = await driver.windowHandles();
    const caseHandle = handles.find((handle) => handle !== driver.mainHandle);
    await driver.switchTo(caseHandle);
    await driver.closeWindow().catch(() => {});
    await driver.waitFor(async () => (await driver.windowHandles()).length === 1, { what: "the case window to close" });
    await driver.waitFor(async () => (await mainVisibility()) === "visible", { what: "main to come back" });
  });

  it("hands a close to a page that listens for it, and the page closes its window", async () => {
    await driver.switchTo(driver.mainHandle);
    const before = await driver.windowHandles();
    assert.equal((await driver.invoke("open_case", { matterId: "held", title: "Held" })).ok, true);
    const handle = await driver.waitFor(async () =>
      (await driver.windowHandles()).find((candidate) => !before.includes(candidate)), { what: "the case window" });
    await driver.switchTo(handle);
    // The case window's code, its close guard among it, loads after the page: the page draws once it has.
    await driver.waitFor(() => driver.execute("return document.readyState === 'complete' && document.getElementById('root')?.childElementCount > 0"), {
      what: "the case page",
    });
    // The page's own guard destroys the window when the request reaches it;
    // the mark left in the shared storage shows that it did.
    await driver.executeAsync(`const done = arguments[0];
      localStorage.removeItem("e2e-close");
      window.__QJ__.listen("close-requested", () => localStorage.setItem("e2e-close", "handed"));
      window.__QJ__.op("event", "listen", { event: "close-requested" }).then(() =>
        window.__QJ__.op("window", "close")).then(done, done);`).catch(() => {});
    await driver.waitFor(async () => (await driver.windowHandles()).length === 1, { what: "the page to close its window" });
    await driver.waitFor(async () => (await mainVisibility()) === "visible", { what: "main to come back" });
    assert.equal(await driver.execute(`return localStorage.getItem("e2e-close")`), "handed");
  });

  it("closes at once a window whose page held its close and then gave way to another page", async () => {
    await driver.switchTo(driver.mainHandle);
    const before = await driver.windowHandles();
    assert.equal((await driver.invoke("open_case", { matterId: "replaced", title: "Replaced" })).ok, true);
    const handle = await driver.waitFor(async () =>
      (await driver.windowHandles()).find((candidate) => !before.includes(candidate)), { what: "the case window" });
    await driver.switchTo(handle);
    await driver.waitFor(() => driver.execute("return document.readyState === 'complete' && !!window.__QJ__"), { what: "the case page" });
    await driver.executeAsync(`const done = arguments[0]; window.__QJ__.op("event", "listen", { event: "close-requested" }).then(done, done);`);
    // The page that asked to hold the close is gone, and the one after it
    // never asks. The window does not stay on about:blank (it loads its own
    // page again), so what is waited for is the asking page being gone.
    await driver.execute(`window.__heldTheClose = true; location.href = "about:blank";`);
    await driver.waitFor(() => driver.execute("return !window.__heldTheClose && document.readyState === 'complete'"), { what: "the page after it" });
    await driver.closeWindow().catch(() => {});
    await driver.waitFor(async () => (await driver.windowHandles()).length === before.length, { timeout: 4000, what: "the window to close" });
    await driver.switchTo(driver.mainHandle);
  });

  it("rejects malformed calls with clear text and keeps running", async () => {
    await driver.switchTo(driver.mainHandle);
    const unknown = await driver.invoke("no_such_command", {});
    assert.equal(unknown.ok, false);
    assert.match(unknown.error, /no_such_command/);
    const notObject = await driver.invoke("open_case", [1, 2]);
    assert.equal(notObject.ok, false);
    assert.match(notObject.error, /`matterId`.*`open_case`/);
    const bytes = await driver.invoke("save_bytes_file", { dest: "/tmp/x", bytes: [1, 999] });
    assert.equal(bytes.ok, false);
    assert.match(bytes.error, /`bytes`/);
    assert.equal(await driver.title(), "Quorva Jyx");
  });

  // The program's web processes, by process id.
  const webProcesses = () => {
    const found = new Set();
    const walk = (parent) => {
      for (const entry of readdirSync("/proc").filter((name) => /^\d+$/.test(name))) {
        try {
          const stat = readFileSync(`/proc/${entry}/stat`, "utf8");
          if (Number(stat.slice(stat.lastIndexOf(")") + 2).split(" ")[1]) !== parent) continue;
          if (stat.includes("(WebKitWebProces")) found.add(Number(entry));
          walk(Number(entry));
        } catch {
          // gone meanwhile
        }
      }
    };
    programPids().forEach(walk);
    return found;
  };
  const added = (now, before) => [...now].filter((pid) => !before.has(pid));

  it("shares one web process among a case's windows, none with another case, and loads the windows of one that ended again", async () => {
    const openWindow = (command, args) => openWindowBy(driver, command, args);
    const start = webProcesses();
    const caseA = await openWindow("open_case", { matterId: "shared-a", title: "Case A" });
    const withCaseA = webProcesses();
    const processesOfA = added(withCaseA, start);
    assert.equal(processesOfA.length, 1);
    const itemA = await openWindow("open_item", { matterId: "shared-a", kind: "memo", id: "m1", title: "Item A" });
    assert.deepEqual(added(webProcesses(), withCaseA), []);
    const caseB = await openWindow("open_case", { matterId: "shared-b", title: "Case B" });
    const processesOfB = added(webProcesses(), withCaseA);
    assert.equal(processesOfB.length, 1);

    // Sharing a process, no window sees another's page state: each keeps its
    // own script globals and session storage.
    const windows = { caseA, itemA, caseB };
    for (const [name, handle] of Object.entries(windows)) {
      await driver.switchTo(handle);
      await driver.execute(`window.__e2eMark = arguments[0]; sessionStorage.setItem("e2e-mark", arguments[0]);`, [name]);
    }
    for (const [name, handle] of Object.entries(windows)) {
      await driver.switchTo(handle);
      assert.deepEqual(await driver.execute(`return [window.__e2eMark, sessionStorage.getItem("e2e-mark")]`), [name, name]);
    }

    // Case A's process ends: both its windows load their pages again, and
    // case B's window keeps its page. WebDriver ends its session when a page
    // it drives crashes, so the pages tell their loads by the first paint
    // each reports on the program's output; nothing can follow in this file.
    let output = "";
    driver.process.stdout.on("data", (chunk) => (output += chunk));
    const killedAt = Date.now();
    process.kill(processesOfA[0], "SIGKILL");
    const pagesSince = () => [...output.matchAll(/^qj-page-times start (\d+)/gm)].filter(([, start]) => Number(start) >= killedAt).length;
    await driver.waitFor(() => pagesSince() >= 2, { what: "case A's windows to load again" });
    await delay(3000);
    assert.equal(pagesSince(), 2);
    assert.ok(webProcesses().has(processesOfB[0]));
  });
});
