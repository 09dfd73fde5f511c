import path from "node:path";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";

// Page tests: the built pages in Debian's Chromium, each test with its own
// stand-in shell. Run with `npm run test:pages` (which builds first).
const here = path.dirname(fileURLToPath(import.meta.url));

export default defineConfig({
  root: path.resolve(here, "../.."),
  test: {
    environment: "node",
    include: ["tests/pages/**/*.test.ts"],
    fileParallelism: false,
    testTimeout: 60_000,
    hookTimeout: 120_000,
    // ./test counts the cases from the JUnit file it names.
    reporters: process.env.QJ_JUNIT ? ["default", "junit"] : ["default"],
    outputFile: process.env.QJ_JUNIT ? { junit: process.env.QJ_JUNIT } : undefined,
  },
});
