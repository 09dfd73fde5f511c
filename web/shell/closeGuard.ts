// The window's close guard: a window holding work that is not on the service
// does not simply go. Two kinds of work hold it: flushes (an editor's unsaved
// changes, sent before the window closes, waiting at most five seconds) and
// typed text in a sheet or dialog, about which the user is asked first. While
// either is registered the page listens for "close-requested" at the shell,
// which then hands the window's close request (its close button,
// `closeWindow`) to the page; the page asks, runs the flushes and destroys
// the window without asking again. With nothing registered the shell closes
// the window itself, at once. Signing out asks the same question through
// `askToDiscardTypedText`; the idle lock does not wait for an answer (a
// session locked for want of one would stay open on an unattended computer).

import { destroyWindow, isDesktop, listen, op } from "../bridge";
import { createStore } from "./store";

/** A flush sends an editor's unsaved changes and then lets its lock go. */
export type Flush = () => Promise<unknown>;

export const closeGuardTimeout = 5_000;

/** The flushes of the open editors that may edit. */
export const pendingFlushes = new Set<Flush>();

// Whether each open sheet or dialog holds text the user typed.
const typedTextHolders = new Set<() => boolean>();

export function registerFlush(flush: Flush): () => void {
  pendingFlushes.add(flush);
  holdCloses();
  return () => {
    pendingFlushes.delete(flush);
    holdCloses();
  };
}

/** An open sheet or dialog says here whether it holds typed text; returns the function that ends it. */
export function registerTypedText(holdsText: () => boolean): () => void {
  typedTextHolders.add(holdsText);
  holdCloses();
  return () => {
    typedTextHolders.delete(holdsText);
    holdCloses();
  };
}

export function hasTypedText(): boolean {
  for (const holdsText of typedTextHolders) if (holdsText()) return true;
  return false;
}

/** The open question, answered with true to discard the typed text and go on. */
export const discardQuestion = createStore<{ answer: (discard: boolean) => void } | null>(null);

/** True at once when nothing typed would be lost; otherwise asks the user whether to discard it. */
export function askToDiscardTypedText(): Promise<boolean> {
  if (!hasTypedText()) return Promise.resolve(true);
  return new Promise((resolve) => {
    discardQuestion.get()?.answer(false);
    discardQuestion.set({
      answer: (discard: boolean) => {
        discardQuestion.set(null);
        resolve(discard);
      },
    });
  });
}

let installed = false;
let idleLocking = false;

// Whether the shell holds this window's closes for the page, kept in step
// with what is registered.
let holding = false;

function listenForCloses(wanted: boolean): void {
  void op("event", wanted ? "listen" : "unlisten", { event: "close-requested" }).catch(() => {
    // A shell that can't hold the close closes the window itself.
  });
}

function holdCloses(): void {
  const wanted = installed && (pendingFlushes.size > 0 || typedTextHolders.size > 0);
  if (wanted === holding) return;
  holding = wanted;
  listenForCloses(wanted);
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

/** The idle lock is closing the windows: nobody is there to answer, so nothing is asked. */
export function closeForIdleLock(): void {
  idleLocking = true;
  discardQuestion.get()?.answer(true);
}

/** Guards this window's close; once per page, and only inside the desktop shell. */
export function installCloseGuard(): void {
  if (installed || !isDesktop()) return;
  installed = true;
  let closing = false;
  listen("close-requested", () => {
    if (closing) return;
    closing = true;
    void (idleLocking ? Promise.resolve(true) : askToDiscardTypedText()).then((discard) => {
      if (!discard) {
        // The window stays; listening again has the shell hand over its next close too.
        closing = false;
        listenForCloses(true);
        return;
      }
      void runPendingFlushes().finally(() => {
        void destroyWindow().catch(() => {
          closing = false;
        });
      });
    });
  });
  holdCloses();
}

/** For tests: a fresh page has no guard, no flushes and no typed text. */
export function resetCloseGuardForTest(): void {
  installed = false;
  holding = false;
  idleLocking = false;
  pendingFlushes.clear();
  typedTextHolders.clear();
  discardQuestion.set(null);
}
