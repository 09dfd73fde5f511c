// drive_text on a Word file whose document part unpacks to far more than its
// text (QJ_BENCH_DOCX_MIB, 120 MiB by default, from a file of a few hundred
// kilobytes), against LibreOffice's own text export of the same file. The
// text stays below the 400,000 bytes the command answers, so both read the
// whole part. Figures: the time, ratio = LibreOffice's time / ours (goal: at
// least 1/1.5), and how far the program's peak resident memory rose during
// the read beyond the text it answers (goal: a few MiB, whatever the part
// unpacks to).
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { programPids } from "../tests/e2e/harness.mjs";
import { median, timeCommand, timeProcessMs, withCaseFolder } from "./lib/drive.mjs";

const require = createRequire(new URL("../web/package.json", import.meta.url));
const { strToU8, zipSync } = require("fflate");

const runs = Number(process.env.QJ_BENCH_RUNS ?? 3);
const partMib = Number(process.env.QJ_BENCH_DOCX_MIB ?? 120);

// Paragraphs of a declaration, each followed by the formatting residue a
// much-edited document gathers (empty runs with their properties).
function makeDocx(mib) {
  const residue =
    '<w:r w:rsidR="00A1B2C3" w:rsidRPr="00D4E5F6"><w:rPr><w:rFonts w:ascii="Times New Roman" w:hAnsi="Times New Roman" w:cs="Times New Roman"/>' +
    '<w:color w:val="000000"/><w:sz w:val="24"/><w:szCs w:val="24"/><w:lang w:val="en-US"/></w:rPr></w:r>';
  const paragraphs = [];
  let size = 0;
  let text = 0;
  for (let index = 0; size < mib * 1024 * 1024; index++) {
    const words = text < 300_000 ? `Paragraph ${index + 1}: the witness stated that the lease was signed on the date shown.` : "";
    text += words.length;
    const paragraph = `<w:p><w:pPr><w:spacing w:after="120"/></w:pPr><w:r><w:t xml:space="preserve">${words}</w:t></w:r>${residue.repeat(40)}</w:p>`;
    paragraphs.push(paragraph);
    size += paragraph.length;
  }
  const document =
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><w:document xmlns:w="http://schemas.openxmlformats.org/wordprocessingml/2006/main"><w:body>' +
    paragraphs.join("") +
    "</w:body></w:document>";
  const types =
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">' +
    '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/>' +
    '<Override PartName="/word/document.xml" ContentType="application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml"/></Types>';
  const rels =
    '<?xml version="1.0" encoding="UTF-8" standalone="yes"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">' +
    '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="word/document.xml"/></Relationships>';
  return {
    bytes: zipSync({ "[Content_Types].xml": strToU8(types), "_rels/.rels": strToU8(rels), "word/document.xml": strToU8(document) }, { level: 9 }),
    partBytes: document.length,
  };
}

const kb = (pid, field) => Number(new RegExp(`^${field}:\\s+(\\d+) kB`, "m").exec(readFileSync(`/proc/${pid}/status`, "utf8"))[1]);

await withCaseFolder(async (driver, folder) => {
  const { bytes, partBytes } = makeDocx(partMib);
  const file = join(folder, "declaration.docx");
  writeFileSync(file, bytes);
  const [pid] = programPids();
  const profile = mkdtempSync(join(tmpdir(), "qj-bench-soffice-"));
  const exported = join(profile, "out");
  const libreOffice = () =>
    execFileSync("soffice", [`-env:UserInstallation=file://${profile}/profile`, "--headless", "--convert-to", "txt:Text", "--outdir", exported, file], { stdio: "ignore" });
  try {
    libreOffice(); // its profile is made on the first run, never timed
    const ours = [];
    const reference = [];
    const rises = [];
    let answered = 0;
    for (let run = 0; run < runs; run++) {
      const before = kb(pid, "VmRSS");
      writeFileSync(`/proc/${pid}/clear_refs`, "5"); // the peak starts again from the present
      const call = await timeCommand(driver, "drive_text", { root: folder, relativePath: "declaration.docx" });
      ours.push(call.ms);
      rises.push((kb(pid, "VmHWM") - before) / 1024);
      reference.push(timeProcessMs(libreOffice));
    }
    answered = Buffer.byteLength(readFileSync(join(exported, "declaration.txt"), "utf8"));
    const oursMs = median(ours);
    const referenceMs = median(reference);
    const riseMib = median(rises);
    const textMib = answered / 1048576;
    const about = { fileKb: Math.round(bytes.length / 1024), partMib: +(partBytes / 1048576).toFixed(1), textKb: Math.round(answered / 1024), runs };
    console.log(JSON.stringify({
      name: "docx_text.time_vs_libreoffice",
      unit: "ms",
      ours: +oursMs.toFixed(1),
      reference: +referenceMs.toFixed(1),
      ratio: +(oursMs / referenceMs).toFixed(3),
      goal: "≤ 1.5× LibreOffice",
      met: oursMs <= 1.5 * referenceMs,
      ...about,
    }));
    console.log(JSON.stringify({
      name: "docx_text.peak_memory_rise",
      unit: "MiB",
      ours: +riseMib.toFixed(1),
      reference: +textMib.toFixed(1),
      goal: "≤ text + 4 MiB",
      met: riseMib <= textMib + 4,
      ...about,
    }));
  } finally {
    rmSync(profile, { recursive: true, force: true });
  }
});
