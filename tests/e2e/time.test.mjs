// The Time area in the real program against the stand-in, one walk, with the program's clock set
// ahead of the service's into the next day (libfaketime): the seeded timer ticking in the status
// bar with the time that really passed and today's time on the Day tab, stopped onto the day; a blank timer named "Timer"; the day approved (pressed
// twice in one frame, its captured time stored once) and undone from the Edit menu, checked on the service; the Report's CSV and LEDES saved through
// the scripted save dialog; the activity ping in the request log. Screenshots of the Day tab
// with a timer and of the Report, in both themes, go to $QJ_SHOTS (default a temp folder).
import assert from "node:assert/strict";
import { existsSync, mkdirSync, readFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { buttonNamed, focusXWindow, hasXdotool, openArea, pressKeys, programPids, screenshotBothThemes, signInAndOpenCase, xWindowNamed } from "./harness.mjs";
import { readLedes1998B } from "./ledes.mjs";
import { startWalk } from "./service.mjs";

const shots = process.env.QJ_SHOTS ?? join(tmpdir(), "qj-time");
const fakeTime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

// The program's clock an hour past the service's next midnight (UTC): its own today is tomorrow.
function clockAhead() {
  if (!existsSync(fakeTime)) throw new Error("libfaketime is not installed (Debian package faketime; tools/machine.sh installs it)");
  const now = Date.now();
  const ahead = Math.ceil((86_400_000 - (now % 86_400_000) + 3_600_000) / 1000);
  return { LD_PRELOAD: fakeTime, FAKETIME: `+${ahead}`, FAKETIME_DONT_FAKE_MONOTONIC: "1" };
}

// "1:02:03" or "2:03" in seconds.
const seconds = (elapsed) => elapsed.split(":").reduce((sum, part) => sum * 60 + Number(part), 0);
describe("time walk", () => {
  let started;
  let service;
  let driver;
  let folder;
  let scriptDialogs;
  let matterId;
  let token;

  before(async () => {
    mkdirSync(shots, { recursive: true });
    started = await startWalk("time", undefined, { env: { TZ: "UTC", ...clockAhead() } });
    ({ service, driver, scratch: folder, scriptDialogs } = started);
    await signInAndOpenCase(driver, service.url);
    matterId = await driver.execute(`return document.querySelector("[data-testid=case-window]").dataset.matterId`);
    const signedIn = await fetch(`${service.url}/__control/sign-in`, { method: "POST", body: "{}" });
    token = (await signedIn.json()).accessToken;
  });
  after(async () => {
    await started?.stop();
  });

  // What the service holds, read as the demo user outside the program.
  const toastTexts = () => driver.execute(`return [...document.querySelectorAll("[data-testid=notices] .notice .t")].map((t) => t.textContent)`);
  const waitForToast = (text) => driver.waitFor(async () => (await toastTexts()).includes(text), { what: `the toast "${text}"` });
  const serviceGet = async (path) => {
    const reply = await fetch(`${service.url}/api/v1/matters/${matterId}${path}`, { headers: { authorization: `Bearer ${token}` } });
    assert.equal(reply.status, 200, path);
    return reply;
  };
  const today = new Date().toISOString().slice(0, 10);
  const todaysEntries = async () => (await (await serviceGet(`/time/entries?from=${today}&to=${today}`)).json()).items;

  const badge = () => driver.execute(`const b = document.querySelector("[data-testid=running-timer]");
    return b ? { elapsed: b.querySelector(".time-elapsed").textContent, text: b.querySelector(".time-badge-text").textContent } : null`);
  const timerControl = () => driver.execute(`const t = document.querySelector(".time-timer.running");
    return t ? t.querySelector(".time-timer-text").textContent : null`);
  const dayRows = () =>
    driver.execute(`return [...document.querySelectorAll("[role=grid] [role=row]:not(.head)")].map((row) =>
      [...row.querySelectorAll("[role=gridcell]")].map((cell) => cell.textContent.trim()).join(" | "))`);

  it("ticks the seeded timer in the status bar and, stopped, shows it on the day", async () => {
    const first = await driver.waitFor(badge, { what: "the running timer's badge" });
    assert.equal(first.text, "Review Voss lab report");
    await driver.waitFor(async () => (await badge())?.elapsed !== first.elapsed, { what: "the badge to tick" });
    // The page's clock stands over an hour ahead: the check below is not met by the clocks agreeing.
    assert.ok((await driver.execute("return Date.now()")) - Date.now() > 3_000_000, "the program's clock is set ahead");
    // The time that passed on the service since the timer started, whatever the program's clock says.
    const running = (await todaysEntries()).find((e) => e.status === "RUNNING");
    const shown = seconds((await badge()).elapsed);
    const passed = (Date.now() - Date.parse(running.startedAt)) / 1000;
    assert.ok(Math.abs(shown - passed) <= 2, `the badge shows ${shown} s, ${passed} s passed`);
    // The dot pulses with the tick and runs no animation: one would redraw the window every frame for as long as the timer runs.
    const badgeAnimations = `return document.getAnimations().filter((a) => a.effect?.target?.closest("[data-testid=running-timer]")).length`;
    assert.equal(await driver.execute(badgeAnimations), 0);
    const dim = () => driver.execute(`return document.querySelector("[data-testid=running-timer] .time-dot").classList.contains("dim")`);
    const dimmed = await dim();
    await driver.waitFor(async () => (await dim()) !== dimmed, { what: "the dot to pulse" });

    await openArea(driver, "Work", "Time");
    assert.equal(await driver.waitFor(timerControl, { what: "the running timer in the toolbar" }), "Review Voss lab report");
    // The service's today, not the program's tomorrow.
    assert.equal(await driver.execute(`return document.querySelector("input[aria-label=Day]").value`), today);
    await driver.waitFor(async () => (await dayRows()).length >= 3, { what: "today's time" });
    await screenshotBothThemes(driver, shots, "time-day-timer");

    await driver.click(await buttonNamed(driver, "Stop", ".time-timer.running"));
    await driver.waitFor(async () => (await badge()) === null, { what: "the badge to go" });
    const stopped = await driver.waitFor(async () => (await dayRows()).find((row) => row.includes("Review Voss lab report") && row.includes("Captured")), {
      what: "the stopped timer captured on the day",
    });
    assert.ok(stopped);
  });

  it("names a timer started with a blank text \"Timer\"", async () => {
    await driver.click(await buttonNamed(driver, "Start", ".time-timer"));
    assert.equal(await driver.waitFor(timerControl, { what: "the new timer" }), "Timer");
    assert.equal((await driver.waitFor(badge, { what: "its badge" })).text, "Timer");
    const running = (await todaysEntries()).filter((e) => e.status === "RUNNING");
    assert.deepEqual(running.map((e) => e.narrative), ["Timer"]);
    await driver.click(await buttonNamed(driver, "Stop", ".time-timer.running"));
    await driver.waitFor(async () => (await dayRows()).some((row) => row.includes("Timer") && row.includes("Captured")), { what: "the blank timer on the day" });
  });

  it("approves the day, captured time included, and undoes it from the Edit menu", { skip: hasXdotool ? false : "xdotool is not installed" }, async () => {
    const before = await todaysEntries();
    const drafts = before.filter((e) => e.status === "DRAFT");
    assert.equal(drafts.filter((e) => e.id === null).length, 2, "two captured stretches listed unsaved");
    const approve = await buttonNamed(driver, `Approve day (${drafts.length})`);
    // Pressed twice in one frame, as a quick double-click does: the second press does nothing.
    await driver.execute(`arguments[0].click(); arguments[0].click();`, [{ "element-6066-11e4-a52e-4f735466cecf": approve }]);
    await driver.waitFor(async () => (await todaysEntries()).every((e) => e.status === "APPROVED"), { what: "the day approved on the service" });
    const approved = await todaysEntries();
    assert.equal(approved.length, drafts.length, "each captured stretch stored once");
    assert.ok(approved.every((e) => e.id !== null), "the captured time was stored");
    assert.equal(approved.filter((e) => e.source === "AUTOMATIC").length, drafts.filter((e) => e.source === "AUTOMATIC").length);

    // Ctrl+Z is the Edit menu's Undo: the native menu takes it before the page.
    focusXWindow(xWindowNamed(await driver.title(), programPids()[0]));
    pressKeys("ctrl+z");
    await driver.waitFor(async () => (await todaysEntries()).every((e) => e.status === "DRAFT"), { what: "the approval undone on the service" });
    const undone = await todaysEntries();
    assert.deepEqual(undone.map((e) => e.id).sort(), approved.map((e) => e.id).sort(), "the stored captured time stays stored");
  });

  it("saves the Report's CSV and the service's LEDES file through the save dialog", async () => {
    await driver.click(await buttonNamed(driver, "Report", ".subtabs"));
    const figures = await driver.waitFor(
      () => driver.execute(`const f = document.querySelector("[data-testid=time-figures]"); return f && f.textContent.includes("$") ? f.textContent : null`),
      { what: "the Report's figures" },
    );
    assert.match(figures, /Hours/);
    // At the case window's default size both totals keep every column.
    const headers = await driver.execute(
      `return ["Totals by person", "Totals by activity"].map((name) => [...document.querySelectorAll(\`[aria-label="\${name}"] [role=columnheader]\`)].map((h) => h.textContent.trim()))`,
    );
    assert.deepEqual(headers, [["Person", "", "Hours", "Billable", "Amount"], ["Activity", "Hours", "Billable", "Amount"]]);
    await screenshotBothThemes(driver, shots, "time-report");

    const range = await driver.execute(`return [...document.querySelectorAll(".time-range input")].map((i) => i.value)`);
    const [from, to] = range;
    const inRange = (await (await serviceGet(`/time/entries?from=${from}&to=${to}`)).json()).items.filter((e) => e.status !== "RUNNING");

    const csvPath = join(folder, "time.csv");
    scriptDialogs(csvPath);
    await driver.click(await buttonNamed(driver, "Export CSV"));
    const csv = await driver.waitFor(() => {
      try {
        return readFileSync(csvPath, "utf8");
      } catch {
        return null;
      }
    }, { what: "the saved CSV" });
    const lines = csv.split("\n");
    assert.equal(lines[0], "Date,Matter,Case number,Person,Start,End,Hours,Rate,Amount,Billable,Narrative,Status,Source,Task code,Activity code,Relates to");
    const entryLines = lines.slice(1, lines.indexOf("") === -1 ? undefined : lines.indexOf(""));
    assert.equal(entryLines.length, inRange.length, "a row per finished entry");
    assert.ok(!csv.endsWith("\n"));
    await waitForToast("Saved time.csv");

    const ledesPath = join(folder, "time.ledes");
    scriptDialogs(ledesPath);
    await driver.click(await buttonNamed(driver, "Export LEDES"));
    const expected = Buffer.from(await (await serviceGet(`/time/ledes?from=${from}&to=${to}`)).arrayBuffer());
    const saved = await driver.waitFor(() => {
      try {
        const bytes = readFileSync(ledesPath);
        return bytes.length === expected.length ? bytes : null;
      } catch {
        return null;
      }
    }, { what: "the saved LEDES file" });
    assert.ok(saved.equals(expected), "the service's bytes as they came");
    // Read as a portal would: every line priced from its units, the invoice the sum of its lines.
    const ledes = readLedes1998B(saved.toString("utf8"));
    const billable = inRange.filter((e) => e.billable);
    assert.equal(ledes.lines.filter((l) => l.fields["EXP/FEE/INV_ADJ_TYPE"] === "F").length, billable.length);
    await waitForToast("Saved time.ledes");

    // With the Ask AI panel open the toolbar's buttons wrap, none past the tab's edge.
    await driver.click(await buttonNamed(driver, "Ask AI", "[data-testid=titlebar]"));
    await driver.waitFor(() => driver.execute(`return !!document.querySelector(".ai-panel")`), { what: "the Ask AI panel" });
    const reach = await driver.execute(`const bar = document.querySelector(".time-tab .toolbar");
      const button = [...bar.querySelectorAll("button")].find((b) => b.textContent.includes("Export LEDES"));
      const edge = document.querySelector(".ai-panel").getBoundingClientRect().left;
      return { right: button.getBoundingClientRect().right, edge }`);
    assert.ok(reach.right <= reach.edge, `Export LEDES ends at ${reach.right}, the panel begins at ${reach.edge}`);
    await driver.click(await buttonNamed(driver, "Ask AI", "[data-testid=titlebar]"));
  });

  it("pings the service with the active tab's title and the zone", async () => {
    const pings = (await service.log()).entries.filter((e) => e.pathname === `/api/v1/matters/${matterId}/time/ping`);
    assert.ok(pings.length > 0, "at least one ping");
    const bodies = pings.map((p) => JSON.parse(p.bodyText));
    // The window opened on its Overview tab; the next ping comes two minutes later.
    assert.deepEqual(bodies[0], { screen: "Overview", zone: "UTC" });
  });
});
