// Column widths that fit what the grid shows: a fixed-width column (a code,
// a date, a number, an amount) grows to its header's words and its longest
// shown value, up to a cap, so none is cut to "DMG-…" or "Nov 26, 20…";
// flexible text columns keep their share of what is left. Widths only grow
// while the grid lives, so scrolling never makes columns jump back.

import { useLayoutEffect, useMemo, useRef, useState, type RefObject } from "react";

/** No column grows past this many pixels for its content. */
export const contentWidthCap = 280;

/** The pixels each column's header and shown cells need, by column key. */
export type NeededWidths = Readonly<Record<string, number>>;

function fixedPixels(width: string): number | null {
  const pixels = /^\s*(\d+(?:\.\d+)?)px\s*$/.exec(width);
  return pixels ? Number(pixels[1]) : null;
}

/** The columns with each fixed width raised to what its content needs, up to the cap; flexible widths as given. */
export function sizeColumns<Column extends { key: string; width: string }>(
  columns: readonly Column[],
  needed: NeededWidths,
  cap: number = contentWidthCap,
): readonly Column[] {
  let changed = false;
  const sized = columns.map((column) => {
    const declared = fixedPixels(column.width);
    const want = needed[column.key];
    if (declared === null || want === undefined) return column;
    const width = Math.ceil(Math.min(Math.max(declared, want), Math.max(declared, cap)));
    if (width === declared) return column;
    changed = true;
    return { ...column, width: `${width}px` };
  });
  return changed ? sized : columns;
}

/** The larger of each known and measured need; null when nothing grew. */
export function grownWidths(known: NeededWidths, measured: NeededWidths): NeededWidths | null {
  let grown: Record<string, number> | null = null;
  for (const [key, width] of Object.entries(measured)) {
    if (width <= (known[key] ?? 0) + 0.5) continue;
    grown ??= { ...known };
    grown[key] = width;
  }
  return grown;
}

// A header names its column in whole words: its text, the cell's padding and,
// for a sortable column, room for the sort arrow. Layout widths are fractional
// while scrollWidth is rounded, so every need gets two pixels more.
const ROUNDING_PX = 2;
const HEADER_SLACK_PX = 16 + 18 + ROUNDING_PX;

function measureGrid(grid: HTMLElement): NeededWidths {
  const needed: Record<string, number> = {};
  const keys: string[] = [];
  const note = (index: number, width: number) => {
    const key = keys[index];
    if (key !== undefined && width > (needed[key] ?? 0)) needed[key] = width;
  };
  // Only what is cut asks for room: a cell's scrollWidth is never less than its width.
  const cut = (element: HTMLElement) => element.scrollWidth > element.clientWidth;
  grid.querySelectorAll<HTMLElement>(".grid-row.head > [role=columnheader]").forEach((cell, index) => {
    keys.push(cell.dataset.column ?? "");
    const label = cell.querySelector<HTMLElement>(".ellipsis");
    if (label && cut(label)) note(index, label.scrollWidth + HEADER_SLACK_PX);
  });
  grid.querySelectorAll<HTMLElement>(".grid-body > .grid-row").forEach((row) => {
    Array.from(row.children).forEach((cell, index) => {
      if (cut(cell as HTMLElement)) note(index, (cell as HTMLElement).scrollWidth + ROUNDING_PX);
    });
  });
  return needed;
}

/**
 * The grid's columns widened to their measured content. Measures the header
 * (whose cells carry their column's key as `data-column`) and the rows on
 * screen whenever the rows, the columns or the grid's width change.
 */
export function useContentWidths<Column extends { key: string; width: string }>(
  columns: readonly Column[],
  gridRef: RefObject<HTMLElement | null>,
  rows: unknown,
  gridWidth: number,
): readonly Column[] {
  const [needed, setNeeded] = useState<NeededWidths>({});
  const last = useRef<{ columns: string; rows: unknown; gridWidth: number; drawn: number } | null>(null);
  // Owners may build their column list anew on every render: it is the same list while its keys and widths are.
  const columnsText = columns.map((column) => `${column.key} ${column.width}`).join("\n");
  // After every render, but measured only when the rows, the columns, the
  // grid's width or the number of rows drawn changed: the rows that scrolling
  // brings into view are of the same kind as those already measured.
  useLayoutEffect(() => {
    const grid = gridRef.current;
    if (!grid) return;
    const drawn = grid.querySelector(".grid-body")?.childElementCount ?? 0;
    const seen = last.current;
    if (seen && seen.columns === columnsText && seen.rows === rows && seen.gridWidth === gridWidth && seen.drawn === drawn) return;
    last.current = { columns: columnsText, rows, gridWidth, drawn };
    const grown = grownWidths(needed, measureGrid(grid));
    if (grown) setNeeded(grown);
  });
  return useMemo(() => sizeColumns(columns, needed), [columns, needed]);
}
