// Who may do what with time: own entries with "time.record", everyone's with
// "time.manage", never on a read-only case, and nothing before the signed-in
// user is known.

import type { AreaContext } from "../../shell";
import type { TimeEntry } from "./data";

type Entry = Pick<TimeEntry, "userId" | "status" | "unsaved">;

export interface TimePermissions {
  record: boolean;
  manage: boolean;
  edit(entry: Entry): boolean;
  approve(entry: Entry): boolean;
  unapprove(entry: Entry): boolean;
  remove(entry: Entry): boolean;
}

export function timePermissions(ctx: Pick<AreaContext, "can" | "readOnly">, myUserId: string | null): TimePermissions {
  const known = myUserId !== null;
  const record = known && ctx.can("time.record") && !ctx.readOnly;
  const manage = known && ctx.can("time.manage") && !ctx.readOnly;
  const mayAct = (entry: Entry) => (entry.userId === myUserId ? record : manage);
  return {
    record,
    manage,
    edit: (entry) => mayAct(entry) && entry.status === "DRAFT",
    approve: (entry) => mayAct(entry) && entry.status === "DRAFT",
    unapprove: (entry) => mayAct(entry) && entry.status === "APPROVED",
    remove: (entry) => record && entry.userId === myUserId && entry.status === "DRAFT" && !entry.unsaved,
  };
}
