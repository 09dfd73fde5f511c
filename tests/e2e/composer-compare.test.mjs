// The composer's Compare panel in the real program against the stand-in, in
// one program start: the demo motion opened in its own window, a word typed
// into it, then its reviewed version compared with the working draft. The
// press saves the typed word before it asks for the comparison; the result
// shows the stand-in's counts, pills and redline, and a press on the added
// paragraph brings it into view. Screenshots of the panel in both themes go
// to $QJ_SHOTS (default a temp folder).
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { caseWalk, newWindowHandle, screenshotBothThemes, signInAndOpenCase } from "./harness.mjs";
import { startWalk } from "./service.mjs";

const shots = process.env.QJ_SHOTS ?? join(tmpdir(), "qj-composer-compare");
const motion = { id: "doc_hfs_01", title: "Motion for partial summary judgment on Count II" };

describe("composer compare walk", () => {
  let started;
  let driver;
  let service;

  before(async () => {
    mkdirSync(shots, { recursive: true });
    started = await startWalk("composer-compare");
    ({ driver, service } = started);
  });
  after(() => started?.stop());

  it("saves the typed word, then compares the reviewed version with the draft and reveals an added paragraph", async () => {
    const caseWindow = await signInAndOpenCase(driver, service.url);
    const matterId = await driver.execute(`return document.querySelector("[data-testid=case-window]").dataset.matterId`);
    const walk = caseWalk(driver, service, matterId);
    const before = await driver.windowHandles();
    await driver.switchTo(caseWindow);
    await driver.invoke("open_item", { matterId, kind: "document", ...motion });
    await driver.switchTo(await newWindowHandle(driver, before));
    await driver.request("POST", driver.session("/window/rect"), { width: 1600, height: 1000 });
    await driver.waitFor(() => driver.execute(`return document.querySelector(".composer-doc")?.getAttribute("contenteditable") === "true"`), {
      timeout: 30000,
      what: "the motion to become editable",
    });

    await driver.execute(`[...document.querySelectorAll(".composer-panel-tabs [role=tab]")].find((tab) => tab.textContent === "Compare").click()`);
    const choices = await driver.waitFor(
      () => driver.execute(`const from = document.querySelector(".composer-pn-compare select"); return from && from.options.length > 1 ? [...from.options].map((o) => o.textContent) : null`),
      { what: "the versions in From" },
    );
    assert.equal(choices[0], "Current draft");
    assert.match(choices[2], /^Sent to Jordan · /);
    assert.match(choices[3], /^Autosave · /);
    await driver.execute(
      `const from = document.querySelector(".composer-pn-compare select");
       const set = Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set;
       set.call(from, "ver_hfs_01_2");
       from.dispatchEvent(new Event("change", { bubbles: true }));`,
    );

    // A word typed into the paper's first line, not yet saved when Compare is pressed.
    await walk.writesSince();
    await driver.execute(`document.querySelector(".composer-doc").focus()`);
    await driver.keys([{ type: "key", id: "keyboard", actions: [..."Now "].flatMap((value) => [{ type: "keyDown", value }, { type: "keyUp", value }]) }]);
    await driver.waitFor(() => driver.execute(`return document.querySelector(".composer-doc").textContent.includes("Now ")`), { what: "the typed word in the paper" });
    await driver.execute(`[...document.querySelectorAll(".composer-pn-compare button")].find((b) => b.textContent === "Compare").click()`);
    const title = "Version 2 (Sent to Jordan) → Current draft";
    await driver.waitFor(() => driver.execute(`return !!document.querySelector(".composer-pn-compare section[aria-label='${title}']")`), {
      timeout: 30000,
      what: "the comparison",
    });
    const { entries } = await walk.control("GET", "/__control/log");
    const path = `/api/v1/matters/${matterId}/composer/${motion.id}`;
    const save = entries.findIndex((entry) => entry.method === "PUT" && entry.pathname === path);
    const asked = entries.findIndex((entry) => entry.method === "GET" && entry.pathname === `${path}/compare`);
    assert.ok(save >= 0 && save < asked, "the save reached the service before the comparison was asked for");

    const shown = await driver.execute(
      `const panel = document.querySelector(".composer-pn-compare");
       return {
         counts: panel.querySelector(".composer-pn-compare-counts").textContent,
         pills: [...panel.querySelectorAll(".pill")].map((p) => p.textContent),
         blocks: [...panel.querySelectorAll(".composer-pn-redline")].map((b) => [b.classList[1], b.querySelector(".composer-pn-redline-label")?.textContent ?? ""]),
       };`,
    );
    // The typed word changed the heading; the stand-in's reviewed version differs in three blocks more.
    assert.equal(shown.counts, "2 changed1 added1 removed¶ 4 → 5");
    assert.deepEqual(shown.pills, ["+ HFS-0032", "− $48,500"]);
    assert.deepEqual(shown.blocks, [
      ["changed", "Heading"],
      ["changed", "¶ 1"],
      ["added", "¶ 5"],
      ["removed", "Paragraph"],
    ]);
    await screenshotBothThemes(driver, shots, "compare-panel");

    await driver.execute(`[...document.querySelectorAll(".composer-pn-redline.added")][0].click()`);
    await driver.waitFor(
      () => driver.execute(`const node = getSelection().anchorNode; const el = node?.nodeType === 1 ? node : node?.parentElement; return el?.closest(".composer-doc > *")?.textContent.startsWith("Calder’s internal settlement analysis") ?? false`),
      { what: "the caret in the added paragraph" },
    );
    assert.deepEqual(await walk.breaches(), []);
  });
});
