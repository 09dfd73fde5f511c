// Writes a JUnit file with one test case: junit-case.mjs <file> <name> pass|fail
import { writeFileSync } from "node:fs";
const [file, name, outcome] = process.argv.slice(2);
const failure = outcome === "pass" ? "" : `<failure message="failed"/>`;
writeFileSync(file, `<?xml version="1.0"?>\n<testsuite name="${name}" tests="1"><testcase name="${name}">${failure}</testcase></testsuite>\n`);
