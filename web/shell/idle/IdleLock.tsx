// The idle lock of a window that holds case data: it records the user's input
// into the time shared by all windows and, after fifteen minutes without input
// in any of them, asks the shell to sign out and close every window but the
// main one. It draws nothing but the warning of the last minute.

import { useEffect, useRef, useState } from "react";
import { backendMode, lastActivityKey, lockIdle, readSetting, writeSetting } from "../../bridge";
import { closeForIdleLock } from "../closeGuard";
import { onClockGrid, onWindowClock } from "../windowClock";
import { currentIdleTimings, idleVerdict, idleWarningText, readSharedActivity } from "./idleModel";

const activityEvents = ["pointerdown", "pointermove", "keydown", "wheel", "scroll", "touchstart"] as const;

/**
 * Records this window's input into the time shared by all windows, so that
 * work here keeps another window's idle lock from signing the user out.
 * Returns the time of this window's last input.
 */
export function useActivityRecording(): { readonly current: number } {
  const lastInput = useRef(Date.now());
  useEffect(() => {
    const timings = currentIdleTimings();
    // Opening a window counts as activity.
    lastInput.current = Date.now();
    let lastWrite = lastInput.current;
    writeSetting(lastActivityKey, String(lastInput.current));

    const onActivity = () => {
      const now = Date.now();
      lastInput.current = now;
      if (now - lastWrite > timings.writeMs) {
        writeSetting(lastActivityKey, String(now));
        lastWrite = now;
      }
    };
    const listenerOptions = { capture: true, passive: true } as const;
    for (const name of activityEvents) window.addEventListener(name, onActivity, listenerOptions);
    return () => {
      for (const name of activityEvents) window.removeEventListener(name, onActivity, listenerOptions);
    };
  }, []);
  return lastInput;
}

/** A window that records activity and locks nothing itself. */
export function ActivityRecorder() {
  useActivityRecording();
  return null;
}

export function IdleLock() {
  const [warning, setWarning] = useState(false);
  const lastInput = useActivityRecording();

  useEffect(() => {
    const timings = currentIdleTimings();
    let lockRequested = false;
    // Set only when it changes: a check that changes nothing renders nothing.
    let warned = false;
    const warn = (shown: boolean) => {
      if (shown === warned) return;
      warned = shown;
      setWarning(shown);
    };

    const check = () => {
      if (backendMode() !== "live") {
        warn(false);
        return;
      }
      const verdict = idleVerdict(Date.now(), lastInput.current, readSharedActivity(readSetting(lastActivityKey)), timings);
      warn(verdict.warning);
      if (verdict.lock && !lockRequested) {
        lockRequested = true;
        closeForIdleLock();
        // Refused by the shell: the next check asks again.
        lockIdle().catch(() => {
          lockRequested = false;
        });
      }
    };

    // On the window's clock, the checks share their wake with the window's
    // other texts of time (a check may come early then, never late).
    if (onClockGrid(timings.checkMs)) return onWindowClock(timings.checkMs, check, { loose: true });
    const timer = setInterval(check, timings.checkMs);
    return () => clearInterval(timer);
  }, [lastInput]);

  if (!warning) return null;
  return (
    <div className="idle-warning" role="status" data-testid="idle-warning">
      {idleWarningText}
    </div>
  );
}
