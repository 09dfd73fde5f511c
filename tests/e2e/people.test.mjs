// A paralegal's walk through the people areas of the demo case in the real
// program against the stand-in: a witness's questions added, one moved and the
// move undone from the Edit menu's key; an edit refused by a newer version;
// a person resolved; a statement returned to its witness; the closed case
// offering no edit. Screenshots of the witness and of the statement's paper in
// both themes go to $QJ_SHOTS (default a temp folder).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import {
  buttonNamed,
  doubleClick,
  elementOf,
  gridRow,
  launch,
  newWindowHandle,
  openArea,
  screenshotBothThemes,
  sheetField,
  signInAndOpenCase,
} from "./harness.mjs";
import { startService } from "./service.mjs";
import { makeProfile, startKeyring } from "./signin.mjs";

const shots = process.env.QJ_SHOTS ?? join(tmpdir(), "qj-people");
// Tabs keep their panels: only the shown one is looked in.
const shown = "[role=tabpanel]:not([hidden])";

describe("people walk", () => {
  let service;
  let profile;
  let driver;
  let caseHandle;
  let matterId;
  let seq = 0;

  before(async () => {
    startKeyring();
    mkdirSync(shots, { recursive: true });
    service = await startService(["--authorize", "approve"]);
    profile = makeProfile();
    driver = await launch({ env: profile.env });
    caseHandle = await signInAndOpenCase(driver, service.url);
    matterId = await driver.execute(`return document.querySelector("[data-testid=case-window]").dataset.matterId`);
  });
  after(async () => {
    await driver?.stop();
    service?.stop();
    await profile?.remove();
  });

  const control = async (method, path, body) => {
    const response = await fetch(`${service.url}${path}`, {
      method,
      headers: body === undefined ? {} : { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return response.json();
  };
  // The writes that reached the service since the last call, as "METHOD path" with their bodies.
  const writesSince = async () => {
    const { entries } = await control("GET", `/__control/log?since=${seq}`);
    if (entries.length > 0) seq = entries[entries.length - 1].seq;
    return entries
      .filter((entry) => entry.method !== "GET" && entry.pathname.startsWith("/api/"))
      .map((entry) => ({
        call: `${entry.method} ${entry.pathname.replace(`/api/v1/matters/${matterId}`, "")}`,
        status: entry.status,
        body: entry.bodyText ? JSON.parse(entry.bodyText) : undefined,
      }));
  };
  const waitForWrites = (count) =>
    driver.waitFor(
      async () => {
        const seen = (waitForWrites.seen ??= []);
        seen.push(...(await writesSince()));
        if (seen.length < count || seen.some((write) => write.status === undefined)) return null;
        waitForWrites.seen = [];
        return seen;
      },
      { what: `${count} writes` },
    );

  const subTab = (label) =>
    driver.waitFor(
      () =>
        elementOf(
          driver,
          `return [...document.querySelectorAll("[role=tablist].subtabs [role=tab]")].find((tab) => tab.firstChild?.textContent === arguments[0]) ?? null`,
          [label],
        ),
      { what: `the tab "${label}"` },
    );
  // Opens a row as its item's tab with a double click, pressed again should a
  // fresh window take the first press for its focus.
  const openRow = async (text, opened) => {
    for (let attempt = 0; attempt < 3; attempt++) {
      await doubleClick(driver, await gridRow(driver, text, shown));
      try {
        return await driver.waitFor(() => driver.execute(opened), { timeout: 5000, what: `the item of "${text}"` });
      } catch (error) {
        if (attempt === 2) throw error;
      }
    }
  };
  const sheetOpen = () => driver.execute(`return !!document.querySelector("[role=dialog]")`);
  const toastText = () => driver.execute(`return [...document.querySelectorAll("[data-testid=notices] .notice .t")].map((t) => t.textContent)`);
  const questionTexts = () =>
    driver.execute(
      `return [...document.querySelectorAll("[role=grid][aria-label=Questions] [role=row]:not(.head)")].map((row) => row.querySelectorAll("[role=gridcell]")[1]?.textContent)`,
    );

  // The case window's X window, for keys typed as a user types them.
  const pressInCaseWindow = async (key) => {
    const title = await driver.title();
    const ids = execFileSync("xdotool", ["search", "--sync", "--onlyvisible", "--name", title], { encoding: "utf8" }).split("\n").filter(Boolean);
    const id = ids[ids.length - 1];
    execFileSync("xdotool", ["mousemove", "--window", id, "700", "500"]);
    execFileSync("xdotool", ["windowfocus", "--sync", id]);
    execFileSync("xdotool", ["key", "--clearmodifiers", key]);
  };

  const addQuestion = async (text) => {
    await driver.click(await buttonNamed(driver, "Add Question", "[data-testid=witness-item]"));
    await driver.type(await sheetField(driver, "Question"), text);
    await driver.click(await buttonNamed(driver, "Add", "[role=dialog]"));
    await driver.waitFor(async () => !(await sheetOpen()), { what: "the sheet to close" });
  };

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
    await driver.execute(`document.querySelectorAll("[data-testid=notices] [aria-label=Dismiss]").forEach((b) => b.click())`);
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

    const { entries } = await control("GET", "/__control/breaches");
    assert.deepEqual(entries.map((entry) => `${entry.method} ${entry.pathname}: ${entry.breach.message}`), []);
  });
});
