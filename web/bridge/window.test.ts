import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installDragRegions, setBadgeCount } from "./window";
import { installFakeBridge, rejectWith, type FakeBridge } from "./testing";

let shell: FakeBridge;
beforeEach(() => {
  shell = installFakeBridge({ ops: { "window.set_badge_count": null, "window.start_dragging": null, "window.toggle_maximize": null } });
});
afterEach(() => {
  shell.uninstall();
  document.body.innerHTML = "";
});

describe("setBadgeCount", () => {
  it.each([
    [4, 4],
    [0, null],
    [-3, null],
  ])("%s sets %s", async (count, sent) => {
    await setBadgeCount(count);
    expect(shell.operations("window.set_badge_count")).toEqual([{ count: sent }]);
  });

  it("never fails", async () => {
    shell.answerOp("window.set_badge_count", rejectWith("not available on this platform"));
    await expect(setBadgeCount(2)).resolves.toBeUndefined();
  });
});

describe("drag regions", () => {
  it("drag the window from the region but not from its controls, and double-click maximizes", () => {
    document.body.innerHTML = `<header data-drag-region><span id="title">Cases</span><button id="open">Open</button></header><main id="body"></main>`;
    const stop = installDragRegions(document);
    const press = (id: string, type = "mousedown", detail = 1) =>
      document.getElementById(id)!.dispatchEvent(new MouseEvent(type, { bubbles: true, button: 0, detail }));
    press("title");
    press("open");
    press("body");
    press("title", "dblclick", 2);
    press("title", "mousedown", 2);
    stop();
    press("title");
    expect(shell.calls.map((call) => call.name)).toEqual(["window.start_dragging", "window.toggle_maximize"]);
  });
});
