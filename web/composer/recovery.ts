// Copies of a paper's unsent text, kept on this computer until the service
// has it. Each save writes one before it sends and removes it once the save
// went through, so whatever a save, a close, a sign-out or the idle lock
// could not send is still here the next time the paper opens. They live in
// the web view's local storage, in the program's own data folder (never in
// the case folder), keyed by server, user, matter and paper; a copy is only
// ever offered to the same user of the same server and matter, and only when
// its text still matches the digests stored with it.
//
// A copy is kept every second of typing, so a long paper is kept in parts:
// runs of its top-level blocks, each stored under a key made from its digest,
// and a head naming the parts in order with the owner and the time. A keep
// writes only the parts the head does not name yet, then the head, then
// removes the parts no longer named. Since a part's key says what it holds,
// a named part is never written over: a keep stopped at any step leaves the
// head before it whole, or the new one whole, and a part missing or not
// matching its digest makes the whole copy refused, never a mix offered.

import { readSetting, writeSetting } from "../bridge";
import { readStoredDocument, type ComposerDoc, type DocNode } from "./document";
import { sha256Hex } from "./drafts";
import { blockText } from "./window/copy";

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

/** Where copies are kept: the web view's local storage, or a stand-in in tests. */
export interface RecoveryStore {
  get(key: string): string | null;
  /** False when the storage would not take the value. */
  set(key: string, value: string): boolean;
  remove(key: string): void;
  /** Every stored key that starts with `prefix`. */
  keys(prefix: string): string[];
}

export const localRecoveryStore: RecoveryStore = {
  get: readSetting,
  set(key, value) {
    writeSetting(key, value);
    return readSetting(key) === value;
  },
  remove: (key) => writeSetting(key, null),
  keys(prefix) {
    const found: string[] = [];
    try {
      const storage = window.localStorage;
      for (let index = 0; index < storage.length; index += 1) {
        const key = storage.key(index);
        if (key !== null && key.startsWith(prefix)) found.push(key);
      }
    } catch {
      // Storage that can't be read holds nothing we could remove.
    }
    return found;
  },
};

const prefix = "quorva.recovery.";

/** The key of a copy's head; its parts' keys start with it and a "#", which no encoded owner holds. */
export function recoveryKey(owner: RecoveryOwner): string {
  return prefix + [owner.server, owner.userId, owner.matterId, owner.documentId].map(encodeURIComponent).join("|");
}

const partKey = (head: string, digest: string) => `${head}#${digest}`;
const partPrefix = (head: string) => `${head}#`;

/** Removes every part stored under the head key `key`, named or not. */
function removeParts(store: RecoveryStore, key: string): void {
  for (const part of store.keys(partPrefix(key))) store.remove(part);
}

/** A copy can't be told apart from another user's or paper's without all four. */
function complete(owner: RecoveryOwner): boolean {
  return owner.server !== "" && owner.userId !== "" && owner.matterId !== "" && owner.documentId !== "";
}

// A 64-bit digest of the text (two 32-bit multiplicative hashes mixed into
// each other), 16 hexadecimal digits. It is there to find a part damaged or
// cut short, not to stand up to anyone who can write the storage anyway,
// and costs little enough to run over every changed block each second.
export function textDigest(text: string): string {
  let h1 = 0xdeadbeef;
  let h2 = 0x41c6ce57;
  for (let index = 0; index < text.length; index += 1) {
    const code = text.charCodeAt(index);
    h1 = Math.imul(h1 ^ code, 2654435761);
    h2 = Math.imul(h2 ^ code, 1597334677);
  }
  h1 = Math.imul(h1 ^ (h1 >>> 16), 2246822507);
  h1 ^= Math.imul(h2 ^ (h2 >>> 13), 3266489909);
  h2 = Math.imul(h2 ^ (h2 >>> 16), 2246822507);
  h2 ^= Math.imul(h1 ^ (h1 >>> 13), 3266489909);
  return (h2 >>> 0).toString(16).padStart(8, "0") + (h1 >>> 0).toString(16).padStart(8, "0");
}

const blockDigests = new WeakMap<DocNode, string>();

function blockDigest(block: DocNode): string {
  let digest = blockDigests.get(block);
  if (digest === undefined) {
    digest = textDigest(blockText(block));
    blockDigests.set(block, digest);
  }
  return digest;
}

interface Part {
  digest: string;
  blocks: DocNode[];
}

// A part ends after a block whose digest ends in a multiple of 64 (one block
// in 64), so where parts end depends on the blocks around, not on their
// positions: a block typed in, added or removed changes its own part and at
// most the next. Long runs are cut all the same, so no part grows large. A
// 300-page paper is some fifty parts: few writes for a whole copy, a few
// kilobytes for a keystroke's.
const partBlocks = 256;
const partChars = 65_536;
const endsPart = (digest: string) => parseInt(digest.slice(-2), 16) % 64 === 0;

function partsOf(blocks: readonly DocNode[]): Part[] {
  const parts: Part[] = [];
  let run: DocNode[] = [];
  let digests = "";
  let size = 0;
  const close = () => {
    parts.push({ digest: textDigest(digests), blocks: run });
    run = [];
    digests = "";
    size = 0;
  };
  for (const block of blocks) {
    const digest = blockDigest(block);
    run.push(block);
    digests += digest;
    size += blockText(block).length;
    if (endsPart(digest) || run.length >= partBlocks || size >= partChars) close();
  }
  if (run.length > 0) close();
  return parts;
}

// A part is its blocks' JSON texts, one a line: JSON text never holds a raw
// line break. Its digest is that of its blocks' digests, so a keep works it
// out from what it already knows of each unchanged block.
const partValue = (part: Part) => part.blocks.map(blockText).join("\n");

function readPart(value: string, digest: string): DocNode[] | null {
  const texts = value.split("\n");
  if (textDigest(texts.map(textDigest).join("")) !== digest) return null;
  return texts.map((text) => JSON.parse(text) as DocNode);
}

interface Head extends RecoveryOwner {
  keptAt: string;
  /** The paper's own node without its blocks. */
  paper: Record<string, unknown>;
  parts: string[];
  /** Of the parts' digests in their order. */
  digest: string;
}

const digestShape = /^[0-9a-f]{16}$/;

function isHead(value: unknown): value is Head {
  if (typeof value !== "object" || value === null) return false;
  const head = value as Partial<Head>;
  return (
    typeof head.keptAt === "string" &&
    typeof head.paper === "object" &&
    head.paper !== null &&
    !Array.isArray(head.paper) &&
    Array.isArray(head.parts) &&
    head.parts.every((digest) => typeof digest === "string" && digestShape.test(digest)) &&
    head.digest === textDigest(head.parts.join(""))
  );
}

// What this window last stored for each copy: the head's text and the parts
// it names. When the stored head is not that text (another window, or a
// first keep in this one), it is read again from the storage.
interface Stored {
  head: string;
  parts: Set<string>;
}

const storedCopies = new WeakMap<RecoveryStore, Map<string, Stored>>();
// Bumped by each drop, so a keep that was under way when its copy was dropped writes no head after it.
const drops = new Map<string, number>();

function storedFor(store: RecoveryStore): Map<string, Stored> {
  let copies = storedCopies.get(store);
  if (!copies) {
    copies = new Map();
    storedCopies.set(store, copies);
  }
  return copies;
}

/** What the storage holds under `key` now, its stray parts (a keep stopped before its head) removed. */
function storedNow(store: RecoveryStore, key: string, owner: RecoveryOwner): Stored {
  const known = storedFor(store).get(key);
  const head = store.get(key);
  if (known !== undefined && known.head === head) return known;
  let named = new Set<string>();
  if (head !== null && !head.includes("\n")) {
    try {
      const parsed: unknown = JSON.parse(head);
      if (isHead(parsed) && sameOwner(parsed, owner)) named = new Set(parsed.parts);
    } catch {
      // Not a head of ours: written over by the keep.
    }
  }
  const present = new Set<string>();
  for (const part of store.keys(partPrefix(key))) {
    const digest = part.slice(partPrefix(key).length);
    if (named.has(digest)) present.add(digest);
    else store.remove(part);
  }
  // A named part gone missing is written again.
  const stored = { head: head ?? "", parts: present };
  storedFor(store).set(key, stored);
  return stored;
}

// A keep that has written for this long lets the page draw before it goes on.
const sliceMs = 3;
const nextTask = () => new Promise<void>((resolve) => setTimeout(resolve, 0));

/** Keeps `content` as the paper's unsent text; false when this computer would not keep it (storage full). */
export async function keepRecoveryCopy(
  owner: RecoveryOwner,
  content: ComposerDoc,
  now: Date = new Date(),
  store: RecoveryStore = localRecoveryStore,
): Promise<boolean> {
  if (!complete(owner)) return false;
  const key = recoveryKey(owner);
  const dropsBefore = drops.get(key) ?? 0;
  // Dropped meanwhile: everything typed is on the service.
  const dropped = () => (drops.get(key) ?? 0) !== dropsBefore;
  const { content: blocks, ...paper } = content;
  const parts = partsOf(Array.isArray(blocks) ? blocks : []);
  const written = new Set<string>();
  // Takes back what this keep wrote that no head names.
  const undo = () => {
    for (const digest of written) store.remove(partKey(key, digest));
  };
  const stored = storedNow(store, key, owner);
  let sliceStart = performance.now();
  for (const part of parts) {
    if (stored.parts.has(part.digest) || written.has(part.digest)) continue;
    if (performance.now() - sliceStart > sliceMs) {
      await nextTask();
      sliceStart = performance.now();
      if (dropped()) {
        undo();
        return true;
      }
    }
    if (!store.set(partKey(key, part.digest), partValue(part))) {
      undo();
      return false;
    }
    written.add(part.digest);
  }
  if (dropped()) {
    undo();
    return true;
  }
  const digests = parts.map((part) => part.digest);
  const head: Head = { ...owner, keptAt: now.toISOString(), paper, parts: digests, digest: textDigest(digests.join("")) };
  const headText = JSON.stringify(head);
  if (!store.set(key, headText)) {
    undo();
    return false;
  }
  const named = new Set(head.parts);
  for (const digest of stored.parts) if (!named.has(digest)) store.remove(partKey(key, digest));
  storedFor(store).set(key, { head: headText, parts: named });
  return true;
}

export function dropRecoveryCopy(owner: RecoveryOwner, store: RecoveryStore = localRecoveryStore): void {
  if (!complete(owner)) return;
  const key = recoveryKey(owner);
  drops.set(key, (drops.get(key) ?? 0) + 1);
  // The head first: a drop stopped midway leaves stray parts, never a head naming parts that are gone.
  store.remove(key);
  removeParts(store, key);
  storedFor(store).delete(key);
}

function sameOwner(stored: Partial<RecoveryOwner>, owner: RecoveryOwner): boolean {
  return stored.server === owner.server && stored.userId === owner.userId && stored.matterId === owner.matterId && stored.documentId === owner.documentId;
}

// Copies kept by earlier versions are one value: owner, time and SHA-256 in
// JSON, a line break, then the paper's JSON text; or before that, one JSON
// text with the paper's text inside. They are read as before and replaced by
// parts on the next keep.
interface WholeCopy extends RecoveryOwner {
  keptAt: string;
  text: string;
  sha256: string;
}

function parsedValue(raw: string): unknown {
  const cut = raw.indexOf("\n");
  if (cut < 0) return JSON.parse(raw);
  const head: unknown = JSON.parse(raw.slice(0, cut));
  return typeof head === "object" && head !== null ? { ...head, text: raw.slice(cut + 1) } : head;
}

async function readWhole(stored: Partial<WholeCopy>): Promise<RecoveredText | null> {
  if (typeof stored.text !== "string" || typeof stored.keptAt !== "string" || typeof stored.sha256 !== "string") return null;
  if ((await sha256Hex(stored.text)) !== stored.sha256) return null;
  return { content: readStoredDocument(JSON.parse(stored.text)), keptAt: stored.keptAt };
}

function readParts(head: Head, key: string, store: RecoveryStore): RecoveredText | null {
  const content: DocNode[] = [];
  for (const digest of head.parts) {
    const value = store.get(partKey(key, digest));
    if (value === null) return null;
    const blocks = readPart(value, digest);
    if (blocks === null) return null;
    for (const block of blocks) content.push(block);
  }
  const paper = head.parts.length > 0 ? { ...head.paper, content } : head.paper;
  return { content: readStoredDocument(paper), keptAt: head.keptAt };
}

/**
 * The paper's kept text. A copy whose owner fields are not this user's paper
 * is never offered (it is left alone); one that fails a digest, misses a part
 * or is not a document is refused, with the message to show, and removed.
 */
export async function readRecoveryCopy(owner: RecoveryOwner, store: RecoveryStore = localRecoveryStore): Promise<RecoveryRead> {
  if (!complete(owner)) return { kind: "none" };
  const key = recoveryKey(owner);
  const raw = store.get(key);
  if (raw === null) {
    // Parts of a copy whose drop was cut short.
    removeParts(store, key);
    return { kind: "none" };
  }
  const refuse = (): RecoveryRead => {
    dropRecoveryCopy(owner, store);
    return { kind: "refused", message: recoveryRefused };
  };
  let stored: unknown;
  try {
    stored = parsedValue(raw);
  } catch {
    return refuse();
  }
  if (typeof stored !== "object" || stored === null) return refuse();
  if (!sameOwner(stored as Partial<RecoveryOwner>, owner)) return { kind: "none" };
  try {
    const copy = "text" in stored ? await readWhole(stored as Partial<WholeCopy>) : isHead(stored) ? readParts(stored, key, store) : null;
    return copy === null ? refuse() : { kind: "kept", copy };
  } catch {
    return refuse();
  }
}
