// An area's view that loads as its own chunk the first time it shows, and
// whose main read starts beside the chunk instead of after it.
//
// Not React.lazy: a boundary that showed its fallback holds the loaded view
// back until 300 ms after the fallback appeared, so every first opening of a
// list would wait that long with the rows already read. Here the fallback is
// plain state, and the view renders in the first commit after its chunk came.

import { createElement, memo, useEffect, useState, type ComponentType, type ReactNode } from "react";
import { useReadAhead, type ReadAheadOptions } from "./queries";

export interface DeferredViewOptions<P> {
  /** Shown until the chunk has come (nothing when absent). */
  fallback?: ReactNode;
  /** The read the view makes first, started as soon as the view's place renders. */
  readAhead?: (props: P) => ReadAheadOptions | null;
}

type Loading<P> = { view: ComponentType<P> } | { failure: unknown } | null;

export function deferredView<P extends object>(load: () => Promise<ComponentType<P>>, options: DeferredViewOptions<P> = {}): ComponentType<P> {
  let loaded: Loading<P> = null;
  let loading: Promise<Loading<P>> | null = null;
  const start = () =>
    (loading ??= load().then(
      (view) => (loaded = { view }),
      (failure: unknown) => (loaded = { failure }),
    ));

  // The window around a view draws again for its own reasons (a status line
  // set by the view itself as its rows come): the view redraws when its props
  // or its own state change, not with every redraw of the window.
  return memo(function DeferredView(props: P) {
    useReadAhead(options.readAhead?.(props) ?? null);
    const [state, setState] = useState<Loading<P>>(() => loaded);
    if (state === null) void start();
    useEffect(() => {
      if (state !== null) return;
      let live = true;
      void start().then((settled) => {
        if (live) setState(settled);
      });
      return () => {
        live = false;
      };
    }, [state]);
    if (state === null) return options.fallback ?? null;
    // A chunk that could not be loaded fails the view as a lazy one does, for the nearest error boundary.
    if ("failure" in state) throw state.failure;
    return createElement(state.view, props);
  }) as ComponentType<P>;
}
