import assert from "node:assert/strict";
import { request } from "node:http";
import { after, before, beforeEach, describe, it } from "node:test";
import { call, errorOf, sha256 } from "./helpers.ts";
import { demoMatterId } from "./src/demo.ts";
import { startService, type Service } from "./src/service.ts";

let service: Service;
let token: string;
before(async () => {
  service = await startService({ settings: { streamDelayMs: 0 } });
});
after(() => service.close());
beforeEach(() => {
  service.control.reset();
  token = service.control.signIn().accessToken as string;
});

interface RawReply {
  status: number;
  headers: Record<string, string | string[] | undefined>;
  pieces: Buffer[];
  broken: boolean;
}

// A plain request that reports each piece of the body as it came and whether the body broke off.
function raw(method: string, path: string, body?: string): Promise<RawReply> {
  return new Promise((resolve, reject) => {
    const req = request(`${service.url}${path}`, {
      method,
      headers: { authorization: `Bearer ${token}`, ...(body ? { "content-type": "application/json" } : {}) },
    });
    req.on("response", (res) => {
      const reply: RawReply = { status: res.statusCode!, headers: res.headers, pieces: [], broken: false };
      res.on("data", (piece: Buffer) => reply.pieces.push(piece));
      res.on("aborted", () => (reply.broken = true));
      res.on("error", () => (reply.broken = true));
      res.on("close", () => resolve(reply));
    });
    req.on("error", reject);
    req.end(body);
  });
}

const matter = `/api/v1/matters/${demoMatterId}`;
const ask = { question: "What did Calder know about the hardness deviation?" };

describe("scripted faults", () => {
  it("answer a chosen status and body in place of the route, for the matching requests they count", async () => {
    service.control.addFault({ method: "GET", path: "/api/v1/matters/*", status: 503, skip: 1, times: 2 });
    service.control.addFault({ path: "/api/v1/me", status: 500, body: "<html>down</html>", headers: { "content-type": "text/html" } });
    const statuses = [];
    for (let i = 0; i < 4; i += 1) statuses.push((await call(service, "GET", matter, { token })).status);
    assert.deepEqual(statuses, [200, 503, 503, 200]);
    assert.equal((await call(service, "GET", "/api/v1/matters", { token })).status, 200, "* stays within one segment");

    const scripted = await call(service, "GET", matter, { token });
    assert.equal(scripted.status, 200, "the rule is spent");
    service.control.addFault({ path: `${matter}/**`, status: 429 });
    const limited = await call(service, "GET", `${matter}/evidence/ev_hfs_0001`, { token });
    assert.deepEqual([limited.status, errorOf(limited).code], [429, "rate_limited"]);

    const page = await call(service, "GET", "/api/v1/me", { token });
    assert.deepEqual([page.status, page.headers.get("content-type"), page.bytes.toString()], [500, "text/html", "<html>down</html>"]);
  });

  it("answer the next requests behind the token check with 401 whatever token they carry", async () => {
    service.control.unauthorizedNext(2);
    assert.equal((await call(service, "GET", "/api/v1/meta")).status, 200, "meta needs no token and uses none up");
    const statuses = [];
    for (let i = 0; i < 3; i += 1) statuses.push((await call(service, "GET", "/api/v1/me", { token })).status);
    assert.deepEqual(statuses, [401, 401, 200]);
  });

  it("hold a request unanswered until the service resets", async () => {
    service.control.addFault({ path: "/api/v1/matters", hang: true });
    const pending = call(service, "GET", "/api/v1/matters", { token });
    const entry = await service.control.waitForRequest((e) => e.pathname === "/api/v1/matters");
    assert.equal(entry.outcome, "hung");
    service.control.reset();
    await assert.rejects(pending);
  });

  it("close the connection before the headers", async () => {
    service.control.addFault({ path: "/api/v1/matters", cutBeforeHeaders: true });
    await assert.rejects(call(service, "GET", "/api/v1/matters", { token }));
    assert.equal(service.control.log().at(-1)?.outcome, "cut");
  });

  it("cut a body after a given number of bytes, its full length announced", async () => {
    service.control.addFault({ path: `${matter}/evidence/*/download`, cutAfterBytes: 100 });
    const reply = await raw("GET", `${matter}/evidence/ev_hfs_0001/download`);
    assert.equal(reply.status, 200);
    assert.ok(Number(reply.headers["content-length"]) > 100);
    assert.equal(Buffer.concat(reply.pieces).length, 100);
    assert.equal(reply.broken, true);
  });

  it("drip a stream in small pieces without changing its bytes", async () => {
    const whole = Buffer.concat((await raw("POST", `${matter}/assistant`, JSON.stringify(ask))).pieces);
    service.control.addFault({ method: "POST", path: `${matter}/assistant`, dripBytes: 7 });
    const dripped = await raw("POST", `${matter}/assistant`, JSON.stringify(ask));
    assert.ok(dripped.pieces.length >= Math.ceil(whole.length / 7));
    assert.ok(dripped.pieces.every((p) => p.length <= 7));
    assert.equal(Buffer.concat(dripped.pieces).toString().replace(/conv_\d+/g, "conv"), whole.toString().replace(/conv_\d+/g, "conv"));
  });
});

describe("control API over HTTP", () => {
  const control = (method: string, path: string, json?: unknown) => call(service, method, `/__control${path}`, json === undefined ? {} : { json });

  it("scripts faults, lists and removes them, and refuses a rule it does not understand", async () => {
    const added = await control("POST", "/faults", [
      { method: "GET", path: "/api/v1/me", status: 502 },
      { path: "/api/v1/devices", delayMs: 5, times: 0 },
    ]);
    assert.equal(added.status, 201);
    assert.equal(((await control("GET", "/faults")).body as { faults: unknown[] }).faults.length, 2);
    assert.equal((await call(service, "GET", "/api/v1/me", { token })).status, 502);
    assert.equal(((await control("GET", "/faults")).body as { faults: unknown[] }).faults.length, 1);
    assert.equal((await control("DELETE", "/faults")).status, 200);
    assert.equal(((await control("GET", "/faults")).body as { faults: unknown[] }).faults.length, 0);

    for (const bad of [{ path: "/x", hang: "yes" }, { path: "x" }, { path: "/x", explode: true }, { path: "/x", headers: { "bad name": "v" } }]) {
      assert.equal((await control("POST", "/faults", bad)).status, 400, JSON.stringify(bad));
    }
  });

  it("logs what reached the service: method, target, the headers that matter and the body's hash", async () => {
    await control("DELETE", "/log");
    const body = { question: "Which documents mention the deviation?" };
    await call(service, "POST", `${matter}/assistant?mode=x`, { token, json: body, headers: { "user-agent": "QuorvaJyx-Desktop/0.1.33 (linux)" } });
    const entries = ((await control("GET", "/log")).body as { entries: Record<string, unknown>[] }).entries;
    assert.equal(entries.length, 1);
    const [entry] = entries;
    assert.equal(entry.method, "POST");
    assert.equal(entry.url, `${matter}/assistant?mode=x`);
    assert.deepEqual(entry.query, { mode: "x" });
    assert.deepEqual(
      { ...(entry.headers as object), "content-length": undefined },
      { authorization: `Bearer ${token}`, "content-type": "application/json", "user-agent": "QuorvaJyx-Desktop/0.1.33 (linux)", accept: "*/*", "content-length": undefined },
    );
    assert.equal(entry.bodySha256, sha256(JSON.stringify(body)));
    assert.equal(entry.bodyText, JSON.stringify(body));
    assert.equal(entry.status, 200);
  });

  it("signs in without the browser, sets token lifetimes and lets tokens run out", async () => {
    await control("POST", "/settings", { accessTokenSeconds: 31 });
    const tokens = (await control("POST", "/sign-in", { deviceName: "CI runner" })).body as { accessToken: string; expiresIn: number };
    assert.equal(tokens.expiresIn, 31);
    assert.equal((await call(service, "GET", "/api/v1/me", { token: tokens.accessToken })).status, 200);
    await control("POST", "/tokens/expire", {});
    assert.equal((await call(service, "GET", "/api/v1/me", { token: tokens.accessToken })).status, 401);
    assert.equal((await control("POST", "/settings", { authorize: "sometimes" })).status, 400);
  });
});
