// Files dropped onto a window from another program (a small GTK drag source
// built here stands in for the file manager), dragged with xdotool.
import assert from "node:assert/strict";
import { execFileSync, spawn } from "node:child_process";
import { mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { buildDragSource, dragInto, launch, xWindowNamed } from "./harness.mjs";

const pixel = Buffer.from(
  "iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAYAAAAfFcSJAAAADUlEQVR42mP8z8DwHwAFBQIAX8jx0gAAAABJRU5ErkJggg==",
  "base64",
);

const missing = (() => {
  for (const [tool, ...args] of [["xdotool", "version"], ["cc", "--version"], ["pkg-config", "--exists", "gtk+-3.0"]]) {
    try {
      execFileSync(tool, args, { stdio: "ignore" });
    } catch {
      return `${tool} is not available`;
    }
  }
  return false;
})();

describe("file drops", { skip: missing }, () => {
  let driver;
  let folder;
  let source;

  before(async () => {
    folder = mkdtempSync(join(tmpdir(), "qj-drops-e2e-"));
    buildDragSource(folder);
    driver = await launch();
  });
  after(async () => {
    source?.kill();
    await driver?.stop();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  const loads = (path) =>
    driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       const image = new Image();
       image.onload = () => done(true);
       image.onerror = () => done(false);
       image.src = window.__QJ__.assetUrl(arguments[0]);`,
      [path],
    );
  const dropEvents = () => driver.execute("return window.__drops");

  it("sends the dropped paths to the window's page and lets it load them", async () => {
    const file = join(folder, "exhibit.png");
    const docs = join(folder, "docs");
    mkdirSync(docs);
    const below = join(docs, "below.png");
    writeFileSync(file, pixel);
    writeFileSync(below, pixel);

    assert.equal((await driver.invoke("open_case", { matterId: "m1", title: "Drop Target" })).ok, true);
    const handles = await driver.waitFor(async () => {
      const all = await driver.windowHandles();
      return all.length === 2 ? all : null;
    }, { what: "the case window" });
    await driver.switchTo(handles.find((handle) => handle !== driver.mainHandle));
    await driver.waitFor(() => driver.execute("return document.readyState === 'complete' && !!window.__QJ__"), {
      what: "the case page",
    });
    await driver.execute(`window.__drops = [];
      window.__QJ__.listen("drag-drop", (event) => window.__drops.push(event.payload));`);
    assert.equal(await loads(file), false);

    source = spawn(join(folder, "drag-source"), [file, docs], { stdio: "ignore" });
    await dragInto(xWindowNamed("^Drag Source$"), xWindowNamed("^Drop Target$"), {
      path: [200, 260, 300],
      entered: () => driver.waitFor(async () => (await dropEvents()).some((event) => event.type === "enter"), { what: "the drag to enter the window" }),
      drop: [320, 320],
    });
    const events = await driver.waitFor(async () => {
      const seen = await dropEvents();
      return seen.some((event) => event.type === "drop") ? seen : null;
    }, { what: "the drop" });

    const enter = events.find((event) => event.type === "enter");
    const drop = events.find((event) => event.type === "drop");
    assert.deepEqual(enter.paths, [file, docs]);
    assert.deepEqual(drop.paths, [file, docs]);
    assert.equal(typeof drop.position.x, "number");
    assert.ok(!events.some((event) => event.type === "leave"), "a drop is no leave");
    assert.equal(await loads(file), true);
    assert.equal(await loads(below), true, "a dropped folder is allowed with everything below it");
  });
});
