// drive_text on a multi-page text PDF against `pdftotext` on the same file,
// alternating, medians over runs; ratio = pdftotext time / ours. The text stays
// below the 400,000 bytes the command answers, so both extract all of it.
import { execFileSync } from "node:child_process";
import { writeFileSync } from "node:fs";
import { join } from "node:path";
import { median, timeCommand, timeProcessMs, withCaseFolder } from "./lib/drive.mjs";

const runs = Number(process.env.QJ_BENCH_RUNS ?? 5);
const pageCount = Number(process.env.QJ_BENCH_PDF_PAGES ?? 100);

// A PDF of `pages` pages of 40 lines each, Helvetica, offsets as written.
function makePdf(pages) {
  const objects = ["<< /Type /Catalog /Pages 2 0 R >>"];
  const kids = Array.from({ length: pages }, (_, index) => `${4 + 2 * index} 0 R`).join(" ");
  objects.push(`<< /Type /Pages /Kids [${kids}] /Count ${pages} >>`);
  objects.push("<< /Type /Font /Subtype /Type1 /BaseFont /Helvetica >>");
  for (let page = 0; page < pages; page++) {
    objects.push(`<< /Type /Page /Parent 2 0 R /MediaBox [0 0 612 792] /Contents ${5 + 2 * page} 0 R ` +
      "/Resources << /Font << /F1 3 0 R >> >> >>");
    let content = "BT /F1 10 Tf 14 TL 50 760 Td";
    for (let line = 0; line < 40; line++)
      content += ` (Page ${page + 1} line ${line + 1}: the witness stated that the lease was signed on the date shown.) '`;
    content += " ET";
    objects.push(`<< /Length ${content.length} >>\nstream\n${content}\nendstream`);
  }
  let pdf = "%PDF-1.4\n";
  const offsets = [];
  objects.forEach((object, index) => {
    offsets.push(pdf.length);
    pdf += `${index + 1} 0 obj\n${object}\nendobj\n`;
  });
  const xref = pdf.length;
  pdf += `xref\n0 ${objects.length + 1}\n0000000000 65535 f \n`;
  for (const offset of offsets) pdf += `${String(offset).padStart(10, "0")} 00000 n \n`;
  pdf += `trailer\n<< /Size ${objects.length + 1} /Root 1 0 R >>\nstartxref\n${xref}\n%%EOF\n`;
  return pdf;
}

await withCaseFolder(async (driver, folder) => {
  const file = join(folder, "transcript.pdf");
  writeFileSync(file, makePdf(pageCount), "latin1");
  const ours = [];
  const reference = [];
  for (let run = 0; run < runs; run++) {
    ours.push((await timeCommand(driver, "drive_text", { root: folder, relativePath: "transcript.pdf" })).ms);
    reference.push(timeProcessMs(() => execFileSync("pdftotext", [file, "-"], { maxBuffer: 1 << 26 })));
  }
  const oursMs = median(ours);
  const referenceMs = median(reference);
  console.log(JSON.stringify({
    name: "pdf_text",
    pages: pageCount,
    oursMs: +oursMs.toFixed(1),
    pdftotextMs: +referenceMs.toFixed(1),
    ratio: +(referenceMs / oursMs).toFixed(3),
    goal: 0.9,
  }));
});
