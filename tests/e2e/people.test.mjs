// A paralegal's walk through the people areas of the demo case in the real
// program against the stand-in: a failed read of the witnesses shown as a
// failure with Try Again and recovered; a witness's questions added, one moved and the
// move undone from the Edit menu's key; an edit refused by a newer version;
// a person resolved; a statement returned to its witness; the closed case
// offering no edit. Screenshots of the witness and of the statement's paper in
// both themes go to $QJ_SHOTS (default a temp folder).
import assert from "node:assert/strict";
import { mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import {
  buttonNamed,
  caseWalk,
  elementOf,
  gridRow,
  newWindowHandle,
  openArea,
  screenshotBothThemes,
  sheetField,
  shownPanel,
  signInAndOpenCase,
} from "./harness.mjs";
import { startWalk } from "./service.mjs";

const shots = process.env.QJ_SHOTS ?? join(tmpdir(), "qj-people");
// Tabs keep their panels: only the shown one is looked in.
const shown = shownPanel;

describe("people walk", () => {
  let service;
  let started;
  let driver;
  let caseHandle;
  let matterId;
  let control, writesSince, waitForWrites, subTab, openRow, sheetOpen, toastText, dismissToasts, pressInCaseWindow, breaches;

  before(async () => {
    mkdirSync(shots, { recursive: true });
    started = await startWalk("people");
    ({ service, driver } = started);
    caseHandle = await signInAndOpenCase(driver, service.url);
    matterId = await driver.execute(`return document.querySelector("[data-testid=case-window]").dataset.matterId`);
    ({ control, writesSince, waitForWrites, subTab, openRow, sheetOpen, toastTexts: toastText, dismissToasts, press: pressInCaseWindow, breaches } = caseWalk(driver, service, matterId));
  });
  after(async () => {
    await started?.stop();
  });

  const questionTexts = () =>
    driver.execute(
      `return [...document.querySelectorAll("[role=grid][aria-label=Questions] [role=row]:not(.head)")].map((row) => row.querySelectorAll("[role=gridcell]")[1]?.textContent)`,
    );

  const addQuestion = async (text) => {
    await driver.click(await buttonNamed(driver, "Add Question", "[data-testid=witness-item]"));
    await driver.type(await sheetField(driver, "Question"), text);
    await driver.click(await buttonNamed(driver, "Add", "[role=dialog]"));
    await driver.waitFor(async () => !(await sheetOpen()), { what: "the sheet to close" });
  };

  it("shows a failed read of the witnesses as a failure with Try Again, not as an empty list, and recovers", async () => {
    await control("POST", "/__control/faults", { method: "GET", path: `/api/v1/matters/${matterId}/witnesses`, status: 503, times: 0 });
    await openArea(driver, "Proof", "Witnesses");
    const failure = () => driver.execute(`return document.querySelector("${shown} [role=alert].read-failure")?.textContent ?? null`);
    await driver.waitFor(failure, { what: "the failed read", timeout: 30000 });
    assert.equal(await driver.execute(`return document.querySelector("${shown}").textContent.includes("No witnesses yet")`), false);
    await control("DELETE", "/__control/faults");
    await driver.click(await buttonNamed(driver, "Try Again", shown));
    await driver.waitFor(() => driver.execute(`return !!document.querySelector("${shown} [role=grid] [role=row]:not(.head)")`), { what: "the witnesses after Try Again" });
    assert.equal(await failure(), null);
  });

  it("adds two questions to a witness, moves one, and undoes the move from the Edit menu", async () => {
    await openArea(driver, "Proof", "Witnesses");
    await openRow("Priya Raman", `return document.querySelector("[data-testid=witness-item] h2")?.textContent === "Priya Raman"`);
    await screenshotBothThemes(driver, shots, "witness");
    await driver.click(await subTab("Questions"));
    await driver.waitFor(async () => (await questionTexts()).length === 4, { what: "her four questions" });
    await writesSince();

    await addQuestion("Who at Harrow first saw the hardness results?");
    await addQuestion("Which lots did the results cover?");
    const added = await waitForWrites(2);
    assert.deepEqual(
      added.map((write) => [write.call.replace(/\/witnesses\/[^/]+\//, "/witnesses/{id}/"), write.status, write.body.question, write.body.category, write.body.ordinal]),
      [
        ["POST /witnesses/{id}/questions", 201, "Who at Harrow first saw the hardness results?", "PERSONAL_KNOWLEDGE", 4],
        ["POST /witnesses/{id}/questions", 201, "Which lots did the results cover?", "PERSONAL_KNOWLEDGE", 5],
      ],
    );
    await driver.waitFor(async () => (await questionTexts()).length === 6, { what: "six questions" });
    assert.deepEqual((await questionTexts()).slice(4), ["Who at Harrow first saw the hardness results?", "Which lots did the results cover?"]);
    // The question's place by its id, from the PATCHes of one move.
    const places = (writes) => {
      assert.ok(writes.every((write) => write.call.startsWith("PATCH /witnesses/") && write.status === 200), JSON.stringify(writes));
      return Object.fromEntries(writes.map((write) => [write.call.split("/").pop(), write.body.ordinal]));
    };

    await driver.click(await gridRow(driver, "Which lots did the results cover?", "[data-testid=witness-item]"));
    await driver.click(await buttonNamed(driver, "Move Up", "[data-testid=witness-item]"));
    const move = places(await waitForWrites(2));
    assert.deepEqual(Object.values(move).sort(), [4, 5]);
    await driver.waitFor(async () => (await questionTexts())[4] === "Which lots did the results cover?", { what: "the moved question" });

    await pressInCaseWindow("ctrl+z");
    // Each question goes back to the place it held before the move.
    assert.deepEqual(places(await waitForWrites(2)), Object.fromEntries(Object.entries(move).map(([id, place]) => [id, 9 - place])));
    await driver.waitFor(async () => (await questionTexts())[5] === "Which lots did the results cover?", { what: "the move undone on screen" });
  });

  it("rewords an edit refused by a newer version and keeps the sheet with its input", async () => {
    await control("POST", "/__control/faults", { method: "PATCH", path: `/api/v1/matters/${matterId}/witnesses/*`, status: 409 });
    await driver.click(await buttonNamed(driver, "Edit", "[data-testid=witness-item] .people-head"));
    const role = await sheetField(driver, "Role");
    await driver.clear(role);
    await driver.type(role, "Head of purchasing");
    await writesSince();
    await driver.click(await buttonNamed(driver, "Save", "[role=dialog]"));
    const [refused] = await waitForWrites(1);
    assert.equal(refused.status, 409);
    assert.deepEqual(refused.body, { role: "Head of purchasing", ifVersion: refused.body.ifVersion });
    const toasts = await driver.waitFor(async () => ((await toastText()).some((text) => text.startsWith("Someone else")) ? toastText() : null), {
      what: "the conflict notice",
    });
    assert.ok(
      toasts.includes("Someone else changed Priya Raman while you had it open. Their version is now on screen; make your change again if it is still needed."),
      JSON.stringify(toasts),
    );
    assert.equal(await sheetOpen(), true);
    assert.equal(await driver.execute(`return document.querySelector("[role=dialog] button[type=submit]").textContent`), "Save");
    assert.equal(await driver.execute(`return arguments[0].value`, [{ "element-6066-11e4-a52e-4f735466cecf": role }]), "Head of purchasing");
    await driver.click(await buttonNamed(driver, "Cancel", "[role=dialog]"));
    await dismissToasts();
  });

  it("resolves a person the case names without verifying", async () => {
    await openArea(driver, "Proof", "People");
    await driver.click(await gridRow(driver, "Raymond Cho", shown));
    await driver.click(await buttonNamed(driver, "Resolve", `${shown} .inspector`));
    await driver.type(await sheetField(driver, "Verified by"), "Freightline's staff list, HFS-0031");
    await writesSince();
    await driver.click(await buttonNamed(driver, "Mark Resolved", "[role=dialog]"));
    const [resolved] = await waitForWrites(1);
    assert.match(resolved.call, /^POST \/people\/[^/]+\/resolve$/);
    assert.equal(resolved.status, 200);
    assert.equal(resolved.body.verificationSource, "Freightline's staff list, HFS-0031");
    await driver.waitFor(
      () => driver.execute(`return [...document.querySelectorAll("${shown} [role=grid] [role=row]")].find((row) => row.textContent.includes("Raymond Cho"))?.textContent.includes("Resolved")`),
      { what: "Raymond Cho shown resolved" },
    );
  });

  it("filters the people list in the order it shows, and shows every row again once the filter is cleared", async () => {
    await openArea(driver, "Proof", "People");
    const grid = `${shown} [role=grid][aria-label=People]`;
    const names = () => driver.execute(`return [...document.querySelectorAll(arguments[0] + " [role=row]:not(.head)")].map((row) => row.querySelector("[role=gridcell] .ellipsis").textContent)`, [grid]);
    const filter = await elementOf(driver, `return document.querySelector(arguments[0] + " input[placeholder=Filter]")`, [shown]);
    const inOrderOf = (part, whole) => part.every((name, index) => index === 0 || whole.indexOf(name) > whole.indexOf(part[index - 1]));
    const ascending = await names();
    // In the first order, then with a click on Name in the opposite one.
    for (const whole of [ascending, [...ascending].reverse()]) {
      if (whole !== ascending) {
        await driver.click(await elementOf(driver, `return [...document.querySelectorAll(arguments[0] + " [role=columnheader]")].find((header) => header.textContent === "Name")`, [grid]));
        await driver.waitFor(async () => (await names())[0] === whole[0], { what: "the names in descending order" });
      }
      await driver.type(filter, "calder");
      await driver.waitFor(async () => (await names()).length < whole.length, { what: "the people of Calder" });
      const calder = await names();
      assert.ok(calder.length > 0 && inOrderOf(calder, whole), `${JSON.stringify(calder)} of ${JSON.stringify(whole)}`);
      // Backspace by Backspace, as a user empties the field.
      await driver.type(filter, "\uE003".repeat("calder".length));
      await driver.waitFor(async () => JSON.stringify(await names()) === JSON.stringify(whole), { what: "every person again" });
    }
  });

  it("returns a submitted statement to its witness with a note", async () => {
    await openArea(driver, "Proof", "Affidavits");
    await openRow("Declaration of Tom Keefe regarding the line 3 failures", `return !!document.querySelector("[data-testid=affidavit-item] .people-paper li")`);
    await screenshotBothThemes(driver, shots, "affidavit");
    await driver.click(await buttonNamed(driver, "Return", "[data-testid=affidavit-item] .people-paper-tools"));
    const submit = () => driver.execute(`return document.querySelector("[role=dialog] button[type=submit]")?.disabled`);
    assert.equal(await submit(), true, "no return without a note");
    await driver.type(await sheetField(driver, "Note to the witness"), "Please give the lot number in paragraph 2.");
    await writesSince();
    await driver.click(await buttonNamed(driver, "Return to Witness", "[role=dialog]"));
    const [returned] = await waitForWrites(1);
    assert.match(returned.call, /^POST \/affidavits\/aff_hfs_01\/review$/);
    assert.deepEqual([returned.status, returned.body], [200, { decision: "RETURN", reviewNote: "Please give the lot number in paragraph 2." }]);
    await driver.waitFor(
      () => driver.execute(`return document.querySelector("[data-testid=affidavit-item] .people-paper-tools .pill")?.textContent === "Returned"`),
      { what: "the statement shown returned" },
    );
  });

  it("offers no edit on the closed case, and nothing broke the contract", async () => {
    await driver.click(await elementOf(driver, `return document.querySelector("[data-testid=titlebar] .case-menu")`));
    await driver.waitFor(() => driver.execute(`return !!document.querySelector("[role=dialog][aria-label='Switch case'] [role=option]")`), {
      what: "the case switcher",
    });
    const before = await driver.windowHandles();
    const { matters } = (await driver.invoke("api_request", { method: "GET", path: "/api/v1/matters" })).value;
    const closedMatter = matters.find((matter) => matter.closedAt !== null);
    await driver.click(
      await elementOf(
        driver,
        `return [...document.querySelectorAll("[role=dialog] [role=option]")].find((row) => row.querySelector(".name").textContent.startsWith(arguments[0])) ?? null`,
        [closedMatter.name],
      ),
    );
    await driver.switchTo(await newWindowHandle(driver, before));
    await driver.waitFor(() => driver.execute(`return !!document.querySelector("[data-testid=read-only-banner]") && !!document.querySelector(".sect-panel .nav-item")`), {
      what: "the closed case's window",
    });
    await openArea(driver, "Proof", "Witnesses");
    const firstWitness = await driver.waitFor(
      () => driver.execute(`return document.querySelector("${shown} [role=grid] [role=row]:not(.head) [role=gridcell] .ellipsis")?.textContent || null`),
      { what: "the closed case's witnesses" },
    );
    const labels = () => driver.execute(`return [...document.querySelectorAll("button")].map((b) => b.getAttribute("aria-label") ?? b.textContent.trim())`);
    assert.ok(!(await labels()).includes("Add Witness"));
    await openRow(firstWitness, `return !!document.querySelector("[data-testid=witness-item] h2")`);
    for (const edit of ["Edit", "Designate", "Add Question"]) assert.ok(!(await labels()).includes(edit), edit);
    await driver.click(await subTab("Questions"));
    await driver.waitFor(() => driver.execute(`return !!document.querySelector("[role=grid][aria-label=Questions] [role=row]:not(.head)")`), { what: "its questions" });
    assert.ok(!(await labels()).includes("Add Question"));

    assert.deepEqual(await breaches(), []);
  });
});
