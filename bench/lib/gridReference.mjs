// The static reference page of a grid (bench/reference/grid.html), written
// for one run from the grid measured in the program in that run and the
// grid's rows: the kit gallery's own sample rows unless others are given (an
// area's list and the records it holds).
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
    // rows ahead of the view) are not part of the mount's work. A grid
    // without that measure gives the rows it draws now.
    mountRows: performance.getEntriesByName("kitgallery-grid-mount")[0]?.detail.rows ?? grid.querySelectorAll(".grid-body > [role=row]").length,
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

// Writes the page into `folder` (as `name`) and answers its path. `rows` are
// the cells' values in the grid's order, the gallery's sample rows if not
// given; `data` ({ records, fields }) the records a list holds, one a row,
// which the page keeps as the list keeps them, and for each column the
// record's field it shows as it stands (null for a cell of its own), which
// the page takes from the record rather than holding a second copy. With
// `data` the rows and records go in a file beside the page, which reads it
// once loaded.
export async function writeGridReference(folder, shape, { rows, data = null, name = "grid.html" } = {}) {
  rows ??= await sampleRows(shape.rowCount);
  let dataFile = null;
  if (data) {
    dataFile = join(folder, name.replace(/\.html$/, ".json"));
    writeFileSync(dataFile, JSON.stringify({ rows, ...data }));
    rows = null;
  }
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
    __DATA__: json(dataFile),
  };
  const template = readFileSync(new URL("../reference/grid.html", import.meta.url), "utf8");
  const page = template.replace(/__[A-Z_]+__/g, (name) => fill[name] ?? name);
  const file = join(folder, name);
  writeFileSync(file, page);
  return file;
}

// Allows the reference page's folder as a case folder (picked in the dialog
// that test builds let a script answer from the file `answers`), so the app
// scheme serves it.
export async function allowReference(driver, folder, answers) {
  // Each answer is used once.
  writeFileSync(answers, JSON.stringify([folder]));
  const allowed = await driver.executeAsync(
    `const done = arguments[arguments.length - 1];
    (async () => {
      await window.__QJ__.op("dialog", "open", { directory: true, multiple: false });
      await window.__QJ__.invoke("drive_allow", { root: arguments[0] });
      done(true);
    })().catch((error) => done(String(error?.message ?? error)));`,
    [folder],
  );
  if (allowed !== true) throw new Error(`the reference's folder was not allowed: ${allowed}`);
}

// Opens the reference page, served as test builds serve files of the
// file-access scope; once all its rows are laid out, answers its mount's
// script work and, as `frame`, the time to the end of its first frame.
export async function openReference(driver, file, load, rows = "all", { timeout = 120000 } = {}) {
  await driver.execute(`location.href = ${JSON.stringify(`app://localhost/.test-files/${encodeURIComponent(file)}?load=${load}&rows=${rows}`)}`);
  return driver.waitFor(
    () =>
      driver.execute(`const [entry] = performance.getEntriesByName("reference-grid-mount");
                      const [frame] = performance.getEntriesByName("reference-grid-mount-frame");
                      return entry && frame && document.body.dataset.ready && new URLSearchParams(location.search).get("load") === "${load}"
                        ? { mount: entry.duration, frame: frame.duration } : null;`),
    { what: "the reference page", timeout },
  );
}
