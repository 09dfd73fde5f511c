import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { notifyIfUnfocused } from "./notify";
import { setAiNotifications, setUploadNotifications } from "./storage";
import { installFakeBridge, rejectWith, type FakeBridge } from "./testing";

let shell: FakeBridge;
let focused = false;
beforeEach(() => {
  localStorage.clear();
  focused = false;
  vi.spyOn(document, "hasFocus").mockImplementation(() => focused);
  shell = installFakeBridge({
    ops: { "notification.is_permission_granted": true, "notification.request_permission": "granted", "notification.notify": null },
  });
});
afterEach(() => {
  shell.uninstall();
  vi.restoreAllMocks();
});

const sent = () => shell.operations("notification.notify");

describe("notifyIfUnfocused", () => {
  it("sends the title and body when the window is in the background", async () => {
    await notifyIfUnfocused("Uploads finished", "2 files added to evidence");
    expect(sent()).toEqual([{ title: "Uploads finished", body: "2 files added to evidence" }]);
  });

  it("asks nothing and sends nothing while the window has the focus", async () => {
    focused = true;
    await notifyIfUnfocused("Uploads finished", "1 file added to evidence");
    expect(shell.calls).toEqual([]);
  });

  it("respects each kind's switch", async () => {
    setAiNotifications(false);
    await notifyIfUnfocused("Agent finished", "3 suggestions are waiting for review", "ai");
    await notifyIfUnfocused("Uploads finished", "1 file added to evidence", "upload");
    expect(sent().map((content) => content.title)).toEqual(["Uploads finished"]);
    setUploadNotifications(false);
    await notifyIfUnfocused("Uploads finished", "1 file added to evidence");
    expect(sent()).toHaveLength(1);
  });

  it.each([
    ["granted on request", "granted", 1],
    ["refused on request", "denied", 0],
    ["left undecided", "default", 0],
  ])("asks for permission when not granted: %s", async (_name, answer, count) => {
    shell.answerOp("notification.is_permission_granted", false);
    shell.answerOp("notification.request_permission", answer);
    await notifyIfUnfocused("Uploads finished", "1 file added to evidence");
    expect(shell.operations("notification.request_permission")).toHaveLength(1);
    expect(sent()).toHaveLength(count);
  });

  it("never fails, whatever step fails", async () => {
    shell.answerOp("notification.notify", rejectWith("no notification daemon"));
    await expect(notifyIfUnfocused("a", "b")).resolves.toBeUndefined();
    shell.answerOp("notification.is_permission_granted", rejectWith({ code: "x", message: "y" }));
    await expect(notifyIfUnfocused("a", "b")).resolves.toBeUndefined();
    shell.uninstall();
    await expect(notifyIfUnfocused("a", "b")).resolves.toBeUndefined();
  });
});
