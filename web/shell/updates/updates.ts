// Updates of the program from its signed release feed. The updater extension
// checks the feed, verifies the release's signature and installs it; the page
// only asks, announces and relaunches. The main window checks by itself at most
// once a day; the "Update required" screen and the preferences call
// `installUpdate` and `checkForUpdate` directly.

import { errorMessage, loadProcess, loadUpdater, readSetting, updateCheckKey, writeSetting } from "../../bridge";
import { showToast } from "../toasts";

export const updateCheckIntervalMs = 86_400_000;
export const announceUpdateMs = 20_000;
export const updateFailedSentence = "The update didn’t install.";

// The updater's failures are written for the program's log ("no update feed is
// configured"); people are told what happened in their words and what to do.
const updateFailureCauses: readonly [RegExp, string][] = [
  [/too large/i, "The update server’s answer is too large to be an update, so nothing was changed."],
  [/no update feed is configured|feed must use https/i, "This copy of Quorva Jyx isn’t set up to look for updates."],
  [/cannot be reached|request failed:/i, "The update server can’t be reached. Check the connection and try again."],
  [/signature|signed with key|does not match|release key/i, "The download couldn’t be verified, so nothing was changed."],
  [/program file/i, "Quorva Jyx couldn’t replace its own program file. Nothing was changed."],
  [/status|update feed/i, "The update server’s answer couldn’t be used. Try again later."],
];

/**
 * The sentence for an update's failure: an error value's message as it is;
 * for the updater's own text, `lead` ("Couldn’t check for updates.") and what
 * it means; `lead` alone for anything else.
 */
export function updateFailureText(failure: unknown, lead: string): string {
  if (typeof failure !== "string") return errorMessage(failure, lead);
  if (failure.trim() === "") return lead;
  const cause = updateFailureCauses.find(([pattern]) => pattern.test(failure));
  return `${lead} ${cause ? cause[1] : "Try again later."}`;
}

export interface FoundUpdate {
  version: string;
  notes: string | null;
}

interface PendingUpdate extends FoundUpdate {
  downloadAndInstall(): Promise<void>;
}

// The release the last check of this page found; a new check replaces it.
let pending: PendingUpdate | null = null;
let installing: Promise<void> | null = null;

/** Asks the feed for a newer release and remembers it; stores the time of the completed check. */
export async function checkForUpdate(): Promise<FoundUpdate | null> {
  // A check that fails forgets what an earlier one found: the shell has
  // forgotten it too, and nothing is installed on the word of a feed that
  // no longer vouches for it.
  pending = null;
  const updater = await loadUpdater();
  const found = await updater.check();
  pending = found;
  writeSetting(updateCheckKey, String(Date.now()));
  return found ? { version: found.version, notes: found.notes } : null;
}

/** True unless the last completed check lies less than a day back; anything unreadable is due. */
export function updateCheckDue(lastCheck: string | null, now: number): boolean {
  const last = Number(lastCheck ?? 0);
  if (!Number.isFinite(last)) return true;
  return !(now - last < updateCheckIntervalMs);
}

/** The main window's check at start: silent on every failure, so the next start tries again. */
export async function autoCheckForUpdate(): Promise<void> {
  try {
    if (!updateCheckDue(readSetting(updateCheckKey), Date.now())) return;
    const found = await checkForUpdate();
    if (found) announceUpdate(found.version);
  } catch {
    // No network or an unreadable feed: nothing to tell the user.
  }
}

export function announceUpdate(version: string): void {
  showToast(`Quorva Jyx ${version} is ready`, {
    ms: announceUpdateMs,
    action: { label: "Restart to Update", run: () => void installUpdate() },
  });
}

/** Checks first when no release is known yet, then downloads, installs and relaunches. */
export function installUpdate(): Promise<void> {
  // A second press while one install runs joins it instead of downloading twice.
  installing ??= runInstall().finally(() => {
    installing = null;
  });
  return installing;
}

async function runInstall(): Promise<void> {
  if (!pending) {
    try {
      await checkForUpdate();
    } catch (failure) {
      // Someone who pressed "Restart to Update" is owed a word when the feed cannot be read.
      showToast(updateFailureText(failure, updateFailedSentence), { tone: "error" });
      return;
    }
  }
  const release = pending;
  if (!release) {
    showToast("Quorva Jyx is up to date");
    return;
  }
  showToast(`Downloading Quorva Jyx ${release.version}…`);
  try {
    await release.downloadAndInstall();
    const process = await loadProcess();
    await process.relaunch();
  } catch (failure) {
    showToast(updateFailureText(failure, updateFailedSentence), { tone: "error" });
  }
}
