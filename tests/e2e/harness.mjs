// Starts the real program (the test build) under WebKitWebDriver for one test
// file and gives the tests a driver on its main window.
import { execFileSync } from "node:child_process";
import { existsSync } from "node:fs";
import { resolve } from "node:path";
import { Driver } from "./webdriver.mjs";

export const repository = resolve(import.meta.dirname, "../..");
export const binary = resolve(process.env.QJ_BUILD_DIR ?? resolve(repository, "build"), "quorva-jyx");

export async function launch({ env } = {}) {
  if (!existsSync(binary)) throw new Error(`no test build at ${binary}: run ./test`);
  const driver = await Driver.start({ env });
  try {
    await driver.newSession(binary);
    await driver.waitFor(() => driver.execute("return document.readyState === 'complete' && !!window.__QJ__"), {
      what: "the main page",
    });
  } catch (error) {
    await driver.stop();
    throw error;
  }
  driver.mainHandle = await driver.windowHandle();
  return driver;
}

// The process ids of the running program built at `binary`.
export function programPids() {
  try {
    return execFileSync("pgrep", ["-f", `^${binary}`], { encoding: "utf8" })
      .split("\n")
      .filter(Boolean)
      .map(Number);
  } catch {
    return [];
  }
}
