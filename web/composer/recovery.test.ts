import { afterEach, describe, expect, it } from "vitest";
import type { ComposerDoc } from "./document";
import { sha256Hex } from "./drafts";
import { dropRecoveryCopy, keepRecoveryCopy, readRecoveryCopy, recoveryKey, recoveryRefused, type RecoveryOwner } from "./recovery";

const owner: RecoveryOwner = { server: "https://firm.example", userId: "u1", matterId: "m1", documentId: "d1" };
const typed: ComposerDoc = { type: "doc", content: [{ type: "paragraph", content: [{ type: "text", text: "Typed while the service was down" }] }] };
const at = new Date("2026-03-02T10:05:00Z");

afterEach(() => localStorage.clear());

describe("recovery copies", () => {
  it("offers the kept text with its time to its owner until it is dropped", async () => {
    expect(await keepRecoveryCopy(owner, typed, at)).toBe(true);
    expect(await readRecoveryCopy(owner)).toEqual({ kind: "kept", copy: { content: typed, keptAt: "2026-03-02T10:05:00.000Z" } });
    dropRecoveryCopy(owner);
    expect(await readRecoveryCopy(owner)).toEqual({ kind: "none" });
  });

  it.each<[string, Partial<RecoveryOwner>]>([
    ["another user", { userId: "u2" }],
    ["another case", { matterId: "m2" }],
    ["another server", { server: "https://other.example" }],
    ["another paper", { documentId: "d2" }],
  ])("never offers a copy to %s", async (_, change) => {
    await keepRecoveryCopy(owner, typed, at);
    expect(await readRecoveryCopy({ ...owner, ...change })).toEqual({ kind: "none" });
  });

  it("never offers a copy filed under this user's key but written for someone else", async () => {
    await keepRecoveryCopy({ ...owner, userId: "u2" }, typed, at);
    localStorage.setItem(recoveryKey(owner), localStorage.getItem(recoveryKey({ ...owner, userId: "u2" }))!);
    expect(await readRecoveryCopy(owner)).toEqual({ kind: "none" });
  });

  it.each<[string, (stored: string) => string]>([
    ["whose text was changed after its digest", (stored) => stored.replace("down", "up")],
    ["whose text was cut short", (stored) => stored.slice(0, -2)],
    ["whose owner line is not JSON", (stored) => stored.replace('{"server"', '{server')],
    ["that is not JSON", () => "{"],
  ])("refuses a copy %s, with a message, and removes it", async (_, damage) => {
    await keepRecoveryCopy(owner, typed, at);
    localStorage.setItem(recoveryKey(owner), damage(localStorage.getItem(recoveryKey(owner))!));
    expect(await readRecoveryCopy(owner)).toEqual({ kind: "refused", message: recoveryRefused });
    expect(localStorage.getItem(recoveryKey(owner))).toBeNull();
  });

  it("offers a copy kept as one JSON text, as earlier versions kept them", async () => {
    const text = JSON.stringify(typed);
    localStorage.setItem(recoveryKey(owner), JSON.stringify({ ...owner, keptAt: at.toISOString(), text, sha256: await sha256Hex(text) }));
    expect(await readRecoveryCopy(owner)).toEqual({ kind: "kept", copy: { content: typed, keptAt: "2026-03-02T10:05:00.000Z" } });
  });

  it("keeps nothing without knowing whose paper it is", async () => {
    expect(await keepRecoveryCopy({ ...owner, userId: "" }, typed, at)).toBe(false);
    expect(localStorage.length).toBe(0);
  });
});
