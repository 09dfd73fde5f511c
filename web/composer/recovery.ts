// Copies of a paper's unsent text, kept on this computer until the service
// has it. Each save writes one before it sends and removes it once the save
// went through, so whatever a save, a close, a sign-out or the idle lock
// could not send is still here the next time the paper opens. They live in
// the web view's local storage, in the program's own data folder (never in
// the case folder), keyed by server, user, matter and paper; a copy is only
// ever offered to the same user of the same server and matter, and only when
// its text still matches the digest stored with it.

import { readSetting, writeSetting } from "../bridge";
import { readStoredDocument, type ComposerDoc } from "./document";
import { sha256Hex } from "./drafts";
import { documentText } from "./window/copy";

/** Whose paper a copy belongs to. */
export interface RecoveryOwner {
  server: string;
  userId: string;
  matterId: string;
  documentId: string;
}

export interface RecoveredText {
  content: ComposerDoc;
  /** When the text was kept, ISO 8601. */
  keptAt: string;
}

export type RecoveryRead = { kind: "none" } | { kind: "kept"; copy: RecoveredText } | { kind: "refused"; message: string };

export const recoveryRefused = "The copy of this paper kept on this computer is damaged, so it wasn’t loaded.";

interface StoredCopy extends RecoveryOwner {
  keptAt: string;
  text: string;
  sha256: string;
}

// A copy is stored as its owner, time and digest in JSON, a line break, then
// the paper's JSON text as it is: the text of a long paper is not escaped
// into a second JSON text every second of typing. Copies kept before are
// one JSON text with the paper's text inside; JSON never holds a raw line
// break, so the two can't be mistaken.
function storedValue(head: Omit<StoredCopy, "text">, text: string): string {
  return `${JSON.stringify(head)}\n${text}`;
}

function parsedValue(raw: string): unknown {
  const cut = raw.indexOf("\n");
  if (cut < 0) return JSON.parse(raw);
  const head: unknown = JSON.parse(raw.slice(0, cut));
  return typeof head === "object" && head !== null ? { ...head, text: raw.slice(cut + 1) } : head;
}

const prefix = "quorva.recovery.";

export function recoveryKey(owner: RecoveryOwner): string {
  return prefix + [owner.server, owner.userId, owner.matterId, owner.documentId].map(encodeURIComponent).join("|");
}

/** A copy can't be told apart from another user's or paper's without all four. */
function complete(owner: RecoveryOwner): boolean {
  return owner.server !== "" && owner.userId !== "" && owner.matterId !== "" && owner.documentId !== "";
}

/** Keeps `content` as the paper's unsent text; false when this computer would not keep it (storage full). */
export async function keepRecoveryCopy(owner: RecoveryOwner, content: ComposerDoc, now: Date = new Date()): Promise<boolean> {
  if (!complete(owner)) return false;
  const text = documentText(content);
  const value = storedValue({ ...owner, keptAt: now.toISOString(), sha256: await sha256Hex(text) }, text);
  const key = recoveryKey(owner);
  writeSetting(key, value);
  return readSetting(key) === value;
}

export function dropRecoveryCopy(owner: RecoveryOwner): void {
  if (complete(owner)) writeSetting(recoveryKey(owner), null);
}

function sameOwner(stored: Partial<StoredCopy>, owner: RecoveryOwner): boolean {
  return stored.server === owner.server && stored.userId === owner.userId && stored.matterId === owner.matterId && stored.documentId === owner.documentId;
}

/**
 * The paper's kept text. A copy whose owner fields are not this user's paper
 * is never offered (it is left alone); one that fails its digest or is not a
 * document is refused, with the message to show, and removed.
 */
export async function readRecoveryCopy(owner: RecoveryOwner): Promise<RecoveryRead> {
  if (!complete(owner)) return { kind: "none" };
  const raw = readSetting(recoveryKey(owner));
  if (raw === null) return { kind: "none" };
  const refuse = (): RecoveryRead => {
    dropRecoveryCopy(owner);
    return { kind: "refused", message: recoveryRefused };
  };
  let stored: Partial<StoredCopy>;
  try {
    stored = parsedValue(raw) as Partial<StoredCopy>;
  } catch {
    return refuse();
  }
  if (typeof stored !== "object" || stored === null) return refuse();
  if (!sameOwner(stored, owner)) return { kind: "none" };
  if (typeof stored.text !== "string" || typeof stored.keptAt !== "string" || typeof stored.sha256 !== "string") return refuse();
  if ((await sha256Hex(stored.text)) !== stored.sha256) return refuse();
  try {
    return { kind: "kept", copy: { content: readStoredDocument(JSON.parse(stored.text)), keptAt: stored.keptAt } };
  } catch {
    return refuse();
  }
}
