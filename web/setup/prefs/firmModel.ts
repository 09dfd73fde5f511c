// The Firm pane's rules without the page: role and level labels, which roles
// may be changed here, the invitation's address check, what an edit of the
// firm's details changes and how to take it back, and what a new ethical wall
// sends.

import { emptyValue, roleLabels } from "../../shell";
import type { FirmPatch, ScreenCreate } from "../../model/firm";
import { changedFields, fieldValue } from "./fieldChange";
import type { FirmDetailsReading, ScreenReading } from "./calls";

/** The roles a person may be given from the desktop, in the order the selects offer them. */
export const desktopRoles = Object.keys(roleLabels);

const otherRoleLabels: Readonly<Record<string, string>> = { EXPERT: "Expert", CLIENT: "Client", WITNESS: "Witness" };

/** A role's label; a role this program doesn't know shows as the service named it. */
export function roleLabel(role: string): string {
  return roleLabels[role] ?? otherRoleLabels[role] ?? role;
}

export function isChangeableRole(role: string): boolean {
  return desktopRoles.includes(role);
}

export const confidentialityLabels: Readonly<Record<string, string>> = {
  CONFIDENTIAL: "Confidential",
  HIGHLY_CONFIDENTIAL: "Highly confidential",
  AEO: "Attorneys’ eyes only",
};

export function confidentialityLabel(level: string | null): string {
  return (level !== null && confidentialityLabels[level]) || emptyValue;
}

/** A run without blanks or "@", "@", such a run, a dot, such a run. */
export function isInvitableEmail(typed: string): boolean {
  return /^[^\s@]+@[^\s@]+\.[^\s@]+$/.test(typed.trim());
}

export interface FirmFields {
  name: string;
  address: string;
  phone: string;
}

export function firmChange(details: FirmDetailsReading, fields: FirmFields): { change: FirmPatch; inverse: FirmPatch } | null {
  const typed = { name: fields.name.trim(), address: fieldValue(fields.address), phone: fieldValue(fields.phone) };
  return changedFields(details, typed, ["name", "address", "phone"]) as { change: FirmPatch; inverse: FirmPatch } | null;
}

export function changedRoleLabel(name: string, role: string): string {
  return `Made ${name} ${roleLabel(role).toLowerCase()} on this case`;
}

export type ScreenKind = "document" | "level";

export interface ScreenFields {
  userId: string;
  kind: ScreenKind;
  evidenceId: string;
  level: string;
  reason: string;
}

/** What a wall sends, or null while a person, the reason or the document (or level) is missing. */
export function screenBody(fields: ScreenFields): ScreenCreate | null {
  const reason = fields.reason.trim();
  if (fields.userId === "" || reason === "") return null;
  if (fields.kind === "document") return fields.evidenceId === "" ? null : { userId: fields.userId, evidenceId: fields.evidenceId, reason };
  return fields.level === "" ? null : { userId: fields.userId, confidentiality: fields.level as ScreenCreate["confidentiality"], reason };
}

/** What a wall keeps its person from: the document's code and title, else the level's label. */
export function screenedFrom(screen: ScreenReading): string {
  if (screen.documentCode) return `${screen.documentCode} ${screen.documentTitle ?? ""}`;
  return confidentialityLabel(screen.confidentiality);
}
