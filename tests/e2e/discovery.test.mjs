// The discovery group in the real program against the stand-in: gaps marked
// resolved and undone, a stale gap write refused with its reload wording,
// numbered requests pasted into a new set and one of them answered, the
// disclosures exported through the scripted save dialog against a golden
// file; a production filled by codes, its privileged document withheld, its
// log exported against a golden file, a document marked privileged elsewhere
// refused at Assign Bates and Mark produced, the set numbered (a number in use refused),
// produced and saved as an archive; a stamping whose reply the service held
// when it was killed shown done once it is started again, its retry sending
// nothing;
// matrix readings recorded and undone, and
// a fact linked to a paragraph. Screenshots in both themes go to $QJ_SHOTS
// (default a temp folder).
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { pageLookups, repository, shownPanel } from "./harness.mjs";
import { startWalk } from "./service.mjs";

const shots = process.env.QJ_SHOTS ?? join(tmpdir(), "qj-discovery");
const Key = { enter: "\uE007", control: "\uE009" };
const elementKey = "element-6066-11e4-a52e-4f735466cecf";

describe("discovery walk", () => {
  let started;
  let service;
  let driver;
  let matterId;
  let scratch;
  let scriptDialogs;

  before(async () => {
    mkdirSync(shots, { recursive: true });
    started = await startWalk("discovery", undefined, { serviceState: true });
    ({ service, driver, scratch, scriptDialogs } = started);
    await driver.request("POST", driver.session("/window/rect"), { width: 1500, height: 940 });
  });
  after(async () => {
    await started?.stop();
  });

  const { element, waitForElement, button, press } = pageLookups(() => driver);
  const panel = `document.querySelector("${shownPanel}")`;
  const subTab = (label) =>
    waitForElement(
      `return [...(${panel}).querySelectorAll("[role=tablist] [role=tab]")].find((t) => t.firstChild?.textContent.trim() === arguments[0]) ?? null`,
      [label],
      `the tab "${label}"`,
    );
  // A field of the open sheet by its label.
  const field = (label) =>
    waitForElement(
      `return [...document.querySelectorAll("[role=dialog] label.form-field")]
         .find((l) => l.querySelector(".form-label").textContent.trim() === arguments[0])?.querySelector("input, textarea, select") ?? null`,
      [label],
      `the field "${label}"`,
    );
  const sheetGone = () => driver.waitFor(() => driver.execute(`return !document.querySelector("[role=dialog]")`), { what: "the sheet to close" });
  // A grid row of the shown panel whose text holds `text`.
  const row = (text) =>
    waitForElement(
      `return [...(${panel}).querySelectorAll("[role=grid] [role=row]")].find((r) => r.getAttribute("aria-rowindex") !== "1" && r.textContent.includes(arguments[0])) ?? null`,
      [text],
      `the row "${text}"`,
    );
  const rowText = (text) => driver.execute(`return [...(${panel}).querySelectorAll("[role=grid] [role=row]")].find((r) => r.textContent.includes(arguments[0]))?.textContent ?? null`, [text]);
  const clickWithControl = (id) =>
    driver.keys([
      { type: "key", id: "keyboard", actions: [{ type: "keyDown", value: Key.control }, { type: "pause" }, { type: "pause" }, { type: "keyUp", value: Key.control }] },
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [{ type: "pointerMove", origin: { [elementKey]: id }, x: 0, y: 0 }, { type: "pointerDown", button: 0 }, { type: "pointerUp", button: 0 }, { type: "pause" }],
      },
    ]);
  // Opens a grid row as a tab: selected, then Enter.
  const openRow = async (text) => {
    await driver.click(await row(text));
    await driver.keys([{ type: "key", id: "keyboard", actions: [{ type: "keyDown", value: Key.enter }, { type: "keyUp", value: Key.enter }] }]);
  };
  // Text put into a field the way a paste does: one edit of the whole text.
  const paste = (id, text) =>
    driver.execute(`arguments[0].focus(); document.execCommand("insertText", false, arguments[1]);`, [{ [elementKey]: id }, text]);
  // A field's whole text replaced, as selecting it all and typing over it does.
  const replace = (id, text) =>
    driver.execute(`arguments[0].focus(); document.execCommand("selectAll"); document.execCommand("insertText", false, arguments[1]);`, [{ [elementKey]: id }, text]);
  // Opens the grid's menu on a row and chooses an item of it.
  const chooseFromMenu = async (rowId, label) => {
    await driver.execute(
      `const box = arguments[0].getBoundingClientRect();
       arguments[0].dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true, clientX: box.left + 40, clientY: box.top + 8 }));`,
      [{ [elementKey]: rowId }],
    );
    await driver.click(
      await waitForElement(
        `return [...document.querySelectorAll("[role=menu] [role=menuitem]")].find((m) => m.textContent.startsWith(arguments[0]) && !m.getAttribute("aria-disabled")) ?? null`,
        [label],
        `the menu item "${label}"`,
      ),
    );
  };
  const notices = () => driver.execute(`return [...document.querySelectorAll("[data-testid=notices] .notice .t")].map((t) => t.textContent)`);
  const waitForNotice = (text) =>
    driver.waitFor(async () => (await notices()).find((shown) => shown === text || (text instanceof RegExp && text.test(shown))), {
      what: `the notice "${text}"`,
    });
  const api = async (method, path, body) => {
    const reply = await driver.invoke("api_request", { method, path, ...(body === undefined ? {} : { body }) });
    assert.equal(reply.ok, true, JSON.stringify(reply));
    return reply.value;
  };
  const matter = (suffix) => `/api/v1/matters/${encodeURIComponent(matterId)}${suffix}`;
  const gapStatuses = async () => {
    const statuses = {};
    for (const suffix of ["/gaps", "/gaps?status=RESOLVED", "/gaps?status=WONT_FIX"]) {
      for (const gap of (await api("GET", matter(suffix))).items) statuses[gap.id] = gap.status;
    }
    return statuses;
  };
  const openArea = async (label) => {
    const group = await element(`return document.querySelector("nav[aria-label=Sections] button[aria-label=Discovery]")`);
    if ((await driver.execute(`return arguments[0].getAttribute("aria-pressed")`, [{ [elementKey]: group }])) !== "true") await driver.click(group);
    await driver.click(
      await waitForElement(
        `return [...document.querySelectorAll(".sect-panel .chrome-nav-open")].find((b) => b.querySelector(".label")?.textContent === arguments[0]) ?? null`,
        [label],
        `the area "${label}" in the sidebar`,
      ),
    );
  };
  const setTheme = (theme) =>
    driver.execute(`localStorage.setItem("tb.theme", arguments[0]); document.documentElement.setAttribute("data-theme", arguments[0]);`, [theme]);
  const screenshots = async (name) => {
    for (const theme of ["light", "dark"]) {
      await setTheme(theme);
      await driver.executeAsync(
        `const done = arguments[0];
         document.fonts.ready.then(() => requestAnimationFrame(() => requestAnimationFrame(() => done())));`,
      );
      writeFileSync(join(shots, `${name}-${theme}.png`), Buffer.from(await driver.screenshot(), "base64"));
    }
    await setTheme("light");
  };

  it("signs in and opens the demo case's window", async () => {
    await driver.waitFor(() => driver.execute(`return document.querySelector("[data-testid=launcher]")?.dataset.state === "signin"`), { what: "the sign-in screen" });
    await press("Use a different server");
    const server = await element(
      `return [...document.querySelectorAll("label")].find((l) => l.textContent.trim().startsWith("Server"))?.querySelector("input") ?? null`,
    );
    await driver.clear(server);
    await driver.type(server, service.url);
    await press("Sign in with your browser");
    matterId = await driver.waitFor(
      () => driver.execute(`return [...document.querySelectorAll("[data-testid=case-row]")].find((r) => !r.querySelector(".pill"))?.dataset.matterId ?? null`),
      { what: "an open case in the list" },
    );
    const before = await driver.windowHandles();
    // Pressed from the keyboard: a pointer click that hides its own window
    // leaves WebKitWebDriver waiting for a repaint that never comes.
    await driver.type(await button("Open", `document.querySelector("[data-testid=cases-list]")`), Key.enter);
    const handle = await driver.waitFor(async () => (await driver.windowHandles()).find((h) => !before.includes(h)), { what: "the case window" });
    await driver.switchTo(handle);
    await driver.waitFor(() => driver.execute(`return !!document.querySelector("[data-testid=case-window] nav[aria-label=Sections] button[aria-label=Discovery]")`), {
      what: "the case window's sections",
    });
  });

  it("marks two open gaps resolved from the grid's menu and undoes it", async () => {
    await openArea("Gaps");
    const lubrication = "Line 3 lubrication logs not collected";
    const parcel = "Cost per delayed parcel has no source";
    const first = await row(lubrication);
    await driver.click(first);
    await clickWithControl(await row(parcel));
    await driver.waitFor(() => driver.execute(`return (${panel}).querySelectorAll("[role=grid] [role=row][aria-selected=true]").length === 2`), {
      what: "two selected gaps",
    });
    await chooseFromMenu(first, "Mark 2 Resolved");
    await waitForNotice("Resolved 2 gaps");
    assert.deepEqual(await gapStatuses().then((all) => [all.gap_hfs_02, all.gap_hfs_04]), ["RESOLVED", "RESOLVED"]);
    await driver.waitFor(async () => (await rowText(lubrication))?.includes("Resolved"), { what: "the grid to show the gap resolved" });

    await press("Undo", `document.querySelector("[data-testid=notices]")`);
    await waitForNotice(/^Undid /);
    const after = await gapStatuses();
    assert.deepEqual([after.gap_hfs_02, after.gap_hfs_04, after.gap_hfs_05], ["OPEN", "OPEN", "RESOLVED"]);
  });

  it("shows the reload wording when the service refuses a stale gap write", async () => {
    const refusal = "Someone else changed this gap.";
    const added = await fetch(`${service.url}/__control/faults`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify([{ method: "PATCH", path: "/api/v1/matters/*/gaps/*", status: 409, body: { error: { code: "conflict", message: refusal } } }]),
    });
    assert.equal(added.status, 201);
    const gap = "Keefe has not confirmed his testimony";
    const reads = (await service.log()).entries.filter((entry) => entry.method === "GET" && entry.pathname.endsWith("/gaps")).length;
    const target = await row(gap);
    await driver.click(target);
    await chooseFromMenu(target, "Mark Resolved");
    await waitForNotice(`${refusal} The case has been reloaded to show where it stands.`);
    const later = (await service.log()).entries.filter((entry) => entry.method === "GET" && entry.pathname.endsWith("/gaps")).length;
    assert.ok(later > reads, "the gaps were read again");
    assert.equal((await gapStatuses()).gap_hfs_06, "OPEN");
    // The single gap with its inspector, in both themes.
    await screenshots("gaps");
  });

  it("pastes numbered requests into a new set, then records a response to one", async () => {
    await openArea("Requests");
    await press("Add set", panel);
    await driver.type(await field("Title"), "Harrow's third requests for production");
    await paste(
      await field("Requests"),
      "1. All invoices for lot BR-7-2211.\n2. All test reports for lot BR-7-2211, including 1.5 million cycle runs.\n3. All shipping records for lot BR-7-2211.",
    );
    await press("Add", `document.querySelector("[role=dialog]")`);
    await sheetGone();
    await openRow("Harrow's third requests for production");
    await waitForElement(`return (${panel}).querySelector("button[aria-label='Record response']")`, [], "the new set's requests");
    const sets = await api("GET", matter("/requests"));
    const created = sets.items.find((set) => set.title === "Harrow's third requests for production");
    assert.ok(created, JSON.stringify(sets));
    const detail = await api("GET", matter(`/requests/${created.id}`));
    assert.deepEqual(
      detail.items.map((item) => [item.number, item.text]),
      [
        [1, "All invoices for lot BR-7-2211."],
        [2, "All test reports for lot BR-7-2211, including 1.5 million cycle runs."],
        [3, "All shipping records for lot BR-7-2211."],
      ],
    );

    await driver.click(await element(`return (${panel}).querySelectorAll("button[aria-label='Record response']")[1]`));
    await driver.type(await field("Response"), "Calder will produce the test reports.");
    await press("Save", `document.querySelector("[role=dialog]")`);
    await sheetGone();
    const answered = await api("GET", matter(`/requests/${created.id}`));
    assert.deepEqual(
      answered.items.map((item) => item.response),
      [null, "Calder will produce the test reports.", null],
    );
    await driver.waitFor(() => driver.execute(`return (${panel}).textContent.includes("Calder will produce the test reports.")`), { what: "the response in the set" });
    await screenshots("request-set");
  });

  it("exports the draft disclosures through the save dialog as the golden file", async () => {
    const dest = join(scratch, "disclosures.csv");
    scriptDialogs(dest);
    await openArea("Disclosures");
    await openRow("Initial disclosures");
    await press("Export", panel);
    await waitForNotice(/^Exported /);
    const golden = readFileSync(join(repository, "tests/e2e/fixtures/discovery-disclosures.csv"), "utf8");
    const saved = readFileSync(dest, "utf8");
    writeFileSync(join(shots, "disclosures.csv"), saved);
    assert.equal(saved, golden);
    await screenshots("disclosure");
  });

  it("adds codes to the open set, withholds a privileged one, exports the log, numbers and produces the set and saves its archive", async () => {
    const set = matter("/productions/prod_hfs_02");
    const vault = (await api("GET", matter("/evidence?limit=200&sort=code&order=asc"))).items;
    const held = new Set((await api("GET", set)).items.map((item) => item.evidenceId));
    const privileged = vault.find((doc) => doc.privilege !== "NON_PRIVILEGED" && !held.has(doc.id));
    const plain = vault.find((doc) => doc.privilege === "NON_PRIVILEGED" && !held.has(doc.id));
    assert.ok(privileged && plain, "the demo has a privileged and a plain document outside the set");

    await openArea("Productions");
    await openRow("Harrow's second production");
    await press("Add documents", panel);
    await driver.type(await field("Evidence codes"), `${privileged.code.toLowerCase()}, ${plain.code}; HFS-9999`);
    await driver.waitFor(() => driver.execute(`return document.querySelector("[role=dialog] ul")?.textContent.includes("Not in the vault")`), { what: "the missing code" });
    await press("Add 2", `document.querySelector("[role=dialog]")`);
    await sheetGone();
    assert.deepEqual(
      (await api("GET", set)).items.filter((item) => !held.has(item.evidenceId)).map((item) => item.code).sort(),
      [privileged.code, plain.code].sort(),
    );

    await press("Export log", panel);
    await waitForNotice(`Not determined non-privileged: ${privileged.code}. Record the determination, or withhold with a reason.`);
    const target = await row(privileged.code);
    await driver.click(target);
    await chooseFromMenu(target, "Withhold…");
    await driver.type(await field("Reason"), "Counsel's advice on the warranty claim.");
    await press("Withhold", `document.querySelector("[role=dialog]")`);
    await sheetGone();

    const log = join(scratch, "privilege log.csv");
    scriptDialogs(log);
    await press("Export log", panel);
    await waitForNotice("Exported the Harrow's second production privilege log");
    const saved = readFileSync(log, "utf8");
    writeFileSync(join(shots, "privilege-log.csv"), saved);
    assert.equal(saved, readFileSync(join(repository, "tests/e2e/fixtures/discovery-privilege-log.csv"), "utf8"));

    // Marked privileged elsewhere (another window, another user) while this set's sheet is open: the
    // final act reads the set afresh, refuses and sends nothing; withholding it clears the way.
    const setItem = async (code) => (await api("GET", set)).items.find((item) => item.code === code);
    const refusedWhileOpen = async (code, opener, submit, refusal) => {
      await press(opener, panel);
      await field(opener === "Assign Bates" ? "Start at" : "Produced on");
      await api("PATCH", matter(`/evidence/${(await setItem(code)).evidenceId}`), { privilege: "ATTORNEY_CLIENT" });
      await press(submit, `document.querySelector("[role=dialog]")`);
      await waitForNotice(`Not determined non-privileged: ${code}. Record the determination, or withhold with a reason. ${refusal}`);
      await press("Cancel", `document.querySelector("[role=dialog]")`);
      await sheetGone();
      const now = await api("GET", set);
      assert.equal(now.producedAt, null);
      assert.ok(now.items.every((item) => item.batesBegin === null), "nothing was stamped");
      await driver.waitFor(() => driver.execute(`return !!(${panel}).querySelector(".discovery-blocker")?.textContent.includes(arguments[0])`, [code]), {
        what: `the set's blocker naming ${code}`,
      });
      const blocked = await row(code);
      await driver.click(blocked);
      await chooseFromMenu(blocked, "Withhold…");
      await driver.type(await field("Reason"), "Counsel's advice, forwarded.");
      await press("Withhold", `document.querySelector("[role=dialog]")`);
      await sheetGone();
      await driver.waitFor(() => driver.execute(`return !(${panel}).querySelector(".discovery-blocker")`), { what: "the blocker to clear" });
    };
    await refusedWhileOpen("HFS-0019", "Assign Bates", "Assign", "Nothing was stamped.");
    await refusedWhileOpen("HFS-0020", "Mark produced", "Record produced", "Nothing was recorded.");

    // A number already stamped in the matter is refused and the dialog stays; the proposal goes through.
    await press("Assign Bates", panel);
    const start = await field("Start at");
    const proposed = await driver.execute(`return arguments[0].value`, [{ [elementKey]: start }]);
    await replace(start, "40");
    await press("Assign", `document.querySelector("[role=dialog]")`);
    await waitForNotice("HFS000040 is already stamped in this matter. The case has been reloaded to show where it stands.");
    await replace(start, proposed);
    await press("Assign", `document.querySelector("[role=dialog]")`);
    await waitForNotice(`Stamped Harrow's second production from HFS${proposed.padStart(6, "0")}`);
    await sheetGone();

    await press("Mark produced", panel);
    await press("Record produced", `document.querySelector("[role=dialog]")`);
    await waitForNotice("Recorded Harrow's second production as produced");
    await sheetGone();
    assert.notEqual((await api("GET", set)).producedAt, null);

    const archive = join(scratch, "second.zip");
    scriptDialogs(archive);
    await press("Export production", panel);
    await waitForNotice("Exported Harrow's second production");
    const entries = execFileSync("unzip", ["-Z1", archive], { encoding: "utf8" }).split("\n").filter(Boolean);
    assert.ok(entries.includes("privilege-log.csv") && entries.includes("load-file.csv"), entries.join(", "));
    assert.ok(entries.some((name) => name.startsWith(`documents/HFS${proposed.padStart(6, "0")}`)), entries.join(", "));
    assert.ok(!entries.some((name) => name.includes(privileged.code)), "the withheld document stays out");
    await screenshots("production");

    // On screen too, each withheld document is named by its code, with its privilege.
    await driver.click(await subTab("Privilege log"));
    const logged = await rowText(privileged.code);
    assert.ok(logged?.includes("Attorney–client"), logged);
    await screenshots("privilege-log");
  });

  it("shows the stamped range once the service, killed while it held the stored stamping's reply, is started again, and the retry sends nothing more", async () => {
    const name = "Harrow's third production";
    const sets = (await api("GET", matter("/productions"))).items;
    const held = new Set();
    for (const one of sets) for (const item of (await api("GET", matter(`/productions/${one.id}`))).items) held.add(item.evidenceId);
    const plain = (await api("GET", matter("/evidence?limit=200&sort=code&order=asc"))).items.find((doc) => doc.privilege === "NON_PRIVILEGED" && !held.has(doc.id));
    await openArea("Productions");
    await press("New production", panel);
    await driver.type(await field("Name"), name);
    await press("Create", `document.querySelector("[role=dialog]")`);
    await sheetGone();
    await openRow(name);
    await press("Add documents", panel);
    await driver.type(await field("Evidence codes"), plain.code);
    await press("Add", `document.querySelector("[role=dialog]")`);
    await sheetGone();
    const setId = (await api("GET", matter("/productions"))).items.find((one) => one.name === name).id;
    const stampPath = matter(`/productions/${setId}/stamp`);
    const stampings = async () => (await service.log()).entries.filter((entry) => entry.method === "POST" && entry.pathname === stampPath);
    const connection = () => driver.execute(`return document.querySelector("[data-testid=statusbar] .chrome-status")?.textContent.trim() ?? ""`);
    const stampedItem = async () => (await api("GET", matter(`/productions/${setId}`))).items.find((item) => item.evidenceId === plain.id);

    // The service stores the stamping (in its state file, too) and holds the reply; then it is
    // killed outright, and the program's request is left with no answer.
    await press("Assign Bates", panel);
    await field("Start at");
    const hold = await fetch(`${service.url}/__control/faults`, {
      method: "POST",
      headers: { "content-type": "application/json" },
      body: JSON.stringify({ method: "POST", path: stampPath, hang: true, afterHandling: true }),
    });
    assert.equal(hold.status, 201);
    await press("Assign", `document.querySelector("[role=dialog]")`);
    await driver.waitFor(async () => (await stampings()).some((entry) => entry.outcome === "hung"), { what: "the stamping's reply held" });
    const stamped = await stampedItem();
    assert.ok(stamped.batesBegin, "the service stored the stamping");
    await service.kill();
    await waitForNotice("Couldn’t tell whether the set was stamped. Try again to check first.");
    await driver.waitFor(async () => (await connection()) === "Offline", { what: "the status bar to say Offline" });
    writeFileSync(join(shots, "stamp-service-down.png"), Buffer.from(await driver.screenshot(), "base64"));

    // Started again on the same port and state, Assign is pressed again at once: the set is read
    // back, found stamped and reported so, and nothing is sent. (Should the window's own look at
    // the service come first, it reads the set again by itself and leaves nothing to stamp.)
    await service.restart();
    const pressed = await driver.execute(
      `const assign = [...document.querySelectorAll("[role=dialog] button")].find((b) => b.textContent.trim() === "Assign");
       if (!assign || assign.disabled) return false;
       assign.click();
       return true;`,
    );
    if (pressed) {
      await waitForNotice(`Stamped ${name} from ${stamped.batesBegin}`);
      // The outcome is settled, so the notice that it wasn't known is gone with it.
      assert.ok(!(await notices()).some((text) => text.startsWith("Couldn’t tell")), (await notices()).join(" | "));
    } else {
      assert.match(await driver.execute(`return document.querySelector("[role=dialog]")?.textContent ?? ""`), /0 documents/);
      await press("Cancel", `document.querySelector("[role=dialog]")`);
    }
    await driver.waitFor(() => driver.execute(`return (${panel}).textContent.includes(arguments[0])`, [stamped.batesBegin]), { what: "the stamped range in the view" });
    await sheetGone();
    // The program's session carries on, and the status bar says so.
    await driver.waitFor(async () => (await connection()) === "Connected", { timeout: 15000, what: "the status bar to say Connected again" });
    assert.ok(!(await notices()).some((text) => /left to stamp/.test(text)), (await notices()).join(" | "));
    assert.deepEqual(await stampings(), [], "no second stamping sent");
    assert.equal((await stampedItem()).batesBegin, stamped.batesBegin, "stamped once, with the first numbers");
    await screenshots("stamp-read-back");
  });

  it("records Deny for three matrix rows, one a proposal, and undoes it back to the service's readings", async () => {
    const complaint = matter("/pleadings/plead_hfs_01");
    const readings = async () =>
      Object.fromEntries(
        (await api("GET", complaint)).paragraphList
          .filter((paragraph) => ["1", "3", "9"].includes(paragraph.number))
          .map((paragraph) => [paragraph.number, paragraph.responses.map((r) => `${r.kind}${r.confirmed ? "" : "?"}`).join()]),
      );
    const before = await readings();
    assert.deepEqual(before, { 1: "ADMITTED", 3: "", 9: "UNCLEAR?" });
    await openArea("Pleadings");
    await driver.click(await subTab("Matrix"));
    await driver.waitFor(async () => (await service.log()).entries.some((entry) => entry.pathname.endsWith("/pleadings/plead_hfs_01")), { what: "the complaint's detail" });
    const first = await row("Plaintiff Harrow Freight Systems");
    await driver.click(first);
    await clickWithControl(await row("This Court has jurisdiction"));
    await clickWithControl(await row("Section 7.1 of the agreement"));
    await chooseFromMenu(first, "Record Deny for 3");
    await waitForNotice("Recorded deny for 3 paragraphs");
    assert.deepEqual(await readings(), { 1: "DENIED", 3: "DENIED", 9: "DENIED" });
    await press("Undo", `document.querySelector("[data-testid=notices]")`);
    await waitForNotice(/^Undid /);
    assert.deepEqual(await readings(), before);
  });

  it("shows the complaint as a document, with a paragraph's inspector", async () => {
    await openArea("Pleadings");
    await driver.click(await subTab("Pleadings"));
    await openRow("Complaint");
    const first = await waitForElement(`return (${panel}).querySelector("[role=list][aria-label=Paragraphs] [role=listitem]")`, [], "the complaint's paragraphs");
    await driver.click(first);
    await waitForElement(`return (${panel}).querySelector("[aria-label=Paragraph] .section")`, [], "the paragraph's inspector");
    await screenshots("pleading");
    await press("Link fact", panel);
    await driver.type(await field("Fact number"), "4");
    await press("Link", `document.querySelector("[role=dialog]")`);
    await waitForNotice(/^Linked ¶ 1 to Fact 4$/);
    await sheetGone();
    const linked = (await api("GET", matter("/pleadings/plead_hfs_01"))).paragraphList.find((paragraph) => paragraph.number === "1");
    assert.equal(linked.facts.length, 1);
    assert.match(linked.facts[0].label, /^F-0*4\b/);
  });
});
