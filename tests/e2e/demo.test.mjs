// ./run's path without a display: the same module signs in to the stand-in
// with the keyboard alone, opens the demo case and leaves its screenshot.
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, describe, it } from "node:test";
import { drawnColours, drawnWindowColours, showDemo } from "./demo.mjs";
import { binary, hasXdotool } from "./harness.mjs";
import { startService } from "./service.mjs";

describe("the demo without a display", { skip: !hasXdotool && "needs xdotool" }, () => {
  let service;
  let folder;
  before(async () => {
    service = await startService(["--authorize", "approve"]);
    folder = mkdtempSync(join(tmpdir(), "qj-demo-"));
  });
  after(() => {
    service?.stop();
    if (folder) rmSync(folder, { recursive: true, force: true });
  });

  it("signs in through the server setting with Enter and shoots the demo case's window", async () => {
    const screenshot = join(folder, "demo-case.png");
    assert.equal(await showDemo({ program: binary, server: service.url, screenshot }), "Harrow v. Calder Brightline");
    // The case window's size, not the launcher's 880 × 600.
    assert.equal(execFileSync("identify", ["-format", "%w×%h", screenshot], { encoding: "utf8" }), "1440×900");
    // The drawn overview, not a blank web view under the menu bar.
    const colours = drawnColours(screenshot);
    assert.ok(colours >= drawnWindowColours, `the picture below the menu bar holds ${colours} colours`);
    const paths = (await service.log()).entries.map((entry) => `${entry.method} ${entry.pathname}`);
    assert.ok(paths.indexOf("GET /api/v1/meta") < paths.indexOf("GET /desktop/authorize"), "the server is asked before the browser opens");
    assert.ok(paths.includes("POST /api/v1/auth/token"));
  });
});
