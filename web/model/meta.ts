// Service metadata, the token calls of sign-in, refresh and sign-out, the
// signed-in user and the devices signed in to the user's account.

import { boolean, enumeration, integer, isoDateTime, list, nullable, object, optional, refine, text, type Infer, type Input } from "./schema";

export const Meta = object({
  apiVersion: integer(),
  /** Dot-separated numbers; the launcher requires an update below it. */
  minDesktopVersion: text(),
});
export type Meta = Infer<typeof Meta>;

export const TokenRequest = object({
  code: text({ min: 16, max: 200 }),
  codeVerifier: text({
    min: 43,
    max: 128,
    pattern: /^[A-Za-z0-9._~-]*$/,
    message: "codeVerifier may hold only letters, digits and . _ ~ -",
  }),
  redirectUri: text({ max: 200 }),
  clientId: optional(text({ max: 100 })),
  clientSecret: optional(text({ max: 200 })),
});
export type TokenRequest = Input<typeof TokenRequest>;

export const TokenReply = object({
  tokenType: text(),
  accessToken: text(),
  accessTokenExpiresAt: isoDateTime(),
  /** Seconds until the access token expires. */
  expiresIn: integer(),
  refreshToken: text(),
  refreshTokenExpiresAt: isoDateTime(),
  deviceSessionId: text(),
});
export type TokenReply = Infer<typeof TokenReply>;

export const RefreshRequest = object({
  refreshToken: text({ min: 16, max: 200 }),
  clientId: optional(text({ max: 100 })),
  clientSecret: optional(text({ max: 200 })),
});
export type RefreshRequest = Input<typeof RefreshRequest>;

export const RevokeRequest = refine(
  object({
    token: optional(text({ min: 16, max: 200 })),
    refreshToken: optional(text({ min: 16, max: 200 })),
  }),
  (body) => body.token !== undefined || body.refreshToken !== undefined,
  "Send the token to revoke.",
);
export type RevokeRequest = Input<typeof RevokeRequest>;

export const Platform = enumeration(["mac", "windows", "ios", "android"]);
export type Platform = Infer<typeof Platform>;

export const Device = object({
  id: text(),
  deviceName: text(),
  platform: Platform,
  createdAt: isoDateTime(),
  lastUsedAt: isoDateTime(),
  ip: nullable(text()),
  /** True for the device that asks. */
  current: boolean(),
});
export type Device = Infer<typeof Device>;

export const DeviceList = object({ devices: list(Device) });
export type DeviceList = Infer<typeof DeviceList>;

/** The number of device sessions ended. */
export const RevokedCount = object({ revoked: integer() });
export type RevokedCount = Infer<typeof RevokedCount>;

export const Me = object({
  id: text(),
  email: text(),
  name: text(),
  mfaEnabled: boolean(),
  device: object({ id: text(), deviceName: text(), platform: text() }),
});
export type Me = Infer<typeof Me>;
