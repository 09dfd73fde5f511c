// What only a test build adds to the composer, so that the end-to-end walks
// and the benchmarks can show what a user would wait minutes for: a flush
// that takes seconds (a window held until it finished), the edit lock's loop
// run faster, and the page's flush registry and document open and save
// reached from a WebDriver script as `window.__qjComposer`, with a bare
// editor for the benchmarks to compare against. Each entry is
// behind the build's test flag, which a release build folds to false, so none
// of it reaches a user.

import { readSetting } from "../bridge";
import { openComposerDocument, saveComposerDocument } from "./calls";
import type { Flush } from "./closeGuard";
import { rememberDraftPath } from "./drafts";

// Read on each call, so a test can stand in for either build.
const testBuild = (): boolean => import.meta.env.VITE_QJ_TEST_HOOKS === "1";

/** Test builds only: milliseconds every registered flush waits before it runs. */
export const flushDelayTestKey = "tb.test.flushDelay";
/** Test builds only: how many times faster the composer's timers run. */
export const composerScaleTestKey = "tb.test.composerScale";

function storedNumber(key: string): number {
  const value = Number(readSetting(key));
  return Number.isFinite(value) && value > 0 ? value : 0;
}

/** The flush as registered: in a test build it first waits the stored delay, read when it runs. */
export function slowedForTest(flush: Flush): Flush {
  if (!testBuild()) return flush;
  return async () => {
    const delay = storedNumber(flushDelayTestKey);
    if (delay > 0) await new Promise((resolve) => setTimeout(resolve, delay));
    return flush();
  };
}

/** A timer's period; a test build divides it by the stored scale. */
export function composerTiming(ms: number): number {
  if (!testBuild()) return ms;
  const scale = storedNumber(composerScaleTestKey);
  return scale > 1 ? ms / scale : ms;
}

/** Puts the test surface on the window; only a test build's start-up calls it, with the page's flush registry. */
export function exposeComposerTestHooks(registry: { registerFlush: (flush: Flush) => () => void; pendingFlushes: ReadonlySet<Flush> }): void {
  if (!testBuild()) return;
  Object.assign(window, {
    __qjComposer: {
      registerFlush: registry.registerFlush,
      pendingFlushCount: () => registry.pendingFlushes.size,
      openDocument: openComposerDocument,
      saveDocument: saveComposerDocument,
      rememberDraftPath,
      // The long-paper benchmark's reference: the paper in a bare view of the toolkit.
      mountBareEditor: async (host: HTMLElement, content: unknown) => (await import("./editor/bareEditor")).mountBareEditor(host, content),
    },
  });
}
