// The signed-in user, the devices signed in to the account, and the firms the user belongs to.

import { ApiError, json, type Reply } from "../http.ts";
import { noBody, type Context, type Route } from "../route.ts";
import { isoAt, type World } from "../state.ts";
import { endSession } from "./auth.ts";

function me(ctx: Context): Reply {
  const { world, session } = ctx;
  const user = world.seed.users.find((u) => u.id === session.userId);
  const device = world.sessions.get(session.sessionId);
  if (!user || !device) throw new ApiError(401, "unauthenticated", "Sign in to continue.");
  return json(200, {
    id: user.id,
    email: user.email,
    name: user.name,
    mfaEnabled: user.mfaEnabled,
    device: { id: device.id, deviceName: device.deviceName, platform: device.platform },
  });
}

function devices(ctx: Context): Reply {
  const { world, session } = ctx;
  const list = [...world.sessions.values()]
    .filter((s) => s.userId === session.userId && !s.revoked)
    .sort((a, b) => b.lastUsedAt - a.lastUsedAt)
    .map((s) => ({
      id: s.id,
      deviceName: s.deviceName,
      platform: s.platform,
      createdAt: isoAt(s.createdAt),
      lastUsedAt: isoAt(s.lastUsedAt),
      ip: s.ip,
      current: s.id === session.sessionId,
    }));
  return json(200, { devices: list });
}

// Signs out one other device. The asking device is never ended this way (it signs out itself),
// and neither is another user's: both count as nothing revoked.
function revokeDevice(ctx: Context): Reply {
  noBody(ctx);
  const { world, session } = ctx;
  const target = world.sessions.get(ctx.params.deviceId);
  const mine = target !== undefined && target.userId === session.userId && target.id !== session.sessionId;
  return json(200, { revoked: mine && endSession(world, target.id) ? 1 : 0 });
}

function revokeOtherDevices(ctx: Context): Reply {
  noBody(ctx);
  const { world, session } = ctx;
  let revoked = 0;
  for (const other of world.sessions.values()) {
    if (other.userId === session.userId && other.id !== session.sessionId && endSession(world, other.id)) revoked += 1;
  }
  return json(200, { revoked });
}

// The roles that may open cases in a firm that allows it.
const openerRoles = new Set(["LEAD_ATTORNEY", "ADMINISTRATOR"]);

// The firms the user belongs to (as a member of the firm or of one of its matters), and whether
// the user may open cases in each: an owner, administrator or lead attorney of a firm that allows it.
export function firmChoices(world: World, userId: string) {
  return world.seed.firms.flatMap((firm) => {
    const memberships = world.firmMembers.filter((m) => m.id === userId && m.firmId === firm.id && m.active);
    const onMatter = world.seed.matters.some((m) => m.firmId === firm.id && Object.hasOwn(m.members, userId));
    if (memberships.length === 0 && !onMatter) return [];
    const opener = firm.role === "OWNER" || memberships.some((m) => openerRoles.has(m.role));
    return [{ id: firm.id, name: firm.name, role: firm.role, canOpenCases: firm.canOpenCases && opener, empty: false, practiceAreas: firm.practiceAreas }];
  });
}

// The firm of the path, for a call that opens a case in it.
export function firmToOpenIn(ctx: Context) {
  const choice = firmChoices(ctx.world, ctx.session.userId).find((f) => f.id === ctx.params.firmId);
  if (!choice) throw new ApiError(404, "not_found", "That firm wasn't found.");
  if (!choice.canOpenCases) throw new ApiError(403, "forbidden", "You can't open cases in this firm.");
  return ctx.world.seed.firms.find((f) => f.id === choice.id)!;
}

function firms(ctx: Context): Reply {
  const items = firmChoices(ctx.world, ctx.session.userId);
  return json(200, { items, total: items.length });
}

export const accountRoutes: Route[] = [
  { method: "GET", pattern: "/api/v1/me", auth: true, handle: me },
  { method: "GET", pattern: "/api/v1/devices", auth: true, handle: devices },
  { method: "DELETE", pattern: "/api/v1/devices", auth: true, handle: revokeOtherDevices },
  { method: "DELETE", pattern: "/api/v1/devices/:deviceId", auth: true, handle: revokeDevice },
  { method: "GET", pattern: "/api/v1/firms", auth: true, handle: firms },
];
