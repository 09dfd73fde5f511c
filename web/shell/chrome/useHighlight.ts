// The highlighted row of a pick list: reset by the caller, moved by the arrow
// keys (stopping at the ends), and kept in view.

import { useEffect, useRef, useState } from "react";
import { stepHighlight } from "./searchModel";

export function useHighlight(count: number, resetKey: unknown) {
  const [index, setIndex] = useState(0);
  const rows = useRef(new Map<number, HTMLElement>());
  useEffect(() => setIndex(0), [resetKey]);
  useEffect(() => {
    const row = rows.current.get(index);
    // happy-dom and old engines lack it; the list still works without scrolling.
    row?.scrollIntoView?.({ block: "nearest" });
  }, [index]);
  const current = Math.min(index, Math.max(0, count - 1));
  return {
    index: current,
    setIndex,
    step: (step: 1 | -1) => setIndex((value) => stepHighlight(Math.min(value, Math.max(0, count - 1)), count, step)),
    rowRef: (at: number) => (element: HTMLElement | null) => {
      if (element) rows.current.set(at, element);
      else rows.current.delete(at);
    },
  };
}
