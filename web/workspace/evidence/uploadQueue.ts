// The window's upload queue: files going into the service, onto the firm
// drive, or from the firm drive into the service, two at a time. Progress
// comes from the shell's "upload" events, matched by the item's id; the queue
// lives in this window's memory only.
//
// A window that closes takes its queue with it. A transfer already handed to
// the shell runs to its end there (the service then holds the new item, which
// every window shows at its next read of the list); a queued item that never
// started is dropped, and nothing of it reaches the service.

import { errorMessage, invoke, isAppError, listen, matterPath, noteApiWrite, notifyIfUnfocused, type UploadProgress } from "../../bridge";
import { createStore, queryClient } from "../../shell";
import { copyToCaseFolder, registerInCaseFolder, screenedDuplicate, type AddResult, type EvidenceFields, type Registration } from "../caseFolder";

export type UploadMode = "upload" | "drive" | "upload-later";

/**
 * "unknown": the service may hold the file, but its answer was lost and could not be read back;
 * the user is asked to check again, which reads back first (a firm-drive file) or asks where the
 * upload stands, and sends only what the service does not hold.
 */
export type UploadState = "queued" | "hashing" | "sending" | "waiting" | "finishing" | "done" | "duplicate" | "failed" | "unknown";

export interface UploadItem {
  /** "up-<ms>-<n>"; also the id of the shell's upload job and of its events. */
  id: string;
  mode: UploadMode;
  matterId: string;
  /** The existing firm-drive item, for "upload-later". */
  evidenceId?: string;
  /** Absolute path of the file on this computer. */
  file: string;
  name: string;
  fields: EvidenceFields;
  state: UploadState;
  sent: number;
  total: number;
  /** The new item's code, or the existing one's for a duplicate (absent when the service did not name it). */
  code?: string;
  /** For "drive": the copy made in the case folder, once made; a retry registers that copy, never a second one. */
  registration?: Registration;
  error?: string;
}

export const maxParallelUploads = 2;

export const uploadQueue = createStore<UploadItem[]>([]);

const runningStates = new Set<UploadState>(["hashing", "sending", "waiting", "finishing"]);

export function isUploadRunning(item: UploadItem): boolean {
  return runningStates.has(item.state);
}

/** Queued or running. */
export function isUploadActive(item: UploadItem): boolean {
  return item.state === "queued" || isUploadRunning(item);
}

let created = 0;

function nextId(): string {
  const id = `up-${Date.now()}-${created}`;
  created += 1;
  return id;
}

/** The last component of a path, after the last slash or backslash. */
export function fileName(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

export function patchUpload(id: string, fields: Partial<UploadItem>): void {
  uploadQueue.set((items) => items.map((item) => (item.id === id ? { ...item, ...fields } : item)));
}

function withoutFinished(items: UploadItem[]): UploadItem[] {
  return items.filter((item) => item.state !== "done" && item.state !== "duplicate");
}

export function enqueueUploads(matterId: string, files: readonly string[], fields: EvidenceFields, mode: UploadMode = "upload"): void {
  const added = files.map<UploadItem>((file) => ({
    id: nextId(),
    mode,
    matterId,
    file,
    name: fileName(file),
    fields: { ...fields },
    state: "queued",
    sent: 0,
    total: 0,
  }));
  uploadQueue.set((items) => [...withoutFinished(items), ...added]);
  pumpUploads();
}

/** Uploads a firm-drive item's file into the service; `name` is the item's code. */
/** A firm-drive item already on its way into the service is not queued a second time. */
export function enqueueUploadLater(matterId: string, evidenceId: string, name: string, file: string): void {
  if (uploadQueue.get().some((queued) => queued.mode === "upload-later" && queued.evidenceId === evidenceId && isUploadActive(queued))) return;
  const item: UploadItem = {
    id: nextId(),
    mode: "upload-later",
    matterId,
    evidenceId,
    file,
    name,
    fields: { custodian: "", source: "" },
    state: "queued",
    sent: 0,
    total: 0,
  };
  uploadQueue.set((items) => [...withoutFinished(items), item]);
  pumpUploads();
}

/** Runs a failed item again from the start under the same id. */
export function retryUpload(id: string): void {
  uploadQueue.set((items) => items.map((item) => (item.id === id ? { ...item, state: "queued", error: undefined } : item)));
  pumpUploads();
}

export function clearFinishedUploads(): void {
  uploadQueue.set(withoutFinished);
}

export function pumpUploads(): void {
  const items = uploadQueue.get();
  const free = maxParallelUploads - items.filter(isUploadRunning).length;
  if (free <= 0) return;
  for (const item of items.filter((candidate) => candidate.state === "queued").slice(0, free)) void runUpload(item);
}

function answerOf(reply: unknown): AddResult {
  const value = (reply ?? {}) as { id?: unknown; code?: unknown; duplicateOf?: unknown };
  const code = typeof value.code === "string" && value.code !== "" ? value.code : null;
  if (typeof value.duplicateOf === "string" && value.duplicateOf !== "") return { code, duplicateOf: value.duplicateOf };
  // The shell answers a duplicate with {code, duplicateOf} alone; a new item always carries its
  // id. A duplicate of an item the user may not see has neither an id nor a code.
  if (typeof value.id !== "string") return { code, duplicateOf: screenedDuplicate };
  return { code, duplicateOf: null };
}

function nullWhenEmpty(text: string): string | null {
  return text === "" ? null : text;
}

export async function sendUpload(item: UploadItem): Promise<AddResult> {
  listenUploadProgress();
  const fields = { custodian: nullWhenEmpty(item.fields.custodian), source: nullWhenEmpty(item.fields.source) };
  return answerOf(await invoke("api_upload", { id: item.id, matterId: item.matterId, file: item.file, fields }));
}

export async function sendLaterUpload(item: UploadItem): Promise<AddResult> {
  listenUploadProgress();
  const fields = { custodian: null, source: null };
  return answerOf(await invoke("api_upload", { id: item.id, matterId: item.matterId, file: item.file, fields }));
}

/** Copies the file once, then registers the copy; a registration tried before is looked for before it is sent again. */
async function registerCopy(item: UploadItem): Promise<AddResult> {
  const earlier = uploadQueue.get().find((entry) => entry.id === item.id)?.registration;
  if (earlier) return registerInCaseFolder(item.matterId, earlier, true);
  const registration = await copyToCaseFolder(item.matterId, item.file, item.fields);
  patchUpload(item.id, { registration });
  return registerInCaseFolder(item.matterId, registration);
}

function runMode(item: UploadItem): Promise<AddResult> {
  switch (item.mode) {
    case "drive":
      return registerCopy(item);
    case "upload-later":
      return sendLaterUpload(item);
    case "upload":
      return sendUpload(item);
  }
}

export function addedCountText(count: number): string {
  return count === 1 ? "1 file added to evidence" : `${count} files added to evidence`;
}

/** Whether a failed transfer is known not to have added the file, or may have. */
export function uploadFailureState(failure: unknown): "failed" | "unknown" {
  // The upload engine asked where the upload stands, or a registration's list was read back, and neither could tell.
  // A lost reply read back as not held is a failure like any other.
  if (isAppError(failure) && failure.code === "upload_unknown") return "unknown";
  return "failed";
}

export async function runUpload(item: UploadItem): Promise<void> {
  patchUpload(item.id, { state: "hashing", error: undefined });
  try {
    const result = await runMode(item);
    patchUpload(item.id, { state: result.duplicateOf ? "duplicate" : "done", code: result.code ?? undefined });
    void queryClient.invalidateQueries({ queryKey: ["evidence", item.matterId] });
    void queryClient.invalidateQueries({ queryKey: ["matter", item.matterId] });
    // The upload went through its own command; the other views of the case and its other windows learn of it here.
    if (item.mode !== "drive") noteApiWrite({ method: "POST", path: matterPath(item.matterId, "/evidence"), at: Date.now() });
    const items = uploadQueue.get();
    if (!items.some(isUploadActive)) {
      const done = items.filter((entry) => entry.state === "done").length;
      void notifyIfUnfocused("Uploads finished", addedCountText(done), "upload");
    }
  } catch (failure) {
    patchUpload(item.id, { state: uploadFailureState(failure), error: errorMessage(failure, "Upload failed.") });
  }
  pumpUploads();
}

let listening = false;

/** Follows the shell's progress events; installed once per window, on the first upload. */
export function listenUploadProgress(): void {
  if (listening) return;
  listening = true;
  listen("upload", (event: UploadProgress) => {
    if (event == null || typeof event.id !== "string") return;
    const item = uploadQueue.get().find((entry) => entry.id === event.id);
    // Other windows' uploads, and an event that comes after the command has answered.
    if (!item || !isUploadRunning(item)) return;
    patchUpload(item.id, {
      state: event.stage === "done" ? "finishing" : event.stage,
      sent: typeof event.sent === "number" ? event.sent : item.sent,
      total: typeof event.total === "number" ? event.total : item.total,
    });
  });
}

/** For tests: forgets the queue and the listener, as a new window would. */
export function resetUploadsForTest(): void {
  uploadQueue.set([]);
  listening = false;
  created = 0;
}
