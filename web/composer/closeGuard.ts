// The close guard: a window whose open editors hold unsaved work does not
// close until that work has been sent, waiting at most five seconds. The
// shell holds a guarded window's close request (its close button,
// `closeWindow`, the idle lock) and hands it to the page, which runs every
// pending flush and then destroys the window without asking again.

import { destroyWindow, isDesktop, listen, op } from "../bridge";

/** A flush sends an editor's unsaved changes and then lets its lock go. */
export type Flush = () => Promise<unknown>;

export const closeGuardTimeout = 5_000;

/** The flushes of the open editors that may edit. */
export const pendingFlushes = new Set<Flush>();

export function registerFlush(flush: Flush): () => void {
  pendingFlushes.add(flush);
  return () => {
    pendingFlushes.delete(flush);
  };
}

/** Starts every pending flush and waits until all settled or the time ran out; the set is emptied. */
export async function runPendingFlushes(timeout: number = closeGuardTimeout): Promise<void> {
  if (pendingFlushes.size === 0) return;
  const running = [...pendingFlushes].map((flush) => Promise.resolve().then(flush));
  let timer: ReturnType<typeof setTimeout> | undefined;
  const expired = new Promise<void>((resolve) => {
    timer = setTimeout(resolve, timeout);
  });
  await Promise.race([Promise.allSettled(running), expired]);
  clearTimeout(timer);
  pendingFlushes.clear();
}

let installed = false;

/** Guards this window's close; once per page, and only inside the desktop shell. */
export function installCloseGuard(): void {
  if (installed || !isDesktop()) return;
  installed = true;
  let closing = false;
  listen("close-requested", () => {
    if (closing) return;
    closing = true;
    void runPendingFlushes().finally(() => {
      void destroyWindow().catch(() => {
        closing = false;
      });
    });
  });
  void op("window", "guard_close").catch(() => {
    // A shell without the guard closes the window itself; nothing is held.
  });
}

/** For tests: a fresh page has no guard and no flushes. */
export function resetCloseGuardForTest(): void {
  installed = false;
  pendingFlushes.clear();
}
