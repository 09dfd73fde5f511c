// Letter pages from measured heights: which blocks go on which page. Pure, so
// the rules are tested without a browser; the view measures and draws.

/** Pixels at 96 per inch: US letter with 0.75 in margins. */
export const pageInches = { width: 8.5, height: 11 };
export const pxPerInch = 96;
export const marginPx = 72;

export function pageSize(wide: boolean): { width: number; height: number } {
  const short = pageInches.width * pxPerInch;
  const long = pageInches.height * pxPerInch;
  return wide ? { width: long, height: short } : { width: short, height: long };
}

export interface TableHeights {
  caption: number;
  header: number;
  rows: number[];
  note: number;
  /** "No records in this category." */
  empty: number;
}

export interface Measured {
  head: number;
  tables: TableHeights[];
}

export type Block =
  | { type: "head" }
  | { type: "caption"; table: number }
  | { type: "empty"; table: number }
  | { type: "rows"; table: number; from: number; to: number }
  | { type: "note"; table: number };

export interface TableShape {
  caption: boolean;
  rows: number;
  note: boolean;
}

/** Blocks laid on pages of `contentHeight`; a block that does not fit goes to a new page unless the page is empty. */
export function paginate(measured: Measured, tables: readonly TableShape[], contentHeight: number): Block[][] {
  const pages: Block[][] = [[]];
  let used = 0;
  const page = () => pages[pages.length - 1];
  const newPage = () => {
    pages.push([]);
    used = 0;
  };
  const place = (block: Block, height: number) => {
    if (used + height > contentHeight && page().length > 0) newPage();
    page().push(block);
    used += height;
  };

  place({ type: "head" }, measured.head);
  tables.forEach((shape, t) => {
    const heights = measured.tables[t];
    const caption = shape.caption ? heights.caption : 0;
    if (shape.rows === 0) {
      if (shape.caption) place({ type: "caption", table: t }, caption);
      place({ type: "empty", table: t }, heights.empty);
    } else {
      // The caption never sits alone at the foot of a page: it goes with the header and first row.
      if (used + caption + heights.header + heights.rows[0] > contentHeight && page().length > 0) newPage();
      if (shape.caption) place({ type: "caption", table: t }, caption);
      let block: Extract<Block, { type: "rows" }> | null = null;
      for (let r = 0; r < shape.rows; r++) {
        const row = heights.rows[r];
        const opening = block === null;
        const need = row + (opening ? heights.header : 0);
        if (used + need > contentHeight && page().length > 0) {
          newPage();
          block = null;
        }
        if (block === null) {
          block = { type: "rows", table: t, from: r, to: r + 1 };
          page().push(block);
          used += heights.header + row;
        } else {
          block.to = r + 1;
          used += row;
        }
      }
    }
    if (shape.note) place({ type: "note", table: t }, heights.note);
  });
  return pages;
}
