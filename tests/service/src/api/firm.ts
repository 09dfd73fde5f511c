// Settings around the matters: a matter's file settings, the firm's details and people (reached
// through a matter the user holds), ethical screens, the firm's AI usage, the signed-in user's
// account and the connections to outside services.

import type { Screen } from "../../../../web/model/firm";
import type { Handlers } from "../contract.ts";
import { ApiError, json } from "../http.ts";
import type { FirmMemberRecord, ScreenRecord } from "../records.ts";
import type { Context } from "../route.ts";
import type { World } from "../state.ts";
import { byId, conflict, created, evidenceOf, find, itemList, me, notFound, ok, patch, readCase, remove, writeCase } from "./common.ts";

function firmOf(ctx: Context, firmId: string) {
  const seed = ctx.world.seed.firms.find((f) => f.id === firmId)!;
  const detail = ctx.world.firmDetails.get(firmId)!;
  // updatedAt is what a patch's ifUpdatedAt is compared with.
  return { id: seed.id, name: seed.name, address: detail.address, phone: detail.phone, mfaRequired: detail.mfaRequired, createdAt: detail.createdAt, updatedAt: detail.updatedAt };
}

function memberOf(m: FirmMemberRecord) {
  return { id: m.id, name: m.name, email: m.email, role: m.role, status: m.status, mfaEnabled: m.mfaEnabled, lastActiveAt: m.lastActiveAt };
}

function members(world: World, firmId: string): FirmMemberRecord[] {
  return world.firmMembers.filter((m) => m.firmId === firmId && m.active);
}

function requireMember(ctx: Context, firmId: string): FirmMemberRecord {
  return find(members(ctx.world, firmId), (m) => m.id === ctx.params.userId, "That person isn't in the firm.");
}

function screenOf(ctx: Context, matterId: string, s: ScreenRecord): Screen {
  const item = s.evidenceId ? ctx.world.evidence.find((e) => e.id === s.evidenceId && e.matterId === matterId) : undefined;
  // The person kept from a document is not told what it is.
  const told = s.userId !== ctx.session.userId;
  return {
    id: s.id,
    userId: s.userId,
    userName: ctx.world.userName(s.userId),
    evidenceId: s.evidenceId,
    documentCode: item && told ? item.code : null,
    documentTitle: item && told ? item.title : null,
    confidentiality: s.confidentiality,
    reason: s.reason,
    setBy: s.setBy,
    setOn: s.setOn,
  };
}

function accountOf(ctx: Context) {
  const { world, session } = ctx;
  const user = world.seed.users.find((u) => u.id === session.userId)!;
  let account = world.accounts.get(user.id);
  if (!account) {
    account = { userId: user.id, barNumber: null, phone: null, recoveryCodesLeft: 10 };
    world.accounts.set(user.id, account);
  }
  const firmId = world.firmMembers.find((m) => m.id === user.id && m.active)?.firmId;
  return {
    id: user.id,
    name: user.name,
    email: user.email,
    barNumber: account.barNumber,
    phone: account.phone,
    mfaEnabled: user.mfaEnabled,
    recoveryCodesLeft: account.recoveryCodesLeft,
    firm: firmId ? (({ id, name, address, phone }) => ({ id, name, address, phone }))(firmOf(ctx, firmId)) : null,
  };
}

// Somebody must still be able to manage the firm's people.
function keepsAManager(world: World, firmId: string, change: { id: string; role?: string; leaving?: boolean }): boolean {
  return members(world, firmId).some((m) => m.status === "ACTIVE" && (m.id === change.id ? !change.leaving && (change.role ?? m.role) === "ADMINISTRATOR" : m.role === "ADMINISTRATOR"));
}

export const firmHandlers: Handlers = {
  filesSettings: (ctx) => {
    const { data } = readCase(ctx);
    return json(200, data.filesSettings);
  },
  filesSettingsPatch: (ctx) => {
    const { data } = writeCase(ctx, "firm.manage");
    patch(data.filesSettings, ctx.input.body);
    return json(200, data.filesSettings);
  },
  firm: (ctx) => {
    const { matter } = readCase(ctx);
    return json(200, firmOf(ctx, matter.firmId));
  },
  // A change made on a stale reading of the firm is refused.
  firmPatch: (ctx) => {
    const { matter } = writeCase(ctx, "firm.manage");
    const body = ctx.input.body;
    const detail = ctx.world.firmDetails.get(matter.firmId)!;
    if (typeof body.ifUpdatedAt === "string" && body.ifUpdatedAt !== detail.updatedAt) {
      throw conflict("Someone else changed the firm's details since you read them.");
    }
    const seed = ctx.world.seed.firms.find((f) => f.id === matter.firmId)!;
    if (typeof body.name === "string") seed.name = body.name;
    if (body.address !== undefined) detail.address = body.address;
    if (body.phone !== undefined) detail.phone = body.phone;
    detail.updatedAt = ctx.world.stamp();
    return json(200, firmOf(ctx, matter.firmId));
  },
  firmPeople: (ctx) => {
    const { matter } = readCase(ctx);
    return json(200, itemList(members(ctx.world, matter.firmId).map(memberOf)));
  },
  // The person joins the firm and this case.
  firmInvite: (ctx) => {
    const { matter } = writeCase(ctx, "user.manage");
    const body = ctx.input.body;
    if (members(ctx.world, matter.firmId).some((m) => m.email === body.email)) throw conflict(`${body.email} is already in the firm.`);
    const id = ctx.world.nextId("usr");
    const member: FirmMemberRecord = { id, firmId: matter.firmId, name: body.name, email: body.email, role: body.role, status: "INVITED", mfaEnabled: false, lastActiveAt: null, active: true };
    ctx.world.firmMembers.push(member);
    ctx.world.seed.users.push({ id, email: body.email, name: body.name, mfaEnabled: false });
    matter.members[id] = body.role;
    return created(memberOf(member));
  },
  firmRole: (ctx) => {
    const { matter } = writeCase(ctx, "user.manage");
    const member = requireMember(ctx, matter.firmId);
    const role = ctx.input.body.role;
    if (!keepsAManager(ctx.world, matter.firmId, { id: member.id, role })) throw conflict("Nobody else could manage the firm's people after this change.");
    member.role = role;
    if (Object.hasOwn(matter.members, member.id)) matter.members[member.id] = role;
    return json(200, memberOf(member));
  },
  firmDeactivate: (ctx) => {
    const { matter } = writeCase(ctx, "user.manage");
    const member = requireMember(ctx, matter.firmId);
    if (member.id === ctx.session.userId) throw conflict("You can't deactivate your own account.");
    if (!keepsAManager(ctx.world, matter.firmId, { id: member.id, leaving: true })) throw conflict("Nobody else could manage the firm's people after this change.");
    member.active = false;
    for (const m of ctx.world.seed.matters) if (m.firmId === matter.firmId) delete m.members[member.id];
    for (const session of ctx.world.sessions.values()) if (session.userId === member.id) session.revoked = true;
    return ok();
  },
  screens: (ctx) => {
    const { matter, data } = readCase(ctx);
    return json(200, itemList(data.screens.map((s) => screenOf(ctx, matter.id, s))));
  },
  screenCreate: (ctx) => {
    const { matter, data } = writeCase(ctx, "matter.manage");
    const body = ctx.input.body;
    if (!ctx.world.firmMembers.some((m) => m.id === body.userId && m.firmId === matter.firmId && m.active)) throw notFound("That person isn't in the firm.");
    if (typeof body.evidenceId === "string" && !evidenceOf(ctx.world, matter.id, body.evidenceId)) throw notFound("That document isn't in this case.");
    if (!body.evidenceId && !body.confidentiality) throw new ApiError(400, "bad_request", "Choose a document or a confidentiality level to screen the person from.");
    const screen: ScreenRecord = { id: ctx.world.nextId("scr"), userId: body.userId, evidenceId: body.evidenceId ?? null, confidentiality: body.confidentiality ?? null, reason: body.reason, setBy: me(ctx).name, setOn: ctx.world.stamp() };
    data.screens.push(screen);
    return created(screenOf(ctx, matter.id, screen));
  },
  screenDelete: (ctx) => {
    const { data } = writeCase(ctx, "matter.manage");
    byId(data.screens, ctx.params.screenId, "screen");
    remove(data.screens, (s) => s.id === ctx.params.screenId);
    return ok();
  },
  aiUsage: (ctx) => {
    const { matter } = readCase(ctx);
    const now = new Date(ctx.world.now());
    const start = Date.UTC(now.getUTCFullYear(), now.getUTCMonth(), 1);
    const end = Date.UTC(now.getUTCFullYear(), now.getUTCMonth() + 1, 1);
    const tokens: Record<string, number> = { usr_dana: 182_400, usr_lee: 96_100, usr_sam: 12_800 };
    const byPerson: { userId: string | null; name: string; tokens: number }[] = members(ctx.world, matter.firmId)
      .filter((m) => m.status === "ACTIVE")
      .map((m) => ({ userId: m.id, name: m.name, tokens: tokens[m.id] ?? 0 }));
    byPerson.push({ userId: null, name: "Agents", tokens: 240_500 });
    const iso = (ms: number) => new Date(ms).toISOString().replace(/\.\d{3}Z$/, "Z");
    return json(200, { periodStart: iso(start), periodEnd: iso(end), byPerson });
  },
  account: (ctx) => json(200, accountOf(ctx)),
  accountPatch: (ctx) => {
    accountOf(ctx);
    patch(ctx.world.accounts.get(ctx.session.userId)!, ctx.input.body);
    return json(200, accountOf(ctx));
  },
  integrations: (ctx) => {
    const at = (hours: number) => new Date(ctx.world.now() - hours * 3_600_000).toISOString().replace(/\.\d{3}Z$/, "Z");
    const row = (key: string, name: string, status: string, account: string | null, lastSyncAt: string | null, available = true) => ({ key, name, status, account, lastSyncAt, webPath: `/settings/integrations/${key}`, available });
    return json(
      200,
      itemList([
        row("clio", "Clio", "CONNECTED", "ashdown-pryce", at(3)),
        row("filevine", "Filevine", "NOT_CONNECTED", null, null),
        row("mycase", "MyCase", "NOT_CONNECTED", null, null, false),
        row("practicepanther", "PracticePanther", "NOT_CONNECTED", null, null),
        row("smokeball", "Smokeball", "NEEDS_ATTENTION", "ashdown@smokeball", at(72)),
        row("mail", "Mail", "CONNECTED", ctx.world.seed.users.find((u) => u.id === ctx.session.userId)?.email ?? null, at(1)),
      ]),
    );
  },
};
