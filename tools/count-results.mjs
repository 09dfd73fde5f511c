// Counts the test cases of every JUnit file in a folder and prints the one
// closing line "N passed, N failed" (skipped cases are named apart). A suite
// that was expected (named after the folder) but wrote no file, and a file that
// reports no case at all, each count as one failure. The failing cases are
// named just above that line, so the tail of a long run says what failed.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

const folder = process.argv[2];
let passed = 0;
let failed = 0;
let skipped = 0;
const failures = [];
const entities = { amp: "&", lt: "<", gt: ">", quot: '"', apos: "'" };
const attribute = (head, key) =>
  (head.match(new RegExp(`\\b${key}="([^"]*)"`))?.[1] ?? "").replace(/&(amp|lt|gt|quot|apos|#\d+);/g, (_, e) =>
    e.startsWith("#") ? String.fromCodePoint(Number(e.slice(1))) : entities[e]);
for (const name of readdirSync(folder).filter((file) => file.endsWith(".xml"))) {
  const xml = readFileSync(join(folder, name), "utf8");
  const cases = xml.match(/<testcase\b[\s\S]*?(?:\/>|<\/testcase>)/g) ?? [];
  for (const testCase of cases) {
    const head = testCase.slice(0, testCase.indexOf(">") + 1);
    if (/<(failure|error)\b/.test(testCase)) {
      failed++;
      const why = attribute(testCase.match(/<(?:failure|error)\b[^>]*>/)[0], "message").split("\n")[0].slice(0, 300);
      failures.push(`${name}: ${[attribute(head, "classname"), attribute(head, "name")].filter(Boolean).join(" › ")}${why ? ` (${why})` : ""}`);
    } else if (/<skipped\b/.test(testCase) || /status="(notrun|disabled)"/.test(head)) skipped++;
    else passed++;
  }
  if (cases.length === 0) {
    console.error(`${name} reports no test case`);
    failed++;
  }
}
for (const expected of process.argv.slice(3)) {
  if (!readdirSync(folder).includes(expected)) {
    failed++;
    failures.push(`${expected}: not written`);
  }
}
for (const failure of failures) console.log(`FAILED ${failure}`);
console.log(`${passed} passed, ${failed} failed${skipped ? `, ${skipped} skipped` : ""}`);
process.exit(failed > 0 ? 1 : 0);
