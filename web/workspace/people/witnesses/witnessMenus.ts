// The witnesses list's context menu as a pure function of the context and
// the selected rows, so it is tested without rendering.

import { modKeyLabel } from "../../../bridge";
import type { AreaContext } from "../../../shell";
import type { MenuItem } from "../../../shell/kit";
import { canEditPeople, copyText } from "../parts";

type Ctx = Pick<AreaContext, "can" | "readOnly" | "askAi">;
type Named = { id: string; fullName: string };

export interface WitnessMenuHandlers {
  edit(id: string): void;
  designate(id: string): void;
}

/** "Ctrl+J" here: the shortcut text of Ask AI. */
export const askAiShortcut = `${modKeyLabel}J`;

export function askAboutWitness(ctx: Pick<AreaContext, "askAi">, row: Named): void {
  ctx.askAi(`What does ${row.fullName} know?`, { personId: row.id, label: row.fullName });
}

export function copyNamesItem(rows: readonly Named[]): MenuItem {
  return {
    label: rows.length === 1 ? "Copy Name" : `Copy ${rows.length} Names`,
    onSelect: () => copyText(rows.map((row) => row.fullName).join("\n")),
  };
}

export function witnessListMenu(ctx: Ctx, rows: readonly Named[], handlers: WitnessMenuHandlers): MenuItem[] {
  if (rows.length === 0) return [];
  const items: MenuItem[] = [];
  if (rows.length === 1) {
    const [row] = rows;
    if (canEditPeople(ctx)) items.push({ label: "Edit Profile…", onSelect: () => handlers.edit(row.id) });
    if (ctx.can("witness.designate") && !ctx.readOnly) items.push({ label: "Designate…", onSelect: () => handlers.designate(row.id) });
    if (ctx.can("assistant.panel")) items.push({ label: "Ask AI About This", shortcut: askAiShortcut, onSelect: () => askAboutWitness(ctx, row) });
    if (items.length > 0) items.push("sep");
  }
  items.push(copyNamesItem(rows));
  return items;
}
