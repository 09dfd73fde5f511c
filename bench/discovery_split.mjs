// Splitting pasted discovery requests in the real web view, as the set and
// add-requests dialogs do on every keystroke: 2,000 numbered requests (about
// 1 MB) and two paragraphs 100,000 blank lines apart. The reference, in the
// same page and run, is a plain split of the same text into trimmed lines.
// The splitter is bundled from the area's own module and run in the page.
import { createRequire } from "node:module";
import { resolve } from "node:path";
import { launch, repository } from "../tests/e2e/harness.mjs";

const require = createRequire(resolve(repository, "web/package.json"));
const esbuild = require("esbuild");

const bundle = await esbuild.build({
  stdin: { contents: 'export { splitPastedRequests } from "./workspace/discovery/requests";', resolveDir: resolve(repository, "web"), loader: "ts" },
  bundle: true,
  write: false,
  format: "iife",
  globalName: "discoverySplit",
  platform: "browser",
  target: "es2022",
  minify: true,
  logLevel: "silent",
  // The bridge reads build settings the app bundle fills in; none matter here.
  define: { "import.meta.env": "{}" },
});
const source = bundle.outputFiles[0].text;

const measure = `
${source}
const split = discoverySplit.splitPastedRequests;
const numbered = Array.from({ length: 2000 }, (_, i) => (i + 1) + ". " + "All documents concerning the bearings shipped under the purchase order ".repeat(7)).join("\\n");
const blank = "First paragraph of the request." + "\\n".repeat(100000) + "Second paragraph of the request.";
const plain = (text) => text.split("\\n").map((line) => line.trim());
const median = (values) => values.sort((a, b) => a - b)[values.length >> 1];
const time = (run, text) => {
  const samples = [];
  for (let i = 0; i < 7; i++) {
    const start = performance.now();
    run(text);
    samples.push(performance.now() - start);
  }
  return median(samples);
};
return {
  numberedBytes: numbered.length,
  numberedPieces: split(numbered).length,
  blankPieces: split(blank).length,
  numberedMs: time(split, numbered),
  numberedRefMs: time(plain, numbered),
  blankMs: time(split, blank),
  blankRefMs: time(plain, blank),
};`;

const driver = await launch();
let result;
try {
  result = await driver.execute(measure);
} finally {
  await driver.stop();
}

const round = (value) => Math.round(value * 100) / 100;
for (const [name, ours, reference, pieces] of [
  ["discovery_split_numbered", result.numberedMs, result.numberedRefMs, result.numberedPieces],
  ["discovery_split_blank_run", result.blankMs, result.blankRefMs, result.blankPieces],
]) {
  console.log(
    JSON.stringify({ name, oursMs: round(ours), referenceMs: round(reference), ratio: round(ours / Math.max(reference, 0.01)), goalMs: 50, met: ours < 50, pieces }),
  );
}
