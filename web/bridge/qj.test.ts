import { afterEach, describe, expect, it } from "vitest";
import { apiGet, apiRequest, errorMessage, isAppError, isDesktop, listen, noShellError, openCase } from "./index";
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
    expect(failure).toBe(error);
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
