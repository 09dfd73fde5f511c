// Small but genuine files for reports and exports: ZIP archives, and Word and Excel documents
// (which are ZIP archives of a few XML parts), so that what the program saves opens.

import { deflateRawSync } from "node:zlib";
import { crc32 } from "./files.ts";

export interface ZipEntry {
  name: string;
  data: Buffer;
}

// A ZIP archive with every entry deflated. Times are fixed, so equal content gives equal bytes.
export function zip(entries: ZipEntry[]): Buffer {
  const locals: Buffer[] = [];
  const centrals: Buffer[] = [];
  let offset = 0;
  const dosTime = 0;
  const dosDate = ((2024 - 1980) << 9) | (1 << 5) | 1;
  for (const entry of entries) {
    const name = Buffer.from(entry.name, "utf8");
    const packed = deflateRawSync(entry.data);
    const crc = crc32(entry.data);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(0x0800, 6); // UTF-8 names
    local.writeUInt16LE(8, 8); // deflate
    local.writeUInt16LE(dosTime, 10);
    local.writeUInt16LE(dosDate, 12);
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(packed.length, 18);
    local.writeUInt32LE(entry.data.length, 22);
    local.writeUInt16LE(name.length, 26);
    local.writeUInt16LE(0, 28);
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt16LE(0x0800, 8);
    central.writeUInt16LE(8, 10);
    central.writeUInt16LE(dosTime, 12);
    central.writeUInt16LE(dosDate, 14);
    central.writeUInt32LE(crc, 16);
    central.writeUInt32LE(packed.length, 20);
    central.writeUInt32LE(entry.data.length, 24);
    central.writeUInt16LE(name.length, 28);
    central.writeUInt32LE(offset, 42);
    locals.push(local, name, packed);
    centrals.push(central, name);
    offset += local.length + name.length + packed.length;
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

function xml(text: string): string {
  return text.replace(/[&<>"]/g, (c) => ({ "&": "&amp;", "<": "&lt;", ">": "&gt;", '"': "&quot;" })[c]!).replace(/[\u0000-\u0008\u000b\u000c\u000e-\u001f]/g, "");
}

export type Cell = string | number | null;

export interface Table {
  caption?: string;
  columns: string[];
  rows: Cell[][];
  note?: string;
}

const wordTypes =
  '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
  '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>' +
  '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>';
const wordRels =
  '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
  '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>';

function paragraph(text: string, options: { bold?: boolean; size?: number; italic?: boolean } = {}): string {
  const props = `${options.bold ? "<w:b/>" : ""}${options.italic ? "<w:i/>" : ""}${options.size ? `<w:sz w:val="${options.size}"/>` : ""}`;
  return `<w:p><w:r>${props ? `<w:rPr>${props}</w:rPr>` : ""}<w:t xml:space="preserve">${xml(text)}</w:t></w:r></w:p>`;
}

// The width of a letter page's text in twentieths of a point (8.5 inches less
// two one-inch margins), shared out among the columns of the grid.
const textWidth = 9360;

function wordTable(table: Table): string {
  const count = Math.max(1, table.columns.length, ...table.rows.map((row) => row.length));
  const cell = (value: Cell, bold = false) =>
    `<w:tc><w:tcPr><w:tcW w:w="0" w:type="auto"/></w:tcPr>${paragraph(value === null ? "" : String(value), { bold })}</w:tc>`;
  // Every row has a cell for each column of the grid, which readers require.
  const row = (cells: Cell[], bold = false) =>
    `<w:tr>${Array.from({ length: count }, (_, index) => cell(cells[index] ?? null, bold)).join("")}</w:tr>`;
  const border = '<w:tblBorders><w:top w:val="single" w:sz="4"/><w:bottom w:val="single" w:sz="4"/><w:insideH w:val="single" w:sz="4"/></w:tblBorders>';
  const grid = `<w:tblGrid>${`<w:gridCol w:w="${Math.floor(textWidth / count)}"/>`.repeat(count)}</w:tblGrid>`;
  return (
    `<w:tbl><w:tblPr><w:tblW w:w="5000" w:type="pct"/>${border}</w:tblPr>${grid}` +
    row(table.columns, true) +
    table.rows.map((cells) => row(cells)).join("") +
    "</w:tbl>"
  );
}

// A Word document: a title, lines of text and tables.
export function docx(title: string, body: (string | Table)[]): Buffer {
  const parts = body.map((block) => {
    if (typeof block === "string") return paragraph(block);
    const caption = block.caption ? paragraph(block.caption, { bold: true, size: 26 }) : "";
    const rows = block.rows.length > 0 ? wordTable(block) : paragraph("No records in this category.", { italic: true });
    return caption + rows + (block.note ? paragraph(block.note, { italic: true }) : "");
  });
  const document =
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>' +
    paragraph(title, { bold: true, size: 32 }) +
    parts.join("") +
    "</w:body></w:document>";
  return zip([
    { name: "[Content_Types].xml", data: Buffer.from(wordTypes) },
    { name: "_rels/.rels", data: Buffer.from(wordRels) },
    { name: "word/document.xml", data: Buffer.from(document) },
  ]);
}

function column(index: number): string {
  let name = "";
  for (let n = index + 1; n > 0; n = Math.floor((n - 1) / 26)) name = String.fromCharCode(65 + ((n - 1) % 26)) + name;
  return name;
}

// An Excel workbook with one sheet per table (inline strings, so no shared-string part).
export function xlsx(tables: Table[]): Buffer {
  const sheets = tables.length > 0 ? tables : [{ columns: [], rows: [] }];
  const sheetXml = (table: Table) => {
    const rows = [table.columns, ...table.rows].map(
      (row, r) =>
        `<row r="${r + 1}">` +
        row
          .map((value, c) => {
            const ref = `${column(c)}${r + 1}`;
            if (value === null) return "";
            if (typeof value === "number") return `<c r="${ref}"><v>${value}</v></c>`;
            return `<c r="${ref}" t="inlineStr"><is><t xml:space="preserve">${xml(value)}</t></is></c>`;
          })
          .join("") +
        "</row>",
    );
    return `<?xml version="1.0" encoding="UTF-8" standalone="yes"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>${rows.join("")}</sheetData></worksheet>`;
  };
  const names = sheets.map((t, i) => xml((t.caption ?? `Sheet ${i + 1}`).replace(/[\\/?*[\]:]/g, " ").slice(0, 31)));
  const types =
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>' +
    '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>' +
    sheets.map((_, i) => `<Override PartName="/xl/worksheets/sheet${i + 1}.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>`).join("") +
    "</Types>";
  const rels =
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>';
  const workbook =
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>' +
    names.map((name, i) => `<sheet name="${name}" sheetId="${i + 1}" r:id="rId${i + 1}"/>`).join("") +
    "</sheets></workbook>";
  const workbookRels =
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
    sheets.map((_, i) => `<Relationship Id="rId${i + 1}" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet${i + 1}.xml"/>`).join("") +
    "</Relationships>";
  return zip([
    { name: "[Content_Types].xml", data: Buffer.from(types) },
    { name: "_rels/.rels", data: Buffer.from(rels) },
    { name: "xl/workbook.xml", data: Buffer.from(workbook) },
    { name: "xl/_rels/workbook.xml.rels", data: Buffer.from(workbookRels) },
    ...sheets.map((t, i) => ({ name: `xl/worksheets/sheet${i + 1}.xml`, data: Buffer.from(sheetXml(t)) })),
  ]);
}

function csvCell(cell: Cell): string {
  const text = cell === null ? "" : String(cell);
  return /[",\r\n]/.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

export function csv(tables: Table[]): Buffer {
  const lines = tables.flatMap((t, i) => [...(i > 0 ? [""] : []), ...(tables.length > 1 && t.caption ? [csvCell(t.caption)] : []), ...[t.columns, ...t.rows].map((row) => row.map(csvCell).join(","))]);
  return Buffer.from(lines.join("\r\n") + "\r\n");
}

export const officeTypes = {
  docx: "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
  xlsx: "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet",
  csv: "text/csv; charset=utf-8",
  zip: "application/zip",
  pdf: "application/pdf",
} as const;
