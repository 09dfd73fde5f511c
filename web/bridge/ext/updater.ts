// Page-side interface of the updater. Loaded on first use, so it is a chunk of
// its own. The shell checks the feed and the release's signature; the page only
// asks and waits.

import { op } from "../qj";

export interface Update {
  version: string;
  notes: string | null;
  /** Downloads the release found by this check, verifies it and installs it. */
  downloadAndInstall(): Promise<void>;
}

interface CheckAnswer {
  version?: unknown;
  notes?: unknown;
}

/** The newer release the feed offers, or null when this version is current. */
export async function check(): Promise<Update | null> {
  const answer = await op<"updater", CheckAnswer | null>("updater", "check");
  if (!answer || typeof answer.version !== "string") return null;
  const version = answer.version;
  return {
    version,
    notes: typeof answer.notes === "string" ? answer.notes : null,
    downloadAndInstall: () => op("updater", "download_and_install", { version }),
  };
}
