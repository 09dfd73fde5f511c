import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { initTheme, setTheme } from "./theme";

const root = document.documentElement;
let stop: (() => void) | undefined;
beforeEach(() => {
  localStorage.clear();
  root.removeAttribute("data-theme");
});
afterEach(() => {
  stop?.();
  stop = undefined;
  vi.restoreAllMocks();
});

const otherWindowSets = (newValue: string | null) => window.dispatchEvent(new StorageEvent("storage", { key: "tb.theme", newValue }));

describe("the theme", () => {
  it.each([
    ["dark", "dark"],
    ["light", "light"],
    ["blue", null],
    ["", null],
  ])("a stored %j applies %j", (stored, attribute) => {
    localStorage.setItem("tb.theme", stored);
    stop = initTheme();
    expect(root.getAttribute("data-theme")).toBe(attribute);
  });

  it("follows the other windows: a change, junk, a removal", () => {
    stop = initTheme();
    otherWindowSets("dark");
    expect(root.getAttribute("data-theme")).toBe("dark");
    otherWindowSets("blue");
    expect(root.hasAttribute("data-theme")).toBe(false);
    otherWindowSets("light");
    otherWindowSets(null);
    expect(root.hasAttribute("data-theme")).toBe(false);
  });

  it("setTheme stores light and dark, removes the key for system", () => {
    setTheme("dark");
    expect([localStorage.getItem("tb.theme"), root.getAttribute("data-theme")]).toEqual(["dark", "dark"]);
    setTheme("system");
    expect([localStorage.getItem("tb.theme"), root.getAttribute("data-theme")]).toEqual([null, null]);
  });

  it("applies the system theme, and still switches, when storage refuses", () => {
    vi.spyOn(window, "localStorage", "get").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    root.setAttribute("data-theme", "dark");
    stop = initTheme();
    expect(root.hasAttribute("data-theme")).toBe(false);
    setTheme("light");
    expect(root.getAttribute("data-theme")).toBe("light");
  });
});
