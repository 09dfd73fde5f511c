// Everything the service knows, held in memory and rebuilt from the demo case on every reset.
// Uploaded bytes live in files of the service's own data folder.

import { createHash, randomBytes } from "node:crypto";
import { demoCase, demoUserId, type DemoCase, type DemoEvidence, type DemoMatter } from "./demo.ts";
import { mimeTypes, pageCountOf, renderContent } from "./files.ts";
import { roleCapabilities } from "./demo.ts";
import type { AccountRecord, CaseData, FirmDetailRecord, FirmMemberRecord } from "./records.ts";
import { emptyCaseData, seedCases, seedFirms } from "./seed.ts";
import { applyVolume, type VolumeOptions } from "./volume.ts";

export interface Settings {
  accessTokenSeconds: number;
  refreshTokenSeconds: number;
  // How /desktop/authorize answers: show the sign-in page, or go straight back to the loopback
  // callback as if the person had approved or declined.
  authorize: "page" | "approve" | "deny";
  // Whom the browser sign-in signs in (a user id of the demo case).
  signInAs: string;
  apiVersion: number;
  minDesktopVersion: string;
  // Pause between the blocks of a server-sent stream.
  streamDelayMs: number;
}

export const defaultSettings: Settings = {
  accessTokenSeconds: 3600,
  refreshTokenSeconds: 30 * 24 * 3600,
  authorize: "page",
  signInAs: demoUserId,
  apiVersion: 1,
  minDesktopVersion: "0.1.0",
  streamDelayMs: 150,
};

export interface DeviceSession {
  id: string;
  userId: string;
  deviceName: string;
  platform: string;
  createdAt: number;
  lastUsedAt: number;
  ip: string | null;
  revoked: boolean;
}

export interface IssuedToken {
  token: string;
  sessionId: string;
  expiresAt: number;
  // A refresh token is good for one refresh; the reply carries its successor.
  used: boolean;
}

export interface AuthCode {
  code: string;
  userId: string;
  clientId: string;
  redirectUri: string;
  challenge: string;
  deviceName: string;
  platform: string;
  expiresAt: number;
  used: boolean;
}

// An authorize request waiting for the person's answer on the sign-in page.
export interface PendingSignIn {
  id: string;
  clientId: string;
  redirectUri: string;
  challenge: string;
  state: string;
  deviceName: string;
  platform: string;
  expiresAt: number;
}

export interface EvidenceRecord extends Omit<DemoEvidence, "content" | "lines"> {
  mimeType: string;
  byteSize: number;
  sha256: string;
  pageCount: number | null;
  location: "TAMBERON" | "FIRM_DRIVE";
  path: string | null;
  uploadedBy: string | null;
  // The fields a patch or a flag may change beyond the demo's own.
  version: string;
  dateReceived: string | null;
  dateNote: string | null;
  notes: string | null;
  significanceNote: string | null;
  flagged: { by: string | null; at: string } | null;
  authenticationNote: string | null;
  // False once a firm-drive copy was reported not to match the fingerprint.
  integrityOk: boolean | null;
  // Demo files are held in memory; uploaded ones stay in the data folder.
  bytes?: Buffer;
  file?: string;
}

export interface UploadResult {
  id: string;
  code: string;
  title: string;
  duplicateOf: null;
  reReadAs: string | null;
}

export interface Upload {
  id: string;
  matterId: string;
  userId: string;
  filename: string;
  size: number;
  sha256: string;
  mimeType: string;
  lastModified: string | null;
  received: number;
  file: string;
  result: UploadResult | null;
}

export function sha256Hex(bytes: Buffer | string): string {
  return createHash("sha256").update(bytes).digest("hex");
}

export function randomText(bytes: number): string {
  return randomBytes(bytes).toString("base64url");
}

export function isoAt(ms: number): string {
  return new Date(ms).toISOString();
}

// Events as [name, data]; a text data is sent as it stands, anything else as JSON.
// How the next pleading reading goes instead of the built one: these events as they are, or the
// built events ending in an "error" event or in nothing (the stream ends without "done").
export interface ReadingScript {
  events?: [string, unknown][];
  intervalMs?: number;
  ending?: "error" | "none";
  error?: string;
}

export interface AssistantScript {
  events: [string, unknown][];
  intervalMs: number;
  repeat?: number;
}

// What a restart keeps (everything but the constructor's options and clock).
export interface WorldState {
  settings: Settings;
  seed: DemoCase;
  sessions: Map<string, DeviceSession>;
  accessTokens: Map<string, IssuedToken>;
  refreshTokens: Map<string, IssuedToken>;
  codes: Map<string, AuthCode>;
  pending: Map<string, PendingSignIn>;
  evidence: EvidenceRecord[];
  cases: Map<string, CaseData>;
  firmDetails: Map<string, FirmDetailRecord>;
  firmMembers: FirmMemberRecord[];
  accounts: Map<string, AccountRecord>;
  uploads: Map<string, Upload>;
  unauthorizedLeft: number;
  assistantScript: AssistantScript | null;
  readingScript: ReadingScript | null;
  streamWrites: { event: string; at: number }[];
  reportRows: number;
  counter: number;
}

export class World {
  settings: Settings = { ...defaultSettings };
  seed: DemoCase = demoCase();
  sessions = new Map<string, DeviceSession>();
  accessTokens = new Map<string, IssuedToken>();
  refreshTokens = new Map<string, IssuedToken>();
  codes = new Map<string, AuthCode>();
  pending = new Map<string, PendingSignIn>();
  evidence: EvidenceRecord[] = [];
  // Each matter's case data beyond its evidence, by matter id.
  cases = new Map<string, CaseData>();
  firmDetails = new Map<string, FirmDetailRecord>();
  firmMembers: FirmMemberRecord[] = [];
  accounts = new Map<string, AccountRecord>();
  uploads = new Map<string, Upload>();
  // Requests to /api/v1/ behind the token check still to be answered 401 regardless of the token.
  unauthorizedLeft = 0;
  // A stream the next question to the assistant is answered with, and when the last stream
  // wrote each of its blocks.
  assistantScript: AssistantScript | null = null;
  readingScript: ReadingScript | null = null;
  streamWrites: { event: string; at: number }[] = [];
  // Generated rows the chronology report carries on top of the case's own.
  reportRows = 0;
  private counter = 0;
  // Bumped by every change the world may undergo (a write of the API, a control call, a reset),
  // so that a read built from it can be kept until the next one.
  private revision = 0;
  private kept = new Map<string, { revision: number; value: unknown }>();

  constructor(
    readonly dataDir: string,
    readonly now: () => number,
    readonly startSettings: Partial<Settings> = {},
    // Generated records added at every reset (a large case for benchmarks).
    readonly startVolume: VolumeOptions | null = null,
  ) {
    this.reset();
  }

  reset(): void {
    this.changed();
    this.settings = { ...defaultSettings, ...this.startSettings };
    this.seed = demoCase();
    this.sessions.clear();
    this.accessTokens.clear();
    this.refreshTokens.clear();
    this.codes.clear();
    this.pending.clear();
    this.uploads.clear();
    this.unauthorizedLeft = 0;
    this.assistantScript = null;
    this.readingScript = null;
    this.streamWrites = [];
    this.reportRows = 0;
    this.counter = 0;
    for (const device of this.seed.devices) {
      this.sessions.set(device.id, {
        id: device.id,
        userId: device.userId,
        deviceName: device.deviceName,
        platform: device.platform,
        createdAt: Date.parse(device.createdAt),
        lastUsedAt: Date.parse(device.lastUsedAt),
        ip: device.ip,
        revoked: false,
      });
    }
    this.evidence = this.seed.evidence.map(({ content, lines, firmDrivePath, ...rest }) => {
      const bytes = renderContent(content, lines, rest.id, rest.dateCreated);
      return {
        ...rest,
        mimeType: mimeTypes[content],
        byteSize: bytes.length,
        sha256: sha256Hex(bytes),
        pageCount: pageCountOf(content, lines),
        location: firmDrivePath === undefined ? "TAMBERON" : "FIRM_DRIVE",
        path: firmDrivePath ?? null,
        uploadedBy: "Priya Raman",
        version: "1",
        dateReceived: null,
        dateNote: null,
        notes: null,
        significanceNote: null,
        flagged: null,
        authenticationNote: null,
        integrityOk: true,
        // A firm-drive file lives in the case folder, never in the service.
        ...(firmDrivePath === undefined ? { bytes } : {}),
      };
    });
    this.cases = seedCases(this);
    const firms = seedFirms(this);
    this.firmDetails = firms.details;
    this.firmMembers = firms.members;
    this.accounts = firms.accounts;
    if (this.startVolume) applyVolume(this, this.startVolume);
  }

  state(): WorldState {
    const { settings, seed, sessions, accessTokens, refreshTokens, codes, pending, evidence, cases, firmDetails, firmMembers, accounts, uploads } = this;
    const { unauthorizedLeft, assistantScript, readingScript, streamWrites, reportRows, counter } = this;
    return { settings, seed, sessions, accessTokens, refreshTokens, codes, pending, evidence, cases, firmDetails, firmMembers, accounts, uploads, unauthorizedLeft, assistantScript, readingScript, streamWrites, reportRows, counter };
  }

  restore(state: WorldState): void {
    Object.assign(this, state);
    this.changed();
  }

  // Marks the world as changed: what `keptUntilChanged` holds is built again.
  changed(): void {
    this.revision += 1;
    this.kept.clear();
  }

  // What `make` builds, kept under the key until the world next changes: a large matter's
  // graph of 16 MB takes seconds to build, serialize and check, and reads of it repeat.
  keptUntilChanged<T>(key: string, make: () => T): T {
    const held = this.kept.get(key);
    if (held && held.revision === this.revision) return held.value as T;
    const value = make();
    this.kept.set(key, { revision: this.revision, value });
    return value;
  }

  // The case data of a matter (an empty file for a matter that has none yet).
  caseData(matterId: string): CaseData {
    let data = this.cases.get(matterId);
    if (!data) {
      data = emptyCaseData();
      this.cases.set(matterId, data);
    }
    return data;
  }

  // Now as the contract writes date-times: seconds and "Z", no fraction.
  stamp(): string {
    return isoAt(this.now()).replace(/\.\d{3}Z$/, "Z");
  }

  userName(userId: string): string {
    return this.seed.users.find((u) => u.id === userId)?.name ?? userId;
  }

  nextId(prefix: string): string {
    this.counter += 1;
    return `${prefix}_${String(this.counter).padStart(6, "0")}`;
  }

  matter(id: string): DemoMatter | undefined {
    return this.seed.matters.find((m) => m.id === id);
  }

  // The matter as one user sees it: undefined when the user is not on it.
  matterFor(userId: string, id: string): DemoMatter | undefined {
    const matter = this.matter(id);
    return matter && Object.hasOwn(matter.members, userId) ? matter : undefined;
  }

  capabilities(matter: DemoMatter, userId: string): string[] {
    return roleCapabilities[matter.members[userId]] ?? [];
  }

  nextEvidenceCode(matter: DemoMatter): string {
    const prefix = `${matter.evidencePrefix}-`;
    const highest = this.evidence
      .filter((e) => e.matterId === matter.id && e.code.startsWith(prefix))
      .map((e) => Number(e.code.slice(prefix.length)) || 0)
      .reduce((a, b) => Math.max(a, b), 0);
    return `${prefix}${String(highest + 1).padStart(4, "0")}`;
  }
}
