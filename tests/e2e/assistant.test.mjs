// The case's overview and the assistant in the real program against the
// stand-in: the overview's figures, then "Partial" with the dashboard failing;
// a question in the Ask AI panel answered over a dripped stream (drafts, then
// an answer whose in-text chip opens the item), saved as Word through the
// scripted save dialog; a cut stream; a firm-drive question carrying the
// file's text only with the matter's switch on; an agent run whose DONE toast
// leads to the review queue, where two findings are accepted and undone.
// Screenshots go to $QJ_SHOTS (default a temp folder), light and dark.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdirSync, writeFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { buttonNamed, elementOf, screenshotBothThemes, signInAndOpenCase } from "./harness.mjs";
import { startWalk } from "./service.mjs";

const shots = process.env.QJ_SHOTS ?? join(tmpdir(), "qj-assistant");
const tokenPattern = /[A-Z]{1,2}:[a-z0-9]/;

describe("overview and assistant", () => {
  let started;
  let service;
  let driver;
  let folder;
  let scriptDialogs;
  let matterId;

  before(async () => {
    mkdirSync(shots, { recursive: true });
    started = await startWalk("assistant", ["--authorize", "approve", "--stream-delay", "40"]);
    ({ service, driver, scratch: folder, scriptDialogs } = started);
  });
  after(async () => {
    await started?.stop();
  });

  const control = async (method, path, body) => {
    const response = await fetch(`${service.url}/__control/${path}`, {
      method,
      headers: { "content-type": "application/json" },
      body: body === undefined ? undefined : JSON.stringify(body),
    });
    return response.json();
  };
  const api = async (method, path, body) => {
    const reply = await driver.invoke("api_request", { method, path, ...(body === undefined ? {} : { body }) });
    assert.equal(reply.ok, true, JSON.stringify(reply));
    return reply.value;
  };
  const element = (script, args) => elementOf(driver, script, args);
  const waitForButton = (name, scope) => buttonNamed(driver, name, scope);
  const button = waitForButton;
  const waitForText = (selector, what) =>
    driver.waitFor(() => driver.execute(`return document.querySelector(arguments[0])?.textContent ?? null`, [selector]), { what });
  const screenshots = (name) => screenshotBothThemes(driver, shots, name);

  const ask = async (question) => {
    const box = await driver.waitFor(() => element(`return document.querySelector(".ai-panel .ai-input textarea:not([disabled])")`), { what: "the question box" });
    await driver.type(box, question);
    await driver.type(box, "\uE007");
  };
  const answerCount = () => driver.execute(`return document.querySelectorAll(".ai-panel .ai-a").length`);

  it("signs in and opens the demo case on its overview with the dashboard's figures", async () => {
    await driver.switchTo(await signInAndOpenCase(driver, service.url));
    matterId = await driver.execute(`return document.querySelector("[data-testid=case-window]").dataset.matterId`);

    const cells = await driver.waitFor(
      () =>
        driver.execute(`const cells = [...document.querySelectorAll(".ov-strip .ov-cell")];
          return cells.length >= 7 ? Object.fromEntries(cells.map((c) => [c.querySelector(".ov-cell-label").textContent,
            [c.querySelector(".ov-cell-value").textContent, c.querySelector(".ov-cell-sub")?.textContent ?? ""]])) : null`),
      { what: "the overview's cells" },
    );
    const board = await api("GET", `/api/v1/matters/${matterId}/dashboard`);
    assert.equal(cells.Tasks[0], String(board.tasks.open));
    assert.equal(cells["For counsel"][1], `${board.review.pending} AI review`);
    assert.equal(cells.Gaps[0], String(board.gaps.open));
    assert.ok(!(await driver.execute(`return document.querySelector(".ov-head")?.textContent.includes("Partial")`)), "the served dashboard is whole");
    assert.deepEqual(
      await driver.execute(`return [...document.querySelectorAll(".ov-count b")].map((b) => b.textContent)`),
      ["Count I", "Count II", "Count III"],
    );
    await screenshots("overview");
  });

  it("builds a partial overview from the other reads while the dashboard fails", async () => {
    await control("POST", "faults", { path: "/api/v1/matters/*/dashboard", status: 500, times: 0 });
    try {
      await driver.execute(`location.reload()`);
      await driver.waitFor(() => driver.execute(`return document.querySelector(".ov-head")?.textContent.includes("Partial") ?? false`), {
        what: "the Partial pill",
      });
      const tasks = await driver.waitFor(
        () => driver.execute(`return [...document.querySelectorAll(".ov-strip .ov-cell")].find((c) => c.textContent.startsWith("Tasks"))?.textContent ?? null`),
        { what: "the Tasks cell" },
      );
      assert.match(tasks, /^Tasks\d+$/, "no done count without the dashboard");
    } finally {
      await control("DELETE", "faults");
    }
    await driver.execute(`location.reload()`);
    await driver.waitFor(() => driver.execute(`return !!document.querySelector(".ov-strip .ov-cell")`), { what: "the overview again" });
  });

  it("streams an answer a few bytes at a time: clean drafts, then chips that open what they cite", async () => {
    await control("POST", "faults", { path: "/api/v1/matters/*/assistant", dripBytes: 24, dripIntervalMs: 4 });
    await driver.click(await waitForButton("Ask AI", "[data-testid=titlebar]"));
    await driver.execute(`window.__drafts = [];
      new MutationObserver(() => {
        const text = [...document.querySelectorAll(".ai-panel .ai-draft")].map((p) => p.textContent).join("\\n");
        if (text && window.__drafts.at(-1) !== text) window.__drafts.push(text);
      }).observe(document.querySelector(".ai-panel"), { subtree: true, childList: true, characterData: true });`);
    await ask("What happened to the bearings on line 3?");
    await driver.waitFor(async () => (await answerCount()) === 1, { what: "the answer", timeout: 30000 });
    const drafts = await driver.execute(`return window.__drafts`);
    assert.ok(drafts.length >= 2, `drafts were shown as they grew: ${JSON.stringify(drafts)}`);
    for (const draft of drafts) assert.doesNotMatch(draft, tokenPattern, "no token, nor half of one, in a draft");

    const answer = await driver.execute(`const a = document.querySelector(".ai-panel .ai-a");
      return { text: a.textContent, inText: [...a.querySelectorAll("p .ai-cite")].map((c) => c.textContent),
        none: a.querySelectorAll(".ai-cite.none").length, pills: [...a.querySelectorAll(".pill")].map((p) => p.textContent.trim()),
        roles: [...a.querySelectorAll(".ai-role")].map((r) => r.textContent) }`);
    assert.doesNotMatch(answer.text, tokenPattern, "tokens became chips");
    assert.ok(answer.inText.length >= 2, JSON.stringify(answer));
    assert.match(answer.inText[0], /^HFS-\d{4} /);
    // Each code is read once, in its chip; a chip's cut title ends on a whole word.
    assert.doesNotMatch(answer.text, /(HFS-\d{4})\s*\1/, answer.text);
    for (const chip of answer.inText) assert.ok(chip.length <= 32 && !/[,;:]…?$/.test(chip), chip);
    assert.equal(answer.none, 1, "the token the answer cannot name reads as a source without a link");
    assert.ok(answer.pills.includes("Quotes and figures checked") && answer.pills.includes("Not fully checked"), JSON.stringify(answer.pills));
    assert.deepEqual(answer.roles.slice(0, 2), ["Answer", "What supports it"]);
    await screenshots("answer");

    const code = answer.inText[0].slice(0, 8);
    await driver.click(await element(`return document.querySelector(".ai-panel .ai-a p .ai-cite")`));
    const opened = await driver.waitFor(
      () => driver.execute(`const tab = document.querySelector("[role=tab][aria-selected=true]"); return tab?.dataset.tabKey?.startsWith("evidence:") ? tab.title : null`),
      { what: "the cited item's tab" },
    );
    assert.ok(opened.startsWith(code), opened);
  });

  it("saves the answer as Word through the save dialog", async () => {
    const dest = join(folder, "answer.docx");
    scriptDialogs(dest);
    await driver.click(await button("Save as Word", ".ai-panel"));
    await driver.waitFor(() => existsSync(dest), { what: "the Word file" });
    const xml = execFileSync("unzip", ["-p", dest, "word/document.xml"], { encoding: "utf8" });
    assert.match(xml, /What happened to the bearings on line 3\?/);
    assert.match(xml, /AI answer — needs review/);
    assert.doesNotMatch(xml.replace(/<[^>]+>/g, ""), tokenPattern);
  });

  it("shows a stream cut short as an error turn", async () => {
    await control("POST", "faults", { path: "/api/v1/matters/*/assistant", cutAfterBytes: 120 });
    await ask("Who inspected lot 2209?");
    await driver.waitFor(() => driver.execute(`return document.querySelectorAll(".ai-panel .ai-err").length === 1`), { what: "the error turn" });
    assert.equal(await answerCount(), 1, "no answer for the cut stream");
  });

  it("sends a firm-drive file's text with a question only while the matter allows it", async () => {
    const root = join(folder, "Harrow v. Calder");
    mkdirSync(join(root, "Evidence"), { recursive: true });
    writeFileSync(join(root, "Evidence", "Line 3 maintenance log.txt"), "2022-11-07 line 3 bearing seized, replaced\n");
    scriptDialogs(root);
    const picked = await driver.executeAsync(
      `const done = arguments[arguments.length - 1];
       window.__QJ__.op("dialog", "open", { directory: true }).then((value) => done(value), (error) => done({ error }));`,
    );
    assert.equal(picked, root);
    await driver.execute(`localStorage.setItem(arguments[0], arguments[1])`, [`tb.drive.${matterId}`, root]);
    const asked = async (question) => {
      const mark = (await service.log()).entries.length;
      const seen = await answerCount();
      await ask(question);
      await driver.waitFor(async () => (await answerCount()) > seen, { what: "the answer", timeout: 30000 });
      const entry = (await service.log()).entries.slice(mark).find((e) => e.pathname.endsWith("/assistant"));
      return JSON.parse(entry.bodyText);
    };
    const settings = await api("GET", `/api/v1/matters/${matterId}/files-settings`);
    assert.equal(settings.aiOnLocalFiles, false);
    // The answer cites the firm-drive log; its chip opens it, and the panel then asks about it.
    await asked("What does the maintenance log for line 3 say?");
    // Clicked from the page: the chip may sit at the edge of the scrolled conversation.
    assert.ok(
      await driver.execute(`const chip = [...document.querySelectorAll(".ai-panel .ai-a")].at(-1).querySelector(".ai-cite[title^='HFS-0037']");
        chip?.click(); return !!chip;`),
      "the answer cites the firm-drive log",
    );
    const selectedTab = () => driver.execute(`return document.querySelector("[role=tab][aria-selected=true]")?.dataset.tabKey`);
    await driver.waitFor(async () => (await selectedTab()) === "evidence:ev_hfs_0037", { what: "the firm-drive item's tab", timeout: 5000 }).catch(async (e) => {
      throw new Error(`${e.message} ${await selectedTab()} ${await driver.execute("return [...document.querySelectorAll('.ai-panel .ai-a')].at(-1).innerHTML")}`);
    });
    const off = await asked("When was the bearing on line 3 replaced?");
    assert.equal(off.localContext, undefined, JSON.stringify(off));
    assert.match(await waitForText(".ai-panel .ai-note", "the drive note"), /AI is off for firm-drive files/);

    // An administrator turns it on (the demo user may not): the next question reads it afresh.
    await control("POST", "faults", { method: "GET", path: "/api/v1/matters/*/files-settings", status: 200, body: { ...settings, aiOnLocalFiles: true }, times: 0 });
    const on = await asked("When was the bearing on line 3 replaced?");
    assert.equal(on.localContext.length, 1);
    assert.equal(on.localContext[0].evidenceId, "ev_hfs_0037");
    assert.match(on.localContext[0].text, /bearing seized/);
    await control("DELETE", "faults");
  });

  it("runs an agent whose DONE toast leads to the review queue; two findings are accepted, then undone", async () => {
    const pending = async () => (await api("GET", `/api/v1/matters/${matterId}/suggestions?limit=200`)).total;
    const waiting = await pending();
    await driver.click(await waitForButton("Agents", ".ai-panel"));
    const run = await element(
      `return [...document.querySelectorAll(".ai-panel .ai-keep")].find((row) => row.textContent.startsWith("Contradiction agent"))?.querySelector("button") ?? null`,
    );
    await driver.click(run);
    const toast = await driver.waitFor(
      () => driver.execute(`return [...document.querySelectorAll("[role=status], .toast")].map((t) => t.textContent).find((t) => t.includes("finished")) ?? null`),
      { what: "the DONE toast", timeout: 30000 },
    );
    assert.match(toast, /Contradiction agent finished · 1 for review/);
    await driver.click(await waitForButton("Review"));
    await driver.click(await waitForButton("Close", ".ai-panel"));
    const rows = await driver.waitFor(
      () =>
        driver.execute(`const grid = document.querySelector("[role=tabpanel]:not([hidden]) [role=grid][aria-label='Review queue']");
          const rows = grid ? [...grid.querySelectorAll("[role=row]:not([aria-rowindex='1'])")] : [];
          return rows.length ? rows.map((r) => r.textContent) : null`),
      { what: "the review queue's rows" },
    );
    assert.equal(rows.length, waiting + 1);
    assert.ok(rows.some((r) => r.startsWith("Use the Norvale quote")) && rows.some((r) => r.startsWith("No document shows who approved")), "held ones are listed");
    await screenshots("review");

    const rowAt = (index) => element(`return document.querySelector("[role=tabpanel]:not([hidden]) [role=grid] [role=row][aria-rowindex='${index}']")`);
    await driver.click(await rowAt(2));
    const second = await rowAt(3);
    await driver.keys([
      { type: "key", id: "keyboard", actions: [{ type: "keyDown", value: "\uE009" }] },
      {
        type: "pointer",
        id: "mouse",
        parameters: { pointerType: "mouse" },
        actions: [
          { type: "pause", duration: 0 },
          { type: "pointerMove", origin: { "element-6066-11e4-a52e-4f735466cecf": second }, x: 0, y: 0 },
          { type: "pointerDown", button: 0 },
          { type: "pointerUp", button: 0 },
        ],
      },
    ]);
    await driver.keys([{ type: "key", id: "keyboard", actions: [{ type: "keyUp", value: "\uE009" }] }]);
    await driver.click(await waitForButton("Accept 2"));
    await driver.waitFor(async () => (await pending()) === waiting - 1, { what: "two decided on the service" });
    await driver.waitFor(
      () => driver.execute(`return document.querySelectorAll("[role=tabpanel]:not([hidden]) [role=grid] [role=row]:not([aria-rowindex='1'])").length === arguments[0]`, [waiting - 1]),
      { what: "the queue without them" },
    );
    await driver.execute(`window.__QJ__.emit("menu", "edit.undo")`);
    await driver.waitFor(async () => (await pending()) === waiting + 1, { what: "both waiting again" });
  });
});
