// The menu's commands reaching the pages in the real program: items chosen in
// the GTK menu bar with the keyboard (F10, arrows, Enter) and accelerators,
// both typed through the X server, in the launcher, a case window and an item
// window open side by side. Only the window with the focus acts, except for the
// theme, which every window follows.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { setTimeout as delay } from "node:timers/promises";
import { focusXWindow, hasXdotool, pressKeys, programPids, xdotool } from "./harness.mjs";
import { startWalk } from "./service.mjs";

// The menu bar's items in the order the keyboard meets them (separators are
// skipped): enough of each menu for the items this walk chooses.
const menus = [
  ["File", ["Cases", "New Case…", "Read In a Pleading…", "Reports…", "Export Case…", "Print…", "Close Tab", "Close Window", "Sign Out"]],
  ["Edit", ["Undo", "Redo"]],
  ["View", ["Show or Hide Navigator", "Show or Hide Inspector", "Ask AI", "Match System Appearance", "Light", "Dark"]],
];


describe("menu walk", { skip: hasXdotool ? false : "xdotool is not installed" }, () => {
  let started;
  let service;
  let driver;
  let caseHandle;
  let itemHandle;

  before(async () => {
    started = await startWalk("menu-walk");
    ({ service, driver } = started);
  });
  after(async () => {
    await started?.stop();
  });

  const requests = async (pathname) => (await service.log()).entries.filter((entry) => entry.pathname === pathname);
  const element = async (script, args = []) => {
    const found = await driver.execute(script, args);
    if (!found) throw new Error(`no element for ${script}`);
    return Object.values(found)[0];
  };
  const button = (name, scope = "body") =>
    element(
      `return [...document.querySelector(arguments[1])?.querySelectorAll("button, [role=button]") ?? []]
         .find((b) => (b.getAttribute("aria-label") ?? b.textContent.trim()) === arguments[0]) ?? null`,
      [name, scope],
    );
  const waitForButton = (name, scope) => driver.waitFor(() => button(name, scope), { what: `the button "${name}"` });
  const launcherState = () => driver.execute(`return document.querySelector("[data-testid=launcher]")?.dataset.state ?? null`);
  const waitForState = (state) => driver.waitFor(async () => (await launcherState()) === state, { what: `the launcher's ${state} screen` });
  const newHandle = (before) =>
    driver.waitFor(async () => (await driver.windowHandles()).find((handle) => !before.includes(handle)), { what: "a new window" });
  const inWindow = async (handle, script, args) => {
    await driver.switchTo(handle);
    return driver.execute(script, args);
  };

  // The X window that shows the page of `handle`: the one whose focus that
  // page sees (the page's title is not always the window's).
  const xWindows = new Map();
  const focusX = (id) => focusXWindow(id, { pointer: [40, 300] });
  const xWindowOf = async (handle) => {
    if (xWindows.has(handle)) return xWindows.get(handle);
    const [pid] = programPids();
    const candidates = xdotool("search", "--onlyvisible", "--pid", String(pid), "--name", ".")
      .split("\n")
      .filter((id) => id && ![...xWindows.values()].includes(id));
    for (const id of candidates) {
      focusX(id);
      await delay(100);
      if (await inWindow(handle, "return document.hasFocus()")) {
        xWindows.set(handle, id);
        return id;
      }
    }
    throw new Error(`no visible window shows ${handle}`);
  };
  // Gives `handle`'s window the keyboard focus and types `keys` into it.
  const press = async (handle, ...keys) => {
    focusX(await xWindowOf(handle));
    await driver.switchTo(handle);
    await driver.waitFor(() => driver.execute("return document.hasFocus()"), { what: "the page to have the focus" });
    pressKeys(...keys);
  };
  // Chooses `menu` › `item` in `handle`'s menu bar with the keyboard, as a
  // person without a mouse does.
  const choose = async (handle, menu, item) => {
    const at = menus.findIndex(([name]) => name === menu);
    const row = menus[at][1].indexOf(item);
    assert.ok(at >= 0 && row >= 0, `${menu} › ${item} is not in this walk's menu table`);
    await press(handle, "F10");
    // The menu opens its popup as a window of its own; keys go there once it shows.
    await delay(300);
    for (let step = 0; step < at; step++) xdotool("key", "Right");
    for (let step = 0; step <= row; step++) xdotool("key", "Down");
    xdotool("key", "Return");
  };

  const themeOf = (handle) =>
    inWindow(handle, `return { theme: document.documentElement.dataset.theme ?? null, paint: getComputedStyle(document.body).backgroundColor }`);
  const waitForTheme = (handle, theme) =>
    driver.waitFor(
      async () => {
        const seen = await themeOf(handle);
        return seen.theme === theme ? seen : null;
      },
      { what: `the ${theme} theme` },
    );
  const countTitle = (handle) => inWindow(handle, `return document.querySelector(".claims-head h1")?.textContent ?? null`);
  const caseMatter = () => inWindow(caseHandle, `return document.querySelector("[data-testid=case-window]").dataset.matterId`);
  const dialogOpen = (handle, label) =>
    inWindow(handle, `return !!document.querySelector(\`[role=dialog][aria-label="${label}"]\`)`);

  it("signs in and opens a case window with a count's tab, and that count as an item window", async () => {
    await waitForState("signin");
    await driver.click(await waitForButton("Use a different server"));
    const field = await element(
      `return [...document.querySelectorAll("label")].find((l) => l.textContent.trim().startsWith("Server"))?.querySelector("input") ?? null`,
    );
    await driver.clear(field);
    await driver.type(field, service.url);
    await driver.click(await button("Sign in with your browser"));
    await waitForState("cases");
    await driver.waitFor(() => driver.execute(`return !!document.querySelector("[data-testid=case-row]")`), { what: "the case rows" });

    let before = await driver.windowHandles();
    await driver.type(await button("Open", "[data-testid=cases-list]"), "\uE007");
    caseHandle = await newHandle(before);
    await driver.switchTo(caseHandle);
    await driver.click(
      await driver.waitFor(() => element(`return document.querySelector("[data-testid=sidebar] button[title='Count I · Breach of contract']")`), {
        what: "the count in the sidebar",
      }),
    );
    const tab = await driver.waitFor(() => element(`return document.querySelector("[role=tab][data-tab-key='count:1'][aria-selected=true]")`), {
      what: "the count's tab",
    });
    before = await driver.windowHandles();
    const origin = { "element-6066-11e4-a52e-4f735466cecf": tab };
    await driver.keys([
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [
          { type: "pointerMove", origin, x: 0, y: 0 },
          { type: "pointerDown", button: 0 },
          { type: "pointerUp", button: 0 },
          { type: "pointerDown", button: 0 },
          { type: "pointerUp", button: 0 },
        ],
      },
    ]);
    itemHandle = await newHandle(before);
    await driver.switchTo(itemHandle);
    await driver.waitFor(async () => (await countTitle(itemHandle)) !== null, {
      what: "the item window's count",
    });
  });

  it("View › Dark in the launcher repaints it dark and the other windows follow; View › Light in the case window turns all back", async () => {
    // Cases shows the launcher again beside the case windows.
    await press(caseHandle, "ctrl+shift+o");
    await driver.switchTo(driver.mainHandle);
    await driver.waitFor(() => driver.execute(`return document.visibilityState === "visible"`), { what: "the launcher to show" });
    const light = await themeOf(driver.mainHandle);

    await choose(driver.mainHandle, "View", "Dark");
    const dark = await waitForTheme(driver.mainHandle, "dark");
    assert.notEqual(dark.paint, light.paint, "the launcher repainted");
    for (const handle of [caseHandle, itemHandle]) assert.equal((await waitForTheme(handle, "dark")).paint, dark.paint);

    await choose(caseHandle, "View", "Light");
    for (const handle of [driver.mainHandle, caseHandle, itemHandle]) assert.equal((await waitForTheme(handle, "light")).paint, light.paint);
  });

  it("Ctrl+K opens the case search in the case window with the focus, and nowhere else", async () => {
    await press(itemHandle, "ctrl+k");
    await delay(500);
    assert.equal(await dialogOpen(caseHandle, "Search this case"), false, "the case window behind did not act");

    await press(caseHandle, "ctrl+k");
    await driver.waitFor(() => dialogOpen(caseHandle, "Search this case"), { what: "the case search" });
    xdotool("key", "Escape");
    await driver.waitFor(async () => !(await dialogOpen(caseHandle, "Search this case")), { what: "the case search to close" });
  });

  it("Edit › Undo in the item window reverts the count's edit, and Redo makes it again", async () => {
    const original = await countTitle(itemHandle);
    await driver.switchTo(itemHandle);
    await driver.click(await button("Edit", ".claims-head"));
    const title = await driver.waitFor(
      () =>
        element(`return [...document.querySelectorAll("[role=dialog] label")].find((l) => l.textContent.trim() === "Title")?.querySelector("input") ?? null`),
      { what: "the count's title field" },
    );
    await driver.clear(title);
    await driver.type(title, "Breach of the supply contract");
    await driver.click(await button("Save", "[role=dialog]"));
    await driver.waitFor(async () => (await countTitle(itemHandle))?.endsWith("Breach of the supply contract"), { what: "the edited title" });

    await choose(itemHandle, "Edit", "Undo");
    await driver.waitFor(async () => (await countTitle(itemHandle)) === original, { what: "the title to be reverted" });
    const stored = await driver.invoke("api_request", { method: "GET", path: `/api/v1/matters/${await caseMatter()}/counts/1` });
    assert.equal(stored.ok, true, JSON.stringify(stored));
    assert.equal(stored.value.title, "Breach of contract");

    await press(itemHandle, "ctrl+shift+z");
    await driver.waitFor(async () => (await countTitle(itemHandle))?.endsWith("Breach of the supply contract"), { what: "the title redone" });
    await press(itemHandle, "ctrl+z");
    await driver.waitFor(async () => (await countTitle(itemHandle)) === original, { what: "the title reverted again" });
  });

  it("Close Tab closes the case window's active tab and leaves the item window; in the item window it closes the window", async () => {
    await press(caseHandle, "ctrl+w");
    await driver.waitFor(async () => !(await inWindow(caseHandle, `return !!document.querySelector("[role=tab][data-tab-key='count:1']")`)), {
      what: "the count's tab to close",
    });
    assert.ok((await driver.windowHandles()).includes(itemHandle), "the item window stays");

    await choose(itemHandle, "File", "Close Tab");
    await driver.waitFor(async () => !(await driver.windowHandles()).includes(itemHandle), { what: "the item window to close" });
    assert.ok((await driver.windowHandles()).includes(caseHandle), "the case window stays");
  });

  it("File › Sign Out signs out from the case window and from the launcher", async () => {
    let revokes = (await requests("/api/v1/auth/revoke")).length;
    await choose(caseHandle, "File", "Sign Out");
    await driver.waitFor(async () => !(await driver.windowHandles()).includes(caseHandle), { what: "the case window to close" });
    await driver.switchTo(driver.mainHandle);
    await waitForState("signin");
    assert.equal((await requests("/api/v1/auth/revoke")).length, revokes + 1);

    await driver.click(await waitForButton("Sign in with your browser"));
    await waitForState("cases");
    revokes = (await requests("/api/v1/auth/revoke")).length;
    await choose(driver.mainHandle, "File", "Sign Out");
    await waitForState("signin");
    assert.equal((await requests("/api/v1/auth/revoke")).length, revokes + 1);
  });
});
