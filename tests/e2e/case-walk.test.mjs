// A newcomer's walk through the real program against the stand-in: sign in
// through the launcher with the stand-in's address, the cases list, the case
// window with its frame, an item window, sign-out; then the idle lock, with
// its timers scaled down, signing everyone out. Screenshots of the launcher
// and the case window in both themes go to $QJ_SHOTS (default a temp folder).
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { startWalk } from "./service.mjs";

const shots = process.env.QJ_SHOTS ?? join(tmpdir(), "qj-case-walk");
const idleText = "Signed out after 15 minutes without activity. Sign in again to carry on.";

describe("case walk", () => {
  let service;
  let started;
  let driver;
  let matter;
  let caseHandle;
  let closedMatter;

  before(async () => {
    mkdirSync(shots, { recursive: true });
    started = await startWalk("case-walk");
    ({ service, driver } = started);
  });
  after(async () => {
    await started?.stop();
  });

  const requests = async (pathname) => (await service.log()).entries.filter((entry) => entry.pathname === pathname);
  const launcherState = () => driver.execute(`return document.querySelector("[data-testid=launcher]")?.dataset.state ?? null`);
  const waitForState = (state) => driver.waitFor(async () => (await launcherState()) === state, { what: `the launcher's ${state} screen` });

  // The element a script returns, as the id the element commands take.
  const element = async (script, args = []) => {
    const found = await driver.execute(script, args);
    if (!found) throw new Error(`no element for ${script}`);
    return Object.values(found)[0];
  };
  // A button by its accessible name (its label or its text), within `scope`.
  const button = (name, scope = "body") =>
    element(
      `return [...document.querySelector(arguments[1]).querySelectorAll("button, [role=button]")]
         .find((b) => (b.getAttribute("aria-label") ?? b.textContent.trim()) === arguments[0]) ?? null`,
      [name, scope],
    );
  const waitForButton = (name, scope) => driver.waitFor(() => button(name, scope), { what: `the button "${name}"` });

  const newHandle = async (before) =>
    driver.waitFor(async () => (await driver.windowHandles()).find((handle) => !before.includes(handle)), { what: "a new window" });

  const doubleClick = (id) =>
    driver.keys([
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [
          { type: "pointerMove", origin: { "element-6066-11e4-a52e-4f735466cecf": id }, x: 0, y: 0 },
          { type: "pointerDown", button: 0 },
          { type: "pointerUp", button: 0 },
          { type: "pointerDown", button: 0 },
          { type: "pointerUp", button: 0 },
        ],
      },
    ]);

  const setTheme = (theme) =>
    driver.execute(`localStorage.setItem("tb.theme", arguments[0]); document.documentElement.setAttribute("data-theme", arguments[0]);`, [theme]);
  // Both themes of what the window shows now, after its fonts and images have loaded.
  const screenshots = async (name) => {
    for (const theme of ["light", "dark"]) {
      await setTheme(theme);
      await driver.executeAsync(
        `const done = arguments[0];
         Promise.all([document.fonts.ready, ...[...document.images].map((img) => img.decode().catch(() => {}))])
           .then(() => requestAnimationFrame(() => requestAnimationFrame(() => done())));`,
      );
      writeFileSync(join(shots, `${name}-${theme}.png`), Buffer.from(await driver.screenshot(), "base64"));
    }
    await setTheme("light");
  };

  it("signs a newcomer in through the launcher with the stand-in's address", async () => {
    await waitForState("signin");
    assert.equal(await driver.execute(`return !!document.querySelector(".launch input")`), false, "no server field at first");
    await driver.click(await waitForButton("Use a different server"));
    const field = await element(
      `return [...document.querySelectorAll("label")].find((l) => l.textContent.trim().startsWith("Server"))?.querySelector("input") ?? null`,
    );
    await driver.clear(field);
    await driver.type(field, service.url);
    await screenshots("signin");
    await driver.click(await button("Sign in with your browser"));
    await waitForState("cases");
    assert.equal((await requests("/desktop/authorize")).length, 1);
    assert.equal(await driver.execute(`return localStorage.getItem("tb.server")`), service.url);
    assert.equal(await driver.execute(`return localStorage.getItem("tb.backend")`), "live");
  });

  it("lists the demo case and opens its window with title, tabs and sidebar", async () => {
    const rows = await driver.waitFor(
      () =>
        driver.execute(`const rows = [...document.querySelectorAll("[data-testid=case-row]")];
          return rows.length ? rows.map((row) => ({ id: row.dataset.matterId, name: row.querySelector(".name").textContent,
            closed: !!row.querySelector(".pill") })) : null`),
      { what: "the case rows" },
    );
    const listed = await driver.invoke("api_request", { method: "GET", path: "/api/v1/matters" });
    assert.equal(listed.ok, true, JSON.stringify(listed));
    assert.deepEqual(
      rows.map((row) => row.id).sort(),
      listed.value.matters.map((one) => one.id).sort(),
    );
    [matter] = rows;
    assert.equal(matter.closed, false, "open cases come first");
    closedMatter = rows.find((row) => row.closed);
    await screenshots("cases");

    const before = await driver.windowHandles();
    // Pressed from the keyboard: a pointer click that hides its own window
    // leaves WebKitWebDriver waiting for a repaint that never comes.
    await driver.type(await button("Open", "[data-testid=cases-list]"), "\uE007");
    caseHandle = await newHandle(before);
    await driver.switchTo(caseHandle);
    const frame = await driver.waitFor(
      () =>
        driver.execute(`const win = document.querySelector("[data-testid=case-window][data-matter-id]");
          // Ready once the counts and the user have arrived.
          if (!win || !win.querySelector(".sect-panel .nav-item.sub") || !win.querySelector(".rail-avatar")) return null;
          return {
            matterId: win.dataset.matterId,
            caseName: win.querySelector("[data-testid=titlebar] .case-menu .name")?.textContent,
            tabs: [...win.querySelectorAll("[role=tablist][aria-label=Tabs] [role=tab]")].map((tab) => ({
              key: tab.dataset.tabKey, title: tab.title, selected: tab.getAttribute("aria-selected") })),
            shown: [...win.querySelectorAll("[role=tabpanel]")].filter((panel) => !panel.hidden).map((panel) => panel.dataset.tabKey),
            groups: [...win.querySelectorAll("nav[aria-label=Sections] button[aria-pressed]")].map((b) => b.getAttribute("aria-label")),
            panel: win.querySelector(".sect-panel h2")?.textContent,
            areas: [...win.querySelectorAll(".sect-panel .chrome-nav-open .label")].map((label) => label.textContent),
            counts: [...win.querySelectorAll(".sect-panel .nav-item.sub")].map((item) => item.title),
            avatar: !!win.querySelector(".rail-avatar"),
            status: win.querySelector("[data-testid=statusbar]")?.textContent,
            synced: win.querySelector("[data-testid=synced]")?.textContent,
          };`),
      { what: "the case window's frame" },
    );
    assert.equal(frame.matterId, matter.id);
    assert.equal(frame.caseName, matter.name);
    assert.deepEqual(frame.tabs, [
      { key: "overview", title: "Overview", selected: "true" },
      { key: "evidence", title: "Evidence", selected: "false" },
    ]);
    assert.deepEqual(frame.shown, ["overview"]);
    assert.equal(await driver.title(), `${matter.name} — Overview`);
    assert.deepEqual(frame.groups.slice(0, 1), ["Case"]);
    assert.equal(frame.panel, "Case");
    assert.ok(frame.areas.includes("Overview") && frame.areas.includes("Counts"), JSON.stringify(frame.areas));
    assert.equal(frame.counts.length, 3);
    assert.match(frame.counts[0], /^Count I · /);
    assert.match(frame.status, /Connected/);
    assert.match(frame.synced, /^Synced \d+ s ago$/);
    await screenshots("case");
    // The words move on by themselves on the window's clock (every 5 s).
    const synced = await driver.waitFor(
      async () => {
        const now = await driver.execute(`return document.querySelector("[data-testid=synced]")?.textContent`);
        return now !== frame.synced && now;
      },
      { timeout: 8000, what: "the Synced line to move on" },
    );
    assert.match(synced, /^Synced \d+ s ago$/);
  });

  it("opens a count from the sidebar as a tab and that tab as an item window", async () => {
    await driver.click(await element(`return document.querySelector("[data-testid=sidebar] button[title='Count I · Breach of contract']")`));
    const tab = await driver.waitFor(() => element(`return document.querySelector("[role=tab][data-tab-key='count:1'][aria-selected=true]")`), {
      what: "the count's tab",
    });
    assert.equal(await driver.title(), `${matter.name} — Count I · Breach of contract`);

    const before = await driver.windowHandles();
    await doubleClick(tab);
    const itemHandle = await newHandle(before);
    await driver.switchTo(itemHandle);
    const item = await driver.waitFor(
      () =>
        driver.execute(`const win = document.querySelector("[data-testid=item-window]");
          const title = win?.querySelector("[data-testid=titlebar]")?.textContent ?? "";
          return title.includes(" — ") ? { kind: win.dataset.itemKind, id: win.dataset.itemId, title,
            tabs: !!win.querySelector("[role=tablist][aria-label=Tabs]"), sidebar: !!win.querySelector("[data-testid=sidebar]") } : null`),
      { what: "the item window with the case's name" },
    );
    assert.deepEqual(item, {
      kind: "count",
      id: "1",
      title: `Count I · Breach of contract — ${matter.name}`,
      tabs: false,
      sidebar: false,
    });
    await screenshots("item");
    await driver.closeWindow();
    await driver.waitFor(async () => !(await driver.windowHandles()).includes(itemHandle), { what: "the item window to close" });
    await driver.switchTo(caseHandle);
    // The tab it came from stays.
    assert.equal(await driver.execute(`return !!document.querySelector("[role=tab][data-tab-key='count:1']")`), true);

    // The overview's row of that count opens the same tab, not a second one.
    await driver.click(await element(`return document.querySelector("[role=tab][data-tab-key=overview]")`));
    const row = await driver.waitFor(
      () => element(`return [...document.querySelectorAll("[role=tabpanel]:not([hidden]) .ov-count")].find((r) => r.textContent.includes("Count I ")) ?? null`),
      { what: "the overview's row of Count I" },
    );
    await driver.click(row);
    await driver.waitFor(() => driver.execute(`return !!document.querySelector("[role=tab][data-tab-key='count:1'][aria-selected=true]")`), {
      what: "the sidebar's count tab, selected",
    });
    assert.deepEqual(
      await driver.execute(`return [...document.querySelectorAll("[role=tablist][aria-label=Tabs] [role=tab]")].map((t) => t.dataset.tabKey).filter((k) => k.startsWith("count:"))`),
      ["count:1"],
    );
    assert.equal(await driver.execute(`return (document.querySelector("[role=tabpanel]:not([hidden])")?.textContent ?? "").includes("Can’t open this count")`), false);
  });

  it("says Offline while every reply is cut mid-body, and Connected with the views filled again without a press", async () => {
    const faults = (method, rule) =>
      fetch(`${service.url}/__control/faults`, { method, headers: { "content-type": "application/json" }, body: rule ? JSON.stringify(rule) : undefined });
    const status = () => driver.execute(`return document.querySelector("[data-testid=statusbar]")?.textContent ?? ""`);
    const facts = () =>
      driver.execute(`const panel = document.querySelector("[role=tabpanel][data-tab-key=facts]");
        if (!panel) return null;
        return { failed: [...panel.querySelectorAll("button")].some((b) => b.textContent === "Try Again"), rows: panel.querySelectorAll("[role=grid] [role=row]").length };`);
    assert.equal((await faults("POST", { path: "/api/v1/**", cutAfterBytes: 20, times: 0 })).status, 201);
    await driver.click(await element(`return [...document.querySelectorAll(".sect-panel .chrome-nav-open")].find((item) => item.textContent.trim() === "Facts") ?? null`));
    await driver.waitFor(async () => (await facts())?.failed === true, { timeout: 15000, what: "the facts to fail for the cut replies" });
    await driver.waitFor(async () => /Offline/.test(await status()), { timeout: 5000, what: "the status bar to say Offline" });
    await screenshots("offline");
    await faults("DELETE");
    // The window asks the service every few seconds; nobody presses Try Again.
    await driver.waitFor(async () => /Connected/.test(await status()), { timeout: 15000, what: "the status bar to say Connected again" });
    await driver.waitFor(async () => {
      const shown = await facts();
      return shown !== null && !shown.failed && shown.rows > 1;
    }, { timeout: 15000, what: "the facts to be read again by themselves" });
  });

  it("asks before closing a window whose Add fact sheet holds typed text, and keeps both on Escape", async () => {
    await driver.click(await driver.waitFor(() => button("Add fact", "[role=tabpanel]:not([hidden])"), { what: "the Add fact button" }));
    const field = await driver.waitFor(() => element(`return document.querySelector(".sheet textarea, .sheet input[type=text], .sheet input:not([type])")`), {
      what: "the Add fact sheet",
    });
    await driver.type(field, "Typed and not saved");
    // As File › Close Window asks the shell, which hands the close to the page.
    await driver.execute(`window.__QJ__.op("window", "close").catch(() => {})`);
    await driver.waitFor(() => driver.execute(`return [...document.querySelectorAll("[role=dialog] h2")].some((h) => h.textContent === "Discard what you typed?")`), {
      what: "the question before the window closes",
    });
    await screenshots("discard-question");
    await driver.keys([{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value: "\uE00C" }, { type: "keyUp", value: "\uE00C" }] }]);
    await driver.waitFor(() => driver.execute(`return ![...document.querySelectorAll("[role=dialog] h2")].some((h) => h.textContent === "Discard what you typed?")`), {
      what: "the question to go",
    });
    assert.ok((await driver.windowHandles()).includes(caseHandle), "the window stays");
    assert.ok(await driver.execute(`return [...document.querySelectorAll(".sheet textarea, .sheet input")].some((f) => f.value === "Typed and not saved")`), "the text stays");
    await driver.click(await button("Cancel", ".sheet"));
    await driver.waitFor(() => driver.execute(`return !document.querySelector(".sheet")`), { what: "the sheet to close" });
  });

  it("signs out from the case window's user menu back to the launcher", async () => {
    const revokes = (await requests("/api/v1/auth/revoke")).length;
    await driver.click(await element(`return document.querySelector("[data-testid=sidebar] .rail-avatar")`));
    await driver.waitFor(() => driver.execute(`return !!document.querySelector("[role=menu]")`), { what: "the user menu" });
    const signOut = await element(`return [...document.querySelectorAll("[role=menu] [role=menuitem]")].find((item) => item.textContent === "Sign Out") ?? null`);
    // Pointed at, then chosen with Enter: the menu's window closes under the press.
    await driver.keys([
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [{ type: "pointerMove", origin: { "element-6066-11e4-a52e-4f735466cecf": signOut }, x: 0, y: 0 }],
      },
    ]);
    await driver.waitFor(() => driver.execute(`return document.querySelector("[role=menuitem].on")?.textContent === "Sign Out"`), {
      what: "Sign Out to be highlighted",
    });
    await driver.keys([{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value: "\uE007" }, { type: "keyUp", value: "\uE007" }] }]);
    await driver.waitFor(async () => !(await driver.windowHandles()).includes(caseHandle), { what: "the case window to close" });
    await driver.switchTo(driver.mainHandle);
    await waitForState("signin");
    assert.equal((await requests("/api/v1/auth/revoke")).length, revokes + 1);
    assert.equal(await driver.execute(`return localStorage.getItem("tb.backend")`), null);
    assert.equal(await driver.execute(`return document.visibilityState`), "visible");
    // The stand-in's address stays, so signing in again needs no typing.
    assert.equal(await driver.execute(`return document.querySelector(".launch input")?.value`), service.url);
  });

  it("signs everyone out when nobody touches the program, with the timers scaled down", async () => {
    // Thirty times faster: 30 s without activity, enough for a loaded machine
    // to open both case windows before the lock comes.
    await driver.execute(`localStorage.setItem("tb.test.idleScale", "30")`);
    await driver.click(await button("Sign in with your browser"));
    await waitForState("cases");
    await driver.waitFor(() => driver.execute(`return !!document.querySelector("[data-testid=case-row]")`), { what: "the case rows" });
    const before = await driver.windowHandles();
    await driver.type(await button("Open", "[data-testid=cases-list]"), "\uE007");
    caseHandle = await newHandle(before);
    await driver.switchTo(caseHandle);
    await driver.waitFor(() => driver.execute(`return !!document.querySelector("[data-testid=case-window] [data-testid=sidebar]")`), {
      what: "the case window",
    });

    // A second window, of the closed case, through the case switcher.
    await driver.click(await element(`return document.querySelector("[data-testid=titlebar] .case-menu")`));
    await driver.waitFor(() => driver.execute(`return !!document.querySelector("[role=dialog][aria-label='Switch case'] [role=option]")`), {
      what: "the case switcher",
    });
    await screenshots("switcher");
    const opened = await driver.windowHandles();
    await driver.click(
      await element(
        `return [...document.querySelectorAll("[role=dialog] [role=option]")].find((row) => row.querySelector(".name").textContent.startsWith(arguments[0])) ?? null`,
        [closedMatter.name],
      ),
    );
    const closedHandle = await newHandle(opened);
    await driver.switchTo(closedHandle);
    const banner = await driver.waitFor(
      () =>
        driver.execute(`const win = document.querySelector("[data-testid=case-window][data-matter-id='${closedMatter.id}']");
          return win?.querySelector("[data-testid=sidebar]") && win.querySelector("[data-testid=read-only-banner]")?.textContent`),
      { what: "the closed case's window" },
    );
    assert.equal(banner, "Case closed · read-only");
    await screenshots("case-closed");

    const revokes = (await requests("/api/v1/auth/revoke")).length;
    // The warning shows for the last 2 s only: caught as it appears, which
    // may be longer than a script's usual 30 s from here.
    await driver.request("POST", driver.session("/timeouts"), { script: 90000 });
    const warning = await driver.executeAsync(`const done = arguments[0];
      const report = (shown) => {
        const box = shown.getBoundingClientRect();
        const top = document.elementFromPoint(box.left + box.width / 2, box.top + box.height / 2);
        done({ text: shown.textContent, role: shown.getAttribute("role"), onTop: shown.contains(top),
          middle: Math.abs(box.left + box.width / 2 - innerWidth / 2) <= 1, fromBottom: innerHeight - box.bottom });
      };
      const seen = () => document.querySelector("[data-testid=idle-warning]");
      if (seen()) return report(seen());
      new MutationObserver((_, observer) => {
        if (seen()) { observer.disconnect(); report(seen()); }
      }).observe(document.body, { childList: true, subtree: true });`);
    assert.equal(warning.text, "You’ll be signed out in a minute without activity. Move the mouse or press a key to stay.");
    assert.equal(warning.role, "status");
    assert.ok(warning.onTop && warning.middle && warning.fromBottom >= 0 && warning.fromBottom < 120, JSON.stringify(warning));
    await driver.waitFor(async () => (await driver.windowHandles()).length === 1, { what: "the idle lock to close the case windows" });
    await driver.switchTo(driver.mainHandle);
    await waitForState("signin");
    assert.equal(await driver.execute(`return document.querySelector("[data-testid=signin-error]")?.textContent`), idleText);
    assert.equal(await driver.execute(`return localStorage.getItem("tb.backend")`), null);
    assert.equal((await requests("/api/v1/auth/revoke")).length, revokes + 1);
    await screenshots("signin-idle");
  });
});
