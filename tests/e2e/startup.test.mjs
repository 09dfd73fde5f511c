import assert from "node:assert/strict";
import { existsSync, mkdirSync, renameSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { dirname } from "node:path";
import { binary, launch, programPids } from "./harness.mjs";

describe("start-up", () => {
  let driver;
  // The web build the program was made from.
  const dist = join(dirname(binary), "dist");
  const away = join(dirname(binary), "dist.away-during-e2e");

  before(async () => {
    // The page must come from the table inside the program, not from dist/.
    if (existsSync(dist)) renameSync(dist, away);
    driver = await launch();
  });
  after(async () => {
    if (existsSync(away)) renameSync(away, dist);
    await driver?.stop();
  });

  it("opens main on the embedded page, centred at its configured size", async () => {
    assert.equal(await driver.title(), "Quorva Jyx");
    assert.equal(await driver.url(), "app://localhost/index.html");
    const rect = await driver.windowRect();
    assert.deepEqual([rect.width, rect.height], [880, 600]);
    assert.ok(await driver.execute("return document.getElementById('root').childElementCount > 0"));
    // The stylesheet arrived with its content type and was applied.
    assert.ok(await driver.execute("return [...document.styleSheets].some((sheet) => sheet.cssRules.length > 0)"));
  });

  it("answers a path outside the table with not found", async () => {
    const status = await driver.executeAsync(`const done = arguments[0];
      fetch("/assets/nothing-here.js").then((r) => done(r.status), (e) => done(String(e)));`);
    assert.equal(status, 404);
  });

  it("refuses inline scripts and remote fetches by its policy", async () => {
    const outcome = await driver.executeAsync(`const done = arguments[0];
      const blocked = [];
      document.addEventListener("securitypolicyviolation", (e) => blocked.push(e.violatedDirective));
      const script = document.createElement("script");
      script.textContent = "window.__inlineRan = true";
      document.head.appendChild(script);
      fetch("http://127.0.0.1:9/remote").then(() => done({ fetched: true, blocked }),
        () => setTimeout(() => done({ inline: window.__inlineRan === true, blocked }), 100));`);
    assert.equal(outcome.inline, false);
    assert.ok(outcome.blocked.some((directive) => directive.startsWith("script-src")), JSON.stringify(outcome));
    assert.ok(outcome.blocked.some((directive) => directive.startsWith("connect-src")), JSON.stringify(outcome));
  });

  it("exits when its last window closes and removes its temp folder", async () => {
    const [pid] = programPids();
    assert.ok(pid, "the program runs");
    const temp = join(tmpdir(), `quorva-jyx-${pid}`);
    mkdirSync(temp, { recursive: true });
    writeFileSync(join(temp, "fetched.pdf"), "x");
    await driver.closeWindow().catch(() => {});
    await driver.waitFor(() => !programPids().includes(pid), { what: "the program to exit" });
    assert.equal(existsSync(temp), false);
  });
});
