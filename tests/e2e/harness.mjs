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
  // Stopping waits for this run of the program to be gone, so the next test
  // never meets it and its files can be cleaned up.
  const started = new Set(programPids());
  const stop = driver.stop.bind(driver);
  driver.stop = async () => {
    await stop();
    for (let attempt = 0; attempt < 100 && programPids().some((pid) => started.has(pid)); attempt++)
      await new Promise((resolve) => setTimeout(resolve, 100));
  };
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
