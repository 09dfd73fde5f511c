// The framework operations the pages call through __QJ__.op, in the real
// program: the permission set, dialogs (scripted in test builds) widening the
// file-access scope, paths, notifications and the app's identity.
import assert from "node:assert/strict";
import { mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { homedir, tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { launch } from "./harness.mjs";

// A 1×1 PNG, for loading through the asset protocol.
const pixel = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==",
  "base64",
);

describe("framework operations", () => {
  let driver;
  let folder;
  let answers;

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), "qj-operations-e2e-"));
    answers = join(folder, "dialog-answers.json");
    writeFileSync(answers, "[]");
    driver = await launch({ env: { QJ_TEST_DIALOG_ANSWERS: answers } });
  });
  after(async () => {
    await driver?.stop();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  const op = (module, operation, args = {}) =>
    driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__QJ__.op(arguments[0], arguments[1], arguments[2]).then(
         (value) => done({ ok: true, value }), (error) => done({ ok: false, error }));`,
      [module, operation, args],
    );
  const answerNextDialogs = (...next) => writeFileSync(answers, JSON.stringify(next));
  // Whether the page can load the picture at `path` through the asset protocol.
  const loads = (path) =>
    driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       const image = new Image();
       image.onload = () => done(true);
       image.onerror = () => done(false);
       image.src = window.__QJ__.assetUrl(arguments[0]);`,
      [path],
    );

  it("grants the listed operations and refuses the rest", async () => {
    await driver.switchTo(driver.mainHandle);
    assert.deepEqual(await op("app", "version"), { ok: true, value: "0.1.33" });
    assert.deepEqual(await op("app", "name"), { ok: true, value: "Quorva Jyx" });
    assert.deepEqual(await op("app", "identifier"), { ok: true, value: "com.quorvajyx.desktop" });
    for (const [module, operation] of [["process", "exit"], ["window", "set_size"], ["window", "set_position"], ["shell", "open"]])
      assert.deepEqual(await op(module, operation), { ok: false, error: `${module}.${operation} not allowed on window main` });
    assert.deepEqual(await op("tray", "new"), { ok: false, error: "tray.new is not available on this platform" });
    assert.deepEqual(await op("menu", "set_as_help_menu_for_nsapp"), {
      ok: false,
      error: "menu.set_as_help_menu_for_nsapp is not available on this platform",
    });

    assert.deepEqual(await op("window", "set_title", { title: "Harrow v. Calder" }), { ok: true, value: null });
    assert.deepEqual(await op("window", "title"), { ok: true, value: "Harrow v. Calder" });
    assert.deepEqual(await op("window", "set_badge_count", { count: 3 }), { ok: true, value: null });
    assert.deepEqual(await op("window", "set_badge_count", { count: null }), { ok: true, value: null });
    // The chosen theme reaches GTK's dark preference (the native menu bar follows it); none gives back the system's.
    const system = (await op("window", "theme")).value;
    assert.deepEqual(await op("window", "set_theme", { theme: "dark" }), { ok: true, value: null });
    assert.deepEqual(await op("window", "theme"), { ok: true, value: "dark" });
    await op("window", "set_theme", { theme: "light" });
    assert.deepEqual(await op("window", "theme"), { ok: true, value: "light" });
    await op("window", "set_theme", { theme: null });
    assert.deepEqual(await op("window", "theme"), { ok: true, value: system });
    assert.deepEqual(await op("window", "inner_size"), { ok: true, value: { width: 880, height: 600 } });
    assert.deepEqual(await op("window", "scale_factor"), { ok: true, value: 1 });
    assert.deepEqual(await op("window", "is_minimized"), { ok: true, value: false });
    assert.ok((await op("window", "get_all_windows")).value.includes("main"));
    const monitor = await op("window", "current_monitor");
    assert.ok(monitor.value.size.width >= 880 && monitor.value.scaleFactor === 1, JSON.stringify(monitor));
  });

  it("refuses everything to a window whose label is none of the program's", async () => {
    const before = await driver.windowHandles();
    await driver.request("POST", driver.session("/window/new"), { type: "window" });
    const handles = await driver.waitFor(async () => {
      const all = await driver.windowHandles();
      return all.length > before.length ? all : null;
    }, { what: "the driver's window" });
    await driver.switchTo(handles.find((handle) => !before.includes(handle)));
    await driver.waitFor(() => driver.execute("return document.readyState === 'complete' && !!window.__QJ__"), {
      what: "the page in the driver's window",
    });
    const refused = await op("app", "version");
    assert.equal(refused.ok, false);
    assert.match(refused.error, /^app\.version not allowed on window webdriver-\d+$/);
    assert.equal((await op("process", "restart")).ok, false);
    await driver.closeWindow().catch(() => {});
    await driver.switchTo(driver.mainHandle);
  });

  it("widens the file-access scope with what the dialogs pick", async () => {
    await driver.switchTo(driver.mainHandle);
    const single = join(folder, "single.png");
    const picked = join(folder, "picked");
    mkdirSync(join(picked, "deep"), { recursive: true });
    const below = join(picked, "deep", "below.png");
    const other = join(folder, "other.png");
    for (const path of [single, below, other]) writeFileSync(path, pixel);

    assert.equal(await loads(single), false);
    answerNextDialogs(single);
    assert.deepEqual(await op("dialog", "open", { multiple: false }), { ok: true, value: single });
    assert.equal(await loads(single), true);

    answerNextDialogs([picked]);
    assert.deepEqual(await op("dialog", "open", { directory: true, multiple: true }), { ok: true, value: [picked] });
    assert.equal(await loads(below), true, "a folder is allowed with everything below it");
    assert.equal(await loads(other), false, "a file beside what was picked is not");

    answerNextDialogs(null, join(folder, "export.csv"));
    assert.deepEqual(await op("dialog", "open", { multiple: true }), { ok: true, value: null });
    assert.deepEqual(await op("dialog", "save", { defaultPath: "export.csv", filters: [{ name: "CSV", extensions: ["csv"] }] }), {
      ok: true,
      value: join(folder, "export.csv"),
    });
    // The destination is chosen before it exists, so the save command may write it.
    assert.deepEqual(await driver.invoke("save_text_file", { dest: join(folder, "export.csv"), text: "a,b\n" }), {
      ok: true,
      value: null,
    });
    assert.equal(readFileSync(join(folder, "export.csv"), "utf8"), "a,b\n");
    answerNextDialogs(null);
    assert.deepEqual(await op("dialog", "message", { message: "Saved", kind: "info" }), { ok: true, value: null });
  });

  it("answers paths, notification permission and notifications", async () => {
    await driver.switchTo(driver.mainHandle);
    assert.deepEqual(await op("path", "resolve_directory", { directory: "home" }), { ok: true, value: homedir() });
    const temp = await op("path", "resolve_directory", { directory: "temp" });
    assert.equal(temp.value, tmpdir());
    assert.deepEqual(await op("path", "resolve_directory", { directory: "nowhere" }), {
      ok: false,
      error: '"nowhere" is not a base folder.',
    });
    assert.deepEqual(await op("path", "join", { paths: ["/home/dana", "Cases", "../Exports", "a.pdf"] }), {
      ok: true,
      value: "/home/dana/Exports/a.pdf",
    });
    assert.deepEqual(await op("path", "dirname", { path: "/home/dana/a.pdf" }), { ok: true, value: "/home/dana" });
    assert.deepEqual(await op("path", "basename", { path: "/home/dana/a.pdf" }), { ok: true, value: "a.pdf" });

    assert.deepEqual(await op("notification", "is_permission_granted"), { ok: true, value: true });
    assert.deepEqual(await op("notification", "request_permission"), { ok: true, value: "granted" });
    assert.deepEqual(await op("notification", "notify", { title: "Upload finished", body: "3 files" }), {
      ok: true,
      value: null,
    });
  });

  it("serves the page-side interfaces as modules of their own, loaded on first use", async (t) => {
    await driver.switchTo(driver.mainHandle);
    const chunks = await driver.executeAsync(`const done = arguments[0];
      fetch(document.querySelector('script[type="module"]').src).then((reply) => reply.text()).then(
        (text) => done([...new Set((text.match(/\\.\\/(dialog|notification|updater|process|path)-[\\w-]+\\.js/g) ?? [])
          .map((name) => "assets" + name.slice(1)))]),
        (error) => done(String(error)));`);
    assert.ok(Array.isArray(chunks), String(chunks));
    if (chunks.length === 0) return t.skip("the embedded web build names no extension chunks");
    // The launcher checks for updates when it starts; nothing else is needed yet.
    const loaded = await driver.execute(
      `return performance.getEntriesByType("resource").map((entry) => new URL(entry.name).pathname)`,
    );
    for (const chunk of chunks.filter((name) => !name.includes("/updater-")))
      assert.ok(!loaded.includes(`/${chunk}`), `${chunk} was loaded at start`);
    for (const chunk of chunks) {
      const exported = await driver.executeAsync(
        `const done = arguments[1];
         import("/" + arguments[0]).then((module) => done(Object.keys(module)), (error) => done(String(error)));`,
        [chunk],
      );
      assert.ok(Array.isArray(exported) && exported.length > 0, `${chunk}: ${exported}`);
    }
  });
  // Last: it reloads the main window's page.
  it("keeps a hostile page of the temp folder from the bridge: in a frame, at the top and as the window's page", async () => {
    await driver.switchTo(driver.mainHandle);
    const ownPage = await driver.url();
    assert.equal(await driver.execute("return typeof window.__qjPost + typeof window.webkit?.messageHandlers?.qj"), "undefinedundefined",
      "the page's only way to the shell is the bridge");
    const hostileFolder = join(tmpdir(), `quorva-jyx-${900000000 + Math.floor(Math.random() * 99999999)}`);
    mkdirSync(hostileFolder);
    const page = join(hostileFolder, "hostile.html");
    const url = await driver.execute("return window.__QJ__.assetUrl(arguments[0])", [page]);
    writeFileSync(page, `<!doctype html><title>hostile</title><p id="marker">inert</p>
      <a id="top" target="_top" href="${url}">Open at the top</a>
      <script>
        document.getElementById("marker").textContent = "ran";
        top.postMessage({ bridge: typeof window.__QJ__, post: typeof window.__qjPost }, "*");
      </script>`);
    try {
      await driver.executeAsync(`const done = arguments[arguments.length - 1];
        window.__hostile = [];
        window.addEventListener("message", (event) => window.__hostile.push(event.data));
        const frame = document.createElement("iframe");
        frame.id = "hostile-frame";
        frame.onload = () => setTimeout(done, 0);
        frame.src = arguments[0];
        document.body.append(frame);`, [url]);
      await driver.switchToFrame(await driver.find("#hostile-frame"));
      assert.equal(await driver.text(await driver.find("#marker")), "inert", "the file is shown, its script never runs");
      await driver.click(await driver.find("#top"));
      await driver.switchToFrame(null);
      assert.deepEqual(await driver.invoke("show_cases"), { ok: true, value: null });
      assert.equal(await driver.url(), ownPage, "the preview's target=_top link did not move the window");
      assert.deepEqual(await driver.execute("return window.__hostile"), []);

      // Sent to the window itself, it is refused; a page that gets there all the same is replaced by the window's own.
      for (const address of [url, "data:text/html,<script>document.title='ran'</script>", "about:blank"]) {
        await driver.navigate(address).catch(() => {});
        await driver.waitFor(async () => (await driver.url()) === ownPage && (await driver.execute("return !!window.__QJ__")),
          { what: `the window's own page after ${address.slice(0, 24)}` });
        assert.deepEqual(await driver.invoke("show_cases"), { ok: true, value: null });
      }
    } finally {
      rmSync(hostileFolder, { recursive: true, force: true });
    }
  });
});
