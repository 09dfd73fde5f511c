import { ArrowDown, ArrowUp } from "lucide-react";
import { startTransition, useEffect, useLayoutEffect, useMemo, useRef, useState, type KeyboardEvent, type MouseEvent, type ReactNode } from "react";
import { modKeyLabel } from "../../bridge";
import { useContentWidths } from "./columnSizing";
import { ContextMenu } from "./ContextMenu";
import { firstSortedOrder, fitGridColumns, nextSort, sortedPart, sortList, type GridColumn, type SortDir, type SortedList, type SortState, type SortValue } from "./gridModel";
import { effectiveCursor, initialCursorState, pressKey, pressRow, type GridCursorState } from "./gridSelection";
import type { MenuItem } from "./menuModel";
import { rowKeys, useRowWindow, type DrawnKeys } from "./rowWindow";

export interface DataGridProps<Row> {
  /** The rows to show, already filtered. */
  rows: readonly Row[];
  getId: (row: Row) => string;
  columns: readonly GridColumn<Row>[];
  selection: readonly string[];
  onSelection: (ids: string[]) => void;
  /** The sort at first display; later changes are ignored. */
  defaultSort?: SortState;
  /** The grid's accessible name. */
  label: string;
  /** Width of the rows in pixels until the grid has measured itself. */
  minWidth?: number;
  loading?: boolean;
  empty?: ReactNode;
  onOpen?: (row: Row) => void;
  onOpenWindow?: (row: Row) => void;
  onQuickLook?: (row: Row) => void;
  /** Extra context-menu items for the selected rows. */
  menu?: (selected: Row[]) => MenuItem[];
}

const ROW_HEIGHT = 31;
const HEADER_HEIGHT = 32;
/** The grid fits its columns to its content width less this. */
const FIT_SLACK_PX = 24;

function classes(...names: (string | false | undefined)[]): string {
  return names.filter(Boolean).join(" ");
}

function sameIds(a: readonly string[], b: readonly string[]): boolean {
  return a.length === b.length && a.every((id, index) => id === b[index]);
}

/**
 * A list of at least this many rows that comes into an empty grid is first
 * drawn with only the rows in view put in order, the rest after that frame:
 * sorting 20,000 names before the first frame held it for tens of
 * milliseconds. The rows in view are the same in both orders.
 */
const FIRST_ROWS_FROM = 5_000;
/** The most rows in view (overscan included) that are put in order on their own. */
const FIRST_ROWS_AT_MOST = 200;

/** The rows' side padding, outside their columns. */
const ROW_PADDING_PX = 12;

/** Pixels of the shown fixed columns, so they never overlap when the grid is narrow. */
function fixedWidth(columns: readonly { width: string }[]): number {
  return columns.reduce((sum, column) => {
    const pixels = /^\s*(\d+(?:\.\d+)?)px\s*$/.exec(column.width);
    return sum + (pixels ? Number(pixels[1]) : 0);
  }, 0);
}

export function DataGrid<Row>(props: DataGridProps<Row>) {
  const { rows, getId, columns, selection, onSelection, label, minWidth, loading, empty, onOpen, onOpenWindow, onQuickLook, menu } = props;
  const scrollRef = useRef<HTMLDivElement>(null);
  const [fitState, setFitWidth] = useState(0);
  // The last measured width, for a render that comes before the state holds
  // it (one the first measurement set off, when it was put after the paint).
  const measured = useRef(0);
  const fitWidth = fitState !== 0 ? fitState : measured.current;
  const [sort, setSort] = useState<SortState>(props.defaultSort ?? null);
  const [menuAt, setMenuAt] = useState<{ x: number; y: number } | null>(null);
  const cursorState = useRef<GridCursorState>(initialCursorState);
  // The selection as the grid last reported it or received it, so that a
  // press and the context menu it opens see the same list.
  const latestSelection = useRef(selection);
  latestSelection.current = selection;

  useLayoutEffect(() => {
    const element = scrollRef.current;
    if (!element) return;
    let first = true;
    const measure = () => {
      const width = element.clientWidth;
      const next = width > 0 ? Math.max(1, width - FIT_SLACK_PX) : 0;
      // The observer's first report repeats the first measurement, which the
      // state holds already or is about to: drawing again for it would be a
      // second render of every row before the deferred one.
      if (!first && next === measured.current) return;
      // The first measurement changes nothing on screen when every column
      // fits and the rows fill the grid before and after it (wider than
      // both their widths): the grid is then drawn again after its first
      // paint, not before it.
      const { sized, minWidth } = firstDraw.current;
      const unseen = first && next > 0 && fitGridColumns(sized, next).length === sized.length && width >= Math.max(minWidth ?? 0, fixedWidth(sized)) + ROW_PADDING_PX;
      first = false;
      measured.current = next;
      if (unseen) startTransition(() => setFitWidth(next));
      else setFitWidth(next);
    };
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  const sized = useContentWidths(columns, scrollRef, rows, fitWidth);
  const firstDraw = useRef({ sized, minWidth });
  firstDraw.current = { sized, minWidth };
  const shown = useMemo(() => fitGridColumns(sized, fitWidth), [sized, fitWidth]);
  // Fitting makes a new column list on every measurement; the rows are sorted
  // again only when the sorted column itself comes or goes.
  const sortColumn = sort === null ? undefined : shown.find((column) => column.key === sort.key);

  const [initialHeight] = useState(() => (typeof window === "undefined" ? 0 : window.innerHeight));
  // Until the grid has measured itself, draw the rows a window could show,
  // so that its first layout is that of its rows and not of an empty grid.
  // Sorting keeps the number of rows.
  const { first, end, scrollToRow } = useRowWindow(scrollRef, { count: rows.length, rowHeight: ROW_HEIGHT, top: HEADER_HEIGHT, overscan: 12, initialHeight });

  // A long list that comes into an empty grid (its first read) puts the rows
  // in view in order first, and the rest once that frame is drawn; a filter,
  // a new sort or column puts all in order at once, so that no key typed
  // soon after finds the rest still to sort.
  const lastRows = useRef<readonly Row[] | null>(null);
  // The last list sorted whole: while the rows given are a part of it in its
  // order (what a filter keeps, or all of it again), they are taken from its
  // sorted order in one pass, so a keystroke in the filter sorts nothing.
  const sortedList = useRef<{ by: (row: Row) => SortValue; dir: SortDir; list: SortedList<Row> } | null>(null);
  const sortedRows = (list: readonly Row[], by: (row: Row) => SortValue, dir: SortDir): readonly Row[] => {
    const kept = sortedList.current;
    const part = kept && kept.by === by && kept.dir === dir ? sortedPart(kept.list, list) : null;
    if (part) return part;
    const sorted = sortList(list, by, dir);
    sortedList.current = { by, dir, list: sorted };
    return sorted.rows;
  };
  const order = useMemo(() => {
    const comesNew = lastRows.current !== rows && (lastRows.current === null || lastRows.current.length === 0);
    lastRows.current = rows;
    // Sorted only while the sorted column is shown.
    const by = sortColumn?.sort;
    if (!by || !sort) return { rows, whole: true };
    if (!comesNew || rows.length < FIRST_ROWS_FROM || end === 0 || end > FIRST_ROWS_AT_MOST) return { rows: sortedRows(rows, by, sort.dir), whole: true };
    return { rows: firstSortedOrder(rows, by, sort.dir, end), whole: false };
    // The rows in view are read when the list comes: scrolling alone orders nothing again.
  }, [rows, sortColumn, sort]);
  const [completed, setCompleted] = useState<{ of: typeof order; rows: readonly Row[] } | null>(null);
  useEffect(() => {
    const by = sortColumn?.sort;
    if (order.whole || !by || !sort) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const frame = requestAnimationFrame(() => {
      timer = setTimeout(() => setCompleted({ of: order, rows: sortedRows(rows, by, sort.dir) }));
    });
    return () => {
      cancelAnimationFrame(frame);
      if (timer !== undefined) clearTimeout(timer);
    };
  }, [order, rows, sortColumn, sort]);
  const ordered = !order.whole && completed?.of === order ? completed.rows : order.rows;
  // The ids in the shown order, made when first asked for: only selecting
  // and the keys need them, not drawing.
  const idsOf = useMemo(() => {
    let ids: string[] | null = null;
    return () => (ids ??= ordered.map(getId));
  }, [ordered, getId]);
  const selected = useMemo(() => new Set(selection), [selection]);
  // The drawn rows' keys, kept once drawn: a keystroke in a filter writes the
  // rows it keeps into the elements on screen.
  const drawnKeys = useRef<DrawnKeys | null>(null);
  const keyCount = useRef(0);
  const keys = rowKeys(drawnKeys.current, ordered, first, end, () => keyCount.current++);
  useLayoutEffect(() => {
    drawnKeys.current = { list: ordered, first, keys };
  });
  const template = shown.map((column) => column.width).join(" ");
  const rowMinWidth = fitWidth === 0 ? minWidth : fixedWidth(shown) || undefined;


  // Take the keyboard on first display, unless something else already has it.
  useEffect(() => {
    const element = scrollRef.current;
    if (!element) return;
    const idle = document.activeElement === null || document.activeElement === document.body;
    if (idle && element.getClientRects().length > 0) element.focus({ preventScroll: true });
  }, []);

  // Whenever the selection changes, bring the cursor row into view by the least movement.
  const lastScrolledFor = useRef<readonly string[]>([]);
  useEffect(() => {
    if (sameIds(lastScrolledFor.current, selection)) return;
    lastScrolledFor.current = selection;
    const cursor = effectiveCursor(cursorState.current, selection);
    const index = cursor === null ? -1 : idsOf().indexOf(cursor);
    if (index >= 0) scrollToRow(index);
  }, [selection, idsOf, scrollToRow]);

  const report = (next: string[], state: GridCursorState) => {
    cursorState.current = state;
    latestSelection.current = next;
    onSelection(next);
  };

  const rowById = (id: string) => ordered[idsOf().indexOf(id)];

  const onRowPress = (event: MouseEvent, id: string) => {
    const outcome = pressRow(idsOf(), latestSelection.current, cursorState.current, id, {
      button: event.button,
      shift: event.shiftKey,
      toggle: event.ctrlKey || event.metaKey,
    });
    if (outcome) report(outcome.selection, outcome.state);
  };

  const onKeyDown = (event: KeyboardEvent) => {
    const outcome = pressKey(
      idsOf(),
      latestSelection.current,
      cursorState.current,
      event.key,
      { shift: event.shiftKey, command: event.ctrlKey || event.metaKey },
      { open: onOpen !== undefined, openWindow: onOpenWindow !== undefined, quickLook: onQuickLook !== undefined },
    );
    if (!outcome) return;
    if (event.key !== "Escape") event.preventDefault();
    if (outcome.kind === "select") report(outcome.selection, outcome.state);
    else if (outcome.kind === "quickLook") onQuickLook?.(rowById(outcome.id));
    else if (outcome.newWindow) onOpenWindow?.(rowById(outcome.id));
    else onOpen?.(rowById(outcome.id));
  };

  const onContextMenu = (event: MouseEvent) => {
    event.preventDefault();
    if (latestSelection.current.length > 0) setMenuAt({ x: event.clientX, y: event.clientY });
  };

  const menuItems = (): MenuItem[] => {
    const chosen = ordered.filter((row) => selected.has(getId(row)));
    const single = chosen.length === 1 ? chosen[0] : null;
    const standard: MenuItem[] = [];
    const add = (itemLabel: string, shortcut: string, run: ((row: Row) => void) | undefined) => {
      if (run) standard.push({ label: itemLabel, shortcut, disabled: single === null, onSelect: () => single !== null && run(single) });
    };
    add("Open", "↵", onOpen);
    add("Open in New Window", `${modKeyLabel}↵`, onOpenWindow);
    add("Quick Look", "Space", onQuickLook);
    const extra = menu ? menu(chosen) : [];
    return standard.length > 0 && extra.length > 0 ? [...standard, "sep", ...extra] : [...standard, ...extra];
  };

  return (
    <>
      <div
        ref={scrollRef}
        className="grid"
        role="grid"
        aria-label={label}
        aria-multiselectable="true"
        aria-rowcount={ordered.length + 1}
        tabIndex={0}
        onKeyDown={onKeyDown}
        onContextMenu={onContextMenu}
      >
        <div className="grid-row head" role="row" aria-rowindex={1} style={{ gridTemplateColumns: template, minWidth: rowMinWidth }}>
          {shown.map((column) => {
            const dir = sort !== null && sort.key === column.key ? sort.dir : 0;
            return (
              <div
                key={column.key}
                data-column={column.key}
                role="columnheader"
                aria-sort={dir === 1 ? "ascending" : dir === -1 ? "descending" : undefined}
                className={classes(column.sort && "sortable", column.align === "right" && "right")}
                onClick={column.sort ? () => setSort((current) => nextSort(current, column.key)) : undefined}
              >
                <span className="ellipsis">{column.label}</span>
                {dir === 1 ? <ArrowUp className="i sort-arrow" size={12} aria-hidden /> : null}
                {dir === -1 ? <ArrowDown className="i sort-arrow" size={12} aria-hidden /> : null}
              </div>
            );
          })}
        </div>
        <div className="grid-body" style={{ height: ordered.length * ROW_HEIGHT, minWidth: rowMinWidth }}>
          {ordered.slice(first, end).map((row, offset) => {
            const index = first + offset;
            const id = getId(row);
            const isSelected = selected.has(id);
            return (
              <div
                key={keys[offset]}
                role="row"
                aria-rowindex={index + 2}
                aria-selected={isSelected}
                className={classes("grid-row", isSelected && "sel")}
                style={{ gridTemplateColumns: template, transform: `translateY(${index * ROW_HEIGHT}px)` }}
                onMouseDown={(event) => onRowPress(event, id)}
                onDoubleClick={onOpen ? () => onOpen(row) : undefined}
              >
                {shown.map((column) => (
                  <div key={column.key} role="gridcell" className={classes(column.className, column.align === "right" && "right")}>
                    {column.render(row)}
                  </div>
                ))}
              </div>
            );
          })}
        </div>
        {loading ? (
          <div className="empty" style={{ height: 200 }}>
            Loading…
          </div>
        ) : rows.length === 0 ? (
          <div className="empty" style={{ height: 240 }}>
            {empty === undefined || typeof empty === "string" ? <div className="t">{empty ?? "Nothing here yet"}</div> : empty}
          </div>
        ) : null}
      </div>
      {menuAt ? <ContextMenu x={menuAt.x} y={menuAt.y} items={menuItems()} onClose={() => setMenuAt(null)} /> : null}
    </>
  );
}
