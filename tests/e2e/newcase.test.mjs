// Opening cases and reading pleadings in the real program against the
// stand-in: a pleading read into the open case and the chosen findings added;
// File › New Case… with a complaint dragged in from another program, its
// caption checked, the side chosen and the reading through to "Your Case",
// the case opened and listed; a complaint chosen in the open dialog whose
// reading is cut, still offering the created case; a case filled in by hand
// with Ctrl+Z undoing typing in a field. Screenshots of the details, the
// reading, Your Case and the review in both themes go to $QJ_SHOTS (default
// a temp folder).
import assert from "node:assert/strict";
import { spawn } from "node:child_process";
import { mkdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { buildDragSource, caseWalk, dragInto, focusXWindow, newWindowHandle, pageLookups, pressKeys, screenshotBothThemes, shownPanel, signInAndOpenCase, xdotool, xWindowNamed } from "./harness.mjs";
import { startWalk } from "./service.mjs";

const shots = process.env.QJ_SHOTS ?? join(tmpdir(), "qj-newcase");
const Key = { enter: "\uE007" };

const complaint = [
  "UNITED STATES DISTRICT COURT FOR THE NORTHERN DISTRICT OF OHIO",
  "Wren Tool Works LLC, Plaintiff, v. Ostrander Castings Inc., Defendants.",
  "Case No. 1:25-cv-00417",
  "COMPLAINT AND JURY DEMAND",
  "Judge Alma Reyes",
  "1. Plaintiff Wren Tool Works LLC is an Ohio company that builds machine tools.",
  "2. Defendant Ostrander Castings Inc. is a Michigan corporation that makes iron castings.",
  "3. This Court has jurisdiction under 28 U.S.C. § 1332.",
  "4. On March 3, 2024 the parties signed the Supply Agreement, attached as Exhibit A.",
  "5. Ms. Ada Lindqvist, Wren's purchasing manager, ordered 900 spindle housings under the agreement.",
  "6. Wren paid the first invoice of $212,400.00 on 2 May 2024.",
  "7. Ostrander delivered the housings on 17 June 2024.",
  "8. Within a month 140 housings cracked under load on Wren's test bench.",
  "9. On information and belief, Ostrander knew the castings were porous in or about the spring of 2024.",
  "10. Mr. Tomas Brandt, Ostrander's quality engineer, signed the certificates of conformance.",
  "11. On 9 August 2024 Wren gave Ostrander written notice of the defects.",
  "12. Ostrander refused to replace the housings.",
  "Count I - Breach of contract",
  "13. Ostrander failed to deliver housings that met the agreement's terms.",
  "14. Wren lost $96,000.00 in scrapped machines.",
  "Count II - Breach of express warranty",
  "15. Ostrander warranted the housings free from defects for 24 months.",
  "16. Wren seeks judgment of $308,400.00 with interest and costs.",
].join("\n");

describe("new case walk", () => {
  let started;
  let service;
  let driver;
  let scratch;
  let scriptDialogs;
  let caseHandle;
  let walk;
  let source;
  let complaintPath;

  before(async () => {
    mkdirSync(shots, { recursive: true });
    started = await startWalk("newcase", ["--authorize", "approve", "--stream-delay", "15"]);
    ({ service, driver, scratch, scriptDialogs } = started);
    complaintPath = join(scratch, "Wren complaint.txt");
    writeFileSync(complaintPath, complaint);
    caseHandle = await signInAndOpenCase(driver, service.url);
    walk = caseWalk(driver, service, "mat_harrow_calder");
  });
  after(async () => {
    source?.kill();
    await started?.stop();
  });

  const { waitForElement, press } = pageLookups(() => driver);
  const windowNamed = (title) => xWindowNamed(`^${title}$`);
  const shows = (text, what = `"${text}"`, timeout = 20000) =>
    driver.waitFor(() => driver.execute(`return document.body.innerText.includes(arguments[0])`, [text]), { what, timeout });
  const readingShown = () => waitForElement(`return document.querySelectorAll(".reading-paragraph").length >= 4 ? document.querySelector(".reading") : null`, [], "the paragraphs being read");
  const fieldValue = (label) =>
    driver.execute(
      `return [...document.querySelectorAll("label.form-field")].find((l) => l.querySelector(".form-label")?.textContent.trim() === arguments[0])?.querySelector("input")?.value ?? null`,
      [label],
    );
  const field = (label) =>
    waitForElement(
      `return [...document.querySelectorAll("label.form-field")].find((l) => l.querySelector(".form-label")?.textContent.trim() === arguments[0])?.querySelector("input") ?? null`,
      [label],
      `the field "${label}"`,
    );
  // A button pressed from the keyboard: one that closes its own window leaves
  // WebKitWebDriver waiting for a repaint after a pointer click.
  const pressByKey = async (name) => {
    const target = await waitForElement(
      `return [...document.querySelectorAll("button")].find((b) => !b.disabled && b.textContent.trim() === arguments[0]) ?? null`,
      [name],
      `the button "${name}"`,
    );
    try {
      await driver.type(target, Key.enter);
    } catch (error) {
      // The window may be gone before the driver hears back from it.
      if (!/no such window/.test(error.message)) throw error;
    }
  };
  const logEntries = async () => (await service.log()).entries;
  // File › New Case… from the case window's accelerator, then the new window's page.
  const openNewCaseWindow = async () => {
    await driver.switchTo(caseHandle);
    const before = await driver.windowHandles();
    await walk.press("ctrl+shift+n");
    await driver.switchTo(await newWindowHandle(driver, before));
    await shows("Drop the Pleading Here");
  };
  const toSide = async (side) => {
    await driver.waitFor(async () => (await fieldValue("Plaintiffs")) === "Wren Tool Works LLC", { what: "the details from the caption" });
    await press("Continue");
    await driver.click(await waitForElement(`return [...document.querySelectorAll(".newcase-side")].find((l) => l.querySelector("strong")?.textContent === arguments[0]) ?? null`, [side], `the side ${side}`));
    await press("Read the Pleading");
  };

  it("reads a pleading into the open case and adds only what was kept", async () => {
    await driver.switchTo(caseHandle);
    // The evidence list offers the read-in; Ctrl+Shift+E opens it.
    await walk.press("ctrl+shift+e");
    await press("Read In a Pleading", `document.querySelector("${shownPanel}")`);
    const filter = await waitForElement(`return document.querySelector("[role=dialog] input[placeholder='Filter PDF and Word documents']")`, [], "the picker's filter");
    await driver.type(filter, "HFS-0024");
    await waitForElement(`return [...document.querySelectorAll("[role=option]")].find((o) => o.textContent.includes("HFS-0024")) ?? null`, [], "the complaint's row");
    await driver.type(filter, Key.enter);
    await shows("Read In a Pleading — HFS-0024 · Complaint");
    await readingShown();
    await screenshotBothThemes(driver, shots, "readin-reading");

    await waitForElement(`return [...document.querySelectorAll("button")].find((b) => b.textContent === "Add to Case") ?? null`, [], "the review", 60000);
    await screenshotBothThemes(driver, shots, "readin-review");
    await driver.click(await waitForElement(`return document.querySelector("input[aria-label='All Dates']")`, [], "the dates' box"));
    const selected = await driver.execute(`return document.querySelector(".readin-selected").textContent`);
    const count = Number(/^(\d+) selected$/.exec(selected)[1]);
    await press("Add to Case");
    await driver.waitFor(async () => (await walk.toastTexts()).includes(`Added ${count} items from HFS-0024 · Complaint`), { what: "the toast of what was added" });
    assert.equal(await walk.sheetOpen(), false);
    const applied = (await logEntries()).find((entry) => entry.method === "POST" && /\/ingestions\/[^/]+\/apply$/.test(entry.pathname));
    const { picks } = JSON.parse(applied.bodyText);
    assert.equal(applied.status, 200);
    assert.deepEqual([picks.caseDetails, picks.pleading, picks.referenced, picks.dates], [true, true, true, []]);
    assert.deepEqual(picks.counts, [1, 2, 3]);
    assert.deepEqual(await walk.breaches(), []);
  });

  it("opens a case from a complaint dragged onto the window, through the reading to Your Case", async () => {
    await openNewCaseWindow();
    const dragSource = buildDragSource(scratch);
    const target = windowNamed("New Case");
    source = spawn(dragSource, [complaintPath], { stdio: "ignore" });
    await dragInto(windowNamed("Drag Source"), target, {
      path: [300, 360, 400],
      entered: () => waitForElement(`return document.querySelector(".newcase-drop.hl")`, [], "the highlighted drop zone"),
      drop: [420, 320],
    });
    // The drop's data comes from the source after the button is released.
    await shows("Wren complaint.txt", "the dropped file's card");
    await driver.waitFor(async () => (await fieldValue("Case Name")) === "Wren v. Ostrander", { what: "the case name from the caption" });
    source.kill();
    source = undefined;
    assert.deepEqual(
      [await fieldValue("Court"), await fieldValue("Case Number"), await fieldValue("Judge"), await fieldValue("Defendants")],
      ["UNITED STATES DISTRICT COURT FOR THE NORTHERN DISTRICT OF OHIO", "1:25-cv-00417", "Alma Reyes", "Ostrander Castings Inc."],
    );
    await shows("16 paragraphs");
    await screenshotBothThemes(driver, shots, "newcase-details");

    await toSide("Plaintiff");
    await readingShown();
    await screenshotBothThemes(driver, shots, "newcase-reading");
    await shows("What You Must Prove", "Your Case", 60000);
    await shows("Sought · ¶16");
    await shows("Gaps in the Pleading");
    await screenshotBothThemes(driver, shots, "newcase-yourcase");

    const created = (await logEntries()).find((entry) => entry.method === "POST" && entry.pathname === "/api/v1/firms/firm_ashdown/matters");
    assert.deepEqual(JSON.parse(created.bodyText), {
      from: "pleading",
      name: "Wren v. Ostrander",
      court: "UNITED STATES DISTRICT COURT FOR THE NORTHERN DISTRICT OF OHIO",
      caseNumber: "1:25-cv-00417",
      judge: "Alma Reyes",
      plaintiffs: "Wren Tool Works LLC",
      defendants: "Ostrander Castings Inc.",
      juryDemand: true,
      side: "PLAINTIFF",
    });
    const before = await driver.windowHandles();
    await pressByKey("Open Case");
    const opened = await newWindowHandle(driver, before);
    await driver.switchTo(opened);
    await driver.waitFor(() => driver.execute(`return document.title.startsWith("Wren v. Ostrander")`), { what: "the new case's window" });
    await driver.waitFor(async () => !(await driver.windowHandles()).some((handle) => before.includes(handle) && handle !== caseHandle && handle !== driver.mainHandle), {
      what: "the new-case window to close",
    });
    // The launcher, hidden behind the case windows, lists the new case.
    await driver.switchTo(driver.mainHandle);
    await driver.waitFor(
      () => driver.execute(`return [...document.querySelectorAll("[data-testid=case-row]")].some((row) => row.textContent.includes("Wren v. Ostrander"))`),
      { what: "the new case in the cases list" },
    );
    assert.deepEqual(await walk.breaches(), []);
  });

  it("offers the created case when its reading is cut, and opens one by hand with Ctrl+Z undoing typing", async () => {
    await openNewCaseWindow();
    await walk.control("POST", "/__control/reading-stream", { ending: "none" });
    scriptDialogs(complaintPath);
    await press("Choose File…");
    await toSide("Defendant");
    await shows("The reading stopped part way. The pleading is saved in the case.", "the cut reading", 60000);
    const before = await driver.windowHandles();
    await pressByKey("Open Case");
    await driver.switchTo(await newWindowHandle(driver, before));
    await driver.waitFor(() => driver.execute(`return document.title.startsWith("Wren v. Ostrander")`), { what: "the cut reading's case" });

    await openNewCaseWindow();
    await press("Fill In by Hand");
    const name = await field("Case Name");
    await driver.click(name);
    const window = windowNamed("New Case");
    focusXWindow(window);
    xdotool("type", "--window", window, "--delay", "20", "Pell v. Harrow");
    await driver.waitFor(async () => (await fieldValue("Case Name")) === "Pell v. Harrow", { what: "the typed name" });
    pressKeys("ctrl+z");
    await driver.waitFor(async () => (await fieldValue("Case Name")) !== "Pell v. Harrow", { what: "Ctrl+Z to undo the typing" });
    await driver.clear(name);
    await driver.type(name, "Pell v. Harrow");
    await driver.type(await field("Client"), "Pell Conveyor Works");
    const nameNote = await driver.execute(
      `return [...document.querySelectorAll("label.form-field")].find((l) => l.querySelector(".form-label")?.textContent.trim() === "Case Name")?.querySelector(".form-note")?.textContent ?? null`,
    );
    assert.equal(nameNote, "186 characters left");
    const prefix = await driver.execute(
      `return [...document.querySelectorAll("label.form-field")].find((l) => l.querySelector(".form-label")?.textContent.trim().startsWith("Evidence Prefix"))?.querySelector("input")?.placeholder ?? null`,
    );
    assert.equal(prefix, "PELL");
    const handles = await driver.windowHandles();
    await pressByKey("Open Case");
    await driver.switchTo(await newWindowHandle(driver, handles));
    await driver.waitFor(() => driver.execute(`return document.title.startsWith("Pell v. Harrow")`), { what: "the case opened by hand" });
    const byHand = (await logEntries()).filter((entry) => entry.method === "POST" && entry.pathname === "/api/v1/firms/firm_ashdown/matters").at(-1);
    assert.deepEqual(JSON.parse(byHand.bodyText), { from: "form", practiceArea: "LITIGATION", name: "Pell v. Harrow", newClient: "Pell Conveyor Works", evidencePrefix: "PELL" });
    assert.deepEqual(await walk.breaches(), []);
  });
});
