// The evidence grid's row menu: which entries the user is offered for the
// selected rows, and what each does. The grid adds Open, Open in New Window
// and Quick Look above these.

import { modKeyLabel } from "../../bridge";
import type { EvidenceSummary } from "../../model/evidence";
import type { AreaContext } from "../../shell";
import type { MenuItem } from "../../shell/kit";
import { isPleadingFileType } from "./readIn";

export interface EvidenceMenuActions {
  edit(row: EvidenceSummary): void;
  setPrivilege(rows: EvidenceSummary[], privilege: string): void;
  flag(row: EvidenceSummary): void;
  reveal(row: EvidenceSummary): void;
  uploadLater(row: EvidenceSummary): void;
  readIn(row: EvidenceSummary): void;
  askAi(row: EvidenceSummary): void;
  copy(text: string): void;
}

export function evidenceTitle(row: { code: string; title: string }): string {
  return `${row.code} · ${row.title}`;
}

export function evidenceMenu(ctx: AreaContext, rows: EvidenceSummary[], readInAllowed: boolean, on: EvidenceMenuActions): MenuItem[] {
  const may = (capability: string) => ctx.can(capability) && !ctx.readOnly;
  const one = rows.length === 1 ? rows[0] : null;
  const items: MenuItem[] = [];
  if (may("evidence.edit") && rows.length > 0) {
    items.push({ label: "Edit Details…", disabled: one === null, onSelect: () => one && on.edit(one) });
  }
  if (may("privilege.determine") && rows.length > 0) {
    items.push(
      { label: "Mark Attorney–Client", onSelect: () => on.setPrivilege(rows, "ATTORNEY_CLIENT") },
      { label: "Mark Work Product", onSelect: () => on.setPrivilege(rows, "ATTORNEY_WORK_PRODUCT") },
      { label: "Mark Not Privileged", onSelect: () => on.setPrivilege(rows, "NON_PRIVILEGED") },
    );
  }
  if (one && may("evidence.flag")) items.push({ label: "Flag for Attention", onSelect: () => on.flag(one) });
  if (one?.location === "FIRM_DRIVE") {
    const noPath = !one.path;
    items.push({ label: "Show on Firm Drive", disabled: noPath, onSelect: () => on.reveal(one) });
    if (may("evidence.upload")) items.push({ label: "Upload to Quorva Jyx", disabled: noPath, onSelect: () => on.uploadLater(one) });
  }
  if (one && readInAllowed && may("count.edit") && one.location !== "FIRM_DRIVE" && isPleadingFileType(one.mimeType)) {
    items.push({ label: "Read In as a Pleading…", onSelect: () => on.readIn(one) });
  }
  if (one && ctx.can("assistant.panel")) {
    items.push({ label: "Ask AI About This", shortcut: `${modKeyLabel}J`, onSelect: () => on.askAi(one) });
  }
  items.push("sep", {
    label: rows.length === 1 ? "Copy Code" : `Copy ${rows.length} Codes`,
    onSelect: () => on.copy(rows.map((row) => row.code).join("\n")),
  });
  return items;
}
