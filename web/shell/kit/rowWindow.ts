// The rows of a long list to draw, when every row has the same height: which
// rows lie in or near the view follows from the scroll position by
// arithmetic, so a list of 20,000 rows costs no table of row positions,
// neither to open nor to scroll.

import { startTransition, useCallback, useLayoutEffect, useReducer, useRef, type RefObject } from "react";
import { flushSync } from "react-dom";

export interface RowWindowOptions {
  count: number;
  rowHeight: number;
  /** Pixels of the scrolling element above the first row (a sticky header). */
  top: number;
  /** Rows drawn beyond each end of the view. */
  overscan: number;
  /** The view's height assumed until the element has been measured. */
  initialHeight: number;
}

/** The rows to draw, from `first` up to but not including `end`. */
export interface RowSpan {
  first: number;
  end: number;
}

/**
 * The rows in a view of `height` pixels scrolled by `scrollTop`, `overscan`
 * more at each end: from the row that starts at or above the view's top to
 * the first row that reaches its bottom. None in an empty list or view. A
 * position past the list's end (a list that just became shorter, before the
 * engine moves the view up to it) counts as its end.
 */
export function rowsInView(options: Omit<RowWindowOptions, "initialHeight">, scrollTop: number, height: number): RowSpan {
  const { count, rowHeight, top, overscan } = options;
  if (count === 0 || height === 0) return { first: 0, end: 0 };
  const last = count - 1;
  const offset = Math.min(scrollTop, Math.max(top + count * rowHeight - height, 0));
  const from = Math.min(Math.max(Math.floor((offset - top) / rowHeight), 0), last);
  const to = Math.min(Math.max(Math.ceil((offset + height - top) / rowHeight) - 1, from), last);
  return { first: Math.max(from - overscan, 0), end: Math.min(to + overscan, last) + 1 };
}

/**
 * The rows to draw in the frame of a scroll to `scrollTop`: those in view,
 * and of the rows beyond them only those `drawn` already holds, as far as
 * `rowsInView` would draw. A jump draws only what shows, a step only the
 * rows coming into view; the rest beyond the view follows after the frame.
 */
export function rowsOnScroll(options: Omit<RowWindowOptions, "initialHeight">, drawn: RowSpan, scrollTop: number, height: number): RowSpan {
  return spanOnScroll(rowsInView({ ...options, overscan: 0 }, scrollTop, height), rowsInView(options, scrollTop, height), drawn);
}

/**
 * The same rule on spans already found: `shown`, the rows in view; `full`,
 * those with the overscan around them; `drawn`, those drawn before the scroll.
 */
export function spanOnScroll(shown: RowSpan, full: RowSpan, drawn: RowSpan): RowSpan {
  if (shown.end === 0 || drawn.end <= full.first || drawn.first >= full.end) return shown;
  return { first: Math.max(full.first, Math.min(shown.first, drawn.first)), end: Math.min(full.end, Math.max(shown.end, drawn.end)) };
}

/**
 * Where to scroll to bring row `index` into the view by the least movement,
 * the header's height kept clear above it: its bottom to the view's bottom
 * when it reaches below the view, its top under the header when it starts
 * above; null when it is in view already (or, a row taller than the view,
 * when it fills the view).
 */
export function scrollForRow(
  options: Pick<RowWindowOptions, "count" | "rowHeight" | "top">,
  index: number,
  view: { scrollTop: number; height: number; maxScrollTop: number },
): number | null {
  const { count, rowHeight, top } = options;
  if (count === 0) return null;
  const row = Math.max(0, Math.min(index, count - 1));
  const start = top + row * rowHeight;
  const end = start + rowHeight;
  const viewStart = view.scrollTop + top;
  const viewEnd = view.scrollTop + view.height;
  const larger = view.height > 0 && rowHeight > viewEnd - viewStart;
  let align: "start" | "end";
  if (larger && start <= viewStart && end >= viewEnd) return null;
  else if (end >= viewEnd) align = larger ? "start" : "end";
  else if (start <= viewStart) align = "start";
  else return null;
  const to = align === "start" ? start - top : row === count - 1 ? view.maxScrollTop : end - view.height;
  return Math.max(Math.min(view.maxScrollTop, to), 0);
}

/**
 * The rows of the list to draw in the element `scrollRef` scrolls, drawn
 * again in the same frame as a scroll that brings others into view, and
 * `scrollToRow` to bring one into view. The view's position and height are
 * read as they change, and a render draws what they show; the first
 * measurement of the element, when it is no taller than `initialHeight`,
 * only leaves out rows below the view and is drawn after the first paint.
 */
export function useRowWindow(scrollRef: RefObject<HTMLElement | null>, options: RowWindowOptions): RowSpan & { scrollToRow: (index: number) => void } {
  const view = useRef({ scrollTop: 0, height: options.initialHeight });
  const [, redraw] = useReducer((renders: number) => renders + 1, 0);
  const latest = useRef(options);
  latest.current = options;
  // The rows a scroll's own frame draws, while it is drawn.
  const scrolled = useRef<RowSpan | null>(null);
  const span = scrolled.current ?? rowsInView(options, view.current.scrollTop, view.current.height);
  const drawn = useRef(span);
  useLayoutEffect(() => {
    drawn.current = span;
  });

  useLayoutEffect(() => {
    const element = scrollRef.current;
    if (!element) return;
    const { initialHeight } = latest.current;
    const changes = (next: { scrollTop: number; height: number }) => {
      const before = drawn.current;
      view.current = next;
      const after = rowsInView(latest.current, next.scrollTop, next.height);
      return after.first !== before.first || after.end !== before.end;
    };
    const height = element.clientHeight;
    if (changes({ scrollTop: element.scrollTop, height })) {
      if (height <= initialHeight && element.scrollTop === 0) startTransition(redraw);
      else redraw();
    }
    // A scroll draws the rows it brings into view in its own frame, and the
    // rest beyond them after it.
    const onScroll = () => {
      const before = drawn.current;
      view.current = { scrollTop: element.scrollTop, height: view.current.height };
      const now = rowsOnScroll(latest.current, before, view.current.scrollTop, view.current.height);
      const full = rowsInView(latest.current, view.current.scrollTop, view.current.height);
      if (now.first !== before.first || now.end !== before.end) {
        scrolled.current = now;
        try {
          flushSync(redraw);
        } finally {
          scrolled.current = null;
        }
      }
      if (full.first !== now.first || full.end !== now.end) startTransition(redraw);
    };
    element.addEventListener("scroll", onScroll, { passive: true });
    const observer =
      typeof ResizeObserver === "undefined"
        ? null
        : new ResizeObserver(() => {
            if (element.clientHeight !== view.current.height && changes({ scrollTop: element.scrollTop, height: element.clientHeight })) redraw();
          });
    observer?.observe(element);
    return () => {
      element.removeEventListener("scroll", onScroll);
      observer?.disconnect();
    };
  }, [scrollRef]);

  const scrollToRow = useCallback(
    (index: number) => {
      const element = scrollRef.current;
      if (!element) return;
      const to = scrollForRow(latest.current, index, { scrollTop: element.scrollTop, height: element.clientHeight, maxScrollTop: element.scrollHeight - element.clientHeight });
      if (to !== null) element.scrollTop = to;
    },
    [scrollRef],
  );

  return { ...span, scrollToRow };
}

/**
 * The height of a drawn row of a list whose rows differ in height, for the
 * virtualizer to place the rows after it: the size a resize report carries
 * when there is one, since reading the box instead lays the page out again
 * when an earlier measure has changed it; `fallback` for a row not laid out.
 */
export function measuredRowHeight(element: Element, entry: ResizeObserverEntry | undefined, fallback: number): number {
  return Math.round(entry?.borderBoxSize?.[0]?.blockSize ?? element.getBoundingClientRect().height) || fallback;
}

/** The keys of the rows a grid drew last: of rows `first` on of `list`, in their order. */
export interface DrawnKeys {
  list: unknown;
  first: number;
  keys: readonly number[];
}

/**
 * The keys of rows `first` up to `end` of `list`, a row's element following
 * its key. While the list stays and the rows drawn overlap those drawn
 * before (a scroll), a row still drawn keeps its key and one coming into
 * view gets a new one, so that no element moves. A new list (a filter, a
 * sort) or a jump that keeps none of the rows drawn takes the elements in
 * the order they stand: new text written into the same elements costs the
 * engine far less than taking them all away and making them again.
 */
export function rowKeys(last: DrawnKeys | null, list: unknown, first: number, end: number, fresh: () => number): number[] {
  const keys: number[] = [];
  const lastEnd = last ? last.first + last.keys.length : 0;
  const scrolled = last !== null && last.list === list && first < lastEnd && end > last.first;
  for (let index = first; index < end; index++) {
    if (scrolled) keys.push(index >= last.first && index < lastEnd ? last.keys[index - last.first] : fresh());
    else keys.push(last?.keys[index - first] ?? fresh());
  }
  return keys;
}
