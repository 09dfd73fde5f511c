// The built pages as every window loads them, in Chromium, with a stand-in shell.

import { existsSync } from "node:fs";
import { readdir, readFile } from "node:fs/promises";
import path from "node:path";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { distDir, launchBrowser, openPage, pageErrors, serveFolder, type Browser, type StaticServer } from "./browser";

let server: StaticServer;
let browser: Browser;

beforeAll(async () => {
  if (!existsSync(path.join(distDir, "index.html"))) throw new Error(`No built pages in ${distDir}: run npm run build first.`);
  server = await serveFolder(distDir);
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
  await server?.close();
});

describe("the page", () => {
  it("is the one the embedded table expects: one module script, one stylesheet, an empty #root", async () => {
    const html = await readFile(path.join(distDir, "index.html"), "utf8");
    expect(html).toMatch(/<html lang="en">/);
    expect(html).toContain('<meta charset="UTF-8" />');
    expect(html).toContain('content="width=device-width, initial-scale=1.0"');
    expect(html).toContain("<title>Quorva Jyx</title>");
    expect(html.match(/<script type="module" crossorigin src="\/assets\/[^"]+\.js"><\/script>/g)).toHaveLength(1);
    expect(html.match(/<link rel="stylesheet" crossorigin href="\/assets\/[^"]+\.css">/g)).toHaveLength(1);
    expect(html.match(/<script/g)).toHaveLength(1);
    expect(html).not.toMatch(/<style|style=/);
    expect(html).toMatch(/<body>\s*<div id="root"><\/div>\s*<\/body>/);
  });

  it.each([
    ["", "[data-testid=launcher]"],
    ["?view=case&matter=m%201", "[data-testid=case-window]"],
    ["?view=item&matter=m1&kind=fact&id=f1", "[data-testid=item-window]"],
    ["?view=prefs&pane=firm&matter=m1", "[data-testid=prefs-window][data-pane=firm]"],
    ["?view=newcase", "[data-testid=newcase-window]"],
    ["?view=case", "[data-testid=launcher]"],
    ["?view=item&matter=m1&kind=fact", "[data-testid=launcher]"],
    ["?view=Case&matter=m1", "[data-testid=launcher]"],
    ["?view=kitgallery", "[data-testid=launcher]"],
  ])("index.html%s shows %s", async (search, selector) => {
    const page = await openPage(browser.context, {});
    await page.goto(`${server.origin}/index.html${search}`);
    await expect.poll(() => page.locator(selector).count()).toBe(1);
    expect(pageErrors(page)).toEqual([]);
    await page.close();
  });

  it("shows its view when opened outside the program (no shell object)", async () => {
    const page = await openPage(browser.context, null);
    await page.goto(`${server.origin}/index.html?view=case&matter=m1`);
    await expect.poll(() => page.locator("[data-testid=case-failure]").textContent(), { timeout: 10_000 }).toContain("This page works only inside the Quorva Jyx program.");
    expect(await page.evaluate(() => "__QJ__" in window)).toBe(false);
    expect(pageErrors(page)).toEqual([]);
    await page.close();
  });

  it("requests no extension interface at start", async () => {
    const before = server.requests.length;
    const page = await openPage(browser.context, {});
    await page.goto(`${server.origin}/index.html?view=case&matter=m1`);
    await expect.poll(() => page.locator("[data-testid=case-window]").count()).toBe(1);
    const scripts = server.requests.slice(before).filter((request) => request.endsWith(".js"));
    const html = await readFile(path.join(distDir, "index.html"), "utf8");
    // The entry, then the areas' chunk, which only the windows that show areas load.
    expect(scripts).toHaveLength(2);
    expect(scripts[0]).toBe(html.match(/src="([^"]+\.js)"/)![1]);
    expect(scripts[1]).toMatch(/^\/assets\/areas-[\w-]+\.js$/);
    await page.close();
  });
});

describe("the theme", () => {
  it.each([
    ["dark", "dark"],
    ["light", "light"],
    ["blue", null],
  ])("a stored %j shows data-theme %j", async (stored, attribute) => {
    const page = await openPage(browser.context, {}, { "tb.theme": stored });
    await page.goto(`${server.origin}/index.html`);
    await expect.poll(() => page.locator("h1").count()).toBe(1);
    expect(await page.evaluate(() => document.documentElement.getAttribute("data-theme"))).toBe(attribute);
    await page.close();
  });

  it("follows a change made in another window", async () => {
    const main = await openPage(browser.context, {});
    const other = await openPage(browser.context, {});
    await main.goto(`${server.origin}/index.html`);
    await other.goto(`${server.origin}/index.html?view=prefs`);
    await other.evaluate(() => localStorage.setItem("tb.theme", "dark"));
    await expect.poll(() => main.evaluate(() => document.documentElement.getAttribute("data-theme"))).toBe("dark");
    await other.evaluate(() => localStorage.removeItem("tb.theme"));
    await expect.poll(() => main.evaluate(() => document.documentElement.hasAttribute("data-theme"))).toBe(false);
    await main.close();
    await other.close();
  });
});

describe("the context menu", () => {
  it("is the web view's own only in text fields and selectable text", async () => {
    const page = await openPage(browser.context, {});
    await page.goto(`${server.origin}/index.html`);
    await expect.poll(() => page.locator("h1").count()).toBe(1);
    const cancelled = await page.evaluate(() => {
      const field = document.body.appendChild(document.createElement("input"));
      const quote = document.body.appendChild(document.createElement("p"));
      quote.className = "selectable";
      quote.textContent = "said";
      const open = (target: Element) => !target.dispatchEvent(new MouseEvent("contextmenu", { bubbles: true, cancelable: true }));
      return { heading: open(document.querySelector("h1")!), field: open(field), quote: open(quote) };
    });
    expect(cancelled).toEqual({ heading: true, field: false, quote: false });
    await page.close();
  });
});

describe("the build", () => {
  it("keeps no extension interface inside the main bundle", async () => {
    const html = await readFile(path.join(distDir, "index.html"), "utf8");
    const bundle = await readFile(path.join(distDir, html.match(/src="\/([^"]+\.js)"/)![1]), "utf8");
    for (const operation of ["is_permission_granted", "download_and_install", "resolve_directory"]) {
      expect(bundle).not.toContain(`"${operation}"`);
    }
    const assets = await readdir(path.join(distDir, "assets"));
    expect(assets.filter((name) => name.endsWith(".css"))).toHaveLength(1);
  });
});
