// The static reference page of the kit grid (bench/reference/grid.html),
// written for one run from the grid measured in the program in that run and
// the gallery's own sample rows.
import { readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import { webModuleLoader } from "./webModules.mjs";

// What the page copies of the mounted grid: its size, its header row, its
// columns and the cells' classes, the rows it drew when it mounted and their
// height, and the page's stylesheet and theme.
export const gridShapeScript = (grid) => `const grid = ${grid};
  const head = grid.querySelector(".grid-row.head");
  const first = grid.querySelector(".grid-body > [role=row]");
  const cells = [...first.querySelectorAll("[role=gridcell]")];
  return {
    width: grid.offsetWidth,
    height: grid.offsetHeight,
    head: head.outerHTML,
    template: head.style.gridTemplateColumns,
    minWidth: head.style.minWidth,
    cellClasses: cells.map((cell) => cell.className),
    pillColumn: cells.findIndex((cell) => cell.querySelector(".pill")),
    rowCount: Number(grid.getAttribute("aria-rowcount")) - 1,
    // The rows drawn when the mount was measured: those drawn later (the
    // rows ahead of the view) are not part of the mount's work.
    mountRows: performance.getEntriesByName("kitgallery-grid-mount")[0].detail.rows,
    rowHeight: first.offsetHeight,
    headHeight: head.offsetHeight,
    stylesheet: document.querySelector("link[rel=stylesheet]").href,
    theme: document.documentElement.dataset.theme,
  };`;

// The gallery's rows in its default order (by code, the order they are made
// in), as the cells' values.
async function sampleRows(count) {
  const loader = await webModuleLoader();
  try {
    const { sampleDocs } = await loader.ssrLoadModule("/shell/kit/gallery/sampleData.ts");
    return sampleDocs(count).map((doc) => [doc.code, doc.title, doc.type, doc.date ?? "—", doc.pages ?? "—", [doc.status.label, doc.status.tone], doc.custodian]);
  } finally {
    await loader.close();
  }
}

// Writes the page into `folder` and answers its path.
export async function writeGridReference(folder, shape) {
  const rows = await sampleRows(shape.rowCount);
  // Inside a script element only "</" could end it early.
  const json = (value) => JSON.stringify(value).replaceAll("</", "<\\/");
  const fill = {
    __THEME__: shape.theme,
    __STYLESHEET__: shape.stylesheet,
    __WIDTH__: String(shape.width),
    __HEIGHT__: String(shape.height),
    __MIN_WIDTH__: shape.minWidth,
    __HEAD__: shape.head,
    __SHAPE__: json(shape),
    __ROWS__: json(rows),
  };
  const template = readFileSync(new URL("../reference/grid.html", import.meta.url), "utf8");
  const page = template.replace(/__[A-Z_]+__/g, (name) => fill[name] ?? name);
  const file = join(folder, "grid.html");
  writeFileSync(file, page);
  return file;
}
