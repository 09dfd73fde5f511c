// The launcher, the case window and an item window in Chromium, against a
// stand-in shell that answers the web service's reads by path. With
// QJ_SCREENSHOTS=<folder> each test also leaves screenshots of both themes.

import { existsSync } from "node:fs";
import { mkdir } from "node:fs/promises";
import path from "node:path";
import type { Page } from "playwright-core";
import { afterAll, beforeAll, describe, expect, it } from "vitest";
import { distDir, launchBrowser, openPage, pageErrors, recordedCalls, serveFolder, type Browser, type StaticServer } from "./browser";

let server: StaticServer;
let browser: Browser;
const shots = process.env.QJ_SCREENSHOTS;

beforeAll(async () => {
  if (!existsSync(path.join(distDir, "index.html"))) throw new Error(`No built pages in ${distDir}: run npm run build first.`);
  server = await serveFolder(distDir);
  browser = await launchBrowser();
  if (shots) await mkdir(shots, { recursive: true });
});
afterAll(async () => {
  await browser?.close();
  await server?.close();
});

const matter = {
  id: "m-harrow",
  name: "Harrow Freight v. Calder",
  caption: "Harrow Freight Systems, Inc. v. Calder Brightline Components LLC",
  court: "D. Del.",
  caseNumber: "1:24-cv-00318",
  practiceArea: "LITIGATION",
  role: "LEAD_ATTORNEY",
  closedAt: null,
  firm: { id: "f1", name: "Wexley & Rook LLP" },
};
const closed = { ...matter, id: "m-ostrander", name: "Ostrander Mills v. Pell", caseNumber: null, closedAt: "2023-11-30T00:00:00Z", role: "ATTORNEY" };
const detail = {
  ...matter,
  description: null,
  filedAt: null,
  judge: null,
  capabilities: ["evidence.upload", "count.edit", "assistant.panel", "ai.query", "composer.read", "time.record"],
  standing: { closed: false },
  badges: { evidence: 31, unresolved: 2, gaps: 3, affidavits: 0, review: 4, tasks: 0, deadlines: 0 },
};

// Answers of api_request by "METHOD /path", as the stand-in web service gives them.
const routes: Record<string, unknown> = {
  "GET /api/v1/me": { id: "u1", email: "dana@wexley.example", name: "Dana Okafor", mfaEnabled: false, device: { id: "d", deviceName: "desk", platform: "windows" } },
  "GET /api/v1/matters": { matters: [matter, closed] },
  "GET /api/v1/firms": { items: [{ id: "f1", name: "Wexley & Rook LLP", role: "MEMBER", canOpenCases: true, empty: false, practiceAreas: [] }], total: 1 },
  "GET /api/v1/matters/m-harrow": detail,
  "GET /api/v1/matters/m-ostrander": { ...detail, ...closed, standing: { closed: true } },
  "GET /api/v1/matters/m-harrow/evidence": { items: [{ id: "e1", code: "HFS-0001", title: "Purchase order" }], nextCursor: null, total: 1 },
  "GET /api/v1/matters/m-harrow/counts": { items: [{ id: "c1", number: 1, title: "Breach of contract" }, { id: "c2", number: 2, title: "Breach of warranty" }], total: 2 },
};

async function openWindow(search: string, storage: Record<string, string>, commands: Record<string, unknown> = {}): Promise<Page> {
  const page = await openPage(
    browser.context,
    {
      commands: {
        auth_restore: true,
        api_meta: { apiVersion: 1, minDesktopVersion: "0.1.0" },
        api_request: { $routes: routes },
        open_case: null,
        open_item: null,
        ...commands,
      },
      ops: { "app.version": "0.1.33", "window.title": "Count II · Breach of warranty", "window.set_title": null, "window.set_badge_count": null, "updater.check": null },
    },
    storage,
  );
  await page.setViewportSize({ width: 1180, height: 760 });
  await page.goto(`${server.origin}/index.html${search}`);
  return page;
}

async function screenshots(page: Page, name: string) {
  if (!shots) return;
  for (const theme of ["light", "dark"]) {
    await page.evaluate((value) => document.documentElement.setAttribute("data-theme", value), theme);
    await page.screenshot({ path: path.join(shots, `${name}-${theme}.png`) });
  }
}

describe("the launcher", () => {
  it("shows the sign-in screen on a first start", async () => {
    const page = await openWindow("", {});
    await expect.poll(() => page.getByRole("button", { name: "Sign in with your browser" }).count()).toBe(1);
    expect(await page.locator(".launch .brand").evaluate((brand) => getComputedStyle(brand).width)).toBe("300px");
    await screenshots(page, "launcher-signin");
    expect(pageErrors(page)).toEqual([]);
    await page.close();
  });

  it("lists the cases and opens one with Enter", async () => {
    const page = await openWindow("", { "tb.backend": "live" });
    await expect.poll(() => page.getByTestId("case-row").count()).toBe(2);
    expect(await page.getByTestId("case-row").first().evaluate((row) => getComputedStyle(row).height)).toBe("46px");
    await screenshots(page, "launcher-cases");
    await page.keyboard.press("Enter");
    await expect.poll(async () => (await recordedCalls(page)).filter((call) => call.name === "open_case").map((call) => call.args)).toEqual([
      { matterId: "m-harrow", title: "Harrow Freight v. Calder" },
    ]);
    expect(pageErrors(page)).toEqual([]);
    await page.close();
  });
});

describe("the case window", () => {
  it("lays out its frame: title bar, sidebar, tabs, status line", async () => {
    const page = await openWindow("?view=case&matter=m-harrow", { "tb.backend": "live" });
    await expect.poll(() => page.getByTestId("statusbar").textContent()).toContain("Connected");
    await expect.poll(() => page.title()).toBe("Harrow Freight v. Calder — Overview");
    const box = async (selector: string) => page.locator(selector).first().boundingBox();
    expect((await box(".titlebar"))?.height).toBe(44);
    expect((await box(".rail"))?.width).toBe(48);
    expect((await box(".sect-panel"))?.width).toBe(212);
    expect((await box(".statusbar"))?.height).toBe(26);
    expect(await page.getByRole("tab").allTextContents()).toEqual(["Overview", "Evidence"]);
    await expect.poll(() => page.locator(".nav-item.sub").count()).toBe(2);
    await screenshots(page, "case-window");
    await page.getByRole("button", { name: "Search this case" }).click();
    await page.keyboard.type("hfs");
    await screenshots(page, "case-search");
    await page.keyboard.press("Enter");
    expect(await page.getByRole("tab").allTextContents()).toEqual(["Overview", "Evidence", "HFS-0001"]);
    expect(pageErrors(page)).toEqual([]);
    await page.close();
  });

  it("shows a closed case read-only", async () => {
    const page = await openWindow("?view=case&matter=m-ostrander", { "tb.backend": "live" });
    await expect.poll(() => page.getByTestId("read-only-banner").textContent()).toBe("Case closed · read-only");
    await screenshots(page, "case-window-closed");
    await page.close();
  });
});

describe("the item window", () => {
  it("titles itself and says when no area knows the kind", async () => {
    const page = await openWindow("?view=item&matter=m-harrow&kind=memo&id=2", { "tb.backend": "live" });
    await expect.poll(() => page.getByTestId("titlebar").textContent()).toBe("Count II · Breach of warranty — Harrow Freight v. Calder");
    expect(await page.getByRole("alert").textContent()).toBe("Can’t open this item");
    await screenshots(page, "item-window");
    await page.close();
  });
});
