// The matter's case folder on the firm's drive, as this computer sees it: the
// folder remembered in local storage, the matter's files settings on the
// service, choosing and allowing a folder, its status, adding a file and
// registering it as evidence, opening a firm-drive file with a fingerprint
// check, and thin wrappers over the shell's case-folder commands.

import { queryOptions } from "@tanstack/react-query";
import {
  apiGet,
  apiSend,
  assetUrl,
  driveKey,
  invoke,
  isAppError,
  isDesktop,
  isLostReply,
  loadDialog,
  matterPath,
  openPreferences as openPreferencesWindow,
  readSetting,
  writeSetting,
  type AppError,
} from "../../bridge";
import { read, withQuery } from "../../model";
import { FilesSettings, type FilesSettingsPatch } from "../../model/firm";
import { EvidenceDetail, EvidencePage, NotifiedCount } from "../../model/evidence";
import { readReply } from "../../shell/replies";
import { createStore } from "../../shell/store";

export const noCaseFolderToAdd = "Choose this case’s folder on the firm drive first.";
export const noCaseFolderToWrite = "This case’s folder isn’t set on this computer.";

/** The local-storage key of the matter's folder on this computer. */
export const caseFolderKey = driveKey;

/** Raised by one every time a case folder is set or cleared; views showing one subscribe. */
export const caseFolderVersion = createStore(0);

/** The matter's folder on this computer, or null (none set, or storage unreadable). */
export function getCaseFolder(matterId: string): string | null {
  const stored = readSetting(caseFolderKey(matterId));
  return stored === null || stored === "" ? null : stored;
}

/** Stores the folder, or removes the entry for null or "", then tells every view. */
export function setCaseFolder(matterId: string, path: string | null): void {
  writeSetting(caseFolderKey(matterId), path === null || path === "" ? null : path);
  caseFolderVersion.set((version) => version + 1);
}

export async function getFilesSettings(matterId: string): Promise<FilesSettings> {
  return read(FilesSettings, await apiGet(matterPath(matterId, "/files-settings")));
}

export async function updateFilesSettings(matterId: string, patch: FilesSettingsPatch): Promise<FilesSettings> {
  return read(FilesSettings, await apiSend("PATCH", matterPath(matterId, "/files-settings"), patch));
}

/** The files settings under the key the upload dialog, the status button, the composer and the preferences share. */
export function filesSettingsQuery(matterId: string) {
  return queryOptions({
    queryKey: ["files-settings", matterId],
    queryFn: () => getFilesSettings(matterId),
  });
}

/** The folder dialog, then `drive_allow`; the caller stores the path. Null when cancelled. */
export async function chooseCaseFolder(): Promise<string | null> {
  const dialog = await loadDialog();
  const chosen = await dialog.open({ directory: true, multiple: false });
  if (typeof chosen !== "string" || chosen === "") return null;
  await invoke<void>("drive_allow", { root: chosen });
  return chosen;
}

export interface DriveStatus {
  online: boolean;
  writable: boolean;
  files: number;
  bytes: number;
}

const unknownDrive: DriveStatus = { online: false, writable: false, files: 0, bytes: 0 };

function hasCode(failure: unknown, code: string): boolean {
  return isAppError(failure) && failure.code === code;
}

/** The folder's status; a folder no longer allowed here reads as all false. */
export async function getDriveStatus(root: string): Promise<DriveStatus> {
  try {
    const status = await invoke<Partial<DriveStatus> | null>("drive_status", { root });
    return {
      online: status?.online === true,
      writable: status?.writable === true,
      files: typeof status?.files === "number" ? status.files : 0,
      bytes: typeof status?.bytes === "number" ? status.bytes : 0,
    };
  } catch (failure) {
    if (hasCode(failure, "not_chosen")) return { ...unknownDrive };
    throw failure;
  }
}

const mimeTypes: Readonly<Record<string, string>> = {
  pdf: "application/pdf",
  png: "image/png",
  jpg: "image/jpeg",
  jpeg: "image/jpeg",
  mp3: "audio/mpeg",
  m4a: "audio/mp4",
  wav: "audio/wav",
  mp4: "video/mp4",
  mov: "video/quicktime",
  eml: "message/rfc822",
  csv: "text/csv",
  txt: "text/plain",
  docx: "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
  xlsx: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
};

export function mimeTypeForFilename(name: string): string {
  const dot = name.lastIndexOf(".");
  if (dot < 0) return "application/octet-stream";
  const extension = name.slice(dot + 1).toLowerCase();
  return Object.hasOwn(mimeTypes, extension) ? mimeTypes[extension] : "application/octet-stream";
}

/** Stands in for the id of an existing item the user may not see. */
export const screenedDuplicate = "screened";

export interface AddResult {
  /** The new item's code, or the existing item's; null when the service did not name it. */
  code: string | null;
  /** The existing item's id (or `screenedDuplicate`) for a file already in evidence, else null. */
  duplicateOf: string | null;
}

export interface EvidenceFields {
  custodian: string;
  source: string;
}

interface AddedFile {
  relativePath: string;
  filename: string;
  size: number;
  sha256: string;
}

function textOrNull(value: unknown): string | null {
  return typeof value === "string" && value !== "" ? value : null;
}

/** The registration of a file copied into the case folder, as it is sent. */
export interface Registration {
  filename: string;
  size: number;
  sha256: string;
  mimeType: string;
  relativePath: string;
  custodian?: string;
  source?: string;
}

/** Said in the upload queue when a registration's reply was lost and what the service holds could not be read. */
export const registrationUnknownSentence = "Couldn’t tell whether the file was added to evidence. Check again to find out.";

/** The failure of a registration whose outcome is not known; the queue shows it as "unknown" with Check again. */
function registrationUnknown(failure: unknown): AppError {
  const status = isAppError(failure) && typeof failure.status === "number" ? failure.status : 0;
  return { status, code: "upload_unknown", message: registrationUnknownSentence };
}

/** Pages of the evidence list read, newest first, when looking for a registered file. */
const registeredPageSize = 200;
const registeredPageCap = 50;

/**
 * The item the service holds for a registration: on the firm drive at the
 * registration's path, with its fingerprint. The copy's path is new to the
 * folder, so an item there with that content is this registration's. The
 * newest items are read first; an answer that can't be read throws, so it is
 * never taken for "not there".
 */
export async function findRegistered(matterId: string, registration: Registration): Promise<{ id: string; code: string } | null> {
  let cursor: string | null = null;
  for (let page = 0; page < registeredPageCap; page++) {
    const query: Record<string, string> = { sort: "uploadedAt", order: "desc", limit: String(registeredPageSize) };
    if (cursor !== null) query.cursor = cursor;
    const reply = readReply(EvidencePage, await apiGet(withQuery(matterPath(matterId, "/evidence"), query)));
    for (const row of reply.items) {
      if (row.location !== "FIRM_DRIVE" || row.path !== registration.relativePath) continue;
      const held = read(EvidenceDetail, await apiGet(matterPath(matterId, `/evidence/${encodeURIComponent(row.id)}`)));
      // A detail without its fingerprint can't tell: never taken for another file.
      if (held.sha256 === "") throw registrationUnknown(null);
      if (held.sha256.toLowerCase() === registration.sha256.toLowerCase()) return { id: row.id, code: row.code };
    }
    cursor = reply.nextCursor;
    if (cursor === null || cursor === "" || reply.items.length === 0) return null;
  }
  // More newer items than are read: what the service holds is not known.
  throw registrationUnknown(null);
}

/** Copies the file into the case folder's "Evidence"; answers the registration to send for the copy. */
export async function copyToCaseFolder(matterId: string, file: string, fields: EvidenceFields): Promise<Registration> {
  const root = getCaseFolder(matterId);
  if (root === null) throw { status: 0, code: "no_folder", message: noCaseFolderToAdd } satisfies AppError;
  const added = await invoke<AddedFile>("drive_add", { root, subfolder: "Evidence", file });
  const body: Registration = {
    filename: added.filename,
    size: added.size,
    sha256: added.sha256,
    mimeType: mimeTypeForFilename(added.filename),
    relativePath: added.relativePath,
  };
  const custodian = fields.custodian.trim();
  const source = fields.source.trim();
  if (custodian !== "") body.custodian = custodian;
  if (source !== "") body.source = source;
  return body;
}

/**
 * Registers a copy in the case folder as evidence. After a lost reply the
 * service's list is read back: the item held is done, none is the failure;
 * a read-back that fails too is "upload_unknown". With `checkFirst` (a retry
 * of a registration that may have been taken) the list is read before sending.
 */
export async function registerInCaseFolder(matterId: string, registration: Registration, checkFirst = false): Promise<AddResult> {
  const lookFor = async (failure: unknown): Promise<AddResult | null> => {
    let held: { code: string } | null;
    try {
      held = await findRegistered(matterId, registration);
    } catch {
      throw registrationUnknown(failure);
    }
    return held === null ? null : { code: held.code, duplicateOf: null };
  };
  if (checkFirst) {
    const held = await lookFor(null);
    if (held !== null) return held;
  }
  try {
    const reply = await apiSend<{ code?: unknown } | null>("POST", matterPath(matterId, "/evidence/register"), registration);
    return { code: textOrNull(reply?.code), duplicateOf: null };
  } catch (failure) {
    if (isLostReply(failure)) {
      const held = await lookFor(failure);
      if (held !== null) return held;
      throw failure;
    }
    if (!hasCode(failure, "duplicate")) throw failure;
    const existing = (failure as AppError).duplicateOf as { id?: unknown; code?: unknown } | null | undefined;
    return { code: textOrNull(existing?.code), duplicateOf: textOrNull(existing?.id) ?? screenedDuplicate };
  }
}

/** Copies the file into the case folder's "Evidence" and registers it as evidence. */
export async function addToCaseFolder(matterId: string, file: string, fields: EvidenceFields): Promise<AddResult> {
  return registerInCaseFolder(matterId, await copyToCaseFolder(matterId, file, fields));
}

export interface DriveOpenState {
  state: "no-folder" | "missing" | "offline" | "changed" | "ok";
  /** For "ok" and "changed": a URL the web view may load for the file. */
  url?: string;
  /** For "changed": the fingerprint found on disk. */
  found?: string;
}

/** What `openDriveFile` needs of an evidence detail. */
export interface DriveEvidence {
  id: string;
  path: string | null;
  sha256: string;
}

/** Checks a firm-drive evidence file against its recorded fingerprint before it is shown. */
export async function openDriveFile(matterId: string, evidence: DriveEvidence): Promise<DriveOpenState> {
  const root = getCaseFolder(matterId);
  if (root === null) return { state: "no-folder" };
  const relativePath = evidence.path ?? "";
  if (relativePath === "") return { state: "missing" };
  if (!(await getDriveStatus(root)).online) return { state: "offline" };
  await invoke<void>("drive_allow", { root });
  let found: string;
  try {
    found = await invoke<string>("drive_fingerprint", { root, relativePath });
  } catch {
    return { state: "missing" };
  }
  const url = assetUrl(await invoke<string>("drive_path", { root, relativePath }));
  // The service takes upper-case hex at registration; the digest is the same either way.
  if (String(found).toLowerCase() !== evidence.sha256.toLowerCase()) {
    apiSend("POST", matterPath(matterId, `/evidence/${encodeURIComponent(evidence.id)}/fingerprint-mismatch`), {
      found,
    }).catch(() => {});
    return { state: "changed", url, found };
  }
  return { state: "ok", url };
}

/** A file's text as the shell extracts it; `truncated` when the file holds more than the shell reads. */
export interface DriveText {
  text: string;
  truncated: boolean;
}

/** Said wherever a text cut at the shell's limit is shown or handed on. */
export const textCutNotice = "Only the first 400,000 bytes of this file's text were read";

/** The file's text ("" for a kind without text, or when no folder is set). */
export async function readDriveText(matterId: string, relativePath: string): Promise<DriveText> {
  const root = getCaseFolder(matterId);
  if (root === null) return { text: "", truncated: false };
  return invoke<DriveText>("drive_text", { root, relativePath, details: true });
}

export async function driveFingerprint(matterId: string, relativePath: string): Promise<string | null> {
  const root = getCaseFolder(matterId);
  if (root === null) return null;
  return invoke<string>("drive_fingerprint", { root, relativePath });
}

export async function drivePath(matterId: string, relativePath: string): Promise<string | null> {
  const root = getCaseFolder(matterId);
  if (root === null) return null;
  return invoke<string>("drive_path", { root, relativePath });
}

/** The file's text; null when the file is absent or no folder is set. */
export async function readDriveFile(matterId: string, relativePath: string): Promise<string | null> {
  const root = getCaseFolder(matterId);
  if (root === null) return null;
  return invoke<string | null>("drive_read", { root, relativePath });
}

export async function writeDriveFile(matterId: string, relativePath: string, text: string): Promise<void> {
  const root = getCaseFolder(matterId);
  if (root === null) throw { status: 0, code: "no_folder", message: noCaseFolderToWrite } satisfies AppError;
  await invoke<void>("drive_write", { root, relativePath, text });
}

export async function revealInCaseFolder(matterId: string, relativePath: string): Promise<void> {
  const root = getCaseFolder(matterId);
  if (root === null) return;
  await invoke<void>("drive_reveal", { root, relativePath });
}

/** Asks the people of the matter to upload a firm-drive file into the service. */
export async function requestUpload(matterId: string, evidenceId: string): Promise<NotifiedCount> {
  const reply = await apiSend("POST", matterPath(matterId, `/evidence/${encodeURIComponent(evidenceId)}/upload-request`), {});
  return read(NotifiedCount, reply);
}

export const hasDesktopBridge = isDesktop;

export function openPreferences(pane: string | null = null, matterId: string | null = null): Promise<void> {
  return openPreferencesWindow(pane, matterId);
}
