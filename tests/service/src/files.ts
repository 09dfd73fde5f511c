// Real, small files for the demo evidence: PDFs of one or more pages, an email, text, CSV, a PNG,
// a Word document, a WAV and an MP4, so that previews and downloads have something genuine to show.

import { deflateSync } from "node:zlib";
import type { ContentKind } from "./demo.ts";
import { docx } from "./office.ts";

export const mimeTypes: Record<ContentKind, string> = {
  pdf: "application/pdf",
  email: "message/rfc822",
  text: "text/plain",
  csv: "text/csv",
  png: "image/png",
  docx: "application/vnd.openxmlformats-officedocument.wordprocessingml.document",
  wav: "audio/wav",
  mp4: "video/mp4",
};

// In the lines of a PDF, this line starts a new page.
export const pageBreak = "\f";

function pagesOf(lines: string[]): string[][] {
  const pages: string[][] = [[]];
  for (const line of lines) {
    if (line === pageBreak) pages.push([]);
    else pages[pages.length - 1].push(line);
  }
  return pages;
}

export function pageCountOf(kind: ContentKind, lines: string[]): number | null {
  return kind === "pdf" ? pagesOf(lines).length : null;
}

// PDF's standard fonts speak Latin-1 at best; keep to printable ASCII.
function pdfText(line: string): string {
  return line
    .replace(/[\u2013\u2014]/g, "-")
    .replace(/[^\x20-\x7e]/g, "?")
    .replace(/[\\()]/g, (c) => `\\${c}`);
}

export function onePagePdf(lines: string[]): Buffer {
  return pdf([lines]);
}

// A PDF with one page per list of lines. Objects: catalog, page tree, font, then a page and its
// contents for each page.
export function pdf(pages: string[][]): Buffer {
  const pageObject = (index: number) => 4 + index * 2;
  const objects = [
    "<< /Type /Catalog /Pages 2 0 R >>",
    `<< /Type /Pages /Kids [${pages.map((_, i) => `${pageObject(i)} 0 R`).join(" ")}] /Count ${pages.length} >>`,
    "<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>",
  ];
  pages.forEach((lines, i) => {
    const stream = ["BT", "/F1 11 Tf", "14 TL", "72 720 Td", ...lines.map((line) => `(${pdfText(line)}) '`), "ET"].join("\n");
    objects.push(
      `<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Resources << /Font << /F1 3 0 R >> >> /Contents ${pageObject(i) + 1} 0 R >>`,
      `<< /Length ${Buffer.byteLength(stream, "latin1")} >>\nstream\n${stream}\nendstream`,
    );
  });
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

// A mono 16-bit PCM WAV of a tone, a second long at 8 kHz.
export function toneWav(hertz = 440, seconds = 1): Buffer {
  const rate = 8000;
  const samples = Math.round(rate * seconds);
  const out = Buffer.alloc(44 + samples * 2);
  out.write("RIFF", 0, "latin1");
  out.writeUInt32LE(36 + samples * 2, 4);
  out.write("WAVEfmt ", 8, "latin1");
  out.writeUInt32LE(16, 16);
  out.writeUInt16LE(1, 20); // PCM
  out.writeUInt16LE(1, 22); // mono
  out.writeUInt32LE(rate, 24);
  out.writeUInt32LE(rate * 2, 28);
  out.writeUInt16LE(2, 32);
  out.writeUInt16LE(16, 34);
  out.write("data", 36, "latin1");
  out.writeUInt32LE(samples * 2, 40);
  for (let i = 0; i < samples; i += 1) out.writeInt16LE(Math.round(8000 * Math.sin((2 * Math.PI * hertz * i) / rate)), 44 + i * 2);
  return out;
}

function box(type: string, ...content: Buffer[]): Buffer {
  const body = Buffer.concat(content);
  const head = Buffer.alloc(8);
  head.writeUInt32BE(8 + body.length);
  head.write(type, 4, "latin1");
  return Buffer.concat([head, body]);
}

// The smallest well-formed MP4: a file-type box and a movie header with no tracks.
export function emptyMp4(): Buffer {
  const brands = Buffer.from("isom\0\0\x02\0isomiso2mp41", "latin1");
  const header = Buffer.alloc(100);
  header.writeUInt32BE(0, 0); // version and flags
  header.writeUInt32BE(1000, 12); // time scale
  header.writeUInt32BE(0, 16); // duration
  header.writeUInt32BE(0x00010000, 20); // rate 1.0
  header.writeUInt16BE(0x0100, 24); // volume 1.0
  for (const [i, value] of [0x00010000, 0, 0, 0, 0x00010000, 0, 0, 0, 0x40000000].entries()) header.writeUInt32BE(value, 36 + i * 4);
  header.writeUInt32BE(1, 96); // next track id
  return Buffer.concat([box("ftyp", brands), box("moov", box("mvhd", header))]);
}

export function renderContent(kind: ContentKind, lines: string[], seed: string, date: string | null): Buffer {
  switch (kind) {
    case "pdf":
      return pdf(pagesOf(lines));
    case "docx":
      return docx(lines[0] ?? "", lines.slice(1));
    case "wav":
      return toneWav();
    case "mp4":
      return emptyMp4();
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
