// The text of a firm-drive file the question is about, read on this computer
// and sent with that one question, when the matter allows it.

import { liveClient } from "../../bridge";
import { read } from "../../model";
import { EvidenceDetail } from "../../model/evidence";
import { driveFingerprint, getFilesSettings, readDriveText, textCutNotice } from "../../workspace/caseFolder";
import type { FocusInput, LocalContext } from "./client";

export interface LocalContextResult {
  entries: LocalContext[];
  /** The file is on the firm drive but the matter keeps the assistant off such files. */
  blocked: boolean;
}

export async function askAiLocalContext(matterId: string, focus: FocusInput | null): Promise<LocalContextResult> {
  const none = { entries: [], blocked: false };
  if (!focus?.evidenceId) return none;
  try {
    const item = read(EvidenceDetail, await liveClient.evidenceItem(matterId, focus.evidenceId));
    if (item.location !== "FIRM_DRIVE" || !item.path) return none;
    // Read afresh for each question: an administrator may have just turned it off.
    const settings = await getFilesSettings(matterId);
    if (!settings.aiOnLocalFiles) return { entries: [], blocked: true };
    const [extracted, sha256] = await Promise.all([readDriveText(matterId, item.path), driveFingerprint(matterId, item.path)]);
    if (!extracted.text || !sha256) return none;
    // Said first, so that it survives any later cut of the context.
    const text = extracted.truncated ? `${textCutNotice}\n\n${extracted.text}` : extracted.text;
    return { entries: [{ evidenceId: item.id, sha256, text }], blocked: false };
  } catch {
    return none;
  }
}
