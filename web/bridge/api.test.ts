import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { authCommands, evidencePageCap, liveClient, matterPath, readCursorPages, type PageHead } from "./api";
import { defaultServer, setServerOrigin, storageKeys } from "./storage";
import { installFakeBridge, rejectWith, type FakeBridge } from "./testing";

let shell: FakeBridge;
beforeEach(() => {
  localStorage.clear();
  shell = installFakeBridge();
});
afterEach(() => shell.uninstall());

describe("matterPath", () => {
  it.each([
    ["m 1", "/facts", "/api/v1/matters/m%201/facts"],
    ["a/b?c", "", "/api/v1/matters/a%2Fb%3Fc"],
    ["m1", "/evidence?limit=1", "/api/v1/matters/m1/evidence?limit=1"],
  ])("%s with %s", (matterId, suffix, expected) => {
    expect(matterPath(matterId, suffix)).toBe(expected);
  });
});

// A service holding `rows` evidence rows, paged by cursor "<offset>".
function serveEvidence(rows: number) {
  shell.answer("api_request", ({ path }) => {
    const url = new URL(String(path), "http://service");
    const limit = Number(url.searchParams.get("limit"));
    const offset = Number(url.searchParams.get("cursor") ?? 0);
    const end = Math.min(rows, offset + limit);
    const items = Array.from({ length: end - offset }, (_, index) => ({ id: `e${offset + index}` }));
    return { items, nextCursor: end < rows ? String(end) : null, total: rows };
  });
}

function requestedQueries(): string[] {
  return shell.invocations("api_request").map((args) => String(args.path).split("?")[1]);
}

describe("the evidence reader", () => {
  it("reads 450 rows in three pages and reaches the end", async () => {
    serveEvidence(450);
    const result = await liveClient.evidence("m 1", {});
    expect(result.items).toHaveLength(450);
    expect(result.items[449]).toEqual({ id: "e449" });
    expect(result).toMatchObject({ nextCursor: null, total: 450 });
    expect(shell.invocations("api_request").map((args) => args.path)).toEqual([
      "/api/v1/matters/m%201/evidence?limit=200&sort=code&order=asc",
      "/api/v1/matters/m%201/evidence?limit=200&sort=code&order=asc&cursor=200",
      "/api/v1/matters/m%201/evidence?limit=200&sort=code&order=asc&cursor=400",
    ]);
    expect(shell.invocations("api_request").every((args) => args.method === "GET" && args.body === null)).toBe(true);
  });

  it("stops at the cap with the cursor and the server's total", async () => {
    serveEvidence(30_000);
    const result = await liveClient.evidence("m1", {});
    expect(result.items).toHaveLength(evidencePageCap);
    expect(result.nextCursor).toBe("20000");
    expect(result.total).toBe(30_000);
    expect(shell.invocations("api_request")).toHaveLength(100);
  });

  it("keeps the page that crosses the cap whole", async () => {
    let served = 0;
    shell.answer("api_request", () => {
      served += 150;
      return { items: Array.from({ length: 150 }, () => ({})), nextCursor: "more", total: 99_999 };
    });
    const result = await liveClient.evidence("m1", {});
    expect(result.items).toHaveLength(20_100);
    expect(served).toBe(20_100);
  });

  it.each([
    ["no search text", undefined, "limit=200&sort=code&order=asc"],
    ["an empty search text", "", "limit=200&sort=code&order=asc"],
    ["a search text, unchanged", "Smith & Co", "limit=200&sort=code&order=asc&q=Smith+%26+Co"],
  ])("sends %s", async (_name, q, query) => {
    serveEvidence(3);
    await liveClient.evidence("m1", { q });
    expect(requestedQueries()).toEqual([query]);
  });

  it("puts the search before the cursor on later pages", async () => {
    serveEvidence(250);
    await liveClient.evidence("m1", { q: "memo" });
    expect(requestedQueries()[1]).toBe("limit=200&sort=code&order=asc&q=memo&cursor=200");
  });

  it("rejects with the shell's error value from any page", async () => {
    const signedOut = { status: 401, code: "signed_out", message: "Signed out." };
    let calls = 0;
    shell.answer("api_request", () => {
      calls += 1;
      if (calls === 2) throw signedOut;
      return { items: [{}], nextCursor: "next", total: 5 };
    });
    await expect(liveClient.evidence("m1", {})).rejects.toEqual(signedOut);
  });

  it("does not loop on a service that sends empty pages with a cursor", async () => {
    shell.answer("api_request", { items: [], nextCursor: "same", total: 10 });
    const result = await liveClient.evidence("m1", {});
    expect(result).toEqual({ items: [], nextCursor: "same", total: 10 });
    expect(shell.invocations("api_request")).toHaveLength(1);
  });

  it("reports a reply without rows instead of an empty list", async () => {
    shell.answer("api_request", { error: "nonsense" });
    await expect(liveClient.evidence("m1", {})).rejects.toMatchObject({ code: "bad_response" });
  });
});

// A walk over `rows` rows in pages of 200 (cursor "<offset>"), whose asks send
// each page's head (`headCursor` of the true cursor, the true one unless
// told) just before its answer, as the shell sends a large answer; records
// what happens in order.
function headedWalk(rows: number, headCursor: (cursor: string | null) => string | null = (cursor) => cursor) {
  const events: string[] = [];
  const held: unknown[] = [];
  const turn = () => new Promise((resolve) => setTimeout(resolve));
  const ask = async (cursor: string | null, onHead?: PageHead) => {
    events.push(`ask ${cursor}`);
    const offset = Number(cursor ?? 0);
    const end = Math.min(rows, offset + 200);
    const nextCursor = end < rows ? String(end) : null;
    await turn();
    onHead?.({ nextCursor: headCursor(nextCursor), total: rows });
    await Promise.resolve();
    events.push(`answer ${cursor}`);
    return { items: Array.from({ length: end - offset }, (_, index) => offset + index), nextCursor };
  };
  const walked = readCursorPages(ask, evidencePageCap, (reply) => {
    const page = reply as { items: number[]; nextCursor: string | null };
    return { nextCursor: page.nextCursor, rows: page.items.length, keep: () => held.push(...page.items) };
  }, 200);
  return { events, held, walked };
}

describe("reading pages ahead of their answers", () => {
  it("asks for the next page on the head of the one awaited, and for each page once", async () => {
    const walk = headedWalk(450);
    await expect(walk.walked).resolves.toBeNull();
    expect(walk.events).toEqual(["ask null", "ask 200", "answer null", "ask 400", "answer 200", "answer 400"]);
    expect(walk.held).toHaveLength(450);
  });

  it("asks for no page past the cap on a head: the page that may reach it is read first", async () => {
    const walk = headedWalk(30_000);
    await expect(walk.walked).resolves.toBe("20000");
    const asked = walk.events.filter((event) => event.startsWith("ask"));
    expect(asked).toHaveLength(100);
    expect(new Set(asked).size).toBe(100);
    expect(asked.at(-1)).toBe("ask 19800");
    expect(walk.held).toHaveLength(evidencePageCap);
  });

  it("follows the answer's cursor when the head named another, and asks nothing on a dropped page's head", async () => {
    // The first head names page 100, whose own head would name page 300.
    const walk = headedWalk(450, (cursor) => (cursor === "200" ? "100" : cursor));
    await expect(walk.walked).resolves.toBeNull();
    expect(walk.events.filter((event) => event.startsWith("ask"))).toEqual(["ask null", "ask 100", "ask 200", "ask 400"]);
    expect(walk.held).toEqual(Array.from({ length: 450 }, (_, index) => index));
  });
});

describe("the shell's own reads", () => {
  it.each([
    ["me", () => liveClient.me(), "/api/v1/me"],
    ["matter", () => liveClient.matter("a/b"), "/api/v1/matters/a%2Fb"],
    ["evidenceItem", () => liveClient.evidenceItem("m 1", "e/1"), "/api/v1/matters/m%201/evidence/e%2F1"],
  ])("%s reads its path", async (_name, read, path) => {
    shell.answer("api_request", { any: true });
    await expect(read()).resolves.toEqual({ any: true });
    expect(shell.invocations("api_request")).toEqual([{ method: "GET", path, body: null }]);
  });

  it("matters gives the reply's list, and reports a reply without one", async () => {
    shell.answer("api_request", { matters: [{ id: "m1" }] });
    await expect(liveClient.matters()).resolves.toEqual([{ id: "m1" }]);
    shell.answer("api_request", {});
    await expect(liveClient.matters()).rejects.toMatchObject({ code: "bad_response" });
  });
});

describe("authCommands", () => {
  it("restore and sign-in name the saved server, else the default", async () => {
    shell.answer("auth_restore", true);
    shell.answer("auth_sign_in", null);
    await expect(authCommands.restore()).resolves.toBe(true);
    setServerOrigin("  http://127.0.0.1:4010 ");
    await authCommands.signIn();
    expect(shell.invocations("auth_restore")).toEqual([{ server: defaultServer }]);
    expect(shell.invocations("auth_sign_in")).toEqual([{ server: "http://127.0.0.1:4010" }]);
    expect(localStorage.getItem(storageKeys.server)).toBe("http://127.0.0.1:4010");
  });

  it("sign-out sends no arguments and passes its failure on", async () => {
    const failure = { status: 0, code: "keychain", message: "Locked." };
    shell.answer("auth_sign_out", rejectWith(failure));
    await expect(authCommands.signOut()).rejects.toEqual(failure);
    expect(shell.invocations("auth_sign_out")).toEqual([{}]);
  });
});
