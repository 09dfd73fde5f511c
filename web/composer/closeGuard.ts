// The composer's side of the window's close guard (web/shell/closeGuard.ts):
// an editor that may edit registers its flush there, so its unsaved work is
// sent before the window closes, waiting at most five seconds. A test build
// can slow each flush down and reach the registry from the page.

import {
  closeGuardTimeout,
  installCloseGuard as installShellCloseGuard,
  pendingFlushes,
  registerFlush as registerShellFlush,
  resetCloseGuardForTest,
  runPendingFlushes,
  type Flush,
} from "../shell/closeGuard";
import { exposeComposerTestHooks, slowedForTest } from "./testHooks";

export { closeGuardTimeout, pendingFlushes, resetCloseGuardForTest, runPendingFlushes, type Flush };

export function registerFlush(flush: Flush): () => void {
  return registerShellFlush(slowedForTest(flush));
}

/** Guards this window's close; once per page, and only inside the desktop shell. */
export function installCloseGuard(): void {
  installShellCloseGuard();
  if (import.meta.env.VITE_QJ_TEST_HOOKS === "1") exposeComposerTestHooks({ registerFlush, pendingFlushes });
}
