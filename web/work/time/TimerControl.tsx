import { Play, Square } from "lucide-react";
import { useState, type FormEvent } from "react";
import { useNow, useServiceOffset, useStore } from "../../shell";
import type { TimeActions } from "./actions";
import { runningTimer, type RunningTimer } from "./data";
import { formatElapsed } from "./rules";

function elapsedSeconds(timer: RunningTimer, now: number): number {
  const started = Date.parse(timer.startedAt);
  return Number.isNaN(started) ? 0 : (now - started) / 1000;
}

/**
 * The pulsing dot and the elapsed time of a running timer, renewed every
 * second, by the service's clock. The dot pulses with the second's own redraw,
 * dimmed every other second, and never by an animation of its own: any running
 * animation makes the engine draw the window again every frame, which without
 * a graphics card keeps a core busy for as long as the timer runs.
 */
export function TimerElapsed({ timer }: { timer: RunningTimer }) {
  const now = useNow(true, 1_000) + useServiceOffset();
  const seconds = elapsedSeconds(timer, now);
  return (
    <>
      <span className={Math.floor(seconds) % 2 === 1 ? "time-dot dim" : "time-dot"} aria-hidden />
      <span className="time-elapsed">{formatElapsed(seconds)}</span>
    </>
  );
}

/** Starts a timer, or shows the running one with its Stop button. */
export function TimerControl({ matterId, actions }: { matterId: string; actions: TimeActions }) {
  const timer = useStore(runningTimer);
  const [text, setText] = useState("");
  const [busy, setBusy] = useState(false);

  const run = async (work: () => Promise<unknown>) => {
    setBusy(true);
    try {
      await work();
    } finally {
      setBusy(false);
    }
  };

  if (timer) {
    const label = timer.matterId === matterId ? timer.narrative : "Another case";
    return (
      <div className="time-timer running" role="group" aria-label="Timer">
        <TimerElapsed timer={timer} />
        <span className="time-timer-text ellipsis" title={timer.narrative}>
          {label}
        </span>
        <button type="button" className="btn danger" disabled={busy || !actions.ready} onClick={() => void run(actions.stopTimer)}>
          <Square className="i" aria-hidden />
          Stop
        </button>
      </div>
    );
  }

  const submit = (event: FormEvent) => {
    event.preventDefault();
    const narrative = text;
    void run(() => actions.startTimer(narrative)).finally(() => setText(""));
  };

  return (
    <form className="time-timer" onSubmit={submit}>
      <label className="field" style={{ width: 190 }}>
        <input
          type="text"
          placeholder="Timer"
          aria-label="What the timer is for"
          spellCheck={false}
          value={text}
          onChange={(event) => setText(event.target.value)}
        />
      </label>
      <button type="submit" className="btn secondary" disabled={busy || !actions.ready}>
        <Play className="i" aria-hidden />
        Start
      </button>
    </form>
  );
}
