// The close guard: a window whose open editors hold unsaved work does not
// close until that work has been sent, waiting at most five seconds. While
// any flush is pending the page listens for "close-requested" at the shell,
// which then holds the window's close request (its close button,
// `closeWindow`, the idle lock) and hands it to the page; the page runs every
// pending flush and then destroys the window without asking again. With
// nothing pending the shell closes the window itself, at once.

import { destroyWindow, isDesktop, listen, op } from "../bridge";
import { exposeComposerTestHooks, slowedForTest } from "./testHooks";

/** A flush sends an editor's unsaved changes and then lets its lock go. */
export type Flush = () => Promise<unknown>;

export const closeGuardTimeout = 5_000;

/** The flushes of the open editors that may edit. */
export const pendingFlushes = new Set<Flush>();

export function registerFlush(flush: Flush): () => void {
  const registered = slowedForTest(flush);
  pendingFlushes.add(registered);
  holdCloses();
  return () => {
    pendingFlushes.delete(registered);
    holdCloses();
  };
}

let installed = false;

// Whether the shell holds this window's closes for the page, kept in step
// with `pendingFlushes`.
let holding = false;

function holdCloses(): void {
  const wanted = installed && pendingFlushes.size > 0;
  if (wanted === holding) return;
  holding = wanted;
  void op("event", wanted ? "listen" : "unlisten", { event: "close-requested" }).catch(() => {
    // A shell that can't hold the close closes the window itself.
  });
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
  holdCloses();
}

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
  holdCloses();
  if (import.meta.env.VITE_QJ_TEST_HOOKS === "1") exposeComposerTestHooks({ registerFlush, pendingFlushes });
}

/** For tests: a fresh page has no guard and no flushes. */
export function resetCloseGuardForTest(): void {
  installed = false;
  holding = false;
  pendingFlushes.clear();
}
