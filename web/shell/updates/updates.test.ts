import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, rejectWith, type FakeBridge } from "../../bridge/testing";
import { updateFailureText } from "./updates";

const day = 86_400_000;
let shell: FakeBridge;

// The pending release lives as long as the page: each test gets a fresh page's modules.
async function page() {
  vi.resetModules();
  const updates = await import("./updates");
  const toasts = await import("../toasts");
  const texts = () => toasts.toastStore.get().map((toast) => `${toast.tone}:${toast.text}`);
  return { ...updates, toasts, texts };
}

beforeEach(() => {
  vi.useFakeTimers({ now: 10 * day });
  shell = installFakeBridge({
    ops: { "updater.check": { version: "0.1.40", notes: "Fixes" }, "updater.download_and_install": null, "process.restart": null },
  });
});
afterEach(() => {
  shell.uninstall();
  localStorage.clear();
  vi.useRealTimers();
});

describe("the daily check", () => {
  it.each([
    ["23 hours ago", String(10 * day - 23 * 3_600_000), false],
    ["24 hours ago", String(9 * day), true],
    ["not a number", "soon", true],
    ["never", null, true],
  ])("a last check %s checks: %s", async (_, stored, checks) => {
    if (stored !== null) localStorage.setItem("tb.updates.lastCheck", stored);
    const { autoCheckForUpdate } = await page();
    await autoCheckForUpdate();
    expect(shell.operations("updater.check")).toHaveLength(checks ? 1 : 0);
  });

  it("announces a found release for 20 seconds and stores the time", async () => {
    const { autoCheckForUpdate, toasts, texts } = await page();
    await autoCheckForUpdate();
    expect(texts()).toEqual(["info:Quorva Jyx 0.1.40 is ready"]);
    expect(toasts.toastStore.get()[0].action?.label).toBe("Restart to Update");
    expect(localStorage.getItem("tb.updates.lastCheck")).toBe(String(10 * day));
    vi.advanceTimersByTime(19_999);
    expect(texts()).toHaveLength(1);
    vi.advanceTimersByTime(1);
    expect(texts()).toHaveLength(0);
  });

  it("stores the time of a check that finds nothing, and not of one that fails", async () => {
    shell.answerOp("updater.check", rejectWith({ status: 0, code: "network", message: "offline" }));
    let { autoCheckForUpdate, texts } = await page();
    await autoCheckForUpdate();
    expect(localStorage.getItem("tb.updates.lastCheck")).toBeNull();
    expect(texts()).toEqual([]);
    shell.answerOp("updater.check", null);
    ({ autoCheckForUpdate, texts } = await page());
    await autoCheckForUpdate();
    expect(localStorage.getItem("tb.updates.lastCheck")).toBe(String(10 * day));
    expect(texts()).toEqual([]);
  });
});

describe("installUpdate", () => {
  it("checks first when nothing was found yet, then downloads, installs and relaunches", async () => {
    const { installUpdate, texts } = await page();
    await installUpdate();
    expect(shell.calls.filter((call) => call.kind === "op").map((call) => call.name)).toEqual([
      "updater.check",
      "updater.download_and_install",
      "process.restart",
    ]);
    expect(shell.operations("updater.download_and_install")).toEqual([{ version: "0.1.40" }]);
    expect(texts()).toEqual(["info:Downloading Quorva Jyx 0.1.40…"]);
  });

  it("uses the release the last check found, once even when pressed twice", async () => {
    const { checkForUpdate, installUpdate } = await page();
    await checkForUpdate();
    await Promise.all([installUpdate(), installUpdate()]);
    expect(shell.operations("updater.check")).toHaveLength(1);
    expect(shell.operations("updater.download_and_install")).toHaveLength(1);
  });

  it("forgets a found release when a later check fails, and installs nothing", async () => {
    const { checkForUpdate, installUpdate, texts } = await page();
    expect(await checkForUpdate()).toEqual({ version: "0.1.40", notes: "Fixes" });
    shell.answerOp("updater.check", rejectWith("the update feed answered with status: 500"));
    await expect(checkForUpdate()).rejects.toBe("the update feed answered with status: 500");
    await installUpdate();
    expect(shell.operations("updater.download_and_install")).toHaveLength(0);
    expect(texts().at(-1)).toMatch(/^error:The update didn’t install\./);
  });

  it.each([
    ["nothing newer", null, null, "info:Quorva Jyx is up to date"],
    ["a failed install", { version: "0.1.40", notes: null }, rejectWith({ status: 0, code: "signature", message: "The release’s signature is wrong." }), "error:The release’s signature is wrong."],
    ["a failure without a message", { version: "0.1.40", notes: null }, rejectWith({}), "error:The update didn’t install."],
    ["an unreadable feed", rejectWith({ status: 0, code: "network", message: "Can’t reach the update feed." }), null, "error:Can’t reach the update feed."],
  ])("tells the user about %s", async (_, check, install, toast) => {
    shell.answerOp("updater.check", check);
    shell.answerOp("updater.download_and_install", install);
    const { installUpdate, texts } = await page();
    await installUpdate();
    expect(texts().at(-1)).toBe(toast);
    expect(shell.operations("process.restart")).toHaveLength(0);
  });
});

describe("updateFailureText", () => {
  it.each([
    ["no update feed is configured", "Couldn’t check for updates. This copy of Quorva Jyx isn’t set up to look for updates."],
    ["the update feed cannot be reached: Couldn't connect to server", "Couldn’t check for updates. The update server can’t be reached. Check the connection and try again."],
    ["the update feed's answer is too large to be a feed", "Couldn’t check for updates. The update server’s answer is too large to be an update, so nothing was changed."],
    ["the update feed answered with status: 503", "Couldn’t check for updates. The update server’s answer couldn’t be used. Try again later."],
    ["the release file does not match its signature", "Couldn’t check for updates. The download couldn’t be verified, so nothing was changed."],
    ["the update feed is not valid JSON", "Couldn’t check for updates. The update server’s answer couldn’t be used. Try again later."],
    ["something new", "Couldn’t check for updates. Try again later."],
    [{ status: 0, code: "network", message: "The feed can’t be reached." }, "The feed can’t be reached."],
    [null, "Couldn’t check for updates."],
  ])("%j", (failure, text) => {
    expect(updateFailureText(failure, "Couldn’t check for updates.")).toBe(text);
  });
});
