// React's scheduler hands the rest of its work to the next task through
// `setImmediate` when the page has one, else through a MessageChannel. In this
// engine every message on a MessageChannel goes through the network process
// and back (four messages between processes), so each update of a view, even
// the Synced line changing at rest, cost the network process as well. A
// message a window posts to itself stays inside its page. This module must be
// evaluated before React's: the scheduler chooses once, as it loads.

type Immediate = (work: () => void) => void;

const tag = "qj:next-task";

/**
 * Gives `target` a `setImmediate` that runs each piece of work in a task of
 * its own, in order, through messages to the window itself. Messages from
 * any other window or frame, or with other data, are left to their listeners.
 */
export function installImmediate(target: Window): void {
  const slot = target as Window & { setImmediate?: Immediate };
  if (typeof slot.setImmediate === "function") return;
  const queue: (() => void)[] = [];
  target.addEventListener(
    "message",
    (event) => {
      if (event.source !== target || event.data !== tag) return;
      event.stopImmediatePropagation();
      queue.shift()?.();
    },
    true,
  );
  slot.setImmediate = (work) => {
    queue.push(work);
    target.postMessage(tag, "*");
  };
}

if (typeof window !== "undefined") installImmediate(window);
