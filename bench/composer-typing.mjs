// Typing in the shared 100-page court paper (bench/lib/composerFixture.mjs)
// in Chromium: the composer's editor with every extension and tracked changes
// on, against the same paper in an editor of the toolkit's base kit alone
// (the composer's own atoms, tables and change marks left out), each mounted
// in a fresh page. Figures:
// - composer_typing_p99: the 99th percentile over 500 keys of the time from
//   the key press to the next frame (goal: at most 2x the base's, and at most
//   50 ms; composer_typing_p99_limit).
// - composer_open: from creating the editor to the first frame of the
//   editable paper (goal: at most 2x the base's), the median over runs;
//   oursCreatedMs / baseCreatedMs the part before the node views draw.
// The page module (web/composer/editor/typingBench.tsx) is served by Vite's
// dev server from web/, as the built page would load it.
import { mkdtemp, rm } from "node:fs/promises";
import { createServer as createNetServer } from "node:net";
import { tmpdir } from "node:os";
import path from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";
import { composerFixture } from "./lib/composerFixture.mjs";
import { median, percentile, printFigure, printLimit } from "./lib/figure.mjs";

const keys = Number(process.env.QJ_BENCH_KEYS ?? 500);
const runs = Number(process.env.QJ_BENCH_RUNS ?? 3);
const web = path.resolve(path.dirname(fileURLToPath(import.meta.url)), "../web");
const load = (relative) => import(pathToFileURL(path.join(web, "node_modules", relative)).href);

const { createServer } = await load("vite/dist/node/index.js");
const { chromium } = await load("playwright-core/index.mjs");

const profile = await mkdtemp(path.join(tmpdir(), "qj-bench-typing-"));
// A free port on the loopback: other benchmarks and servers may run beside this one.
const port = await new Promise((resolve) => {
  const probe = createNetServer().listen(0, "127.0.0.1", () => {
    const { port: free } = probe.address();
    probe.close(() => resolve(free));
  });
});
const server = await createServer({
  root: web,
  configFile: false,
  logLevel: "error",
  appType: "custom",
  server: { host: "127.0.0.1", port, strictPort: true, hmr: false, ws: false },
  // React and the toolkit's React part ship CommonJS: bundled ahead, into a cache of this run's own.
  cacheDir: path.join(profile, "vite"),
  optimizeDeps: { entries: ["composer/editor/typingBench.tsx"] },
  esbuild: { jsx: "automatic" },
});
await server.listen();
const origin = server.resolvedUrls.local[0].replace(/\/$/, "");
const browser = await chromium.launchPersistentContext(path.join(profile, "chromium"), {
  executablePath: process.env.QJ_CHROMIUM ?? "/usr/bin/chromium",
  headless: true,
  args: ["--no-sandbox", "--disable-gpu", "--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"],
});


async function session(kind, paper, typing) {
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (error) => errors.push(error.message));
  if (process.env.QJ_BENCH_VERBOSE) page.on("console", (message) => console.error(message.text()));
  // Any page of the server's origin, so that its modules load; the page's own body is replaced.
  await page.goto(`${origin}/composer/editor/index.ts`);
  const opened = await page.evaluate(
    async ({ origin, kind, paper }) => {
      const bench = await import(`${origin}/composer/editor/typingBench.tsx`);
      window.__typing = await bench.openForTyping(kind, paper);
      return { openMs: window.__typing.openMs, createdMs: window.__typing.createdMs };
    },
    { origin, kind, paper },
  );
  let latencies = [];
  if (typing) {
    await page.evaluate(() => window.__typing.focusMiddle());
    const letters = "the supplier certified conformance ";
    for (let index = 0; index < keys; index++) {
      await page.keyboard.press(letters[index % letters.length] === " " ? "Space" : letters[index % letters.length]);
      await page.waitForFunction((count) => window.__typing.latencies.length >= count, index + 1);
    }
    latencies = await page.evaluate(() => window.__typing.latencies);
  }
  await page.close();
  if (errors.length > 0) throw new Error(`${kind}: ${errors.join("; ")}`);
  return { ...opened, latencies };
}

try {
  const paper = composerFixture();
  const open = { composer: [], base: [] };
  const created = { composer: [], base: [] };
  // The first pages warm the dev server's transforms; they are not counted.
  await session("base", paper, false);
  await session("composer", paper, false);
  for (let run = 0; run < runs; run++) {
    for (const kind of ["base", "composer"]) {
      const { openMs, createdMs } = await session(kind, paper, false);
      open[kind].push(openMs);
      created[kind].push(createdMs);
    }
  }
  const base = await session("base", paper, true);
  const ours = await session("composer", paper, true);
  const oursP99 = percentile(ours.latencies, 0.99);
  const baseP99 = percentile(base.latencies, 0.99);
  printFigure({ name: "composer_typing_p99", unit: "ms", ours: oursP99, reference: baseP99, goal: 2, keys, oursMedian: median(ours.latencies), baseMedian: median(base.latencies) });
  printLimit({ name: "composer_typing_p99_limit", unit: "ms", ours: oursP99, limit: 50 });
  printFigure({ name: "composer_open", unit: "ms", ours: median(open.composer), reference: median(open.base), goal: 2, runs, oursCreatedMs: median(created.composer), baseCreatedMs: median(created.base) });
} catch (failure) {
  console.log(JSON.stringify({ name: "composer_typing", failed: true, reason: String(failure?.stack ?? failure) }));
} finally {
  await browser.close();
  await rm(profile, { recursive: true, force: true });
  await server.close();
}
