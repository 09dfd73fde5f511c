// The people area's rules that need no service: its icon, menu and the
// counts it shows.

import { Building2, Landmark, User } from "lucide-react";
import type { AreaContext } from "../../../shell";
import type { MenuItem } from "../../../shell/kit";
import type { PersonRow, PersonView } from "../mappers";
import { canEditPeople } from "../parts";
import { askAboutWitness, askAiShortcut, copyNamesItem } from "../witnesses/witnessMenus";

export function personIcon(person: Pick<PersonRow, "category" | "kind">) {
  if (person.category === "COURT") return <Landmark className="i" aria-hidden />;
  if (person.kind === "ENTITY") return <Building2 className="i" aria-hidden />;
  return <User className="i" aria-hidden />;
}

/** People whose identity still needs work. */
export function toResolveCount(rows: readonly PersonRow[]): number {
  return rows.filter((row) => row.identity === "POSSIBLE_DUPLICATE" || row.identity === "INITIALS_ONLY").length;
}

export function mayResolve(person: Pick<PersonRow, "identity">): boolean {
  return person.identity !== null && person.identity !== "RESOLVED";
}

/** Other people of the same kind that have a record of their own, in list order. */
export function mergeCandidates(person: PersonRow, rows: readonly PersonRow[]): PersonRow[] {
  return rows.filter((row) => row.id !== person.id && !row.partyOnly && row.kind === person.kind);
}

/** The documents a person is mentioned in, or the evidence count when none are listed. */
export function mentionCount(person: Pick<PersonView, "mentionedIn" | "evidence">): number {
  return person.mentionedIn.length > 0 ? person.mentionedIn.length : person.evidence;
}

export interface PeopleMenuHandlers {
  openWitness(row: PersonRow): void;
  edit(id: string): void;
  resolve(id: string): void;
  merge(id: string): void;
}

type Ctx = Pick<AreaContext, "can" | "readOnly" | "askAi">;

export function peopleListMenu(ctx: Ctx, rows: readonly PersonRow[], handlers: PeopleMenuHandlers): MenuItem[] {
  if (rows.length === 0) return [];
  const items: MenuItem[] = [];
  if (rows.length === 1) {
    const [row] = rows;
    if (row.witnessId) items.push({ label: "Open Witness Profile", onSelect: () => handlers.openWitness(row) });
    if (!row.partyOnly && canEditPeople(ctx)) {
      items.push({ label: "Edit Details…", onSelect: () => handlers.edit(row.id) });
      if (mayResolve(row)) items.push({ label: "Mark Resolved…", onSelect: () => handlers.resolve(row.id) });
      items.push({ label: "Merge Into…", onSelect: () => handlers.merge(row.id) });
    }
    if (row.witnessId && ctx.can("assistant.panel")) {
      const witnessId = row.witnessId;
      items.push({ label: "Ask AI About This", shortcut: askAiShortcut, onSelect: () => askAboutWitness(ctx, { id: witnessId, fullName: row.fullName }) });
    }
    if (items.length > 0) items.push("sep");
  }
  items.push(copyNamesItem(rows));
  return items;
}
