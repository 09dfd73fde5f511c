// The extensions' page-side interfaces in Chromium: each is a chunk of its own,
// requested only when first used, and forwards to the shell's operations.

import { mkdtemp, rm } from "node:fs/promises";
import { tmpdir } from "node:os";
import path from "node:path";
import type { Page } from "playwright-core";
import { build } from "vite";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { launchBrowser, openPage, pageErrors, recordedCalls, serveFolder, webDir, type Browser, type StaticServer } from "./browser";

let outDir: string;
let server: StaticServer;
let browser: Browser;
let page: Page;

const fixtures = {
  commands: {
    api_request: { $reject: { status: 401, code: "signed_out", message: "Signed out." } },
    api_fetch_file: "/tmp/quorva-jyx-1/preview.pdf",
    save_text_file: null,
  },
  ops: {
    "dialog.open": ["/home/u/a.pdf", "/home/u/b.pdf"],
    "dialog.save": "/home/u/Log.csv",
    "notification.is_permission_granted": true,
    "updater.check": { version: "0.1.34", notes: "Fixes" },
    "updater.download_and_install": null,
    "process.restart": null,
    "path.join": "/home/u/Cases/A",
  },
};

beforeAll(async () => {
  outDir = await mkdtemp(path.join(tmpdir(), "qj-harness-"));
  await build({
    configFile: path.join(webDir, "vite.config.ts"),
    logLevel: "silent",
    build: { outDir, emptyOutDir: true, rollupOptions: { input: path.join(webDir, "tests/pages/harness/index.html") } },
  });
  server = await serveFolder(outDir);
  browser = await launchBrowser();
  page = await openPage(browser.context, fixtures);
  await page.goto(`${server.origin}/tests/pages/harness/index.html`);
  await page.waitForSelector("body[data-ready]", { state: "attached" });
});
afterAll(async () => {
  await browser?.close();
  await server?.close();
  if (outDir) await rm(outDir, { recursive: true, force: true });
});

const scriptRequests = () => server.requests.filter((request) => request.endsWith(".js"));

async function callHarness(name: string, ...args: unknown[]): Promise<unknown> {
  return page.evaluate(
    ([method, list]) =>
      (window as unknown as { harness: Record<string, (...a: unknown[]) => Promise<unknown>> }).harness[method](...list).catch(
        (failure: unknown) => ({ rejected: failure }),
      ),
    [name, args] as const,
  );
}

describe("extension interfaces", () => {
  it("none is requested before it is used", () => {
    expect(scriptRequests()).toHaveLength(1);
  });

  it.each([
    ["chooseFiles", [], ["/home/u/a.pdf", "/home/u/b.pdf"], "dialog.open", /^\/assets\/dialog-[\w-]+\.js$/],
    ["permissionGranted", [], true, "notification.is_permission_granted", /^\/assets\/notification-[\w-]+\.js$/],
    ["installUpdate", [], "0.1.34", "updater.download_and_install", /^\/assets\/updater-[\w-]+\.js$/],
    ["relaunch", [], null, "process.restart", /^\/assets\/process-[\w-]+\.js$/],
    ["join", ["/home/u", "Cases", "A"], "/home/u/Cases/A", "path.join", /^\/assets\/path-[\w-]+\.js$/],
  ])("%s loads its own chunk on first use and calls the shell", async (name, args, expected, operation, chunk) => {
    const before = scriptRequests();
    expect(await callHarness(name, ...args)).toEqual(expected);
    const added = scriptRequests().filter((request) => !before.includes(request));
    expect(added).toHaveLength(1);
    expect(added[0]).toMatch(chunk);
    expect((await recordedCalls(page)).some((call) => call.kind === "op" && call.name === operation)).toBe(true);
    expect(await callHarness(name, ...args)).toEqual(expected);
    expect(scriptRequests()).toHaveLength(before.length + 1);
  });

  it("the updater installs the release its check found", async () => {
    const calls = await recordedCalls(page);
    expect(calls.find((call) => call.name === "updater.download_and_install")?.args).toEqual({ version: "0.1.34" });
  });
});

describe("the bridge in a browser", () => {
  it("saves text through the dialog's choice", async () => {
    expect(await callHarness("saveTextFile", "a,b\n", "Log.csv", "csv")).toBe("/home/u/Log.csv");
    const calls = await recordedCalls(page);
    expect(calls.filter((call) => call.name === "save_text_file").map((call) => call.args)).toEqual([{ dest: "/home/u/Log.csv", text: "a,b\n" }]);
  });

  it("rejects with the shell's error value unchanged, and turns a file path into an asset URL", async () => {
    expect(await callHarness("apiGet", "/api/v1/me")).toEqual({ rejected: { status: 401, code: "signed_out", message: "Signed out." } });
    expect(await callHarness("fetchFileUrl", "/api/v1/x")).toBe("asset://localhost/%2Ftmp%2Fquorva-jyx-1%2Fpreview.pdf");
  });

  it("sends no notification while the window has the focus", async () => {
    await page.bringToFront();
    const focused = await page.evaluate(() => document.hasFocus());
    const before = (await recordedCalls(page)).length;
    await callHarness("notifyIfUnfocused", "Uploads finished", "1 file added to evidence", "upload");
    const after = await recordedCalls(page);
    if (focused) expect(after).toHaveLength(before);
    else expect(after.slice(before).map((call) => call.name)).toContain("notification.notify");
  });

  it("raised no page errors", () => {
    expect(pageErrors(page)).toEqual([]);
  });
});
