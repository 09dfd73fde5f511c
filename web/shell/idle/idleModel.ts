// The idle lock's rule: how long without input until the warning and the
// lock, and what one check decides. Pure, so it is tested without timers.

import { readSetting } from "../../bridge";

export const idleMinutes = 15;

export interface IdleTimings {
  /** No input for this long locks. */
  limitMs: number;
  /** The warning shows for this long before the limit. */
  warningMs: number;
  /** How often a window checks. */
  checkMs: number;
  /** A window writes the shared time at most this often. */
  writeMs: number;
}

export const idleTimings: IdleTimings = {
  limitMs: idleMinutes * 60_000,
  warningMs: 60_000,
  checkMs: 5_000,
  writeMs: 5_000,
};

export const idleWarningText = "You’ll be signed out in a minute without activity. Move the mouse or press a key to stay.";

/** The shared time of the last input; anything unreadable counts as 0. */
export function readSharedActivity(text: string | null): number {
  if (text === null) return 0;
  const value = Number(text);
  return Number.isFinite(value) ? value : 0;
}

export interface IdleVerdict {
  warning: boolean;
  /** The limit has passed. */
  lock: boolean;
}

/** One check: the idle time counts from the later of this window's input and the shared time. */
export function idleVerdict(now: number, lastInput: number, shared: number, timings: IdleTimings = idleTimings): IdleVerdict {
  const idle = now - Math.max(lastInput, shared);
  return {
    warning: idle >= timings.limitMs - timings.warningMs && idle < timings.limitMs,
    lock: idle >= timings.limitMs,
  };
}

/** Every timing divided by `divisor` (the end-to-end tests shorten fifteen minutes to seconds). */
export function scaledIdleTimings(divisor: number): IdleTimings {
  if (!Number.isFinite(divisor) || divisor <= 1) return idleTimings;
  return {
    limitMs: idleTimings.limitMs / divisor,
    warningMs: idleTimings.warningMs / divisor,
    checkMs: idleTimings.checkMs / divisor,
    writeMs: idleTimings.writeMs / divisor,
  };
}

/** Read by test builds only: how many times faster the idle lock runs. */
export const idleTestScaleKey = "tb.test.idleScale";

/** The timings of this window: the real ones, or in a test build the scaled ones. */
export function currentIdleTimings(): IdleTimings {
  if (import.meta.env.VITE_QJ_TEST_HOOKS !== "1") return idleTimings;
  return scaledIdleTimings(Number(readSetting(idleTestScaleKey)));
}
