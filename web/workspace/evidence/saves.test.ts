import { afterEach, describe, expect, it } from "vitest";
import { installFakeBridge, rejectWith, type FakeBridge } from "../../bridge/testing";
import { patchEvidenceLive } from "./saves";

let shell: FakeBridge;
afterEach(() => shell.uninstall());

const requests = () => shell.invocations("api_request").map(({ method, path, body }) => [method, String(path).replace("/api/v1/matters/m1/evidence/ev%201", ""), body]);

describe("saving one evidence item", () => {
  it("patches the fields it carries with the known version and keeps the answered one", async () => {
    shell = installFakeBridge({ commands: { api_request: { version: "8" } } });
    const ref = { v: "7" };
    await patchEvidenceLive("m1", "ev 1", ref, { title: "New", dateCreated: "2022-03-14T00:00:00Z", custodian: null });
    expect(requests()).toEqual([["PATCH", "", { title: "New", dateCreated: "2022-03-14", custodian: null, ifVersion: "7" }]]);
    expect(ref.v).toBe("8");
  });

  it.each([
    ["a significance alone sends the flag", { significance: "CRITICAL", significanceNote: "  why " }, [["POST", "/flag", { significance: "CRITICAL", note: "why" }]]],
    ["clearing it deletes the flag", { significance: null, significanceNote: null }, [["DELETE", "/flag", {}]]],
  ])("%s and no patch", async (_, changes, expected) => {
    shell = installFakeBridge({ commands: { api_request: { version: "9" } } });
    const ref = { v: "7" };
    await patchEvidenceLive("m1", "ev 1", ref, changes);
    expect(requests()).toEqual(expected);
    expect(ref.v).toBe("9");
  });

  it("turns a stale version into the fixed conflict message", async () => {
    shell = installFakeBridge({ commands: { api_request: rejectWith({ status: 409, code: "conflict", message: "stale" }) } });
    await expect(patchEvidenceLive("m1", "ev 1", { v: "1" }, { title: "X" })).rejects.toEqual({
      status: 409,
      code: "conflict",
      message: "Someone else changed this document while you had it open. Their version is showing now; make your change again.",
    });
  });
});
