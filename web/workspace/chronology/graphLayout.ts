// Where the case graph's layout is computed: in a module worker, so that a
// large matter's layout never holds a frame of the page; on the page's own
// thread only where no worker can exist (unit tests) or the worker failed to
// start. Layouts are kept per node list, so a view mounted again over data
// already laid out draws at once.

import { useEffect, useRef, useState } from "react";
import type { GraphNode } from "./data";
import { layoutCaseGraph, type GraphLayout, type LayoutAnswer } from "./graphModel";

type Nodes = readonly GraphNode[];

const laidOut = new WeakMap<Nodes, GraphLayout>();

interface Pending {
  nodes: Nodes;
  resolve: (layout: GraphLayout) => void;
}

let worker: Worker | null | undefined;
let next = 0;
const pending = new Map<number, Pending>();

/** The shared worker, started on first use; null where none can run. */
function layoutWorker(): Worker | null {
  if (worker !== undefined) return worker;
  if (typeof Worker !== "function") return (worker = null);
  try {
    worker = new Worker(new URL("./graphLayout.worker.ts", import.meta.url), { type: "module", name: "case-graph-layout" });
  } catch {
    return (worker = null);
  }
  worker.onmessage = (event: MessageEvent<LayoutAnswer>) => {
    const waiting = pending.get(event.data.id);
    if (!waiting) return;
    pending.delete(event.data.id);
    waiting.resolve(event.data.layout);
  };
  // A worker that cannot load (or fails) leaves the layout to this thread, for what waits and what follows.
  worker.onerror = (event) => {
    event.preventDefault?.();
    worker?.terminate();
    worker = null;
    for (const { nodes, resolve } of pending.values()) resolve(layoutCaseGraph({ nodes }));
    pending.clear();
  };
  return worker;
}

/** Resets the module's worker; for tests that install a Worker of their own. */
export function forgetLayoutWorker(): void {
  worker?.terminate();
  worker = undefined;
  pending.clear();
}

function requestLayout(nodes: Nodes, resolve: (layout: GraphLayout) => void): boolean {
  const thread = layoutWorker();
  if (!thread) return false;
  const id = ++next;
  pending.set(id, { nodes, resolve });
  // Only what the layout reads crosses to the worker.
  thread.postMessage({ id, nodes: nodes.map((node) => ({ id: node.id, kind: node.kind })) });
  return true;
}

/**
 * The layout of the nodes, or null before the first one is known. While a
 * changed node list is laid out, the last layout stays in use, so the
 * drawing never empties.
 */
export function useGraphLayout(nodes: Nodes | undefined): GraphLayout | null {
  const [, setAnswered] = useState(0);
  const shown = useRef<GraphLayout | null>(null);
  let layout = nodes ? (laidOut.get(nodes) ?? null) : null;
  if (nodes && !layout && layoutWorker() === null) {
    layout = layoutCaseGraph({ nodes });
    laidOut.set(nodes, layout);
  }
  useEffect(() => {
    if (!nodes || laidOut.has(nodes)) return;
    let live = true;
    const done = (answer: GraphLayout) => {
      laidOut.set(nodes, answer);
      if (live) setAnswered((count) => count + 1);
    };
    if (!requestLayout(nodes, done)) done(layoutCaseGraph({ nodes }));
    return () => {
      live = false;
    };
  }, [nodes]);
  if (layout) shown.current = layout;
  return layout ?? shown.current;
}

/** Whether the layout in use belongs to these nodes (and not to the list before them). */
export function isLayoutOf(nodes: Nodes | undefined, layout: GraphLayout | null): boolean {
  return nodes !== undefined && layout !== null && laidOut.get(nodes) === layout;
}
