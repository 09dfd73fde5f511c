// The idle lock of a window that holds case data: it records the user's input
// into the time shared by all windows and, after fifteen minutes without input
// in any of them, asks the shell to sign out and close every window but the
// main one. It draws nothing but the warning of the last minute.

import { useEffect, useState } from "react";
import { backendMode, lastActivityKey, lockIdle, readSetting, writeSetting } from "../../bridge";
import { currentIdleTimings, idleVerdict, idleWarningText, readSharedActivity } from "./idleModel";

const activityEvents = ["pointerdown", "pointermove", "keydown", "wheel", "scroll", "touchstart"] as const;

export function IdleLock() {
  const [warning, setWarning] = useState(false);

  useEffect(() => {
    const timings = currentIdleTimings();
    // Opening a window counts as activity.
    let lastInput = Date.now();
    let lastWrite = lastInput;
    let lockRequested = false;
    writeSetting(lastActivityKey, String(lastInput));

    const onActivity = () => {
      const now = Date.now();
      lastInput = now;
      if (now - lastWrite > timings.writeMs) {
        writeSetting(lastActivityKey, String(now));
        lastWrite = now;
      }
    };
    const listenerOptions = { capture: true, passive: true } as const;
    for (const name of activityEvents) window.addEventListener(name, onActivity, listenerOptions);

    const timer = setInterval(() => {
      if (backendMode() !== "live") {
        setWarning(false);
        return;
      }
      const verdict = idleVerdict(Date.now(), lastInput, readSharedActivity(readSetting(lastActivityKey)), timings);
      setWarning(verdict.warning);
      if (verdict.lock && !lockRequested) {
        lockRequested = true;
        // Refused by the shell: the next check asks again.
        lockIdle().catch(() => {
          lockRequested = false;
        });
      }
    }, timings.checkMs);

    return () => {
      clearInterval(timer);
      for (const name of activityEvents) window.removeEventListener(name, onActivity, listenerOptions);
    };
  }, []);

  if (!warning) return null;
  return (
    <div className="idle-warning" role="status" data-testid="idle-warning">
      {idleWarningText}
    </div>
  );
}
