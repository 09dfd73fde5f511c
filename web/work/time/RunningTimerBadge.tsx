import { useQuery } from "@tanstack/react-query";
import { matterQuery, useStore } from "../../shell";
import { runningTimer, useTimerSync } from "./data";
import { TimerElapsed } from "./TimerControl";

/**
 * The status bar's badge of the user's running timer on this matter. It also
 * keeps the window's timer in step with the service every minute, whether the
 * Time tab is open or not.
 */
export function RunningTimerBadge({ matterId }: { matterId: string }) {
  const matter = useQuery(matterQuery(matterId)).data;
  const records = matter?.capabilities.includes("time.record") ?? false;
  useTimerSync(matterId, records);
  const timer = useStore(runningTimer);
  if (!records || !timer || timer.matterId !== matterId) return null;
  return (
    <span className="time-badge" data-testid="running-timer" title={timer.narrative}>
      <TimerElapsed timer={timer} />
      <span className="time-badge-text ellipsis">{timer.narrative}</span>
    </span>
  );
}
