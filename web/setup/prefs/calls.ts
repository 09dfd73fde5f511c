// The web service's settings that the panes read and write: the account, the
// signed-in devices. Replies are read with the data model's parts, but the
// device's platform as the service sent it: an unknown one must stay unknown
// so that it is labelled and drawn as "anything else".

import { queryOptions } from "@tanstack/react-query";
import { apiGet, apiSend } from "../../bridge";
import { boolean, isoDateTime, list, nullable, object, read, text, type Infer } from "../../model";
import type { AccountPatch } from "../../model/firm";

const AccountReading = object({
  id: text(),
  name: text(),
  email: text(),
  barNumber: nullable(text()),
  phone: nullable(text()),
  firm: nullable(object({ id: text(), name: text(), address: nullable(text()), phone: nullable(text()) })),
});
export type AccountReading = Infer<typeof AccountReading>;

const DeviceReading = object({
  id: text(),
  deviceName: text(),
  platform: text(),
  createdAt: isoDateTime(),
  lastUsedAt: isoDateTime(),
  ip: nullable(text()),
  current: boolean(),
});
export type DeviceReading = Infer<typeof DeviceReading>;

const DeviceListReading = object({ devices: list(DeviceReading) });

/** How the panes read what the service answers. */
export const firmDecoders = {
  account: (reply: unknown): AccountReading => read(AccountReading, reply),
  devices: (reply: unknown): DeviceReading[] => read(DeviceListReading, reply).devices,
};

/** What the panes change on the service; each resolves with what the service kept. */
export const firmWrites = {
  saveAccount: async (patch: AccountPatch): Promise<AccountReading> => firmDecoders.account(await apiSend("PATCH", "/api/v1/account", patch)),
  signOutDevice: async (deviceId: string): Promise<void> => {
    await apiSend("DELETE", `/api/v1/devices/${encodeURIComponent(deviceId)}`, null);
  },
  signOutOtherDevices: async (): Promise<void> => {
    await apiSend("DELETE", "/api/v1/devices", null);
  },
};

export const accountKey = ["settings", "account"] as const;
export const devicesKey = ["settings", "devices"] as const;

export const accountQuery = queryOptions({
  queryKey: accountKey,
  queryFn: async () => firmDecoders.account(await apiGet("/api/v1/account")),
});

export const devicesQuery = queryOptions({
  queryKey: devicesKey,
  queryFn: async () => firmDecoders.devices(await apiGet("/api/v1/devices")),
});
