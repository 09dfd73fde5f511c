// Saving a production's privilege log (a CSV file the page makes) and its
// archive (built by the web service, saved straight to disk).

import { isAppError, saveServerFile, saveTextFile } from "../../bridge";
import { showToast } from "../../shell";
import { privilegeBlocker, privilegeLogCsv, productionDownloadPath, type ProductionDetail, type ProductionRow } from "./productions";
import { discoveryFileStem } from "./shared";

export const logFailedSentence = "Couldn’t save the log.";
export const productionFailedSentence = "Couldn’t export the production.";

/**
 * The log goes out as the service holds the set now, never as a view cached it: read afresh, a
 * blocked log is not saved (the blocker is the error); a cancelled dialog shows nothing.
 */
export async function exportPrivilegeLog(readFresh: () => Promise<ProductionDetail>): Promise<void> {
  let set: ProductionDetail;
  try {
    set = await readFresh();
  } catch {
    showToast(logFailedSentence, { tone: "error" });
    return;
  }
  const blocker = privilegeBlocker(set);
  if (blocker !== null) {
    showToast(blocker, { tone: "error" });
    return;
  }
  try {
    const saved = await saveTextFile(privilegeLogCsv(set), `${discoveryFileStem(set.name)} privilege log.csv`, "csv");
    if (saved !== null) showToast(`Exported the ${set.name} privilege log`);
  } catch {
    showToast(logFailedSentence, { tone: "error" });
  }
}

/** `onSaving` is told when the archive starts downloading, after the save dialog. */
export async function exportProduction(matterId: string, set: Pick<ProductionRow, "id" | "name">, onSaving?: () => void): Promise<void> {
  try {
    const saved = await saveServerFile(productionDownloadPath(matterId, set.id), `${discoveryFileStem(set.name)}.zip`, onSaving);
    if (saved !== null) showToast(`Exported ${set.name}`);
  } catch (failure) {
    const message = isAppError(failure) && failure.message.trim() !== "" ? failure.message : productionFailedSentence;
    showToast(message, { tone: "error" });
  }
}
