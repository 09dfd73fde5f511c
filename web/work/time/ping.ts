// Tells the web service what the user works on, so that it can capture time:
// at once and every two minutes, but only while the window is visible and
// focused, the user did something in the last five minutes and a screen
// title is known. Replies and failures are of no interest.

import { useEffect, useRef } from "react";
import { apiSendUnseen } from "../../bridge";
import { timePaths } from "./data";

export const pingEveryMs = 120_000;
export const idleAfterMs = 300_000;
const screenLimit = 120;
const activityEvents = ["pointerdown", "keydown", "scroll", "pointermove"] as const;

/** The title cut to 120 characters, never inside a character. */
function screenText(title: string): string {
  return Array.from(title).slice(0, screenLimit).join("");
}

function zoneName(): string | undefined {
  try {
    const zone = Intl.DateTimeFormat().resolvedOptions().timeZone;
    return zone && zone.length <= 64 ? zone : undefined;
  } catch {
    return undefined;
  }
}

export function useActivityPing(matterId: string | null, screen: string | null): void {
  const screenRef = useRef(screen);
  screenRef.current = screen;

  useEffect(() => {
    if (!matterId) return;
    let lastActivity = Date.now();
    const mark = () => {
      lastActivity = Date.now();
    };
    for (const name of activityEvents) window.addEventListener(name, mark, { passive: true, capture: true });
    const ping = () => {
      const title = screenRef.current;
      if (!title || document.visibilityState !== "visible" || !document.hasFocus()) return;
      if (Date.now() - lastActivity > idleAfterMs) return;
      const zone = zoneName();
      apiSendUnseen("POST", timePaths.ping(matterId), zone ? { screen: screenText(title), zone } : { screen: screenText(title) }).catch(() => undefined);
    };
    ping();
    const timer = setInterval(ping, pingEveryMs);
    return () => {
      clearInterval(timer);
      for (const name of activityEvents) window.removeEventListener(name, mark, { capture: true });
    };
  }, [matterId]);
}

/** The case window's part: pings for its active tab and draws nothing. */
export function ActivityPing({ matterId, title }: { matterId: string; title: string | null }) {
  useActivityPing(matterId, title);
  return null;
}
