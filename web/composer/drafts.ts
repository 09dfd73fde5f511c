// Firm-drive drafts: a document kept on the firm drive holds its text as a
// JSON file in the matter's case folder; the web service is told its
// fingerprint and word count, never the text. Paths, the page's memory of
// which documents are drafts, reading and writing the files, the digest.

import { isDesktop, type AppError } from "../bridge";
import { storedDocumentLimit } from "./document";
import { getCaseFolder, readDriveFile, writeDriveFile } from "../workspace/caseFolder";

/** "Composer/<id>.json", relative to the case folder. */
export function draftPath(documentId: string): string {
  return `Composer/${documentId}.json`;
}

/** "Composer/<id>/versions/<version id>.json". */
export function draftVersionPath(documentId: string, versionId: string): string {
  return `Composer/${documentId}/versions/${versionId}.json`;
}

// For the life of the page: a document listed here is a firm-drive document.
const rememberedDrafts = new Map<string, string>();

export function rememberDraftPath(documentId: string, path: string): void {
  rememberedDrafts.set(documentId, path);
}

export function rememberedDraftPath(documentId: string): string | null {
  return rememberedDrafts.get(documentId) ?? null;
}

/** For tests: a fresh page forgets every draft path. */
export function forgetDraftPaths(): void {
  rememberedDrafts.clear();
}

/** The page runs in the desktop shell and this computer keeps a folder for the matter. */
export function hasCaseFolder(matterId: string): boolean {
  return isDesktop() && getCaseFolder(matterId) !== null;
}

function unreadableDraft(path: string): AppError {
  return { status: 0, code: "bad_document", message: `The draft ${path} isn’t a document this program can read.` };
}

/** The draft's JSON; null when the file is missing or empty; a file that does not parse fails. */
export async function readDraftFile(matterId: string, path: string): Promise<unknown> {
  const text = await readDriveFile(matterId, path);
  if (text === null || text.trim() === "") return null;
  if (text.length > storedDocumentLimit) throw { status: 0, code: "bad_document", message: `The draft ${path} is too large to open.` } satisfies AppError;
  try {
    return JSON.parse(text) as unknown;
  } catch {
    throw unreadableDraft(path);
  }
}

/** Writes compact UTF-8 JSON and answers the SHA-256 of that very text. */
export async function writeDraftFile(matterId: string, path: string, content: unknown): Promise<string> {
  const text = JSON.stringify(content);
  const [digest] = await Promise.all([sha256Hex(text), writeDriveFile(matterId, path, text)]);
  return digest;
}

/** SHA-256 of the text's UTF-8 bytes, 64 lower-case hexadecimal digits. */
export async function sha256Hex(text: string): Promise<string> {
  const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(text));
  let hex = "";
  for (const byte of new Uint8Array(digest)) hex += byte.toString(16).padStart(2, "0");
  return hex;
}
