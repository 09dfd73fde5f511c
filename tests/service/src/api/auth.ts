// Browser sign-in (authorization code with PKCE S256 and a loopback redirect), the token calls,
// and the bearer check in front of every other API path.

import { createHash, timingSafeEqual } from "node:crypto";
import { ApiError, errorReply, escapeHtml, html, json, type Reply } from "../http.ts";
import { jsonBody, type Context, type Route, type Session } from "../route.ts";
import { platforms } from "../schemas.ts";
import { isoAt, randomText, type PendingSignIn, type World } from "../state.ts";

export const desktopClientId = "quorva-jyx-desktop";
const codeSeconds = 120;
const pendingSeconds = 600;
const loopbackRedirect = /^http:\/\/127\.0\.0\.1:(\d{1,5})\/callback$/;

function sameText(a: string, b: string): boolean {
  const left = Buffer.from(a);
  const right = Buffer.from(b);
  return left.length === right.length && timingSafeEqual(left, right);
}

function s256(verifier: string): string {
  return createHash("sha256").update(verifier, "ascii").digest("base64url");
}

function redirectTo(redirectUri: string, params: Record<string, string>): Reply {
  const target = new URL(redirectUri);
  for (const [name, value] of Object.entries(params)) target.searchParams.set(name, value);
  return { status: 302, headers: { location: target.toString(), "cache-control": "no-store" }, body: Buffer.alloc(0) };
}

const pageStyle =
  "body{font:15px system-ui,sans-serif;color:#1b2733;background:#f3f5f7;display:flex;align-items:center;justify-content:center;min-height:90vh;margin:0}" +
  "main{background:#fff;border-radius:10px;box-shadow:0 2px 12px #0002;padding:28px 32px;max-width:380px}" +
  "h1{font-size:20px;font-weight:600;margin:0 0 12px}p{margin:8px 0}.who{font-weight:600}" +
  ".row{display:flex;gap:10px;margin-top:20px}button{font:inherit;padding:8px 16px;border-radius:6px;border:1px solid #9aa5b1;background:#fff;cursor:pointer}" +
  "button[value=approve]{background:#1f5fbf;border-color:#1f5fbf;color:#fff}";

function page(title: string, content: string, status = 200): Reply {
  return html(
    status,
    `<!doctype html><html lang="en"><meta charset="utf-8"><title>${escapeHtml(title)}</title><style>${pageStyle}</style><main>${content}</main></html>`,
    // The form posts here and is then redirected to the loopback listener, so both must be allowed.
    { "content-security-policy": "default-src 'none'; style-src 'unsafe-inline'; form-action 'self' http://127.0.0.1:*; frame-ancestors 'none'" },
  );
}

function refusedLink(message: string): Reply {
  return page("Sign-in link not valid", `<h1>This sign-in link isn't valid</h1><p>${escapeHtml(message)}</p><p>Start signing in again from Quorva Jyx.</p>`, 400);
}

function issueCode(world: World, request: Omit<PendingSignIn, "id" | "expiresAt" | "state">): string {
  const code = randomText(32);
  world.codes.set(code, { code, userId: world.settings.signInAs, ...request, expiresAt: world.now() + codeSeconds * 1000, used: false });
  return code;
}

// GET /desktop/authorize: checks the desktop's request and asks the person (or, when scripted,
// answers for them). A bad client or redirect address is never redirected to.
function authorize(ctx: Context): Reply {
  const q = (name: string) => ctx.query.get(name);
  const clientId = q("client_id");
  const redirectUri = q("redirect_uri") ?? "";
  if (clientId !== desktopClientId) return refusedLink("The sign-in request names an unknown application.");
  const port = loopbackRedirect.exec(redirectUri);
  if (!port || Number(port[1]) < 1 || Number(port[1]) > 65535) {
    return refusedLink("The sign-in request must come back to http://127.0.0.1:<port>/callback.");
  }
  const state = q("state") ?? "";
  const refuse = (description: string) =>
    redirectTo(redirectUri, { error: "invalid_request", error_description: description, ...(state ? { state } : {}) });
  if (q("response_type") !== "code") return refuse("response_type must be code.");
  if (q("code_challenge_method") !== "S256") return refuse("code_challenge_method must be S256.");
  const challenge = q("code_challenge") ?? "";
  if (!/^[A-Za-z0-9_-]{43}$/.test(challenge)) return refuse("code_challenge must be 43 URL-safe Base64 characters.");
  if (state === "" || state.length > 500) return refuse("state is required (at most 500 characters).");
  const deviceName = (q("device_name") ?? "").trim() || "Desktop";
  if (deviceName.length > 255) return refuse("device_name may hold at most 255 characters.");
  const platform = q("platform") ?? "";
  if (!(platforms as readonly string[]).includes(platform)) return refuse(`platform must be one of ${platforms.join(", ")}.`);

  const request = { clientId, redirectUri, challenge, deviceName, platform };
  const world = ctx.world;
  const user = world.seed.users.find((u) => u.id === world.settings.signInAs);
  if (!user) return refusedLink(`The stand-in has no user ${world.settings.signInAs} to sign in.`);
  if (world.settings.authorize === "approve") return redirectTo(redirectUri, { code: issueCode(world, request), state });
  if (world.settings.authorize === "deny") return redirectTo(redirectUri, { error: "access_denied", state });

  const id = randomText(24);
  world.pending.set(id, { id, ...request, state, expiresAt: world.now() + pendingSeconds * 1000 });
  return page(
    "Sign in to Quorva Jyx",
    `<h1>Sign in to Quorva Jyx</h1>` +
      `<p>Quorva Jyx on <span class="who">${escapeHtml(deviceName)}</span> wants to use your account.</p>` +
      `<p>Signed in as <span class="who">${escapeHtml(user.name)}</span> (${escapeHtml(user.email)})</p>` +
      `<form method="post" action="/desktop/authorize"><input type="hidden" name="request" value="${escapeHtml(id)}">` +
      `<div class="row"><button type="submit" name="decision" value="approve" autofocus>Sign in</button>` +
      `<button type="submit" name="decision" value="deny">Cancel</button></div></form>`,
  );
}

// POST /desktop/authorize: the person's answer on the sign-in page.
function decide(ctx: Context): Reply {
  const form = new URLSearchParams(ctx.body.toString("utf8"));
  const id = form.get("request") ?? "";
  const pending = ctx.world.pending.get(id);
  ctx.world.pending.delete(id);
  if (!pending || pending.expiresAt <= ctx.world.now()) return refusedLink("This sign-in page has expired or was already used.");
  const decision = form.get("decision");
  if (decision === "approve") {
    const { id: _id, expiresAt: _expires, state, ...request } = pending;
    return redirectTo(pending.redirectUri, { code: issueCode(ctx.world, request), state });
  }
  return redirectTo(pending.redirectUri, { error: "access_denied", state: pending.state });
}

export function openSession(world: World, userId: string, deviceName: string, platform: string, ip: string | null): string {
  const id = world.nextId("dev");
  const now = world.now();
  world.sessions.set(id, { id, userId, deviceName, platform, createdAt: now, lastUsedAt: now, ip, revoked: false });
  return id;
}

export function issueTokens(world: World, sessionId: string): Record<string, unknown> {
  const now = world.now();
  const access = { token: `qja_${randomText(32)}`, sessionId, expiresAt: now + world.settings.accessTokenSeconds * 1000, used: false };
  const refresh = { token: `qjr_${randomText(32)}`, sessionId, expiresAt: now + world.settings.refreshTokenSeconds * 1000, used: false };
  world.accessTokens.set(access.token, access);
  world.refreshTokens.set(refresh.token, refresh);
  return {
    tokenType: "Bearer",
    accessToken: access.token,
    accessTokenExpiresAt: isoAt(access.expiresAt),
    expiresIn: world.settings.accessTokenSeconds,
    refreshToken: refresh.token,
    refreshTokenExpiresAt: isoAt(refresh.expiresAt),
    deviceSessionId: sessionId,
  };
}

function checkClient(clientId: unknown): void {
  if (clientId !== undefined && clientId !== desktopClientId) throw new ApiError(401, "invalid_client", "That application isn't known to this service.");
}

const badGrant = (message: string) => new ApiError(400, "invalid_grant", message);

function exchangeCode(ctx: Context): Reply {
  const body = jsonBody(ctx, "TokenRequest");
  checkClient(body.clientId);
  const world = ctx.world;
  const grant = world.codes.get(body.code as string);
  if (!grant || grant.used || grant.expiresAt <= world.now()) throw badGrant("That sign-in has expired or was already used. Sign in again.");
  // A code is spent by the first attempt, right or wrong.
  grant.used = true;
  if (!sameText(body.redirectUri as string, grant.redirectUri)) throw badGrant("The sign-in came back to a different address.");
  if (!sameText(s256(body.codeVerifier as string), grant.challenge)) throw badGrant("The sign-in couldn't be verified. Sign in again.");
  const sessionId = openSession(world, grant.userId, grant.deviceName, grant.platform, ctx.ip);
  return json(200, issueTokens(world, sessionId));
}

function liveSession(world: World, sessionId: string) {
  const session = world.sessions.get(sessionId);
  return session && !session.revoked ? session : undefined;
}

function refresh(ctx: Context): Reply {
  const body = jsonBody(ctx, "RefreshRequest");
  checkClient(body.clientId);
  const world = ctx.world;
  const token = world.refreshTokens.get(body.refreshToken as string);
  const session = token && liveSession(world, token.sessionId);
  if (!token || !session || token.used || token.expiresAt <= world.now()) throw badGrant("Your sign-in has ended. Sign in again.");
  token.used = true;
  session.lastUsedAt = world.now();
  session.ip = ctx.ip;
  return json(200, issueTokens(world, session.id));
}

export function endSession(world: World, sessionId: string): boolean {
  const session = world.sessions.get(sessionId);
  if (!session || session.revoked) return false;
  session.revoked = true;
  for (const map of [world.accessTokens, world.refreshTokens]) {
    for (const [token, issued] of map) if (issued.sessionId === sessionId) map.delete(token);
  }
  return true;
}

// Revoking a refresh token ends its device session; an access token alone is just dropped.
// Unknown tokens are accepted silently, so the reply tells nothing about which tokens exist.
function revoke(ctx: Context): Reply {
  const body = jsonBody(ctx, "RevokeRequest");
  const world = ctx.world;
  for (const value of [body.refreshToken, body.token]) {
    if (typeof value !== "string") continue;
    const refreshToken = world.refreshTokens.get(value);
    if (refreshToken) endSession(world, refreshToken.sessionId);
    world.accessTokens.delete(value);
  }
  return json(200, { ok: true });
}

function meta(ctx: Context): Reply {
  return json(200, { apiVersion: ctx.world.settings.apiVersion, minDesktopVersion: ctx.world.settings.minDesktopVersion });
}

// The bearer check in front of every API path but meta and the token calls. Answers the
// session, or the 401 reply to send.
export function authenticate(ctx: Pick<Context, "headers" | "world" | "ip">): Session | Reply {
  const world = ctx.world;
  const challenge = (error?: string) => ({ "www-authenticate": error ? `Bearer error="${error}"` : "Bearer" });
  if (world.unauthorizedLeft > 0) {
    world.unauthorizedLeft -= 1;
    return errorReply(401, "unauthenticated", "Your session has expired. Sign in again.", {}, challenge("invalid_token"));
  }
  const header = ctx.headers.authorization ?? "";
  const found = /^Bearer ([\x21-\x7e]+)$/i.exec(header);
  if (!found) return errorReply(401, "unauthenticated", "Sign in to continue.", {}, challenge());
  const token = world.accessTokens.get(found[1]);
  const session = token && liveSession(world, token.sessionId);
  if (!token || !session || token.expiresAt <= world.now()) {
    return errorReply(401, "unauthenticated", "Your session has expired. Sign in again.", {}, challenge("invalid_token"));
  }
  session.lastUsedAt = world.now();
  session.ip = ctx.ip;
  return { userId: session.userId, sessionId: session.id };
}

export const authRoutes: Route[] = [
  { method: "GET", pattern: "/desktop/authorize", auth: false, handle: authorize },
  { method: "POST", pattern: "/desktop/authorize", auth: false, bodyLimit: 64 * 1024, handle: decide },
  { method: "GET", pattern: "/api/v1/meta", auth: false, handle: meta },
  { method: "POST", pattern: "/api/v1/auth/token", auth: false, handle: exchangeCode },
  { method: "POST", pattern: "/api/v1/auth/refresh", auth: false, handle: refresh },
  { method: "POST", pattern: "/api/v1/auth/revoke", auth: false, handle: revoke },
];
