// Real, small files for the demo evidence: a one-page PDF, an email, text, CSV and a PNG, so that
// previews and downloads have something genuine to show.

import { deflateSync } from "node:zlib";
import type { ContentKind } from "./demo.ts";

export const mimeTypes: Record<ContentKind, string> = {
  pdf: "application/pdf",
  email: "message/rfc822",
  text: "text/plain",
  csv: "text/csv",
  png: "image/png",
};

// PDF's standard fonts speak Latin-1 at best; keep to printable ASCII.
function pdfText(line: string): string {
  return line
    .replace(/[\u2013\u2014]/g, "-")
    .replace(/[^\x20-\x7e]/g, "?")
    .replace(/[\\()]/g, (c) => `\\${c}`);
}

export function onePagePdf(lines: string[]): Buffer {
  const stream = ["BT", "/F1 11 Tf", "14 TL", "72 720 Td", ...lines.map((line) => `(${pdfText(line)}) '`), "ET"].join("\n");
  const objects = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
    "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 5 0 R >> >> /Contents 4 0 R >>",
    `<< /Length ${Buffer.byteLength(stream, "latin1")} >>\nstream\n${stream}\nendstream`,
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  ];
  let out = "%PDF-1.4\n";
  const offsets: number[] = [];
  objects.forEach((body, i) => {
    offsets.push(Buffer.byteLength(out, "latin1"));
    out += `${i + 1} 0 obj\n${body}\nendobj\n`;
  });
  const xref = Buffer.byteLength(out, "latin1");
  out += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) out += `${String(offset).padStart(10, "0")} 00000 n \n`;
  out += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return Buffer.from(out, "latin1");
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k += 1) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});

export function crc32(bytes: Buffer): number {
  let c = 0xffffffff;
  for (const byte of bytes) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function pngChunk(type: string, data: Buffer): Buffer {
  const head = Buffer.alloc(4);
  head.writeUInt32BE(data.length);
  const typed = Buffer.concat([Buffer.from(type, "latin1"), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(typed));
  return Buffer.concat([head, typed, crc]);
}

// A small picture whose colours derive from a seed text, so each photograph differs.
export function seededPng(seed: string, width = 96, height = 64): Buffer {
  let hash = 0;
  for (const ch of seed) hash = (hash * 31 + ch.charCodeAt(0)) >>> 0;
  const rows: Buffer[] = [];
  for (let y = 0; y < height; y += 1) {
    const row = Buffer.alloc(1 + width * 3);
    for (let x = 0; x < width; x += 1) {
      const ring = Math.hypot(x - width / 2, y - height / 2);
      const shade = ring < height / 3 && ring > height / 6 ? 60 : 180;
      row[1 + x * 3] = (shade + (hash & 0x3f)) & 0xff;
      row[2 + x * 3] = (shade + ((hash >> 6) & 0x3f) - y) & 0xff;
      row[3 + x * 3] = (shade + ((hash >> 12) & 0x3f) + x) & 0xff;
    }
    rows.push(row);
  }
  const header = Buffer.alloc(13);
  header.writeUInt32BE(width, 0);
  header.writeUInt32BE(height, 4);
  header[8] = 8; // bit depth
  header[9] = 2; // true colour
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    pngChunk("IHDR", header),
    pngChunk("IDAT", deflateSync(Buffer.concat(rows))),
    pngChunk("IEND", Buffer.alloc(0)),
  ]);
}

export function renderContent(kind: ContentKind, lines: string[], seed: string, date: string | null): Buffer {
  switch (kind) {
    case "pdf":
      return onePagePdf(lines);
    case "png":
      return seededPng(seed);
    case "email": {
      const blank = lines.indexOf("");
      const headers = blank < 0 ? lines : lines.slice(0, blank);
      const body = blank < 0 ? [] : lines.slice(blank + 1);
      const dated = date ? [`Date: ${new Date(date).toUTCString()}`] : [];
      return Buffer.from([...headers, ...dated, "MIME-Version: 1.0", "Content-Type: text/plain; charset=utf-8", "", ...body, ""].join("\r\n"));
    }
    case "csv":
      return Buffer.from(lines.join("\r\n") + "\r\n");
    case "text":
      return Buffer.from(lines.join("\n") + "\n");
  }
}
