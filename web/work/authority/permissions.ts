// Who may do what in the authority area. Folders and saved items need
// "authority.read", propositions and links "fact.edit", both only while the
// case is open; asking the assistant needs its panel and "ai.query", read-only
// or not.

import type { AreaContext } from "../../shell";

export interface AuthorityAccess {
  folders: boolean;
  propositions: boolean;
  ai: boolean;
}

export function authorityAccess(ctx: Pick<AreaContext, "can" | "readOnly">): AuthorityAccess {
  return {
    folders: ctx.can("authority.read") && !ctx.readOnly,
    propositions: ctx.can("fact.edit") && !ctx.readOnly,
    ai: ctx.can("assistant.panel") && ctx.can("ai.query"),
  };
}
