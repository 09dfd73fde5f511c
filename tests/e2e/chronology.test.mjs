// The chronology areas in the real program against the stand-in, one walk: a month event
// added, the timeline's view mode kept across a restart, a transaction saved to the cent,
// a damage line's inputs edited and its figure used, then undone from the Edit menu, the case
// graph zoomed and a node selected, refetched once after an edit elsewhere; no contract
// breaches. Screenshots of the timeline, a damage item and the graph, in both themes, go to
// $QJ_SHOTS (default a temp folder).
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { buttonNamed, doubleClick, elementOf, focusXWindow, gridRow, hasXdotool, openArea, pressKeys, programPids, screenshotBothThemes, sheetField, signInAndOpenCase, xWindowNamed } from "./harness.mjs";
import { startWalk } from "./service.mjs";

const shots = process.env.QJ_SHOTS ?? join(tmpdir(), "qj-chronology");
const elementKey = "element-6066-11e4-a52e-4f735466cecf";
describe("chronology walk", () => {
  let started;
  let service;
  let driver;
  let matterId;

  before(async () => {
    mkdirSync(shots, { recursive: true });
    started = await startWalk("chronology", undefined, { env: { TZ: "UTC" } });
    ({ service, driver } = started);
    await signInAndOpenCase(driver, service.url);
    matterId = await driver.execute(`return document.querySelector("[data-testid=case-window]").dataset.matterId`);
  });
  after(async () => {
    await started?.stop();
  });

  const base = () => `/api/v1/matters/${matterId}`;
  const logged = async (method, pathname) => (await service.log()).entries.filter((e) => e.method === method && e.pathname === pathname);
  const typeInto = async (element, text) => {
    await driver.clear(element);
    await driver.type(element, text);
  };
  const choose = (element, value) =>
    driver.execute(
      `const select = arguments[0];
       Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, arguments[1]);
       select.dispatchEvent(new Event("change", { bubbles: true }));`,
      [{ [elementKey]: element }, value],
    );
  const dialogGone = () => driver.waitFor(() => driver.execute(`return !document.querySelector("[role=dialog]")`), { what: "the dialog to close" });
  // Ctrl+Z is the Edit menu's Undo: the native menu takes it before the page.
  const undoFromEditMenu = async () => {
    focusXWindow(xWindowNamed(await driver.title(), programPids()[0]));
    pressKeys("ctrl+z");
  };

  it("adds an event known to the month, sent as its first day", async () => {
    await openArea(driver, "Proof", "Timeline");
    await driver.click(await buttonNamed(driver, "Add Event"));
    await typeInto(await sheetField(driver, "Title"), "Calder's second heat treatment");
    await choose(await sheetField(driver, "Date known to"), "MONTH");
    await choose(await sheetField(driver, "Month"), "3");
    const year = await elementOf(driver, `return [...document.querySelectorAll("[role=dialog] label.form-field")].find((l) => l.textContent.startsWith("Month")).querySelector("input")`);
    await typeInto(year, "2024");
    await driver.click(await buttonNamed(driver, "Add", "[role=dialog]"));
    await dialogGone();
    const [post] = await logged("POST", `${base()}/timeline`);
    const body = JSON.parse(post.bodyText);
    assert.deepEqual([body.occurredAt, body.precision], ["2024-03-01", "MONTH"]);
    await driver.waitFor(() => driver.execute(`return document.body.textContent.includes("Calder's second heat treatment")`), { what: "the new event" });
    await screenshotBothThemes(driver, shots, "timeline");
    await driver.click(await buttonNamed(driver, "Table view"));
    await driver.waitFor(() => driver.execute(`return document.querySelector("[aria-label='Table view']").getAttribute("aria-pressed") === "true"`), { what: "the table view" });
  });

  it("saves a typed dollar amount to the cent", async () => {
    await openArea(driver, "Proof", "Transactions");
    await driver.click(await buttonNamed(driver, "Add Transaction"));
    await typeInto(await sheetField(driver, "Description"), "Expedite fee to Norvale");
    await typeInto(await sheetField(driver, "Amount"), "$1,200");
    await driver.click(await buttonNamed(driver, "Add", "[role=dialog]"));
    await dialogGone();
    const [post] = await logged("POST", `${base()}/transactions`);
    assert.equal(JSON.parse(post.bodyText).amount, "1200.00");
  });

  it("edits a line's inputs, uses the calculated figure and undoes that from the Edit menu", { skip: hasXdotool ? false : "xdotool is not installed" }, async () => {
    await openArea(driver, "Proof", "Damages");
    await driver.click(await gridRow(driver, "DMG-002"));
    await driver.click(await buttonNamed(driver, "Inputs", "[role=tabpanel]:not([hidden]) aside.inspector"));
    const value = await elementOf(driver, `return document.querySelector("[role=dialog] input[aria-label='Value 2']")`);
    await typeInto(value, "1.90");
    await driver.waitFor(() => driver.execute(`return document.querySelector("[data-testid=inputs-figure]").textContent === "$170,430.00"`), { what: "the figure to follow the typing" });
    // The claimed amount matched the saved figure, so the box starts ticked: leave the amount alone.
    const box = await elementOf(driver, `return [...document.querySelectorAll("[role=dialog] label.checkbox")].find((l) => l.textContent.startsWith("Set claimed amount"))`);
    const ticked = () => driver.execute(`return arguments[0].querySelector("input").checked`, [{ [elementKey]: box }]);
    assert.equal(await ticked(), true);
    await driver.click(box);
    assert.equal(await ticked(), false);
    await driver.click(await buttonNamed(driver, "Save", "[role=dialog]"));
    await dialogGone();
    const line = (await logged("PATCH", `${base()}/damages/dmg_hfs_02/inputs/2`)).map((e) => JSON.parse(e.bodyText));
    assert.deepEqual(line, [{ value: "1.90" }]);

    // Pressed from the keyboard: the inspector may have it scrolled below a toast.
    await driver.type(await buttonNamed(driver, "Use", "[role=tabpanel]:not([hidden]) aside.inspector"), "\uE007");
    const claimed = async () => (await logged("PATCH", `${base()}/damages/dmg_hfs_02`)).map((e) => JSON.parse(e.bodyText).amountClaimed);
    await driver.waitFor(async () => (await claimed()).length === 1, { what: "the figure used" });
    assert.deepEqual(await claimed(), ["170430.00"]);
    await undoFromEditMenu();
    await driver.waitFor(async () => (await claimed()).length === 2, { what: "the undo" });
    assert.deepEqual(await claimed(), ["170430.00", "165945.00"]);

    await doubleClick(driver, await gridRow(driver, "DMG-002"));
    await driver.waitFor(() => driver.execute(`return !!document.querySelector("[role=tab][data-tab-key*='damage'][aria-selected=true]") && !!document.querySelector(".chronology-item .chronology-big")`), {
      what: "the damage item",
    });
    await screenshotBothThemes(driver, shots, "damage-item");
  });

  it("zooms and selects on the graph, and refetches it once after an edit elsewhere", async () => {
    await openArea(driver, "Proof", "Case graph");
    const region = await driver.waitFor(() => elementOf(driver, `return document.querySelector("[role=region][aria-label='Case graph']")`), { what: "the graph" });
    await driver.waitFor(() => driver.execute(`return document.querySelectorAll("[data-node]").length > 5`), { what: "the graph's nodes" });
    // It opens at a zoom whose labels are drawn, and no box shows under its legend.
    const opened = await driver.execute(`const region = document.querySelector("[role=region][aria-label='Case graph']").getBoundingClientRect();
      const legend = document.querySelector(".chronology-legend").getBoundingClientRect();
      const shown = [...document.querySelectorAll("[data-node] rect.chronology-node")].map((rect) => rect.getBoundingClientRect())
        .map((b) => ({ left: Math.max(b.left, region.left), right: Math.min(b.right, region.right), top: Math.max(b.top, region.top), bottom: Math.min(b.bottom, region.bottom) }))
        .filter((b) => b.right > b.left && b.bottom > b.top);
      return {
        zoom: parseInt(document.querySelector(".chronology-zoom").textContent, 10),
        labels: document.querySelectorAll("[data-node] text").length,
        shown: shown.length,
        underLegend: shown.filter((b) => b.right > legend.left && b.left < legend.right && b.bottom > legend.top && b.top < legend.bottom).length,
      };`);
    assert.ok(opened.zoom >= 50 && opened.labels > 5 && opened.shown > 5, JSON.stringify(opened));
    assert.equal(opened.underLegend, 0, JSON.stringify(opened));
    const zoom = () => driver.execute(`return document.querySelector(".chronology-zoom").textContent`);
    const before = await zoom();
    await driver.type(region, "=");
    await driver.waitFor(async () => (await zoom()) !== before, { what: "the zoom to change" });
    assert.ok(parseInt(await zoom(), 10) > parseInt(before, 10));

    const node = await elementOf(driver, `return document.querySelector("[data-node] rect.chronology-node")`);
    await driver.click(node);
    await driver.waitFor(() => driver.execute(`return !!document.querySelector("rect.chronology-node.sel")`), { what: "the node selected" });
    await screenshotBothThemes(driver, shots, "graph");

    // An edit in the timeline, with the graph still open in its tab.
    const graphReads = async () => (await logged("GET", `${base()}/graph`)).length;
    const reads = await graphReads();
    await driver.click(await elementOf(driver, `return document.querySelector("[role=tab][data-tab-key=timeline]")`));
    await driver.click(await buttonNamed(driver, "Add Event"));
    await typeInto(await sheetField(driver, "Title"), "Norvale confirms delivery");
    await choose(await sheetField(driver, "Date known to"), "UNKNOWN");
    await driver.click(await buttonNamed(driver, "Add", "[role=dialog]"));
    await dialogGone();
    await driver.waitFor(async () => (await graphReads()) > reads, { what: "the graph to be read again" });
    await new Promise((done) => setTimeout(done, 1000));
    assert.equal(await graphReads(), reads + 1, "once");
  });

  it("keeps the timeline's view mode across a restart, and broke no contract", async () => {
    driver = await started.relaunch();
    const state = await driver.waitFor(
      () => driver.execute(`const s = document.querySelector("[data-testid=launcher]")?.dataset.state; return s === "signin" || s === "cases" ? s : null`),
      { what: "the launcher" },
    );
    if (state === "signin") await signInAndOpenCase(driver, service.url);
    else {
      const before = await driver.windowHandles();
      await driver.type(await buttonNamed(driver, "Open", "[data-testid=cases-list]"), "\uE007");
      await driver.switchTo(await driver.waitFor(async () => (await driver.windowHandles()).find((h) => !before.includes(h)), { what: "the case window" }));
    }
    await openArea(driver, "Proof", "Timeline");
    await driver.waitFor(() => driver.execute(`return document.querySelector("[aria-label='Table view']")?.getAttribute("aria-pressed") === "true"`), {
      what: "the table view after the restart",
    });
    const breaches = (await (await fetch(`${service.url}/__control/breaches`)).json()).entries;
    assert.deepEqual(breaches, []);
  });
});
