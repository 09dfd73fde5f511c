// The preferences window in the real program against the stand-in, signed in
// as the firm's administrator: opened from a case window's Settings button,
// its theme reaching the case window and the menu's theme reaching its radios,
// a saved signature undone, another device signed out, a person invited and a
// role changed, an ethical wall set, undone and redone, `open_prefs` bringing
// the one window back on Files with the case highlighted, a case folder chosen
// in the scripted dialog and cleared, a firm setting sent as one field, no
// connections read while the window is minimised; then, as the paralegal,
// the firm's sections and settings set by an administrator. Screenshots of
// every pane in both themes go to $QJ_SHOTS (default a temp folder).
import assert from "node:assert/strict";
import { mkdirSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { gridRow, newWindowHandle, pageLookups, screenshotBothThemes, sheetField, signInAndOpenCase } from "./harness.mjs";
import { startWalk } from "./service.mjs";

const shots = process.env.QJ_SHOTS ?? join(tmpdir(), "qj-prefs");
const matterId = "mat_harrow_calder";

describe("preferences walk", () => {
  let started;
  let service;
  let driver;
  let folder;
  let scriptDialogs;
  let caseHandle;
  let prefsHandle;
  let seq = 0;

  before(async () => {
    mkdirSync(shots, { recursive: true });
    started = await startWalk("prefs", ["--authorize", "approve", "--sign-in-as", "usr_alicia"]);
    ({ service, driver, scratch: folder, scriptDialogs } = started);
    mkdirSync(join(folder, "Harrow"), { recursive: true });
    writeFileSync(join(folder, "Harrow", "memo.txt"), "x".repeat(4096));
  });
  after(async () => {
    await started?.stop();
  });

  const { element, waitForElement, press } = pageLookups(() => driver);
  const pane = () => driver.execute(`return document.querySelector("[data-testid=prefs-window]")?.dataset.pane ?? null`);
  const openPane = async (label, key) => {
    await press(label, `document.querySelector("nav[aria-label=Settings]")`);
    await driver.waitFor(async () => (await pane()) === key, { what: `the ${label} pane` });
  };
  // The writes that reached the service since the last call, as "METHOD path" with their bodies.
  const writesSince = async () => {
    const { entries } = await service.log();
    const fresh = entries.filter((entry) => entry.seq > seq);
    if (entries.length > 0) seq = entries[entries.length - 1].seq;
    return fresh
      .filter((entry) => entry.method !== "GET" && entry.pathname.startsWith("/api/"))
      .map((entry) => [`${entry.method} ${entry.pathname.replace(`/api/v1/matters/${matterId}`, "")}`, entry.bodyText ? JSON.parse(entry.bodyText) : null]);
  };
  const waitForWrites = async (count, what) => {
    let seen = [];
    await driver.waitFor(
      async () => {
        seen = [...seen, ...(await writesSince())];
        return seen.length >= count;
      },
      { what },
    );
    return seen;
  };
  const textOf = (selector) => driver.execute(`return document.querySelector(arguments[0])?.textContent ?? null`, [selector]);
  const waitForText = (text, what = `"${text}"`) =>
    driver.waitFor(() => driver.execute(`return document.body.innerText.includes(arguments[0])`, [text]), { what });
  const menu = (id) => driver.execute(`window.__QJ__.emit("menu", arguments[0])`, [id]);
  const blur = () => driver.execute(`document.activeElement?.blur()`);
  const shoot = (name) => screenshotBothThemes(driver, shots, `prefs-${name}`);

  it("opens on General from a case window's Settings, and its theme reaches the case window", async () => {
    caseHandle = await signInAndOpenCase(driver, service.url);
    const before = await driver.windowHandles();
    await press("Settings", `document.querySelector(".rail")`);
    prefsHandle = await newWindowHandle(driver, before);
    await driver.switchTo(prefsHandle);
    await driver.waitFor(async () => (await pane()) === "general", { what: "the General pane" });
    assert.equal(await driver.execute(`return document.title`), "General");
    await shoot("general");

    // A fresh window may take the first press for its focus.
    const dark = `return document.querySelector("input[type=radio][value=dark]")`;
    for (let attempt = 0; attempt < 3 && !(await driver.execute(`${dark}?.checked === true`)); attempt++) {
      await driver.click(await waitForElement(dark, [], "the Dark radio"));
      await driver.waitFor(() => driver.execute(`${dark}.checked`), { timeout: 2000, what: "Dark chosen" }).catch(() => {});
    }
    await driver.switchTo(caseHandle);
    await driver.waitFor(() => driver.execute(`return document.documentElement.getAttribute("data-theme") === "dark"`), { what: "the case window in dark" });
    await driver.switchTo(prefsHandle);
    await menu("view.theme.system");
    await driver.waitFor(() => driver.execute(`return document.querySelector("input[type=radio][value=system]")?.checked === true`), {
      what: "the radio following the menu",
    });
  });

  it("saves the signature details and undoes them from the Edit menu", async () => {
    await openPane("Account", "account");
    const phone = await waitForElement(`return document.querySelector("[role=group][aria-label=Telephone] input")`, [], "the Telephone field");
    await writesSince();
    await driver.type(phone, "+1 216 555 0199\uE007");
    assert.deepEqual(await waitForWrites(1, "the saved details"), [["PATCH /api/v1/account", { phone: "+1 216 555 0199" }]]);
    await waitForText("Telephone: +1 216 555 0199", "the preview with the telephone");
    await shoot("account");
    await blur();
    await menu("edit.undo");
    assert.deepEqual(await waitForWrites(1, "the undo"), [["PATCH /api/v1/account", { phone: null }]]);
    await driver.waitFor(() => driver.execute(`return document.querySelector("[role=group][aria-label=Telephone] input").value === ""`), { what: "the field emptied" });
  });

  it("shows the Security pane and signs out another device", async () => {
    await openPane("Security", "security");
    await waitForText("Two-step sign-in");
    await shoot("security");

    // Another device of the administrator's.
    await fetch(`${service.url}/__control/sign-in`, { method: "POST", headers: { "content-type": "application/json" }, body: JSON.stringify({ userId: "usr_alicia", deviceName: "Court laptop" }) });
    await openPane("Devices", "devices");
    const laptop = `[...document.querySelectorAll("[data-testid=device]")].find((d) => d.textContent.includes("Court laptop"))`;
    await waitForElement(`return ${laptop} ?? null`, [], "the other device");
    assert.match(await textOf("[data-testid=device]"), /This computer/);
    await shoot("devices");
    await writesSince();
    await press("Sign Out", laptop);
    await press("Sign Out", `document.querySelector("[role=dialog]")`);
    const [[call]] = await waitForWrites(1, "the sign-out");
    assert.match(call, /^DELETE \/api\/v1\/devices\//);
    await driver.waitFor(() => driver.execute(`return ![...document.querySelectorAll("[data-testid=device]")].some((d) => d.textContent.includes("Court laptop"))`), {
      what: "the device gone",
    });
  });

  it("invites a person, changes a role, and sets, undoes and redoes an ethical wall on the Firm pane", async () => {
    await openPane("Firm", "firm");
    await gridRow(driver, "Helena Voss");
    await shoot("firm");
    await writesSince();

    await press("Invite person…");
    await driver.type(await sheetField(driver, "Name"), "Priya Nair");
    await driver.type(await sheetField(driver, "Email"), " Priya.Nair@AshdownPryce.example ");
    await press("Send invitation");
    assert.deepEqual(await waitForWrites(1, "the invitation"), [["POST /firm/people", { name: "Priya Nair", email: "priya.nair@ashdownpryce.example", role: "ATTORNEY" }]]);
    await gridRow(driver, "Priya Nair");

    await driver.click(await gridRow(driver, "Sam Whitfield"));
    await press("Change role on this case…");
    const role = await sheetField(driver, "Role on this case");
    await driver.execute(`arguments[0].value = "ATTORNEY"; arguments[0].dispatchEvent(new Event("change", { bubbles: true }))`, [{ "element-6066-11e4-a52e-4f735466cecf": role }]);
    await press("Save", `document.querySelector("[role=dialog]")`);
    const [[rolePath, roleBody]] = await waitForWrites(1, "the role change");
    assert.match(rolePath, /^PATCH \/firm\/people\/usr_sam$/);
    assert.deepEqual(roleBody, { role: "ATTORNEY" });
    await waitForText("Made Sam Whitfield attorney on this case");

    await press("Screen someone…");
    const choose = (label, value) =>
      sheetField(driver, label).then((field) =>
        driver.execute(`arguments[0].value = arguments[1]; arguments[0].dispatchEvent(new Event("change", { bubbles: true }))`, [
          { "element-6066-11e4-a52e-4f735466cecf": field },
          value,
        ]),
      );
    await choose("Who is screened", "usr_lee");
    await choose("Screen from", "level");
    await choose("Level", "HIGHLY_CONFIDENTIAL");
    await driver.type(await sheetField(driver, "Reason"), "Consulted for Calder in 2022");
    await shoot("firm-screen-sheet");
    await press("Set the screen");
    const [[added, body]] = await waitForWrites(1, "the wall");
    assert.equal(added, "POST /screens");
    assert.deepEqual(body, { userId: "usr_lee", confidentiality: "HIGHLY_CONFIDENTIAL", reason: "Consulted for Calder in 2022" });
    await gridRow(driver, "Highly confidential");

    await blur();
    await menu("edit.undo");
    const [[lifted]] = await waitForWrites(1, "the wall lifted");
    await menu("edit.redo");
    const [[again]] = await waitForWrites(1, "the wall set again");
    assert.match(lifted, /^DELETE \/screens\/scr_/);
    assert.equal(again, "POST /screens");
    await gridRow(driver, "Highly confidential");
  });

  it("comes back as the one window on Files for a case, where a folder is chosen and cleared and a setting sent alone", async () => {
    const handles = await driver.windowHandles();
    await driver.switchTo(caseHandle);
    const opened = await driver.invoke("open_prefs", { pane: "files", matterId });
    assert.equal(opened.ok, true, JSON.stringify(opened));
    // The one preferences window is built again on the pane and case asked for.
    prefsHandle = await newWindowHandle(driver, handles);
    assert.equal((await driver.windowHandles()).length, handles.length, "still one preferences window");
    await driver.switchTo(prefsHandle);
    await driver.waitFor(async () => (await pane()) === "files", { what: "the Files pane" });
    await waitForElement(`return document.querySelector(".prefs-case.hl[data-matter-id='${matterId}']")`, [], "the case highlighted");

    const root = join(folder, "Harrow");
    scriptDialogs(root);
    await press("Choose…", `document.querySelector("[data-matter-id='${matterId}']")`);
    await driver.waitFor(() => driver.execute(`return document.querySelector("[data-matter-id='${matterId}'] .pill.green")?.textContent.startsWith("Online · ")`), {
      what: "the folder online",
    });
    assert.equal(await textOf(`[data-matter-id='${matterId}'] .prefs-path`), root);
    await shoot("files");

    await writesSince();
    await driver.click(await waitForElement(`return [...document.querySelectorAll("[role=radiogroup][aria-label='New files go to'] input")].find((r) => !r.checked) ?? null`, [], "a location"));
    const [[patched, fields]] = await waitForWrites(1, "the files setting");
    assert.equal(patched, "PATCH /files-settings");
    assert.equal(Object.keys(fields).length, 1, JSON.stringify(fields));
    await waitForText("Saved for the firm");

    // Two presses of a switch in one frame send one change; the switch is held until the answer.
    const aiSwitch = `document.querySelector("[role=switch][aria-label='AI can read firm-drive files']")`;
    const wasOn = await driver.execute(`return ${aiSwitch}.getAttribute("aria-checked") === "true"`);
    await driver.execute(`const s = ${aiSwitch}; s.click(); s.click();`);
    const [[switched, change]] = await waitForWrites(1, "the switch's change");
    assert.equal(switched, "PATCH /files-settings");
    assert.deepEqual(change, { aiOnLocalFiles: !wasOn });
    await driver.waitFor(() => driver.execute(`const s = ${aiSwitch}; return !s.disabled && s.getAttribute("aria-checked") === arguments[0]`, [String(!wasOn)]), {
      what: "the switch given back, changed",
    });
    assert.deepEqual(await writesSince(), [], "one change for two presses");

    await press("Clear", `document.querySelector("[data-matter-id='${matterId}']")`);
    await driver.waitFor(() => driver.execute(`return document.querySelector("[data-matter-id='${matterId}']")?.textContent.includes("Not set on this computer")`), {
      what: "the folder cleared",
    });
    assert.equal(await element(`return document.querySelector("[data-matter-id='${matterId}'] .pill")`).catch(() => null), null);
  });

  it("shows the AI use and the connections", async () => {
    await openPane("AI", "ai");
    await gridRow(driver, "Agents");
    await shoot("ai");
    await openPane("Connections", "connections");
    await waitForElement(`return document.querySelectorAll("[data-testid=integration]").length === 6 ? document.body : null`, [], "six integrations");
    await shoot("connections");
  });

  it("reads no connections while minimised, and reads them at once when the window is back", async () => {
    const reads = async () => (await service.log()).entries.filter((entry) => entry.pathname === "/api/v1/integrations").length;
    await driver.request("POST", driver.session("/window/minimize"), {});
    await driver.waitFor(() => driver.execute(`return document.visibilityState === "hidden"`), { what: "the window hidden" });
    const hidden = await reads();
    // Longer than the 20 s between reads while in view.
    await new Promise((resolve) => setTimeout(resolve, 21_000));
    assert.equal(await reads(), hidden, "nothing read while hidden");
    await driver.request("POST", driver.session("/window/rect"), { width: 880, height: 600 });
    await driver.waitFor(async () => (await reads()) > hidden, { timeout: 5000, what: "the connections read on coming back" });
  });
});

describe("preferences as the paralegal", () => {
  let started;
  let service;
  let driver;

  before(async () => {
    mkdirSync(shots, { recursive: true });
    started = await startWalk("prefs-paralegal", ["--authorize", "approve", "--sign-in-as", "usr_sam"]);
    ({ service, driver } = started);
  });
  after(async () => {
    await started?.stop();
  });

  const { waitForElement, press } = pageLookups(() => driver);
  const pane = () => driver.execute(`return document.querySelector("[data-testid=prefs-window]")?.dataset.pane ?? null`);

  it("shows the firm's sections and settings as set by an administrator, with nothing to change", async () => {
    const caseHandle = await signInAndOpenCase(driver, service.url);
    const before = await driver.windowHandles();
    const opened = await driver.invoke("open_prefs", { pane: "firm", matterId });
    assert.equal(opened.ok, true, JSON.stringify(opened));
    await driver.switchTo(await newWindowHandle(driver, before));
    await driver.waitFor(async () => (await pane()) === "firm", { what: "the Firm pane" });
    await gridRow(driver, "Helena Voss");
    const firm = await driver.execute(
      `return { pills: [...document.querySelectorAll(".prefs-section .pill.slate")].map((p) => p.textContent),
                buttons: [...document.querySelectorAll("[data-testid=firm-pane] button")].map((b) => b.textContent.trim()) }`,
    );
    assert.deepEqual(firm, { pills: ["Set by an administrator", "Set by an administrator", "Set by an administrator"], buttons: [] });
    await gridRow(driver, "Attorneys’ eyes only");
    await screenshotBothThemes(driver, shots, "prefs-paralegal-firm");

    await press("Files", `document.querySelector("nav[aria-label=Settings]")`);
    await waitForElement(`return document.querySelector("[data-testid=files-pane] .pill.slate")`, [], "the slate pill on Files");
    const controls = await driver.execute(
      `return [...document.querySelectorAll("[data-testid=files-pane] [role=switch], [data-testid=files-pane] input[type=radio]")].every((c) => c.disabled)`,
    );
    assert.equal(controls, true, "every switch and radio disabled");
    await screenshotBothThemes(driver, shots, "prefs-paralegal-files");
    void caseHandle;
  });
});
