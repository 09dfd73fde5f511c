// The new-case window's and the read-in's calls to the web service: the firms
// the user may open cases in, a pleading's caption, creating the matter (and
// telling the other windows), uploading the pleading, following the server's
// reading of it, and applying the counsel's picks. Failures pass through as
// the error values the bridge gave; the views word them.

import { apiSend, emit, invoke, listen, matterPath, type AppError } from "../../bridge";
import { read } from "../../model";
import { MatterSummary } from "../../model/matters";
import { firmsQuery, queryClient } from "../../shell";
import { CaptionReading, type FirmChoice, type IngestionApplyMode, type IngestionPicks, type MatterCreate } from "../../model/newMatter";

/** The case details the caption check and the hand-entry form start from. */
export interface CaseFields {
  name: string;
  court: string;
  caseNumber: string;
  judge: string;
  /** Several parties are separated by semicolons. */
  plaintiffs: string;
  defendants: string;
  juryDemand: boolean;
}

export const emptyCaseFields: Readonly<CaseFields> = Object.freeze({
  name: "",
  court: "",
  caseNumber: "",
  judge: "",
  plaintiffs: "",
  defendants: "",
  juryDemand: false,
});

// Uploads and readings of one page share this counter, so two transfers
// started in the same millisecond never share an id.
let transferCounter = 0;

function transferId(prefix: "nc" | "read"): string {
  return `${prefix}-${Date.now()}-${transferCounter++}`;
}

/** The firm choices, through the window's cache under ["firms"] that the launcher shares. */
export function listFirms(): Promise<FirmChoice[]> {
  return queryClient.fetchQuery(firmsQuery);
}

export async function readCaption(firmId: string, path: string): Promise<CaptionReading> {
  const reply = await invoke("api_multipart", { path: `/api/v1/firms/${encodeURIComponent(firmId)}/caption`, file: path, field: "file" });
  return read(CaptionReading, reply);
}

/** Tells every window that lists cases to read them again; a failure to tell them changes nothing here. */
export async function announceMattersChanged(): Promise<void> {
  try {
    await emit("matters-changed");
  } catch {
    // The matter exists either way; the lists catch up on their next read.
  }
}

export async function createMatter(firm: { id: string }, body: MatterCreate): Promise<MatterSummary> {
  const reply = await apiSend("POST", `/api/v1/firms/${encodeURIComponent(firm.id)}/matters`, body);
  await announceMattersChanged();
  return read(MatterSummary, reply);
}

export interface UploadedPleading {
  id: string;
  code: string | null;
}

const unnamedPleading: Readonly<AppError> = Object.freeze({ status: 0, code: "bad_response", message: "The pleading was saved but not named." });

// The service found the same file among the case's evidence, in a copy this
// user may not see: nothing was saved, and there is no evidence to read.
const hiddenDuplicate: Readonly<AppError> = Object.freeze({
  status: 409,
  code: "duplicate",
  message: "This file is already in the case’s evidence, in a copy you can’t open.",
});

function uploadedPleading(reply: unknown): UploadedPleading {
  const value = (typeof reply === "object" && reply !== null ? reply : {}) as { id?: unknown; code?: unknown; duplicateOf?: unknown };
  const code = typeof value.code === "string" && value.code !== "" ? value.code : null;
  if (typeof value.duplicateOf === "string" && value.duplicateOf !== "") return { id: value.duplicateOf, code };
  if ("duplicateOf" in value && typeof value.id !== "string") throw { ...hiddenDuplicate };
  if (typeof value.id === "string" && value.id !== "") return { id: value.id, code };
  throw { ...unnamedPleading };
}

/** Uploads the pleading as evidence of the matter; a file already there gives the existing evidence. */
export async function uploadPleading(
  matterId: string,
  path: string,
  onProgress: (sent: number, total: number) => void,
): Promise<UploadedPleading> {
  const id = transferId("nc");
  const stop = listen("upload", (progress) => {
    if (progress.id === id) onProgress(progress.sent, progress.total);
  });
  try {
    return uploadedPleading(await invoke("api_upload", { id, matterId, file: path, fields: { custodian: null, source: null } }));
  } finally {
    stop();
  }
}

export const readingStartFailure = "The reading could not start.";

// The shell sends "end" before it answers the command; should an answer come
// without it, the reading still finishes once this grace has passed.
const endGraceMs = 1000;

/**
 * Follows the server's reading of the evidence: every event but "end" goes to
 * `onEvent`; resolves when the stream is over. A failure reaches `onEvent` as
 * one "error" event, never more, and never as a rejection.
 */
export function streamReading(
  matterId: string,
  evidenceId: string,
  mode: IngestionApplyMode,
  onEvent: (event: string, data: unknown) => void,
): Promise<void> {
  const id = transferId("read");
  const path = matterPath(matterId, `/evidence/${encodeURIComponent(evidenceId)}/read`) + (mode === "review" ? "?mode=review" : "");
  return new Promise<void>((resolve) => {
    let errorPassed = false;
    let over = false;
    let grace: ReturnType<typeof setTimeout> | undefined;
    const finish = () => {
      if (over) return;
      over = true;
      clearTimeout(grace);
      stop();
      resolve();
    };
    const stop = listen("stream", (message) => {
      if (message.id !== id || over) return;
      if (message.event === "end") return finish();
      if (message.event === "error") {
        if (errorPassed) return;
        errorPassed = true;
      }
      onEvent(message.event, message.data);
    });
    invoke("api_stream", { id, path, body: {} }).then(
      () => {
        if (!over) grace = setTimeout(finish, endGraceMs);
      },
      (failure: unknown) => {
        if (over) return;
        if (!errorPassed) {
          errorPassed = true;
          const message = typeof failure === "object" && failure !== null ? (failure as { message?: unknown }).message : failure;
          onEvent("error", { error: typeof message === "string" && message.trim() !== "" ? message : readingStartFailure });
        }
        finish();
      },
    );
  });
}

export async function applyIngestion(matterId: string, ingestionId: string, picks: IngestionPicks): Promise<void> {
  await apiSend("POST", matterPath(matterId, `/ingestions/${encodeURIComponent(ingestionId)}/apply`), { picks });
}

export { openNewCaseWindow } from "../../bridge";
