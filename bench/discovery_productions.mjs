// The production item's pure work in the real web view. The add dialog
// re-matches the pasted codes against the case's evidence on every
// keystroke: 2,000 codes against a 20,000-row vault (the index is built once
// per vault, as the dialog keeps it), beside a plain split of the same text.
// The privilege log's CSV file of 10,000 entries, sorted by Bates in numeric
// order, beside the kit's CSV writer on the same rows unsorted. The modules
// are bundled from the area's own sources and run in the page.
import { createRequire } from "node:module";
import { resolve } from "node:path";
import { launch, repository } from "../tests/e2e/harness.mjs";

const require = createRequire(resolve(repository, "web/package.json"));
const esbuild = require("esbuild");

const bundle = await esbuild.build({
  stdin: {
    contents: 'export { matchCodes, parseCodes, privilegeLogCsv, vaultIndex } from "./workspace/discovery/productions"; export { toCsv } from "./shell/kit/csv";',
    resolveDir: resolve(repository, "web"),
    loader: "ts",
  },
  bundle: true,
  write: false,
  format: "iife",
  globalName: "productions",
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
const { matchCodes, parseCodes, privilegeLogCsv, vaultIndex, toCsv } = productions;
const code = (n) => "HFS-" + String(n).padStart(5, "0");
const vault = Array.from({ length: 20000 }, (_, i) => ({ id: "ev_" + i, code: code(i), title: "Document " + i + " about the bearings" }));
const index = vaultIndex(vault);
const held = new Set(vault.slice(0, 500).map((doc) => doc.id));
const text = Array.from({ length: 2000 }, (_, i) => (i % 7 === 0 ? code(i * 9).toLowerCase() : code(i * 9))).join(", ") + ", HFS-99999";
const entries = Array.from({ length: 10000 }, (_, i) => ({
  id: "pl_" + i, bates: "ABC-" + ((i * 7919) % 10000), code: code(i), date: "2023-02-01T00:00:00Z", author: "", recipients: "",
  privilege: i % 2 ? "ATTORNEY_CLIENT" : "WORK_PRODUCT", description: "Email from client to counsel, asking advice on the claim " + i, evidenceId: "ev_" + i,
}));
const rows = [["Bates", "Date", "Author", "Recipients", "Privilege", "Description"], ...entries.map((e) => [e.bates, e.date.slice(0, 10), e.author, e.recipients, e.privilege, e.description])];
const median = (values) => values.sort((a, b) => a - b)[values.length >> 1];
const time = (run) => {
  const samples = [];
  for (let i = 0; i < 7; i++) {
    const start = performance.now();
    run();
    samples.push(performance.now() - start);
  }
  return median(samples);
};
return {
  matched: matchCodes(parseCodes(text), index, held).length,
  matchMs: time(() => matchCodes(parseCodes(text), index, held)),
  matchRefMs: time(() => text.split(/[\\s,;]+/).map((piece) => piece.trim())),
  csvLines: privilegeLogCsv({ privilegeLog: entries }).split("\\n").length,
  csvMs: time(() => privilegeLogCsv({ privilegeLog: entries })),
  csvRefMs: time(() => toCsv(rows)),
};`;

const driver = await launch();
let result;
try {
  result = await driver.execute(measure);
} finally {
  await driver.stop();
}

const round = (value) => Math.round(value * 100) / 100;
for (const [name, ours, reference, goal, size] of [
  ["discovery_add_codes_match", result.matchMs, result.matchRefMs, 50, result.matched],
  ["discovery_privilege_log_csv", result.csvMs, result.csvRefMs, 200, result.csvLines],
]) {
  console.log(JSON.stringify({ name, oursMs: round(ours), referenceMs: round(reference), ratio: round(ours / Math.max(reference, 0.01)), goalMs: goal, met: ours < goal, size }));
}
