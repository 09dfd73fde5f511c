// Starts the real program (the test build) under WebKitWebDriver for one test
// file and gives the tests a driver on its main window.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, readFileSync } from "node:fs";
import { basename, extname, join, resolve } from "node:path";
import { Driver } from "./webdriver.mjs";

export const repository = resolve(import.meta.dirname, "../..");
export const binary = resolve(process.env.QJ_BUILD_DIR ?? resolve(repository, "build"), "quorva-jyx");

export async function launch({ env } = {}) {
  if (!existsSync(binary)) throw new Error(`no test build at ${binary}: run ./test`);
  const driver = await Driver.start({ env });
  try {
    await driver.newSession(binary);
    await driver.waitFor(() => driver.execute("return document.readyState === 'complete' && !!window.__QJ__"), {
      what: "the main page",
    });
  } catch (error) {
    await driver.stop();
    throw error;
  }
  driver.mainHandle = await driver.windowHandle();
  return driver;
}

// The process ids of the running program built at `binary`.
export function programPids() {
  try {
    return execFileSync("pgrep", ["-f", `^${binary}`], { encoding: "utf8" })
      .split("\n")
      .filter(Boolean)
      .map(Number);
  } catch {
    return [];
  }
}

// xdotool, bounded: a window that never shows fails the step instead of
// holding the walk.
export const xdotool = (...args) => execFileSync("xdotool", args, { encoding: "utf8", timeout: 20_000 }).trim();

export const hasXdotool = (() => {
  try {
    xdotool("version");
    return true;
  } catch {
    return false;
  }
})();

// The X window shown last whose title matches the pattern, waited for;
// `pid` narrows the search to one run of the program.
export function xWindowNamed(pattern, pid) {
  return xdotool("search", "--sync", "--onlyvisible", ...(pid === undefined ? [] : ["--pid", String(pid)]), "--name", pattern).split("\n").at(-1);
}

// Gives an X window the keyboard, the pointer moved over it first when
// `pointer` ([x, y]) is given.
export function focusXWindow(id, { pointer } = {}) {
  if (pointer) xdotool("mousemove", "--window", id, ...pointer.map(String));
  xdotool("windowfocus", "--sync", id);
}

// Keys typed through the X server into the focused window, as a user types them.
export function pressKeys(...keys) {
  for (const key of keys) xdotool("key", "--clearmodifiers", key);
}

// Edit › Undo in the menu bar of X window `id`, chosen with the keyboard as
// a person without a mouse does. The menu opens its popup as a window of its
// own; the keys go there once it shows.
export async function undoFromEditMenu(driver, id) {
  focusXWindow(id, { pointer: [700, 500] });
  await driver.waitFor(() => driver.execute("return document.hasFocus()"), { what: "the page to have the focus" });
  const shown = () => xdotool("search", "--onlyvisible", "--pid", String(programPids()[0]), "").split("\n").filter(Boolean).length;
  const windows = shown();
  pressKeys("F10");
  await driver.waitFor(async () => shown() > windows, { what: "the Edit menu's popup" });
  pressKeys("Right", "Down", "Return");
}

// The drop walks' drag source (tests/e2e/fixtures/drag-source.c), built into
// `folder`; started with files, it offers them to a drag from its window.
export function buildDragSource(folder) {
  const flags = execFileSync("pkg-config", ["--cflags", "--libs", "gtk+-3.0"], { encoding: "utf8" }).trim().split(/\s+/);
  const program = join(folder, "drag-source");
  execFileSync("cc", ["-o", program, join(repository, "tests/e2e/fixtures/drag-source.c"), ...flags]);
  return program;
}

// A drag with the pointer from one X window into another, as a person makes
// it: pressed in the source, moved in steps through the target's `path`
// (points on its diagonal), then, once `entered` resolves, released at `drop`.
export async function dragInto(source, target, { path, drop, entered }) {
  const moveTo = (id, x, y) => xdotool("mousemove", "--sync", "--window", id, String(x), String(y));
  moveTo(source, 60, 60);
  xdotool("mousedown", "1");
  for (const step of [70, 80, 100, 140]) moveTo(source, step, step);
  for (const step of path) moveTo(target, step, step);
  await entered();
  moveTo(target, ...drop);
  xdotool("mouseup", "1");
}

// LibreOffice's reading of a document as flat ODF text, converted under
// `folder` in an office profile of its own. Its output is not piped: an
// office process left behind must not hold the walk.
export function officeReading(file, folder) {
  execFileSync("soffice", [`-env:UserInstallation=file://${folder}/office`, "--headless", "--convert-to", "fodt", "--outdir", folder, file], {
    stdio: "ignore",
    timeout: 240_000,
  });
  return readFileSync(join(folder, `${basename(file, extname(file))}.fodt`), "utf8");
}

// The element a script returns, as the id the element commands take.
export async function elementOf(driver, script, args = []) {
  const found = await driver.execute(script, args);
  if (!found) throw new Error(`no element for ${script}`);
  return Object.values(found)[0];
}

// Helpers over scripts for an area walk: an element a script returns (waited
// for), an enabled button by its accessible name within the element a script
// expression gives (the whole page unless told), and a press on it.
// `currentDriver` answers the walk's driver, which its before() starts.
export function pageLookups(currentDriver) {
  const element = (script, args) => elementOf(currentDriver(), script, args);
  const waitForElement = (script, args, what) => currentDriver().waitFor(() => element(script, args), { what });
  const button = (name, scope = "document.body") =>
    waitForElement(
      `return [...(${scope}).querySelectorAll("button")].find((b) => !b.disabled && (b.getAttribute("aria-label") ?? b.textContent.trim()) === arguments[0]) ?? null`,
      [name],
      `the button "${name}"`,
    );
  const press = async (name, scope) => currentDriver().click(await button(name, scope));
  return { element, waitForElement, button, press };
}

// A button by its accessible name (its label or its text), within `scope`; waits for it.
export function buttonNamed(driver, name, scope = "body") {
  return driver.waitFor(
    () =>
      elementOf(
        driver,
        `return [...(document.querySelector(arguments[1])?.querySelectorAll("button, [role=button], [role=tab]") ?? [])]
           .find((b) => (b.getAttribute("aria-label") ?? b.textContent.trim()) === arguments[0] && !b.disabled) ?? null`,
        [name, scope],
      ),
    { what: `the button "${name}" in ${scope}` },
  );
}

// The field of a form whose label text begins with `label`, within the open sheet.
export function sheetField(driver, label) {
  return driver.waitFor(
    () =>
      elementOf(
        driver,
        `return [...document.querySelectorAll("[role=dialog] label.form-field")]
           .find((l) => l.querySelector(".form-label")?.textContent.trim().startsWith(arguments[0]))
           ?.querySelector("input, textarea, select") ?? null`,
        [label],
      ),
    { what: `the field "${label}"` },
  );
}

// Two presses on an element, as a double click.
export function doubleClick(driver, id) {
  return driver.keys([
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
}

// The window handle that `before` did not hold.
export function newWindowHandle(driver, before) {
  return driver.waitFor(async () => (await driver.windowHandles()).find((handle) => !before.includes(handle)), { what: "a new window" });
}

// Opens a window from the main page with a window command and switches to it
// once its page holds the bridge; answers its handle.
export async function openWindowBy(driver, command, args) {
  await driver.switchTo(driver.mainHandle);
  const before = await driver.windowHandles();
  assert.equal((await driver.invoke(command, args)).ok, true);
  const handle = await driver.waitFor(async () => (await driver.windowHandles()).find((candidate) => !before.includes(candidate)), { what: `the window of ${command}` });
  await driver.switchTo(handle);
  await driver.waitFor(() => driver.execute("return document.readyState === 'complete' && !!window.__QJ__"), { what: `the page of ${command}` });
  return handle;
}

// Signs in through the launcher with the stand-in's address (its authorize
// page set to approve), then opens the first open case's window and returns
// its handle once the frame has loaded.
export async function signInAndOpenCase(driver, serviceUrl, { timeout = 20000 } = {}) {
  const state = () => driver.execute(`return document.querySelector("[data-testid=launcher]")?.dataset.state ?? null`);
  await driver.waitFor(async () => (await state()) === "signin", { what: "the sign-in screen" });
  await driver.click(await buttonNamed(driver, "Use a different server"));
  const field = await elementOf(
    driver,
    `return [...document.querySelectorAll("label")].find((l) => l.textContent.trim().startsWith("Server"))?.querySelector("input") ?? null`,
  );
  await driver.clear(field);
  await driver.type(field, serviceUrl);
  await driver.click(await buttonNamed(driver, "Sign in with your browser"));
  await driver.waitFor(() => driver.execute(`return !!document.querySelector("[data-testid=case-row]")`), { what: "the case rows" });
  const before = await driver.windowHandles();
  // Pressed from the keyboard: a pointer click that hides its own window
  // leaves WebKitWebDriver waiting for a repaint that never comes.
  await driver.type(await buttonNamed(driver, "Open", "[data-testid=cases-list]"), "\uE007");
  const handle = await newWindowHandle(driver, before);
  await driver.switchTo(handle);
  await driver.waitFor(
    () => driver.execute(`return !!document.querySelector("[data-testid=case-window] .sect-panel .nav-item") && !!document.querySelector(".rail-avatar")`),
    { timeout, what: "the case window's frame" },
  );
  return handle;
}

// Opens an area of the case window from its sidebar group.
export async function openArea(driver, group, label) {
  const pressed = await driver.execute(`return document.querySelector("nav[aria-label=Sections] button[aria-label='${group}']")?.getAttribute("aria-pressed")`);
  if (pressed !== "true") await driver.click(await buttonNamed(driver, group, "nav[aria-label=Sections]"));
  await driver.click(
    await driver.waitFor(
      () =>
        elementOf(
          driver,
          `return [...document.querySelectorAll(".sect-panel .chrome-nav-open")].find((b) => b.querySelector(".label")?.textContent === arguments[0]) ?? null`,
          [label],
        ),
      { what: `the area "${label}" in the sidebar` },
    ),
  );
}

// Double-clicks what `target` finds until `opened` answers: a fresh window may
// take the first press for its focus, and a list still settling may redraw the
// element between finding it and pressing it. `opened` is a script run in the
// page, or a function (for what the page cannot see, such as a new window).
export async function openByDoubleClick(driver, target, opened, what) {
  const check = typeof opened === "function" ? opened : () => driver.execute(opened);
  for (let attempt = 0; ; attempt++) {
    try {
      await doubleClick(driver, await target());
      return await driver.waitFor(check, { timeout: 5000, what });
    } catch (error) {
      if (attempt === 2) throw error;
    }
  }
}

// A grid row by the text of one of its cells, within `scope`.
export function gridRow(driver, text, scope = "body") {
  return driver.waitFor(
    () =>
      elementOf(
        driver,
        `return [...(document.querySelector(arguments[1])?.querySelectorAll("[role=grid] [role=row]:not(.head)") ?? [])]
           .find((row) => [...row.querySelectorAll("[role=gridcell], [role=gridcell] *")].some((cell) => cell.textContent.trim() === arguments[0])) ?? null`,
        [text, scope],
      ),
    { what: `the row "${text}"` },
  );
}

// Screenshots of what the window shows in both themes, once its fonts and images have loaded.
export async function screenshotBothThemes(driver, folder, name) {
  const { writeFileSync } = await import("node:fs");
  const setTheme = (theme) =>
    driver.execute(`localStorage.setItem("tb.theme", arguments[0]); document.documentElement.setAttribute("data-theme", arguments[0]);`, [theme]);
  for (const theme of ["light", "dark"]) {
    await setTheme(theme);
    await driver.executeAsync(
      `const done = arguments[0];
       Promise.all([document.fonts.ready, ...[...document.images].map((img) => img.decode().catch(() => {}))])
         .then(() => requestAnimationFrame(() => requestAnimationFrame(() => done())));`,
    );
    writeFileSync(resolve(folder, `${name}-${theme}.png`), Buffer.from(await driver.screenshot(), "base64"));
  }
  await setTheme("light");
}

// The shown panel of the case window: tabs keep their panels, hidden.
export const shownPanel = "[role=tabpanel]:not([hidden])";

// What an area's walk through the case window needs, for one driver, stand-in and matter.
export function caseWalk(driver, service, matterId) {
  let seq = 0;
  let pending = [];
  const control = async (method, path, body) => {
    const response = await fetch(`${service.url}${path}`, {
      method,
      headers: body === undefined ? {} : { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return response.json();
  };
  // The writes that reached the service since the last call, as "METHOD path"
  // below the matter, with their status and bodies.
  const writesSince = async () => {
    const { entries } = await control("GET", `/__control/log?since=${seq}`);
    if (entries.length > 0) seq = entries[entries.length - 1].seq;
    return entries
      .filter((entry) => entry.method !== "GET" && entry.pathname.startsWith("/api/"))
      .map((entry) => ({
        call: `${entry.method} ${entry.pathname.replace(`/api/v1/matters/${matterId}`, "")}`,
        status: entry.status,
        body: entry.bodyText ? JSON.parse(entry.bodyText) : undefined,
      }));
  };
  // The next `count` writes, once each has its reply.
  const waitForWrites = (count) =>
    driver.waitFor(
      async () => {
        pending.push(...(await writesSince()));
        if (pending.length < count || pending.some((write) => write.status === undefined)) return null;
        const seen = pending;
        pending = [];
        return seen;
      },
      { what: `${count} writes` },
    );
  const subTab = (label) =>
    driver.waitFor(
      () =>
        elementOf(
          driver,
          `return [...document.querySelectorAll("${shownPanel} [role=tablist] [role=tab], [data-testid=item-window] [role=tablist] [role=tab]")].find((tab) => tab.firstChild?.textContent === arguments[0]) ?? null`,
          [label],
        ),
      { what: `the tab "${label}"` },
    );
  // Opens a row as its item's tab with a double click.
  const openRow = (text, opened) => openByDoubleClick(driver, () => gridRow(driver, text, shownPanel), opened, `the item of "${text}"`);
  const sheetOpen = () => driver.execute(`return !!document.querySelector("[role=dialog]")`);
  const toastTexts = () => driver.execute(`return [...document.querySelectorAll("[data-testid=notices] .notice .t")].map((t) => t.textContent)`);
  const dismissToasts = () => driver.execute(`document.querySelectorAll("[data-testid=notices] [aria-label=Dismiss]").forEach((b) => b.click())`);
  // A key typed through the X server into the current window, as a user types it.
  const press = async (key) => {
    focusXWindow(xWindowNamed(await driver.title()), { pointer: [700, 500] });
    pressKeys(key);
  };
  const breaches = async () => (await control("GET", "/__control/breaches")).entries.map((entry) => `${entry.method} ${entry.pathname}: ${entry.breach.message}`);
  return { control, writesSince, waitForWrites, subTab, openRow, sheetOpen, toastTexts, dismissToasts, press, breaches };
}

// What the composer's walks read of the editor window's page: the service
// through the page's own session, the toasts, the status bar and the paper.
// `currentDriver` answers the walk's driver, which its before() starts.
export function composerPage(currentDriver) {
  const run = (script, args) => currentDriver().execute(script, args);
  const api = async (method, path, body) => {
    const reply = await currentDriver().invoke("api_request", { method, path, ...(body === undefined ? {} : { body }) });
    if (reply.ok !== true) throw new Error(`${method} ${path}: ${JSON.stringify(reply)}`);
    return reply.value;
  };
  const notices = () => run(`return [...document.querySelectorAll("[data-testid=notices] .notice .t")].map((t) => t.textContent)`);
  const waitForNotice = (text) => currentDriver().waitFor(async () => (await notices()).includes(text), { what: `the notice "${text}"` });
  const statusText = () => run(`return document.querySelector("[data-testid=composer-status]")?.textContent ?? ""`);
  const waitForStatus = (text, timeout) => currentDriver().waitFor(async () => (await statusText()).includes(text), { timeout, what: `"${text}" in the status bar` });
  const editable = () => run(`return document.querySelector(".composer-doc")?.getAttribute("contenteditable") === "true"`);
  const paperText = () => run(`return document.querySelector(".composer-doc")?.textContent ?? ""`);
  // The X window of a paper, found by the paper's title.
  const paperXWindow = (title) => xWindowNamed("^" + title.replace(/[.*+?^${}()|[\]\\]/g, "\\$&"));
  const waitForEditor = (title) =>
    currentDriver().waitFor(() => run(`return !!document.querySelector(".composer-doc") && !!document.querySelector("[data-testid=composer-status]")`), {
      what: `the editor of "${title}"`,
    });
  // Closes a paper's own window as its close button does, and goes back to the window given.
  const closePaper = async (handle, backTo) => {
    const driver = currentDriver();
    await driver.switchTo(handle);
    // Asked after the script has answered: a window gone while its script
    // returns leaves the driver with a result it cannot read.
    await driver.execute(`setTimeout(() => window.__QJ__.op("window", "close").catch(() => {}), 0)`);
    await driver.switchTo(backTo);
    await driver.waitFor(async () => !(await driver.windowHandles()).includes(handle), { timeout: 15000, what: "the paper's window to close" });
  };
  return { api, notices, waitForNotice, statusText, waitForStatus, editable, paperText, paperXWindow, waitForEditor, closePaper };
}
