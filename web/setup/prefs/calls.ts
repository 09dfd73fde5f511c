// The web service's settings that the panes read and write: the account, the
// signed-in devices, a case's firm with its people and ethical walls, the
// firm's AI use and the connections. Replies are read with the data model's
// parts, but a device's platform, a person's role and status, a wall's level
// and an integration's key and status as the service sent them: an unknown
// value must stay unknown so that it is labelled and drawn as "anything else"
// rather than as the enumeration's first value.

import { queryOptions } from "@tanstack/react-query";
import { apiGet, apiSend, backend, matterPath } from "../../bridge";
import { boolean, extend, isoDateTime, itemList, list, nullable, object, pick, read, text, type Infer } from "../../model";
import { readReply } from "../../shell";
import { AiUsage, Firm, FirmMember, Integration, Screen, type AccountPatch, type FirmPatch, type MemberInvite, type ScreenCreate } from "../../model/firm";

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

const FirmDetailsReading = pick(Firm, ["id", "name", "address", "phone"]);
export type FirmDetailsReading = Infer<typeof FirmDetailsReading>;

const FirmPersonReading = extend(pick(FirmMember, ["id", "name", "email", "lastActiveAt"]), { role: text(), status: text() });
export type FirmPersonReading = Infer<typeof FirmPersonReading>;

const ScreenReading = extend(Screen, { confidentiality: nullable(text()) });
export type ScreenReading = Infer<typeof ScreenReading>;

const EvidenceChoice = object({ id: text(), code: text(), title: text() });
export type EvidenceChoice = Infer<typeof EvidenceChoice>;

export type AiUsageReading = Infer<typeof AiUsage>;

const IntegrationReading = extend(Integration, { key: text(), status: text() });
export type IntegrationReading = Infer<typeof IntegrationReading>;

/** How the panes read what the service answers. */
export const firmDecoders = {
  account: (reply: unknown): AccountReading => read(AccountReading, reply),
  devices: (reply: unknown): DeviceReading[] => readReply(DeviceListReading, reply).devices,
  firm: (reply: unknown): FirmDetailsReading => read(FirmDetailsReading, reply),
  person: (reply: unknown): FirmPersonReading => read(FirmPersonReading, reply),
  people: (reply: unknown): FirmPersonReading[] => readReply(itemList(FirmPersonReading), reply).items,
  screen: (reply: unknown): ScreenReading => read(ScreenReading, reply),
  screens: (reply: unknown): ScreenReading[] => readReply(itemList(ScreenReading), reply).items,
  aiUsage: (reply: unknown): AiUsageReading => read(AiUsage, reply),
  integrations: (reply: unknown): IntegrationReading[] => readReply(itemList(IntegrationReading), reply).items,
};

const firmPath = (matterId: string, suffix = "") => matterPath(matterId, `/firm${suffix}`);
const personPath = (matterId: string, personId: string) => firmPath(matterId, `/people/${encodeURIComponent(personId)}`);

/** What the panes change on the service; each resolves with what the service kept. */
export const firmWrites = {
  saveAccount: async (patch: AccountPatch): Promise<AccountReading> => firmDecoders.account(await apiSend("PATCH", "/api/v1/account", patch)),
  signOutDevice: async (deviceId: string): Promise<void> => {
    await apiSend("DELETE", `/api/v1/devices/${encodeURIComponent(deviceId)}`, null);
  },
  signOutOtherDevices: async (): Promise<void> => {
    await apiSend("DELETE", "/api/v1/devices", null);
  },
  saveFirm: async (matterId: string, change: FirmPatch): Promise<FirmDetailsReading> => firmDecoders.firm(await apiSend("PATCH", firmPath(matterId), change)),
  invitePerson: async (matterId: string, invite: MemberInvite): Promise<FirmPersonReading> =>
    firmDecoders.person(await apiSend("POST", firmPath(matterId, "/people"), invite)),
  changeRole: async (matterId: string, personId: string, role: string): Promise<FirmPersonReading> =>
    firmDecoders.person(await apiSend("PATCH", personPath(matterId, personId), { role })),
  deactivatePerson: async (matterId: string, personId: string): Promise<void> => {
    await apiSend("DELETE", personPath(matterId, personId), null);
  },
  addScreen: async (matterId: string, screen: ScreenCreate): Promise<ScreenReading> => firmDecoders.screen(await apiSend("POST", matterPath(matterId, "/screens"), screen)),
  liftScreen: async (matterId: string, screenId: string): Promise<void> => {
    await apiSend("DELETE", matterPath(matterId, `/screens/${encodeURIComponent(screenId)}`), null);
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

export const firmKey = ["firm"] as const;

export function firmDetailsQuery(matterId: string) {
  return queryOptions({
    queryKey: ["firm", "details", matterId],
    queryFn: async () => firmDecoders.firm(await apiGet(firmPath(matterId))),
  });
}

export function firmPeopleQuery(matterId: string) {
  return queryOptions({
    queryKey: ["firm", "people", matterId],
    queryFn: async () => firmDecoders.people(await apiGet(firmPath(matterId, "/people"))),
  });
}

export function screensQuery(matterId: string) {
  return queryOptions({
    queryKey: ["firm", "screens", matterId],
    queryFn: async () => firmDecoders.screens(await apiGet(matterPath(matterId, "/screens"))),
  });
}

/** Every evidence item of the case, by code, for choosing the document a wall keeps someone from. */
export function screenDocsQuery(matterId: string) {
  return queryOptions({
    queryKey: ["firm", "screen-docs", matterId],
    queryFn: async () => (await backend().evidence(matterId)).items.map((row) => read(EvidenceChoice, row)),
  });
}

export function aiUsageQuery(matterId: string) {
  return queryOptions({
    queryKey: ["firm", "ai-usage", matterId],
    queryFn: async () => firmDecoders.aiUsage(await apiGet(firmPath(matterId, "/ai-usage"))),
  });
}

export const integrationsKey = ["integrations"] as const;

export const integrationsQuery = queryOptions({
  queryKey: integrationsKey,
  queryFn: async () => firmDecoders.integrations(await apiGet("/api/v1/integrations")),
});
