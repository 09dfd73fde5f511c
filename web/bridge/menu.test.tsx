import { renderHook } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useMenuCommand } from "./menu";
import { installFakeBridge, type FakeBridge } from "./testing";

let shell: FakeBridge;
let focused = true;
beforeEach(() => {
  focused = true;
  vi.spyOn(document, "hasFocus").mockImplementation(() => focused);
  shell = installFakeBridge();
});
afterEach(() => {
  shell.uninstall();
  vi.restoreAllMocks();
});

describe("useMenuCommand", () => {
  it("passes menu ids to the latest handler while the window has the focus", () => {
    const seen: string[] = [];
    const { rerender, unmount } = renderHook(({ tag }) => useMenuCommand((id) => seen.push(`${tag}:${id}`)), {
      initialProps: { tag: "first" },
    });
    shell.fire("menu", "edit.find");
    rerender({ tag: "second" });
    shell.fire("menu", "view.theme.dark");
    focused = false;
    shell.fire("menu", "file.close");
    expect(seen).toEqual(["first:edit.find", "second:view.theme.dark"]);
    expect(shell.listenerCount("menu")).toBe(1);
    unmount();
    expect(shell.listenerCount("menu")).toBe(0);
  });
});
