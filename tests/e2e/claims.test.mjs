// A lawyer's walk through the claims areas of the demo case in the real
// program against the stand-in: an element assessed and the assessment
// undone from the Edit menu's key; a fact added on an element, a document
// linked to it by its code, the overview tab and the document's own window
// showing both without a reload, and the fact in the count's proof; a fact
// added while its reply and the list are lost, found by the retry instead of
// sent twice; an edit to a fact another user changed meanwhile; two issues
// resolved at once and undone; a contradiction decided. Screenshots of the four areas, a count and
// a contradiction in both themes go to $QJ_SHOTS (default a temp folder).
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { buttonNamed, caseWalk, elementOf, gridRow, newWindowHandle, openArea, screenshotBothThemes, sheetField, shownPanel, signInAndOpenCase } from "./harness.mjs";
import { startWalk } from "./service.mjs";

const shots = process.env.QJ_SHOTS ?? join(tmpdir(), "qj-claims");
const shown = shownPanel;
const asElement = (id) => ({ "element-6066-11e4-a52e-4f735466cecf": id });

describe("claims walk", () => {
  let service;
  let started;
  let driver;
  let matterId;
  let walk;

  before(async () => {
    mkdirSync(shots, { recursive: true });
    started = await startWalk("claims");
    ({ service, driver } = started);
    await signInAndOpenCase(driver, service.url);
    matterId = await driver.execute(`return document.querySelector("[data-testid=case-window]").dataset.matterId`);
    walk = caseWalk(driver, service, matterId);
  });
  after(async () => {
    await started?.stop();
  });

  // Chooses an option of a select the way a user's choice reaches React.
  const choose = (field, value) =>
    driver.execute(
      `const select = arguments[0];
       Object.getOwnPropertyDescriptor(HTMLSelectElement.prototype, "value").set.call(select, arguments[1]);
       select.dispatchEvent(new Event("change", { bubbles: true }));
       return select.value;`,
      [asElement(field), value],
    );
  const submitSheet = async () => {
    await driver.click(await elementOf(driver, `return document.querySelector("[role=dialog] button[type=submit]:not([disabled])")`));
    await driver.waitFor(async () => !(await walk.sheetOpen()), { what: "the sheet to close" });
  };
  const press = (id, button, modifiers = []) =>
    driver.keys([
      { type: "key", id: "keyboard", actions: modifiers.map((value) => ({ type: "keyDown", value })) },
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [{ type: "pause", duration: 0 }, { type: "pointerMove", origin: asElement(id), x: 0, y: 0 }, { type: "pointerDown", button }, { type: "pointerUp", button }],
      },
    ]);
  const rowsShown = () => driver.waitFor(() => driver.execute(`return !!document.querySelector("${shown} [role=grid] [role=row]:not(.head)")`), { what: "the area's rows" });
  const releaseKeys = () => driver.request("DELETE", driver.session("/actions"));
  const menuItem = (label) =>
    driver.waitFor(() => elementOf(driver, `return [...document.querySelectorAll("[role=menu] [role=menuitem]")].find((item) => item.textContent.startsWith(arguments[0])) ?? null`, [label]), {
      what: `the menu item "${label}"`,
    });

  it("assesses an element and undoes the assessment from the Edit menu", async () => {
    await openArea(driver, "Case", "Counts");
    await rowsShown();
    await screenshotBothThemes(driver, shots, "counts");
    await driver.click(await walk.subTab("All elements"));
    const row = await driver.waitFor(() => elementOf(driver, `return document.querySelector("${shown} [role=grid] [role=row]:not(.head)")`), { what: "the elements" });
    await driver.click(row);
    await driver.click(await buttonNamed(driver, "Assess", `${shown} .inspector`));
    const before = await driver.execute(`return document.querySelector("[role=dialog] select").value`);
    const after = await driver.execute(`return [...document.querySelector("[role=dialog] select").options].map((o) => o.value).find((v) => v !== "" && v !== arguments[0])`, [before]);
    assert.equal(await choose(await sheetField(driver, "Assessment"), after), after);
    await walk.writesSince();
    await submitSheet();
    const [assessed] = await walk.waitForWrites(1);
    assert.match(assessed.call, /^PATCH \/elements\/[^/]+$/);
    assert.equal(assessed.status, 200);
    assert.equal(assessed.body.status, after);

    await walk.press("ctrl+z");
    const [undone] = await walk.waitForWrites(1);
    assert.equal(undone.call, assessed.call);
    assert.deepEqual([undone.status, undone.body.status], [200, before]);
    await walk.dismissToasts();
  });

  // The overview's "Facts" figure ("<supported>/<total>"), read in the case window.
  const overviewFacts = () =>
    driver.execute(`return [...document.querySelectorAll(".ov-strip .ov-cell")].find((cell) => cell.textContent.startsWith("Facts"))?.querySelector(".ov-cell-value")?.textContent ?? null`);
  const linkedCount = () => driver.execute(`return [...document.querySelectorAll("section.section")].find((s) => s.querySelector(".section-title")?.textContent.startsWith("Linked to"))?.querySelector(".pill")?.textContent ?? null`);

  it("adds a fact on an element, links a document found by its code, and shows it in the count's proof", async () => {
    // What the overview tab and a second window of the case show before the change.
    const caseHandle = await driver.windowHandle();
    await openArea(driver, "Case", "Overview");
    const factsBefore = await driver.waitFor(overviewFacts, { what: "the overview's facts" });
    const evidence = await driver.invoke("api_request", { method: "GET", path: `/api/v1/matters/${matterId}/evidence?q=HFS-0007&limit=5` });
    const document7 = evidence.value.items.find((row) => row.code === "HFS-0007");
    const before = await driver.windowHandles();
    await driver.invoke("open_item", { matterId, kind: "evidence", id: document7.id, title: "HFS-0007" });
    const evidenceHandle = await newWindowHandle(driver, before);
    await driver.switchTo(evidenceHandle);
    const linkedBefore = Number(await driver.waitFor(linkedCount, { what: "the document's links" }));
    await driver.switchTo(caseHandle);

    await openArea(driver, "Case", "Facts");
    await rowsShown();
    await screenshotBothThemes(driver, shots, "facts");
    await driver.click(await buttonNamed(driver, "Add fact", shown));
    const statement = "Calder's quality log shows lot 2209 failed its first hardness test.";
    // Past the service's limit the field says so under itself and Add waits; typed again, it counts down.
    const statementField = await sheetField(driver, "Statement");
    const fill = (text) =>
      driver.execute(
        `const set = Object.getOwnPropertyDescriptor(HTMLTextAreaElement.prototype, "value").set;
        set.call(arguments[0], arguments[1]); arguments[0].dispatchEvent(new Event("input", { bubbles: true }))`,
        [{ "element-6066-11e4-a52e-4f735466cecf": statementField }, text],
      );
    const under = () =>
      driver.execute(`const field = [...document.querySelectorAll("[role=dialog] label.form-field")].find((l) => l.textContent.startsWith("Statement"));
        return { error: field.querySelector(".form-error")?.textContent ?? null, note: field.querySelector(".form-note")?.textContent ?? null,
          add: [...document.querySelectorAll("[role=dialog] button")].find((b) => b.textContent === "Add").disabled }`);
    await fill("x".repeat(5100));
    assert.deepEqual(await driver.waitFor(async () => ((await under()).error ? under() : null), { what: "the statement's limit" }), {
      error: "The statement can be at most 4,000 characters; this one has 5,100.",
      note: null,
      add: true,
    });
    await fill("");
    await driver.type(statementField, statement);
    assert.equal((await under()).note, `${(4000 - statement.length).toLocaleString("en-US")} characters left`);
    const element = await driver.execute(
      `return [...document.querySelectorAll("[role=dialog] label.form-field")].find((l) => l.textContent.startsWith("Element"))?.querySelector("select option:not([value=''])")?.value ?? null`,
    );
    assert.ok(element, "an element to choose");
    await choose(await sheetField(driver, "Element"), element);
    await walk.writesSince();
    await submitSheet();
    const [added] = await walk.waitForWrites(1);
    assert.deepEqual([added.call, added.status, added.body.statement], ["POST /facts", 201, statement]);

    await driver.click(await gridRow(driver, statement, shown));
    await driver.click(await buttonNamed(driver, "Link evidence", `${shown} .inspector`));
    await driver.type(await sheetField(driver, "Document"), "HFS-0007");
    await submitSheet();
    const [linked] = await walk.waitForWrites(1);
    assert.match(linked.call, /^POST \/facts\/[^/]+\/evidence$/);
    assert.equal(linked.status, 201);

    // Without a reload: the overview tab counts the new fact, and the document's own window lists its new link.
    await openArea(driver, "Case", "Overview");
    await driver.waitFor(async () => (await overviewFacts()) !== factsBefore, { what: `the overview's facts to move on from ${factsBefore}` });
    await driver.switchTo(evidenceHandle);
    await driver.waitFor(async () => Number(await linkedCount()) === linkedBefore + 1, { what: "the new link in the document's window" });
    await driver.closeWindow();
    await driver.switchTo(caseHandle);
    await openArea(driver, "Case", "Facts");

    // The element's count, its elements tab, that element: the fact is its proof.
    const counts = await driver.execute(`return [...document.querySelectorAll("[data-testid=sidebar] .nav-item.sub")].map((b) => b.title)`);
    const count = element.split("_")[2];
    await driver.click(await elementOf(driver, `return [...document.querySelectorAll("[data-testid=sidebar] .nav-item.sub")][arguments[0] - 1]`, [Number(count)]));
    assert.ok(counts.length >= Number(count));
    await driver.click(await walk.subTab("Elements"));
    const ordinal = Number(element.split("_")[3]);
    await driver.click(await elementOf(driver, `return [...document.querySelectorAll("${shown} [role=grid][aria-label=Elements] [role=row]:not(.head)")][arguments[0] - 1] ?? null`, [ordinal]));
    await driver.waitFor(() => driver.execute(`return document.querySelector("${shown} [aria-label=Proof]")?.textContent.includes(arguments[0])`, [statement]), {
      what: "the new fact in the element's proof",
    });
    await screenshotBothThemes(driver, shots, "count");
    await walk.dismissToasts();
  });

  it("adds a fact whose reply was lost once: not known while the list can't be read, then found by the retry and never sent twice", async () => {
    await openArea(driver, "Case", "Facts");
    await rowsShown();
    await driver.click(await buttonNamed(driver, "Add fact", shown));
    const statement = "Calder's second hardness test of lot 2209 was never logged.";
    await driver.type(await sheetField(driver, "Statement"), statement);
    const factsPath = `/api/v1/matters/${matterId}/facts`;
    // The service stores the fact and its reply is lost; reading the facts back fails as well.
    await walk.control("POST", "/__control/faults", { method: "POST", path: factsPath, cutBeforeHeaders: true, afterHandling: true });
    const {
      ids: [listing],
    } = await walk.control("POST", "/__control/faults", { method: "GET", path: factsPath, cutBeforeHeaders: true, times: 0 });
    await walk.writesSince();
    await driver.click(await elementOf(driver, `return document.querySelector("[role=dialog] button[type=submit]:not([disabled])")`));
    const unknown = "Couldn’t tell whether the fact was added. Try again to check first.";
    await driver.waitFor(async () => (await walk.toastTexts()).includes(unknown), { what: `the notice "${unknown}"` });
    assert.equal(await walk.sheetOpen(), true, "the sheet keeps what was typed");

    // The list reads again: Add finds the fact it made and sends nothing.
    await walk.control("DELETE", `/__control/faults/${listing}`);
    await submitSheet();
    const { items } = (await driver.invoke("api_request", { method: "GET", path: `${factsPath}?limit=500` })).value;
    const made = items.filter((fact) => fact.statement === statement);
    assert.equal(made.length, 1, "the fact was made once");
    assert.deepEqual((await walk.writesSince()).map((write) => write.call), ["POST /facts"]);
    await driver.waitFor(async () => (await walk.toastTexts()).includes(`Added Fact ${Number(made[0].code.slice(2))}`), { what: "the fact reported added" });
    await driver.waitFor(() => driver.execute(`return [...document.querySelectorAll("${shown} [role=grid] [role=row]")].filter((row) => row.textContent.includes(arguments[0])).length`, [statement]).then((n) => n === 1), {
      what: "the fact shown once",
    });
    await walk.dismissToasts();
  });

  it("shows the other user's version of a fact they changed meanwhile, with the conflict in words", async () => {
    await openArea(driver, "Case", "Facts");
    const lee = await walk.control("POST", "/__control/sign-in", { userId: "usr_lee" });
    const { items } = await (await fetch(`${service.url}/api/v1/matters/${matterId}/facts?limit=5`, { headers: { authorization: `Bearer ${lee.accessToken}` } })).json();
    const first = items.find((fact) => fact.code === "F-001");
    await driver.click(await gridRow(driver, first.statement, shown));
    await driver.waitFor(() => driver.execute(`return document.querySelector("${shown} .inspector h3")?.textContent === "Fact 1"`), { what: "fact 1 in the inspector" });
    const theirs = `${first.statement} (checked by Jordan Lee)`;
    const changed = await fetch(`${service.url}/api/v1/matters/${matterId}/facts/${first.id}`, {
      method: "PATCH",
      headers: { authorization: `Bearer ${lee.accessToken}`, "content-type": "application/json" },
      body: JSON.stringify({ statement: theirs }),
    });
    assert.equal(changed.status, 200);

    await driver.click(await buttonNamed(driver, "Edit", `${shown} .inspector`));
    const field = await sheetField(driver, "Statement");
    await driver.type(field, " Mine.");
    await walk.writesSince();
    await driver.click(await elementOf(driver, `return document.querySelector("[role=dialog] button[type=submit]")`));
    const [refused] = await walk.waitForWrites(1);
    assert.deepEqual([refused.call, refused.status], [`PATCH /facts/${first.id}`, 409]);
    await driver.waitFor(async () => (await walk.toastTexts()).some((text) => text === "Someone else changed Fact 1 while you had it open. Their version is now on screen; make your change again if it is still needed."), {
      what: "the conflict in words",
    });
    await driver.click(await buttonNamed(driver, "Cancel", "[role=dialog]"));
    await driver.waitFor(() => driver.execute(`return document.querySelector("${shown} .inspector")?.textContent.includes(arguments[0])`, [theirs]), {
      what: "their version on screen",
    });
    await walk.dismissToasts();
  });

  it("resolves two issues at once and undoes it", async () => {
    await openArea(driver, "Case", "Issues");
    await rowsShown();
    await screenshotBothThemes(driver, shots, "issues");
    await press(await gridRow(driver, "I-001", shown), 0);
    await press(await gridRow(driver, "I-002", shown), 0, ["\uE009"]);
    await releaseKeys();
    await press(await gridRow(driver, "I-002", shown), 2);
    await driver.click(await menuItem("Resolve 2"));
    await driver.type(await sheetField(driver, "Resolution"), "Both handled at the 3 July meeting.");
    await walk.writesSince();
    await submitSheet();
    const resolved = await walk.waitForWrites(2);
    assert.deepEqual(resolved.map((write) => [write.call, write.status, write.body.status]).sort(), [
      ["PATCH /issues/iss_hfs_01", 200, "RESOLVED"],
      ["PATCH /issues/iss_hfs_02", 200, "RESOLVED"],
    ]);
    await walk.press("ctrl+z");
    const undone = await walk.waitForWrites(2);
    assert.deepEqual(undone.map((write) => [write.call, write.status, write.body.status]).sort(), [
      ["PATCH /issues/iss_hfs_01", 200, "OPEN"],
      ["PATCH /issues/iss_hfs_02", 200, "IN_PROGRESS"],
    ]);
    await walk.dismissToasts();
  });

  it("decides a contradiction from its item, and nothing broke the contract", async () => {
    await openArea(driver, "Case", "Contradictions");
    await rowsShown();
    await screenshotBothThemes(driver, shots, "contradictions");
    const code = await driver.waitFor(() => driver.execute(`return document.querySelector("${shown} [role=grid] [role=row]:not(.head) [role=gridcell]")?.textContent || null`), { what: "the contradictions" });
    await walk.openRow(code, `return !!document.querySelector("${shown} .claims-body [aria-label=Counsel]")`);
    await screenshotBothThemes(driver, shots, "contradiction");
    await driver.click(await buttonNamed(driver, "Decide", `${shown} [aria-label=Counsel]`));
    await choose(await sheetField(driver, "Status"), "EXPLAINED");
    await driver.type(await sheetField(driver, "Note"), "The later date is the delivery to Dayton, not the dispatch.");
    await walk.writesSince();
    await submitSheet();
    const [decided] = await walk.waitForWrites(1);
    assert.match(decided.call, /^PATCH \/contradictions\/[^/]+$/);
    assert.deepEqual([decided.status, decided.body.status], [200, "EXPLAINED"]);
    await driver.waitFor(
      async () => {
        const text = await driver.execute(`return document.querySelector("${shown} [aria-label=Counsel]")?.textContent`);
        return text?.includes("The later date is the delivery") ? text : new Error(text);
      },
      { what: "counsel's decision on screen" },
    );
    assert.deepEqual(await walk.breaches(), []);
  });
});
