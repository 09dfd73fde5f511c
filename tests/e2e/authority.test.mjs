// A lawyer's walk through the authority area in the real program against the
// stand-in: a search, a decision opened in a tab and searched with find; a
// passage selected with a pointer drag and saved to a new folder, then undone
// from the Edit menu; a proposition added and the decision linked to it as
// supporting; the citation map drawn and a decision opened from it with a
// double click. Screenshots of the reader with its highlights and of the map,
// in both themes, go to $QJ_SHOTS (default a temp folder).
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { buttonNamed, elementOf, gridRow, openArea, openByDoubleClick, screenshotBothThemes, sheetField, signInAndOpenCase, undoFromEditMenu, xWindowNamed } from "./harness.mjs";
import { startWalk } from "./service.mjs";

const shots = process.env.QJ_SHOTS ?? join(tmpdir(), "qj-authority");
const shown = "[role=tabpanel]:not([hidden])";
const elementKey = "element-6066-11e4-a52e-4f735466cecf";
const decision = "Brenner Logistics, LLC v. Arkwright Bearing Corp.";

describe("authority walk", () => {
  let service;
  let started;
  let driver;
  let matterId;

  before(async () => {
    mkdirSync(shots, { recursive: true });
    started = await startWalk("authority");
    ({ service, driver } = started);
    await signInAndOpenCase(driver, service.url);
    await driver.request("POST", driver.session("/window/rect"), { width: 1500, height: 940 });
    matterId = await driver.execute(`return document.querySelector("[data-testid=case-window]").dataset.matterId`);
  });
  after(async () => {
    await started?.stop();
  });

  const api = async (method, suffix, body) => {
    const reply = await driver.invoke("api_request", { method, path: `/api/v1/matters/${encodeURIComponent(matterId)}${suffix}`, ...(body === undefined ? {} : { body }) });
    assert.equal(reply.ok, true, JSON.stringify(reply));
    return reply.value;
  };
  const folderNames = async () => (await api("GET", "/authority/folders")).items.map((folder) => folder.name);
  const inShown = (script, args = []) => driver.execute(`const panel = document.querySelector("${shown}"); ${script}`, args);
  const waitShown = (script, what, args = []) => driver.waitFor(() => inShown(script, args), { what });
  const openWith = async (target, opened, what) => {
    try {
      return await openByDoubleClick(driver, target, `const panel = document.querySelector("${shown}"); ${opened}`, what);
    } catch (error) {
      writeFileSync(join(shots, "authority-failed.png"), Buffer.from(await driver.screenshot(), "base64"));
      throw error;
    }
  };
  const sheetGone = () => driver.waitFor(() => driver.execute(`return !document.querySelector("[role=dialog]")`), { what: "the sheet to close" });
  const subTab = (label) =>
    driver.waitFor(
      () => elementOf(driver, `return [...document.querySelector("${shown}").querySelectorAll(".subtabs [role=tab]")].find((tab) => tab.firstChild?.textContent === arguments[0]) ?? null`, [label]),
      { what: `the tab "${label}"` },
    );
  // A select of the open sheet set the way a choice in it does.
  const choose = (id, value) =>
    driver.execute(
      `const select = arguments[0];
       Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, arguments[1]);
       select.dispatchEvent(new Event("change", { bubbles: true }));`,
      [{ [elementKey]: id }, value],
    );

  it("searches, opens a decision in a tab and finds in it with wrap-around", async () => {
    await openArea(driver, "Work", "Authority");
    const search = await driver.waitFor(() => elementOf(driver, `return document.querySelector("${shown} input[aria-label='Search authority']")`), { what: "the search field" });
    await driver.type(search, "certificate");
    await driver.waitFor(
      async () => (await inShown(`return panel.querySelector("[role=grid][aria-label=Authority] [role=row]:not(.head)")?.textContent ?? ""`)).includes(decision),
      { what: "the search results" },
    );
    await openWith(() => gridRow(driver, decision, shown), `return panel.querySelector(".authority-paper h1")?.textContent === ${JSON.stringify(decision)}`, "the decision's reader");

    const find = await elementOf(driver, `return document.querySelector("${shown} input[aria-label='Find in opinion']")`);
    await driver.type(find, "certificate");
    const count = () => inShown(`return panel.querySelector(".authority-count")?.textContent ?? null`);
    const first = await driver.waitFor(async () => ((await count()) ?? "").match(/^1 of (\d+)$/), { what: "the find count" });
    const total = Number(first[1]);
    assert.ok(total >= 2, `found in ${total} paragraphs`);
    // Enter goes to the first match, then on to the last, then round to the first again.
    for (let step = 0; step < total; step++) await driver.type(find, "\uE007");
    assert.equal(await count(), `${total} of ${total}`);
    await driver.type(find, "\uE007");
    assert.equal(await count(), `1 of ${total}`);
    assert.ok((await inShown(`return panel.querySelectorAll("mark.authority-find").length`)) >= total);
    await screenshotBothThemes(driver, shots, "authority-reader");
  });

  it("saves a passage selected with a pointer drag to a new folder, and Undo from the Edit menu removes the folder", async () => {
    const paragraph = await elementOf(driver, `return document.querySelector("${shown} .authority-para[data-para='1']")`);
    const box = await driver.execute(`const r = arguments[0].getBoundingClientRect(); return { w: r.width, h: r.height };`, [{ [elementKey]: paragraph }]);
    // Offsets are from the paragraph's centre: from near its start on the first line to the middle of the line below.
    const from = { x: Math.round(-box.w / 2 + 30), y: Math.round(-box.h / 2 + 10) };
    const to = { x: 0, y: Math.round(-box.h / 2 + 34) };
    await driver.keys([
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [
          { type: "pointerMove", origin: { [elementKey]: paragraph }, ...from },
          { type: "pointerDown", button: 0 },
          { type: "pointerMove", origin: { [elementKey]: paragraph }, ...to, duration: 200 },
          { type: "pointerUp", button: 0 },
        ],
      },
    ]);
    await driver.click(await buttonNamed(driver, "Save passage to folder…", shown));
    const folder = await sheetField(driver, "Folder");
    await choose(folder, "\u0000new");
    await driver.type(await sheetField(driver, "Folder name"), "Walk passages");
    await driver.click(await buttonNamed(driver, "Save", "[role=dialog]"));
    await sheetGone();
    await driver.waitFor(async () => (await folderNames()).includes("Walk passages"), { what: "the new folder on the service" });
    const saved = await api("GET", `/authority/folders/${(await api("GET", "/authority/folders")).items.find((f) => f.name === "Walk passages").id}`);
    assert.equal(saved.items.length, 1);
    assert.equal(saved.items[0].kind, "PASSAGE");
    assert.ok(saved.items[0].text.length >= 3);

    await undoFromEditMenu(driver, xWindowNamed(await driver.title()));
    await driver.waitFor(async () => !(await folderNames()).includes("Walk passages"), { what: "the folder gone from the service" });
  });

  it("adds a proposition and links the decision to it as supporting", async () => {
    await openArea(driver, "Work", "Authority");
    await driver.click(await subTab("Propositions"));
    await driver.click(await buttonNamed(driver, "Add proposition", shown));
    const text = "A certificate shipped with the goods is an express warranty.";
    await driver.type(await sheetField(driver, "Proposition"), text);
    await driver.click(await buttonNamed(driver, "Add", "[role=dialog]"));
    await sheetGone();
    const panelOf = `[...panel.querySelectorAll(".authority-panel")].find((p) => p.getAttribute("aria-label") === arguments[0])`;
    await waitShown(`return !!${panelOf}`, "the new proposition", [text]);
    await driver.click(await driver.waitFor(() => elementOf(driver, `const panel = document.querySelector("${shown}"); return [...(${panelOf}).querySelectorAll("button")].find((b) => b.textContent.trim() === "Link") ?? null`, [text]), { what: "its Link button" }));
    await driver.type(await sheetField(driver, "Find"), "Brenner");
    await driver.waitFor(() => driver.execute(`return [...document.querySelectorAll("[role=dialog] option")].some((o) => o.textContent === arguments[0])`, [decision]), { what: "the decision found" });
    await driver.click(await buttonNamed(driver, "Link", "[role=dialog]"));
    await sheetGone();
    await waitShown(
      `const group = (${panelOf})?.querySelector("[role=group][aria-label=Supporting]"); return !!group && group.textContent.includes(arguments[1])`,
      "the decision under Supporting",
      [text, decision],
    );
  });

  it("draws the citation map and opens a decision from it with a double click", async () => {
    await driver.click(await subTab("Citation map"));
    await waitShown(`return panel.querySelectorAll(".authority-node").length >= 3 && panel.querySelectorAll(".authority-edge").length >= 1`, "the map's nodes and edges");
    await screenshotBothThemes(driver, shots, "authority-map");
    await openWith(
      () => elementOf(driver, `return [...document.querySelector("${shown}").querySelectorAll(".authority-node")].find((g) => g.textContent.includes("Marlow Conveyor"))?.querySelector("circle") ?? null`),
      `return panel.querySelector(".authority-paper h1")?.textContent === "Marlow Conveyor Co. v. Tessaly Steel, Inc."`,
      "the map's decision in its reader",
    );
  });
});
