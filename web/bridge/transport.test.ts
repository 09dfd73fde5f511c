// The page-side script's half of large answers: the shell hands an answer too
// large for its reply to the program's web process module, and the reply
// names it; the script takes the answer's text once, with the command's own
// error for an answer that cannot be had whole.
import { readFileSync } from "node:fs";
import { join } from "node:path";
import { describe, expect, it } from "vitest";

const bridgeSource = readFileSync(join(__dirname, "../../src/platform/gtk/bridge.js"), "utf8");
const key = "transport-test-key";
const token = "0123abcd";
const lost = { status: 0, code: "file", message: "The file's content was cut off on its way to the page." };

type Held = { bytes: Uint8Array | null; fails?: boolean };

// The module decodes the answer's bytes into a text; bytes that are not UTF-8
// come out as an empty text, as the engine's decoding from bytes gives them.
const asModuleDecodes = (bytes: Uint8Array) => {
  try {
    return new TextDecoder("utf-8", { fatal: true }).decode(bytes);
  } catch {
    return "";
  }
};

// The program's page-side object over a shell whose every reply names an
// answer held by the web process module under `token`.
function bridgeOver(envelope: Record<string, unknown>, held: Held) {
  const taken: string[] = [];
  const scope: Record<string, unknown> = {
    __qjPost: (_text: string, done: (answer: string) => void) => {
      setTimeout(() => done(JSON.stringify({ shared: token, lost, ...envelope })));
    },
    __qjTakeAnswer: (asked: string) => {
      taken.push(asked);
      if (held.fails) throw new RangeError("Out of memory");
      const bytes = asked === token ? held.bytes : null;
      held.bytes = null;
      return bytes && asModuleDecodes(bytes);
    },
  };
  new Function("window", bridgeSource.replace("__QJ_RUN_KEY__", key))(scope);
  return { qj: scope.__QJ__ as { invoke(command: string, args?: unknown): Promise<unknown> }, scope, taken };
}

const encoded = (value: unknown) => new TextEncoder().encode(typeof value === "string" ? value : JSON.stringify(value));

describe("an answer in shared memory", () => {
  // Two-, three- and four-byte characters.
  const text = "é€𝄞 draft ".repeat(30_000);

  it("takes the module's function off the window before the page can reach it", () => {
    const { scope } = bridgeOver({ ok: true }, { bytes: null });
    expect("__qjTakeAnswer" in scope).toBe(false);
    expect("__qjPost" in scope).toBe(false);
  });

  it.each<[string, Record<string, unknown>, Uint8Array, unknown]>([
    ["a text result, as it is", { ok: true, text: true }, encoded(text), text],
    ["a JSON result", { ok: true }, encoded({ items: [text, 1, null] }), { items: [text, 1, null] }],
  ])("resolves with %s, taken once", async (_case, envelope, bytes, expected) => {
    const { qj, taken } = bridgeOver(envelope, { bytes });
    await expect(qj.invoke("drive_read", { root: "/c", relativePath: "a.json" })).resolves.toEqual(expected);
    expect(taken).toEqual([token]);
  });

  it("rejects with the error value when the command failed", async () => {
    const failure = { status: 502, code: "http", message: "The server answered 502.", detail: "x".repeat(1000) };
    const { qj } = bridgeOver({ ok: false }, { bytes: encoded(failure) });
    await expect(qj.invoke("api_request", {})).rejects.toEqual(failure);
  });

  const whole = encoded(text);
  it.each<[string, Held]>([
    ["gone (taken already, expired, or another page's)", { bytes: null }],
    ["too large for this page's memory", { bytes: whole, fails: true }],
    ["cut inside a character", { bytes: whole.subarray(0, whole.length - 8) }],
    ["incomplete JSON", { bytes: encoded({ text }).subarray(0, 50_000) }],
  ])("rejects with the command's own error when %s", async (_case, held) => {
    const { qj } = bridgeOver({ ok: true, text: _case.startsWith("cut") }, held);
    await expect(qj.invoke("drive_read", {})).rejects.toEqual(lost);
  });
});

describe("the way to the shell", () => {
  // The bridge over a module function that answers as the shell would:
  // with the reply's text, or with null for a message the shell refused.
  function bridgeWith(post: ((text: string, done: (answer: string | null) => void) => void) | undefined) {
    const scope: Record<string, unknown> = post ? { __qjPost: post } : {};
    new Function("window", bridgeSource.replace("__QJ_RUN_KEY__", key))(scope);
    return scope.__QJ__ as { invoke(command: string, args?: unknown): Promise<unknown> };
  }

  it("sends each message as JSON text with this run's key, and hands back the answer", async () => {
    const sent: unknown[] = [];
    const qj = bridgeWith((text, done) => {
      sent.push(JSON.parse(text));
      done(JSON.stringify({ ok: true, value: { id: "u1" } }));
    });
    await expect(qj.invoke("auth_user", { a: 1 })).resolves.toEqual({ id: "u1" });
    expect(sent).toEqual([{ kind: "invoke", command: "auth_user", args: { a: 1 }, key }]);
  });

  it.each([
    ["the shell refused the message", (_text: string, done: (answer: null) => void) => setTimeout(() => done(null))],
    ["the page was given no way to the shell", undefined],
  ])("rejects with one text that tells no reason when %s", async (_case, post) => {
    const qj = bridgeWith(post);
    await expect(qj.invoke("auth_user")).rejects.toBe("The shell did not answer.");
  });
});
