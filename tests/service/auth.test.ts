import assert from "node:assert/strict";
import { after, before, beforeEach, describe, it } from "node:test";
import { authorizeUrl, call, errorOf, pkcePair, redirectUri } from "./helpers.ts";
import { startService, type Service } from "./src/service.ts";

let service: Service;
before(async () => {
  service = await startService();
});
after(() => service.close());
beforeEach(() => service.control.reset());

async function authorize(url: string): Promise<URL | undefined> {
  const reply = await fetch(url, { redirect: "manual" });
  const location = reply.headers.get("location");
  return location ? new URL(location) : undefined;
}

async function exchange(code: string, verifier: string, uri = redirectUri) {
  return call(service, "POST", "/api/v1/auth/token", {
    json: { code, codeVerifier: verifier, grantType: "authorization_code", redirectUri: uri },
  });
}

async function signInWithBrowser() {
  service.control.settings({ authorize: "approve" });
  const { verifier, challenge } = pkcePair();
  const back = await authorize(authorizeUrl(service, challenge));
  const reply = await exchange(back!.searchParams.get("code")!, verifier);
  assert.equal(reply.status, 200);
  return reply.body as { accessToken: string; refreshToken: string; expiresIn: number; deviceSessionId: string };
}

describe("authorize page", () => {
  it("signs in whom the signInAs setting names, and refuses to sign in a user the stand-in lacks", async () => {
    service.control.settings({ signInAs: "usr_alicia" });
    const { accessToken } = await signInWithBrowser();
    const me = await call(service, "GET", "/api/v1/me", { token: accessToken });
    assert.equal((me.body as { id: string }).id, "usr_alicia");

    service.control.settings({ signInAs: "usr_nobody" });
    const reply = await fetch(authorizeUrl(service, pkcePair().challenge), { redirect: "manual" });
    assert.equal(reply.status, 400);
    assert.equal(reply.headers.get("location"), null);
  });

  it("sends a request with a bad parameter back to the loopback callback with invalid_request and the state", async () => {
    service.control.settings({ authorize: "approve" });
    const { challenge } = pkcePair();
    const cases: Record<string, string | undefined>[] = [
      { response_type: "token" },
      { code_challenge_method: "plain" },
      { code_challenge: "short" },
      { code_challenge: undefined },
      { platform: "linux" },
    ];
    for (const change of cases) {
      const back = await authorize(authorizeUrl(service, challenge, change));
      assert.equal(back?.origin + (back?.pathname ?? ""), redirectUri, JSON.stringify(change));
      assert.equal(back?.searchParams.get("error"), "invalid_request", JSON.stringify(change));
      assert.equal(back?.searchParams.get("state"), "st4te-Value_1234567890");
      assert.equal(back?.searchParams.get("code"), null);
    }
  });

  it("never redirects to an address that is not the loopback callback, nor for an unknown client", async () => {
    const { challenge } = pkcePair();
    for (const change of [
      { redirect_uri: "http://evil.example/callback" },
      { redirect_uri: "http://127.0.0.1:51234/other" },
      { redirect_uri: "http://localhost:51234/callback" },
      { redirect_uri: undefined },
      { client_id: "someone-else" },
    ]) {
      const reply = await fetch(authorizeUrl(service, challenge, change), { redirect: "manual" });
      assert.equal(reply.status, 400, JSON.stringify(change));
      assert.equal(reply.headers.get("location"), null);
    }
  });

  it("shows the person a sign-in page whose answer comes back once as a code or as access_denied", async () => {
    const { verifier, challenge } = pkcePair();
    const pageReply = await fetch(authorizeUrl(service, challenge));
    const page = await pageReply.text();
    assert.equal(pageReply.status, 200);
    assert.match(page, /Dana Okafor/);
    assert.match(page, /Office PC/);
    const request = /name="request" value="([^"]+)"/.exec(page)![1];
    const answer = (decision: string) =>
      fetch(`${service.url}/desktop/authorize`, {
        method: "POST",
        headers: { "content-type": "application/x-www-form-urlencoded" },
        body: new URLSearchParams({ request, decision }),
        redirect: "manual",
      });

    const approved = new URL((await answer("approve")).headers.get("location")!);
    assert.equal(approved.searchParams.get("state"), "st4te-Value_1234567890");
    assert.equal((await exchange(approved.searchParams.get("code")!, verifier)).status, 200);
    assert.equal((await answer("approve")).status, 400, "the page's answer is used up");

    const second = await (await fetch(authorizeUrl(service, pkcePair().challenge))).text();
    const declineId = /name="request" value="([^"]+)"/.exec(second)![1];
    const declined = await fetch(`${service.url}/desktop/authorize`, {
      method: "POST",
      headers: { "content-type": "application/x-www-form-urlencoded" },
      body: new URLSearchParams({ request: declineId, decision: "deny" }),
      redirect: "manual",
    });
    const back = new URL(declined.headers.get("location")!);
    assert.equal(back.searchParams.get("error"), "access_denied");
    assert.equal(back.searchParams.get("state"), "st4te-Value_1234567890");
  });

  it("answers access_denied at once when scripted to decline", async () => {
    service.control.settings({ authorize: "deny" });
    const back = await authorize(authorizeUrl(service, pkcePair().challenge));
    assert.equal(back?.searchParams.get("error"), "access_denied");
  });
});

describe("token exchange", () => {
  it("gives tokens for the right verifier and redirect address, once per code", async () => {
    service.control.settings({ authorize: "approve", accessTokenSeconds: 900 });
    const { verifier, challenge } = pkcePair();
    const code = (await authorize(authorizeUrl(service, challenge)))!.searchParams.get("code")!;
    const reply = await exchange(code, verifier);
    assert.equal(reply.status, 200);
    const tokens = reply.body as Record<string, unknown>;
    assert.equal(tokens.tokenType, "Bearer");
    assert.equal(tokens.expiresIn, 900);
    for (const key of ["accessToken", "refreshToken", "accessTokenExpiresAt", "refreshTokenExpiresAt", "deviceSessionId"]) {
      assert.equal(typeof tokens[key], "string", key);
    }
    const again = await exchange(code, verifier);
    assert.deepEqual([again.status, errorOf(again).code], [400, "invalid_grant"]);
  });

  it("refuses a wrong verifier or redirect address, and spends the code doing so", async () => {
    service.control.settings({ authorize: "approve" });
    for (const wrong of ["verifier", "redirect"] as const) {
      const { verifier, challenge } = pkcePair();
      const code = (await authorize(authorizeUrl(service, challenge)))!.searchParams.get("code")!;
      const bad =
        wrong === "verifier" ? await exchange(code, pkcePair().verifier) : await exchange(code, verifier, "http://127.0.0.1:9/callback");
      assert.deepEqual([bad.status, errorOf(bad).code], [400, "invalid_grant"], wrong);
      assert.equal((await exchange(code, verifier)).status, 400, `${wrong}: the code is spent`);
    }
  });

  it("holds the token request to its contract", async () => {
    const cases: [unknown, RegExp][] = [
      [{ code: "c".repeat(16), codeVerifier: "v".repeat(42), redirectUri }, /codeVerifier/],
      [{ code: "c".repeat(16), codeVerifier: `${"v".repeat(42)}+`, redirectUri }, /codeVerifier/],
      [{ code: "short", codeVerifier: "v".repeat(43), redirectUri }, /code/],
      [{ codeVerifier: "v".repeat(43), redirectUri }, /code/],
    ];
    for (const [body, message] of cases) {
      const reply = await call(service, "POST", "/api/v1/auth/token", { json: body });
      assert.equal(reply.status, 400, JSON.stringify(body));
      assert.equal(errorOf(reply).code, "bad_request");
      assert.match(errorOf(reply).message, message);
    }
  });
});

describe("session tokens", () => {
  it("rotates the refresh token: the new pair works, the old refresh token is refused", async () => {
    const first = await signInWithBrowser();
    const refreshed = await call(service, "POST", "/api/v1/auth/refresh", { json: { refreshToken: first.refreshToken } });
    assert.equal(refreshed.status, 200);
    const second = refreshed.body as typeof first;
    assert.notEqual(second.refreshToken, first.refreshToken);
    assert.equal(second.deviceSessionId, first.deviceSessionId);
    assert.equal((await call(service, "GET", "/api/v1/me", { token: second.accessToken })).status, 200);
    const reused = await call(service, "POST", "/api/v1/auth/refresh", { json: { refreshToken: first.refreshToken } });
    assert.deepEqual([reused.status, errorOf(reused).code], [400, "invalid_grant"]);
  });

  it("checks the bearer token on every API path but meta, with expiry kept by the service", async () => {
    const tokens = await signInWithBrowser();
    assert.equal((await call(service, "GET", "/api/v1/meta")).status, 200);
    assert.equal((await call(service, "GET", "/api/v1/matters")).status, 401);
    assert.equal((await call(service, "GET", "/api/v1/matters", { token: "qja_made-up" })).status, 401);
    assert.equal((await call(service, "GET", "/api/v1/matters", { token: tokens.accessToken })).status, 200);
    service.control.expireTokens();
    const expired = await call(service, "GET", "/api/v1/matters", { token: tokens.accessToken });
    assert.deepEqual([expired.status, errorOf(expired).code], [401, "unauthenticated"]);
    const refreshed = await call(service, "POST", "/api/v1/auth/refresh", { json: { refreshToken: tokens.refreshToken } });
    const fresh = (refreshed.body as typeof tokens).accessToken;
    assert.equal((await call(service, "GET", "/api/v1/matters", { token: fresh })).status, 200);
  });

  it("ends the device session when its refresh token is revoked", async () => {
    const tokens = await signInWithBrowser();
    const none = await call(service, "POST", "/api/v1/auth/revoke", { json: {} });
    assert.deepEqual([none.status, errorOf(none).message], [400, "Send the token to revoke."]);
    const revoked = await call(service, "POST", "/api/v1/auth/revoke", { json: { refreshToken: tokens.refreshToken } });
    assert.deepEqual([revoked.status, revoked.body], [200, { ok: true }]);
    assert.equal((await call(service, "GET", "/api/v1/me", { token: tokens.accessToken })).status, 401);
    assert.equal((await call(service, "POST", "/api/v1/auth/refresh", { json: { refreshToken: tokens.refreshToken } })).status, 400);
  });
});

describe("account", () => {
  it("lists the devices with the asking one current, and signs out only the others", async () => {
    const tokens = await signInWithBrowser();
    const me = await call(service, "GET", "/api/v1/me", { token: tokens.accessToken });
    assert.deepEqual((me.body as { device: unknown }).device, { id: tokens.deviceSessionId, deviceName: "Office PC", platform: "windows" });
    const listed = (await call(service, "GET", "/api/v1/devices", { token: tokens.accessToken })).body as { devices: { id: string; current: boolean }[] };
    assert.equal(listed.devices.length, 3);
    assert.deepEqual(listed.devices.filter((d) => d.current).map((d) => d.id), [tokens.deviceSessionId]);

    const self = await call(service, "DELETE", `/api/v1/devices/${tokens.deviceSessionId}`, { token: tokens.accessToken });
    assert.deepEqual(self.body, { revoked: 0 });
    const others = await call(service, "DELETE", "/api/v1/devices", { token: tokens.accessToken, json: null });
    assert.deepEqual(others.body, { revoked: 2 });
    const left = (await call(service, "GET", "/api/v1/devices", { token: tokens.accessToken })).body as { devices: unknown[] };
    assert.equal(left.devices.length, 1);
  });
});
