// Helpers of the page tests: a small static server for built pages, and
// Debian's Chromium driven through playwright-core with a fresh profile.

import { mkdtemp, readFile, rm } from "node:fs/promises";
import { createServer, type Server } from "node:http";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { chromium, type BrowserContext, type Page } from "playwright-core";

const here = path.dirname(fileURLToPath(import.meta.url));
export const webDir = path.resolve(here, "../..");
export const distDir = path.resolve(webDir, "../dist");
const bridgeScript = path.resolve(webDir, "../src/platform/gtk/bridge.js");

const contentTypes: Record<string, string> = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript; charset=utf-8",
  ".css": "text/css; charset=utf-8",
  ".svg": "image/svg+xml",
  ".json": "application/json",
};

export interface StaticServer {
  origin: string;
  /** Paths requested so far, in order. */
  requests: string[];
  close(): Promise<void>;
}

/** Serves a folder on 127.0.0.1 at a free port, as the shell serves the embedded files. */
export async function serveFolder(root: string): Promise<StaticServer> {
  const requests: string[] = [];
  const server: Server = createServer(async (request, response) => {
    const pathname = decodeURIComponent(new URL(request.url ?? "/", "http://localhost").pathname);
    requests.push(pathname);
    const file = path.resolve(root, `.${pathname === "/" ? "/index.html" : pathname}`);
    if (!file.startsWith(root + path.sep)) {
      response.writeHead(403).end();
      return;
    }
    try {
      const body = await readFile(file);
      response.writeHead(200, { "content-type": contentTypes[path.extname(file)] ?? "application/octet-stream" }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  const address = server.address();
  if (address === null || typeof address === "string") throw new Error("the page server has no port");
  return {
    origin: `http://127.0.0.1:${address.port}`,
    requests,
    close: () => new Promise<void>((resolve) => server.close(() => resolve())),
  };
}

export interface Browser {
  context: BrowserContext;
  close(): Promise<void>;
}

export const chromiumPath = process.env.QJ_CHROMIUM ?? "/usr/bin/chromium";

/** A Chromium with a profile of its own, removed again on close. */
export async function launchBrowser(): Promise<Browser> {
  const profile = await mkdtemp(path.join(tmpdir(), "qj-pages-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath,
    headless: true,
    args: [
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
  return {
    context,
    async close() {
      await context.close();
      await rm(profile, { recursive: true, force: true });
    },
  };
}

export type Fixtures = { commands?: Record<string, unknown>; ops?: Record<string, unknown> };

/** A new window whose page finds the stand-in shell (unless `fixtures` is null). */
export async function openPage(context: BrowserContext, fixtures: Fixtures | null, storage: Record<string, string> = {}): Promise<Page> {
  const page = await context.newPage();
  const errors: string[] = [];
  page.on("pageerror", (error) => errors.push(error.message));
  (page as Page & { errors: string[] }).errors = errors;
  // Local storage is set before the page's own script runs, as another window would have left it.
  await page.addInitScript({ content: `for (const [k, v] of Object.entries(${JSON.stringify(storage)})) localStorage.setItem(k, v);` });
  if (fixtures) {
    // The stand-in end of the shell, then the program's own page-side script over it.
    const key = `pages-${Math.random().toString(36).slice(2)}`;
    await page.addInitScript({ content: `window.__QJ_FIXTURES__ = ${JSON.stringify({ key, label: "main", commands: {}, ops: {}, ...fixtures })};` });
    await page.addInitScript({ path: path.join(here, "standInShell.js") });
    await page.addInitScript({ content: (await readFile(bridgeScript, "utf8")).replace("__QJ_RUN_KEY__", key) });
  }
  return page;
}

export function pageErrors(page: Page): string[] {
  return (page as Page & { errors?: string[] }).errors ?? [];
}

export type RecordedCall = { kind: string; name: string; args: Record<string, unknown> };

export function recordedCalls(page: Page): Promise<RecordedCall[]> {
  return page.evaluate(() => (window as unknown as { __QJ_CALLS__: RecordedCall[] }).__QJ_CALLS__);
}
