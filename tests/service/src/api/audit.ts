// Every change accepted on a matter goes into its audit log, named after the call that made it
// ("factPatch" is recorded as "fact.patch"), with the body as the new value when it is small.

import type { Context } from "../route.ts";

const largestValue = 2000;

export function recordChange(ctx: Context, name: string): void {
  const matterId = ctx.params.matterId;
  const data = matterId ? ctx.world.cases.get(matterId) : undefined;
  if (!data) return;
  const words = name.replace(/([A-Z])/g, " $1").toLowerCase().split(" ");
  const ids = Object.entries(ctx.params).filter(([key]) => key !== "matterId");
  const body = ctx.input.body;
  const text = body === undefined ? "" : JSON.stringify(body);
  data.audit.push({
    id: ctx.world.nextId("aud"),
    at: ctx.world.stamp(),
    actorId: ctx.session.userId,
    actorLabel: ctx.world.userName(ctx.session.userId),
    action: words.join("."),
    entityType: words[0],
    entityId: ids.at(-1)?.[1] ?? null,
    entityLabel: null,
    channel: "desktop",
    ip: ctx.ip,
    previousValue: null,
    newValue: text !== "" && text.length <= largestValue ? body : null,
  });
}
