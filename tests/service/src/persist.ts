// Keeps the service's state in one file, so that a service killed and started again carries on
// where it was: the case as changed, the sign-ins, the uploads. Each change is written before its
// reply goes out, and a write replaces the file whole (a temporary file in the same folder,
// synced, then renamed over it), so a kill at any moment leaves the old state or the new one.

import { closeSync, fsyncSync, openSync, readFileSync, renameSync, rmSync, writeFileSync } from "node:fs";
import { basename, dirname, join } from "node:path";
import type { World, WorldState } from "./state.ts";

const format = "qj-stand-in-state";
const version = 1;

type Kind = "map" | "list" | "number" | "object" | "object or null";

// What each part of the state must be for a file to be taken.
const shape: Record<keyof WorldState, Kind> = {
  settings: "object",
  seed: "object",
  sessions: "map",
  accessTokens: "map",
  refreshTokens: "map",
  codes: "map",
  pending: "map",
  evidence: "list",
  cases: "map",
  firmDetails: "map",
  firmMembers: "list",
  accounts: "map",
  uploads: "map",
  unauthorizedLeft: "number",
  assistantScript: "object or null",
  readingScript: "object or null",
  streamWrites: "list",
  reportRows: "number",
  counter: "number",
};

export class StateFileError extends Error {}

// JSON has no maps or bytes: they go as {"$map": entries} and {"$bytes": base64}. The state holds
// maps only at its top and bytes only in evidence records (the round trip's test checks it), so
// those are swapped by hand and the rest goes through JSON.stringify as it is, which keeps each
// write cheap. Stored bytes never change, so their text is made once.
const base64s = new WeakMap<Buffer, string>();

function bytesOf(bytes: Buffer): { $bytes: string } {
  let text = base64s.get(bytes);
  if (text === undefined) {
    text = bytes.toString("base64");
    base64s.set(bytes, text);
  }
  return { $bytes: text };
}

function encode(state: Partial<WorldState>): Record<string, unknown> {
  const plain: Record<string, unknown> = { ...state };
  for (const [key, kind] of Object.entries(shape)) {
    const map = state[key as keyof WorldState];
    if (kind === "map" && map instanceof Map) plain[key] = { $map: [...map] };
  }
  plain.evidence = state.evidence?.map((item) => (item.bytes ? { ...item, bytes: bytesOf(item.bytes) } : item));
  return plain;
}

function decode(_key: string, value: unknown): unknown {
  if (value === null || typeof value !== "object" || Array.isArray(value)) return value;
  const keys = Object.keys(value);
  if (keys.length !== 1) return value;
  const record = value as Record<string, unknown>;
  if (keys[0] === "$map" && Array.isArray(record.$map)) return new Map(record.$map as [unknown, unknown][]);
  if (keys[0] === "$bytes" && typeof record.$bytes === "string") return Buffer.from(record.$bytes, "base64");
  return value;
}

function fits(value: unknown, kind: Kind): boolean {
  switch (kind) {
    case "map":
      return value instanceof Map;
    case "list":
      return Array.isArray(value);
    case "number":
      return typeof value === "number" && Number.isFinite(value);
    case "object":
      return typeof value === "object" && value !== null && !Array.isArray(value) && !(value instanceof Map);
    case "object or null":
      return value === null || fits(value, "object");
  }
}

// The state a file holds; a file that is torn, is not a state file or lacks a part is refused
// with the reason, never taken as an empty state.
export function readState(path: string): WorldState | undefined {
  let text: string;
  try {
    text = readFileSync(path, "utf8");
  } catch (error) {
    if ((error as NodeJS.ErrnoException).code === "ENOENT") return undefined;
    throw new StateFileError(`The state file ${path} can't be read: ${(error as Error).message}`);
  }
  const refuse = (why: string) =>
    new StateFileError(`The state file ${path} ${why}. Move it away to start from the demo case.`);
  let parsed: unknown;
  try {
    parsed = JSON.parse(text, decode);
  } catch {
    throw refuse("is torn or isn't JSON");
  }
  const file = parsed as { format?: unknown; version?: unknown; state?: Record<string, unknown> };
  if (typeof parsed !== "object" || parsed === null || file.format !== format) throw refuse("isn't a state file of this service");
  if (file.version !== version) throw refuse(`is of version ${String(file.version)}, not ${version}`);
  const state = file.state;
  if (typeof state !== "object" || state === null) throw refuse("holds no state");
  for (const [key, kind] of Object.entries(shape)) {
    if (!fits(state[key], kind)) throw refuse(`has no valid "${key}"`);
  }
  return state as unknown as WorldState;
}

export class StateFile {
  // What the file holds now but for when and from where each device session was last used, so
  // an answer that changed nothing writes nothing.
  private written: string | undefined;

  constructor(readonly path: string) {}

  // Takes the file's state into the world when there is a file; false when there is none yet.
  load(world: World): boolean {
    const state = readState(this.path);
    if (!state) return false;
    world.restore(state);
    return true;
  }

  save(world: World): void {
    const state = world.state();
    // Every request marks its device session used (when, from where). A request that changed
    // nothing else leaves that mark to be written with the next change, rather than costing a
    // synced write of the whole state per read.
    const { sessions, ...rest } = state;
    const unmarked = [...sessions.values()].map(({ lastUsedAt: _at, ip: _ip, ...session }) => session);
    const comparable = JSON.stringify(encode(rest)) + JSON.stringify(unmarked);
    if (comparable === this.written) return;
    const text = JSON.stringify({ format, version, state: encode(state) });
    const folder = dirname(this.path);
    const temp = join(folder, `.${basename(this.path)}.${process.pid}.tmp`);
    rmSync(temp, { force: true });
    const fd = openSync(temp, "wx", 0o600);
    try {
      writeFileSync(fd, text);
      fsyncSync(fd);
    } finally {
      closeSync(fd);
    }
    renameSync(temp, this.path);
    // The rename itself is kept only once the folder is synced.
    const dir = openSync(folder, "r");
    try {
      fsyncSync(dir);
    } finally {
      closeSync(dir);
    }
    this.written = comparable;
  }
}
