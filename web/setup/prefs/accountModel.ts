// The Account pane's rules without the page: what a field saves, what a save
// changes and how to take it back, the signature block's lines, and the
// order and words of the device list.

import type { AccountPatch } from "../../model/firm";
import type { AccountReading, DeviceReading } from "./calls";
import { changedFields, fieldValue } from "./fieldChange";

export { fieldValue };

export interface SignatureFields {
  barNumber: string;
  phone: string;
}

/** The changed fields and the account's values of the same fields, or null when nothing changed. */
export function signatureChange(account: AccountReading, fields: SignatureFields): { change: AccountPatch; inverse: AccountPatch } | null {
  return changedFields(account, { barNumber: fieldValue(fields.barNumber), phone: fieldValue(fields.phone) }, ["barNumber", "phone"]);
}

/** What the composer puts under the user's signature, one line each, empty lines left out. */
export function signatureLines(account: AccountReading, barNumber: string | null, phone: string | null): string[] {
  const firm = account.firm;
  const telephone = phone ?? firm?.phone ?? null;
  const lines = [
    `/s/ ${account.name}`,
    barNumber ? `${account.name}, #${barNumber}` : account.name,
    firm?.name ?? "",
    ...(firm?.address ?? "").split(/\r?\n/),
    telephone ? `Telephone: ${telephone}` : "",
    account.email,
  ];
  return lines.filter((line) => line.trim() !== "");
}

/** The current device first, then the latest used. */
export function orderDevices(devices: readonly DeviceReading[]): DeviceReading[] {
  return [...devices].sort((a, b) => {
    if (a.current !== b.current) return a.current ? -1 : 1;
    return a.lastUsedAt < b.lastUsedAt ? 1 : a.lastUsedAt > b.lastUsedAt ? -1 : 0;
  });
}

export function platformLabel(platform: string): string {
  return platform === "mac" ? "Mac" : platform === "windows" ? "Windows" : "Desktop";
}

/**
 * What a device card names as its platform. The service files every desktop
 * sign-in under one platform word, whatever the system, so this computer is
 * named by the system it runs, and the others by the service's word.
 */
export function devicePlatformLabel(device: { platform: string; current: boolean }, here: string): string {
  return device.current ? here : platformLabel(device.platform);
}

export function signOutOthersTitle(count: number): string {
  return `Sign out ${count} other ${count === 1 ? "device" : "devices"}?`;
}
