// The session in the real program against the stand-in: browser sign-in
// through the system opener, the proxy, restore after a restart, sign-out.
import assert from "node:assert/strict";
import { after, before, describe, it } from "node:test";
import { startWalk } from "./service.mjs";

describe("session", () => {
  let started;
  let service;
  let driver;

  before(async () => {
    started = await startWalk("session");
    ({ service, driver } = started);
  });
  after(async () => {
    await started?.stop();
  });

  const requests = async (pathname) => (await service.log()).entries.filter((entry) => entry.pathname === pathname);

  it("signs in through the browser and proxies requests with the token", async () => {
    const signedIn = await driver.invoke("auth_sign_in", { server: service.url });
    assert.deepEqual(signedIn, { ok: true, value: null });
    const me = await driver.invoke("api_request", { method: "GET", path: "/api/v1/me" });
    assert.equal(me.ok, true, JSON.stringify(me));
    assert.equal(typeof me.value.name, "string");
    const [meRequest] = await requests("/api/v1/me");
    assert.match(meRequest.headers.authorization ?? "", /^Bearer /);
    assert.equal(meRequest.headers["user-agent"], "QuorvaJyx-Desktop/0.1.33 (linux)");
    const escaped = await driver.invoke("api_request", { method: "GET", path: "/api/v1/../__control/log" });
    assert.equal(escaped.ok, false);
    assert.equal(escaped.error.code, "bad_path");
  });

  it("restores the session after the program restarts", async () => {
    driver = await started.relaunch();
    const restored = await driver.invoke("auth_restore", { server: service.url });
    assert.deepEqual(restored, { ok: true, value: true });
    const matters = await driver.invoke("api_request", { method: "GET", path: "/api/v1/matters" });
    assert.equal(matters.ok, true, JSON.stringify(matters));
    assert.ok(matters.value.matters.length > 0);
  });

  it("signs out, revoking the refresh token, and stays signed out", async () => {
    const revokesBefore = (await requests("/api/v1/auth/revoke")).length;
    assert.deepEqual(await driver.invoke("auth_sign_out", {}), { ok: true, value: null });
    assert.equal((await requests("/api/v1/auth/revoke")).length, revokesBefore + 1);
    const after = await driver.invoke("api_request", { method: "GET", path: "/api/v1/me" });
    assert.equal(after.ok, false);
    assert.equal(after.error.code, "signed_out");
    assert.deepEqual(await driver.invoke("auth_restore", { server: service.url }), { ok: true, value: false });
  });
});
