import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  aiNotificationsOn,
  backendMode,
  defaultServer,
  getOpenAtLaunch,
  getThemePreference,
  readSetting,
  serverOrigin,
  setAiNotifications,
  setBackendMode,
  setOpenAtLaunch,
  setServerOrigin,
  setUploadNotifications,
  storageKeys,
  uploadNotificationsOn,
  watchSetting,
  writeSetting,
} from "./storage";

beforeEach(() => localStorage.clear());
afterEach(() => vi.restoreAllMocks());

describe("junk in local storage reads as the default", () => {
  it.each([
    ["tb.backend", "yes", () => backendMode(), null],
    ["tb.backend", "live", () => backendMode(), "live"],
    ["tb.theme", "blue", () => getThemePreference(), "system"],
    ["tb.theme", "dark", () => getThemePreference(), "dark"],
    ["tb.openAtLaunch", "LAST", () => getOpenAtLaunch(), "cases"],
    ["tb.openAtLaunch", "last", () => getOpenAtLaunch(), "last"],
    ["tb.notify.uploads", "no", () => uploadNotificationsOn(), true],
    ["tb.notify.uploads", "off", () => uploadNotificationsOn(), false],
    ["tb.notify.ai", "false", () => aiNotificationsOn(), true],
    ["tb.notify.ai", "off", () => aiNotificationsOn(), false],
  ])("%s = %j", (key, stored, read, expected) => {
    localStorage.setItem(key, stored);
    expect(read()).toBe(expected);
  });

  it("a fresh installation: signed out, default server, cases, system theme, notifications on", () => {
    expect([backendMode(), serverOrigin(), getOpenAtLaunch(), getThemePreference(), uploadNotificationsOn(), aiNotificationsOn()]).toEqual([
      null,
      defaultServer,
      "cases",
      "system",
      true,
      true,
    ]);
  });
});

describe("writing preferences", () => {
  it("switched on and the defaults remove their keys", () => {
    setOpenAtLaunch("last");
    setUploadNotifications(false);
    setAiNotifications(false);
    setBackendMode("live");
    expect({ ...localStorage }).toEqual({ "tb.openAtLaunch": "last", "tb.notify.uploads": "off", "tb.notify.ai": "off", "tb.backend": "live" });
    setOpenAtLaunch("cases");
    setUploadNotifications(true);
    setAiNotifications(true);
    setBackendMode(null);
    expect(localStorage.length).toBe(0);
  });

  it.each([
    ["  ", defaultServer],
    ["", defaultServer],
    ["  https://firm.example  ", "https://firm.example"],
  ])("the server %j is stored as %j", (text, stored) => {
    setServerOrigin(text);
    expect(localStorage.getItem(storageKeys.server)).toBe(stored);
    expect(serverOrigin()).toBe(stored);
  });
});

describe("storage that refuses", () => {
  it("reads null and drops writes when access is denied", () => {
    vi.spyOn(window, "localStorage", "get").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    expect(readSetting(storageKeys.theme)).toBeNull();
    expect(() => writeSetting(storageKeys.theme, "dark")).not.toThrow();
    expect(getThemePreference()).toBe("system");
    expect(serverOrigin()).toBe(defaultServer);
  });

  it("drops a write over the quota", () => {
    vi.spyOn(window.localStorage, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(() => setBackendMode("live")).not.toThrow();
    expect(backendMode()).toBeNull();
  });
});

describe("watchSetting", () => {
  it("hears its key changed or removed in another window, and storage cleared there", () => {
    const seen: (string | null)[] = [];
    const stop = watchSetting("tb.theme", (value) => seen.push(value));
    window.dispatchEvent(new StorageEvent("storage", { key: "tb.theme", newValue: "dark" }));
    window.dispatchEvent(new StorageEvent("storage", { key: "tb.server", newValue: "x" }));
    window.dispatchEvent(new StorageEvent("storage", { key: "tb.theme", newValue: null }));
    window.dispatchEvent(new StorageEvent("storage", { key: null }));
    stop();
    window.dispatchEvent(new StorageEvent("storage", { key: "tb.theme", newValue: "light" }));
    expect(seen).toEqual(["dark", null, null]);
  });
});
