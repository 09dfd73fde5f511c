import { afterEach, describe, expect, it, vi } from "vitest";
import { apiGet, apiRequest, emit, errorMessage, isAppError, isDesktop, listen, noShellError, openCase } from "./index";
import { installFakeBridge, rejectWith, type FakeBridge } from "./testing";

let shell: FakeBridge | undefined;
afterEach(() => {
  shell?.uninstall();
  shell = undefined;
});

describe("answers of the shell pass through unchanged", () => {
  const conflict = { status: 409, code: "conflict", message: "The upload got out of step. Retry it." };
  const duplicate = { status: 409, code: "duplicate", message: "Already there.", duplicateOf: null };

  it("resolves with the reply's JSON and sends a missing body as null", async () => {
    shell = installFakeBridge({ commands: { api_request: { ok: 1 } } });
    await expect(apiGet("/api/v1/me")).resolves.toEqual({ ok: 1 });
    await apiRequest("POST", "/api/v1/matters/m1/facts", { text: "x" });
    expect(shell.invocations("api_request")).toEqual([
      { method: "GET", path: "/api/v1/me", body: null },
      { method: "POST", path: "/api/v1/matters/m1/facts", body: { text: "x" } },
    ]);
  });

  it.each([
    ["an error value", conflict],
    ["an error value with duplicateOf null", duplicate],
    ["an error value without status", { code: "signed_out", message: "Signed out." }],
  ])("rejects with %s as it came", async (_name, error) => {
    shell = installFakeBridge({ commands: { api_request: rejectWith(error) } });
    const failure = await apiGet("/api/v1/me").catch((thrown: unknown) => thrown);
    expect(failure).toEqual(error);
    expect(isAppError(failure)).toBe(true);
    expect(errorMessage(failure)).toBe(error.message);
  });

  it("rejects a window command with its plain text, which is no error value", async () => {
    shell = installFakeBridge({ commands: { open_case: rejectWith("window could not be built") } });
    const failure = await openCase({ id: "m1", name: "Case" }).catch((thrown: unknown) => thrown);
    expect(failure).toBe("window could not be built");
    expect(isAppError(failure)).toBe(false);
    expect(errorMessage(failure, "Couldn’t open the case.")).toBe("Couldn’t open the case. window could not be built");
  });
});

describe("a page opened outside the program", () => {
  it("is not desktop, and calls reject with a readable error value", async () => {
    expect(isDesktop()).toBe(false);
    const failure = await apiGet("/api/v1/me").catch((thrown: unknown) => thrown);
    expect(failure).toEqual(noShellError);
    expect(isAppError(failure)).toBe(true);
    expect(errorMessage(failure)).toBe(noShellError.message);
  });

  it("listens without failing and without ever calling back", () => {
    const unlisten = listen("menu", () => {
      throw new Error("no shell, no events");
    });
    expect(() => unlisten()).not.toThrow();
  });

  it("becomes desktop once the shell's object is there", () => {
    shell = installFakeBridge();
    expect(isDesktop()).toBe(true);
  });
});

describe("events from the shell reach handlers as their payload, over the program's own bridge script", () => {
  const upload = { id: "u1", stage: "sending", sent: 10, total: 20 };
  const stream = { id: "s1", event: "draft", data: { text: "a" } };
  const drop = { type: "drop", paths: ["/home/a/brief.pdf"], position: { x: 4, y: 5 } };
  it.each([
    ["menu", "edit.find", "edit.find"],
    ["upload", upload, upload],
    ["stream", stream, stream],
    ["drag-drop", drop, drop],
    ["drag-drop", { type: "over", position: { x: 1, y: 2 } }, { type: "over", position: { x: 1, y: 2 } }],
    ["drag-drop", { type: "leave" }, { type: "leave" }],
    ["signed-out-idle", null, null],
    ["matters-changed", undefined, null],
    ["matters-changed", { matterId: "m1", from: "page-2" }, { matterId: "m1", from: "page-2" }],
    ["matters-changed", { matterId: null, from: "page-2" }, { matterId: null, from: "page-2" }],
    ["matters-changed", { matterId: 7, from: "page-2" }, null],
  ] as const)("%s %j", (event, payload, expected) => {
    shell = installFakeBridge();
    const seen: unknown[] = [];
    listen(event, (received) => seen.push(received));
    shell.fire(event, payload);
    expect(seen).toEqual([expected]);
  });

  it.each([
    ["menu", null],
    ["menu", 3],
    ["upload", { id: "u1", stage: "flying", sent: 1, total: 2 }],
    ["upload", { id: "u1", stage: "done" }],
    ["stream", "draft"],
    ["drag-drop", { type: "drop", paths: "/home/a/brief.pdf", position: { x: 1, y: 1 } }],
    ["drag-drop", { type: "enter", position: { x: 1, y: 1 } }],
    ["drag-drop", { type: "over", position: "top" }],
    ["drag-drop", null],
  ] as const)("ignores %s with the payload %j, throwing nothing", (event, payload) => {
    shell = installFakeBridge();
    const handler = vi.fn();
    listen(event, handler);
    expect(() => shell?.fire(event, payload)).not.toThrow();
    expect(handler).not.toHaveBeenCalled();
  });

  it("hands each event of a stream's batch on as a stream event of its own, in order, and stops at unlisten", () => {
    shell = installFakeBridge();
    const seen: unknown[] = [];
    const stop = listen("stream", (event) => seen.push(event));
    const events = [1, 2, 3].map((n) => ({ id: "s1", event: "draft", data: { n } }));
    shell.fire("stream-batch", [events[0], "not an event", events[1]]);
    shell.fire("stream-batch", { not: "a batch" });
    shell.fire("stream", events[2]);
    expect(seen).toEqual(events);
    stop();
    expect(shell.listenerCount("stream")).toBe(0);
    expect(shell.listenerCount("stream-batch")).toBe(0);
  });

  it("goes on to the other handlers when one throws, and stops at unlisten", () => {
    vi.useFakeTimers();
    try {
      shell = installFakeBridge();
      const seen: string[] = [];
      const stopFirst = listen("menu", () => {
        throw new Error("a broken view");
      });
      const stopSecond = listen("menu", (id) => seen.push(id));
      expect(() => shell?.fire("menu", "edit.undo")).not.toThrow();
      expect(seen).toEqual(["edit.undo"]);
      // The failure is reported on its own, after the others ran.
      expect(() => vi.runAllTimers()).toThrow("a broken view");
      stopFirst();
      stopSecond();
      shell.fire("menu", "edit.redo");
      expect(seen).toEqual(["edit.undo"]);
      expect(shell.listenerCount("menu")).toBe(0);
    } finally {
      vi.useRealTimers();
    }
  });

  it("sends an event to every window, this one included", async () => {
    shell = installFakeBridge();
    const seen: unknown[] = [];
    listen("matters-changed", (payload) => seen.push(payload));
    await emit("matters-changed");
    await vi.waitFor(() => expect(seen).toEqual([null]));
    expect(shell.calls.filter((call) => call.kind === "emit")).toEqual([{ kind: "emit", name: "matters-changed", args: { payload: null, targetLabel: null } }]);
  });
});
