// Settings around the matters: a matter's file settings, the firm's details
// and people, ethical screens, the firm's AI usage, the signed-in user's
// account, and the connections to outside services.

import { Confidentiality, DesktopRole, itemList, UserRole } from "./common";
import {
  boolean,
  enumeration,
  integer,
  isoDateTime,
  list,
  nullable,
  object,
  optional,
  optionalNullable,
  partial,
  strict,
  text,
  trimmed,
  type Infer,
  type Input,
} from "./schema";

export const FileLocationDefault = enumeration(["FIRM_DRIVE", "TAMBERON", "ASK"], { fallback: "ASK" });
export type FileLocationDefault = Infer<typeof FileLocationDefault>;

/** When a case-folder file's SHA-256 is checked: every time it opens, or once a day. */
export const FingerprintCheck = enumeration(["OPEN", "DAILY"]);
export type FingerprintCheck = Infer<typeof FingerprintCheck>;

export const MfaRequirement = enumeration(["OFF", "COUNSEL", "TEAM"]);
export type MfaRequirement = Infer<typeof MfaRequirement>;

export const MemberStatus = enumeration(["ACTIVE", "INVITED"]);
export type MemberStatus = Infer<typeof MemberStatus>;

export const IntegrationKey = enumeration(["clio", "filevine", "mycase", "practicepanther", "smokeball", "mail"]);
export type IntegrationKey = Infer<typeof IntegrationKey>;

export const IntegrationStatus = enumeration(["CONNECTED", "NOT_CONNECTED", "NEEDS_ATTENTION"], { fallback: "NOT_CONNECTED" });
export type IntegrationStatus = Infer<typeof IntegrationStatus>;

export const FilesSettings = object({
  /** Files of the matter may be kept in a case folder on the firm's drive. */
  allowFirmDrive: boolean(),
  /** Where added evidence goes. */
  defaultFileLocation: FileLocationDefault,
  /** Where new composer documents go. */
  composerDraftLocation: FileLocationDefault,
  /** A firm-drive file's text may go to the assistant with one question, unstored. */
  aiOnLocalFiles: boolean(),
  fingerprintCheck: FingerprintCheck,
  /** How the firm names the share that holds its case folders. */
  shareLabel: nullable(text()),
});
export type FilesSettings = Infer<typeof FilesSettings>;

export const FilesSettingsPatch = strict({
  allowFirmDrive: optional(boolean()),
  defaultFileLocation: optional(FileLocationDefault),
  composerDraftLocation: optional(FileLocationDefault),
  aiOnLocalFiles: optional(boolean()),
  fingerprintCheck: optional(FingerprintCheck),
  shareLabel: optionalNullable(text({ max: 120 })),
});
export type FilesSettingsPatch = Input<typeof FilesSettingsPatch>;

export const Firm = object({
  id: text(),
  name: text(),
  address: nullable(text()),
  phone: nullable(text()),
  mfaRequired: MfaRequirement,
  createdAt: isoDateTime(),
});
export type Firm = Infer<typeof Firm>;

export const FirmPatch = strict({
  name: optional(trimmed(1, 200)),
  address: optionalNullable(text({ max: 400 })),
  phone: optionalNullable(text({ max: 40 })),
  /** The firm's last update as the caller read it. */
  ifUpdatedAt: optional(text()),
});
export type FirmPatch = Input<typeof FirmPatch>;

export const FirmMember = object({
  id: text(),
  name: text(),
  email: text(),
  role: UserRole,
  status: MemberStatus,
  mfaEnabled: boolean(),
  lastActiveAt: nullable(isoDateTime()),
});
export type FirmMember = Infer<typeof FirmMember>;

export const FirmMemberList = itemList(FirmMember);
export type FirmMemberList = Infer<typeof FirmMemberList>;

/**
 * Before the at sign: groups of letters, digits, _ ' + - joined by single
 * dots, not ending in an apostrophe; after it: labels of letters, digits and
 * "-" (not starting with "-"), each followed by a dot, then two letters or more.
 */
export const emailPattern = /^[A-Za-z0-9_'+-]+(\.[A-Za-z0-9_'+-]+)*(?<!')@([A-Za-z0-9][A-Za-z0-9-]*\.)+[A-Za-z]{2,}$/;

export const MemberInvite = strict({
  name: trimmed(1, 120),
  email: text({ trim: true, lower: true, pattern: emailPattern, message: "Enter a valid email address." }),
  role: DesktopRole,
});
export type MemberInvite = Input<typeof MemberInvite>;

export const MemberRoleUpdate = strict({ role: DesktopRole });
export type MemberRoleUpdate = Input<typeof MemberRoleUpdate>;

export const Screen = object({
  id: text(),
  userId: text(),
  userName: text(),
  /** The screened document. */
  evidenceId: nullable(text()),
  documentCode: nullable(text()),
  documentTitle: nullable(text()),
  /** A screen from every document of that level. */
  confidentiality: nullable(Confidentiality),
  reason: text(),
  setBy: nullable(text()),
  setOn: isoDateTime(),
});
export type Screen = Infer<typeof Screen>;

export const ScreenList = itemList(Screen);
export type ScreenList = Infer<typeof ScreenList>;

export const ScreenCreate = strict({
  userId: text({ min: 1 }),
  evidenceId: optionalNullable(text({ min: 1 })),
  confidentiality: optionalNullable(Confidentiality),
  reason: trimmed(1, 1000),
});
export type ScreenCreate = Input<typeof ScreenCreate>;

export const AiUsage = object({
  periodStart: isoDateTime(),
  periodEnd: isoDateTime(),
  byPerson: list(object({ userId: nullable(text()), name: text(), tokens: integer() })),
});
export type AiUsage = Infer<typeof AiUsage>;

export const Account = object({
  id: text(),
  name: text(),
  email: text(),
  barNumber: nullable(text()),
  phone: nullable(text()),
  mfaEnabled: boolean(),
  recoveryCodesLeft: integer(),
  firm: nullable(object({ id: text(), name: text(), address: nullable(text()), phone: nullable(text()) })),
});
export type Account = Infer<typeof Account>;

export const AccountPatch = partial(strict({ barNumber: nullable(text({ max: 60 })), phone: nullable(text({ max: 40 })) }));
export type AccountPatch = Input<typeof AccountPatch>;

export const Integration = object({
  key: IntegrationKey,
  name: text(),
  status: IntegrationStatus,
  /** The connected account. */
  account: nullable(text()),
  lastSyncAt: nullable(isoDateTime()),
  /** The page of the web service where the connection is made or managed. */
  webPath: text(),
  available: boolean(),
});
export type Integration = Infer<typeof Integration>;

export const IntegrationList = itemList(Integration);
export type IntegrationList = Infer<typeof IntegrationList>;
