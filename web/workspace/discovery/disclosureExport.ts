// Saving the disclosures as a CSV file where the user chooses.

import { saveTextFile } from "../../bridge";
import { showToast } from "../../shell";
import { disclosureCsv } from "./disclosures";
import { discoveryLiveReader } from "./reader";
import { discoveryFileStem } from "./shared";

export const exportFailedSentence = "Couldn’t export the disclosures.";

/** Reads the disclosure afresh and saves its CSV; a cancelled dialog shows nothing, any failure one sentence. */
export async function exportDisclosure(matterId: string, id: string): Promise<void> {
  try {
    const disclosure = await discoveryLiveReader.disclosure(matterId, id);
    const saved = await saveTextFile(disclosureCsv(disclosure), `${discoveryFileStem(disclosure.title)}.csv`, "csv");
    if (saved !== null) showToast(`Exported ${disclosure.title}`);
  } catch {
    showToast(exportFailedSentence, { tone: "error" });
  }
}
