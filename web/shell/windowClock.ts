// One clock for the window, on a grid of whole seconds from its start. Every
// text that changes with time changes in the same task, so the engine draws
// them in one frame: each frame drawn costs far more without a graphics card
// than working out what it shows. The clock wakes only at the seconds when a
// follower is due (every 5 s when only the Synced line and the idle lock
// follow it), since each wake of an idle page costs the engine's timers too.
const secondMs = 1_000;

interface Follower {
  ticks: number;
  /** The grid second at which it next runs. */
  due: number;
  /** How many seconds before it is due it may run, when the clock wakes for another. */
  early: number;
  work: () => void;
}

const followers = new Set<Follower>();
let origin = 0;
let wake: ReturnType<typeof setTimeout> | null = null;
let wakeAt = Infinity;

const gridSecond = (at: number) => Math.floor((at - origin) / secondMs);

function schedule(): void {
  let next = Infinity;
  for (const each of followers) next = Math.min(next, each.due);
  if (next === wakeAt) return;
  if (wake !== null) clearTimeout(wake);
  wake = null;
  wakeAt = next;
  if (next === Infinity) return;
  wake = setTimeout(tick, Math.max(0, origin + next * secondMs - Date.now()));
}

function tick(): void {
  wake = null;
  wakeAt = Infinity;
  // A late wake runs what was due meanwhile, each follower once.
  const now = gridSecond(Date.now());
  for (const each of [...followers]) {
    if (!followers.has(each) || each.due - each.early > now) continue;
    each.due = now + each.ticks;
    each.work();
  }
  schedule();
}

/** Whether `everyMs` is a period the window's clock keeps: whole seconds. */
export const onClockGrid = (everyMs: number) => everyMs >= secondMs && everyMs % secondMs === 0;

/**
 * Runs `work` every `everyMs` (whole seconds) on the window's clock; returns
 * the function that stops it. A `loose` follower, one that must run at least
 * that often but no more exactly, also runs whenever the clock wakes for
 * another follower, so that the window wakes once for both.
 */
export function onWindowClock(everyMs: number, work: () => void, { loose = false } = {}): () => void {
  const ticks = Math.max(1, Math.round(everyMs / secondMs));
  if (followers.size === 0) origin = Date.now();
  const follower: Follower = { ticks, due: gridSecond(Date.now()) + ticks, early: loose ? ticks - 1 : 0, work };
  followers.add(follower);
  schedule();
  return () => {
    followers.delete(follower);
    schedule();
  };
}
