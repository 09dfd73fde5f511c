// The native menu's accelerators in the real program under Xvfb: keys typed
// through the X server (xdotool), as a user types them.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { focusXWindow, hasXdotool, launch, pressKeys, programPids, xWindowNamed } from "./harness.mjs";

describe("menu accelerators", { skip: hasXdotool ? false : "xdotool is not installed" }, () => {
  let driver;
  let windowId;

  before(async () => {
    driver = await launch();
    // The program's visible main window.
    windowId = xWindowNamed("Quorva Jyx", programPids()[0]);
  });
  after(async () => {
    await driver?.stop();
  });

  // Brings main forward and types the keys through the X server.
  const press = async (...keys) => {
    await driver.switchTo(driver.mainHandle);
    focusXWindow(windowId, { pointer: [40, 200] });
    pressKeys(...keys);
  };

  const watchPage = () =>
    driver.execute(`window.__menu = []; window.__keys = [];
      if (!window.__watching) {
        window.__watching = true;
        window.__QJ__.listen("menu", (event) => window.__menu.push(event.payload));
        document.addEventListener("keydown", (event) => window.__keys.push(event.key), true);
      }`);

  const menuChoices = (count) =>
    driver.waitFor(
      async () => {
        const seen = await driver.execute("return window.__menu");
        return seen.length >= count ? seen : null;
      },
      { what: `${count} menu events` },
    );

  it("sends the chosen item's id to the page before the page sees the key, Shift+digit included", async () => {
    await driver.switchTo(driver.mainHandle);
    await watchPage();
    await press("ctrl+shift+1", "ctrl+shift+5", "ctrl+shift+e", "ctrl+alt+0", "ctrl+k", "ctrl+shift+Tab", "ctrl+Tab");
    assert.deepEqual(await menuChoices(7), [
      "case.overview",
      "case.timeline",
      "case.evidence",
      "view.inspector",
      "edit.find",
      "window.prev_tab",
      "window.next_tab",
    ]);
    const keys = await driver.execute("return window.__keys");
    for (const key of ["1", "!", "%", "5", "E", "e", "0", "k", "Tab"])
      assert.ok(!keys.includes(key), `the page saw ${key}: ${JSON.stringify(keys)}`);
  });

  it("runs the standard edit items on the focused text field", async () => {
    await driver.switchTo(driver.mainHandle);
    await driver.execute(`for (const id of ["qj-from", "qj-to"]) {
        const field = document.createElement("input");
        field.id = id;
        document.body.appendChild(field);
      }
      document.getElementById("qj-from").value = "Harrow v. Calder";
      document.getElementById("qj-from").focus();`);
    await press("ctrl+a", "ctrl+c");
    await driver.execute(`document.getElementById("qj-to").focus();`);
    await press("ctrl+v");
    await driver.waitFor(async () => (await driver.execute(`return document.getElementById("qj-to").value`)) === "Harrow v. Calder", {
      what: "the pasted text",
    });
    await driver.execute(`document.getElementById("qj-from").focus();`);
    await press("ctrl+a", "ctrl+x");
    await driver.waitFor(async () => (await driver.execute(`return document.getElementById("qj-from").value`)) === "", {
      what: "the cut text to leave the field",
    });
  });

  it("opens one new-case window and shows main for Cases", async () => {
    await watchPage();
    await press("ctrl+shift+n");
    const handles = await driver.waitFor(async () => {
      const all = await driver.windowHandles();
      return all.length === 2 ? all : null;
    }, { what: "the new-case window" });
    const newCase = handles.find((handle) => handle !== driver.mainHandle);
    await driver.switchTo(newCase);
    await driver.waitFor(() => driver.execute("return document.readyState === 'complete'"), { what: "the new-case page" });
    assert.equal(await driver.url(), "app://localhost/index.html?view=newcase");
    // The menu bar takes its row above the page in this window as in main.
    for (const handle of [newCase, driver.mainHandle]) {
      await driver.switchTo(handle);
      const rect = await driver.windowRect();
      const page = await driver.execute("return window.innerHeight");
      assert.ok(page <= rect.height - 16, `no menu bar above a page of ${page} in a window of ${rect.height}`);
    }

    await press("ctrl+shift+n", "ctrl+shift+o");
    await driver.switchTo(driver.mainHandle);
    assert.deepEqual(await menuChoices(3), ["file.new_case", "file.new_case", "file.cases"]);
    assert.equal((await driver.windowHandles()).length, 2);
  });
});
