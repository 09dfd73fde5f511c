// The Word export of a firm-drive paper made on this computer, on the shared
// 100-page court paper (bench/lib/composerFixture.mjs), against the DOCX
// packer writing the same text as plain paragraphs. Figures, medians over
// runs, each export after a warm-up, ours and the reference taken in turns
// (seven of each a run: one export takes a tenth of a second, and one alone
// on a loaded machine swings the ratio by half):
// - composer_docx_export: composerToDocx on the fixture to the file's bytes
//   (ours), against the packer given each top-level block's plain text as one
//   paragraph (reference; goal: at most 2x). buildMs, writeMs and packMs
//   split ours into laying the file out as the packer's components (the
//   writer), writing the main part (word/document.xml) from them, and the
//   packer making the other parts and zipping the file with ours; packRatio
//   is the packing alone against the reference, the part of the ratio the
//   writer cannot lower. sameAsPacker: every part of our file (the packing
//   time aside) is the packer's own when it packs the whole file by itself.
// - composer_docx_first_export, apart: chunkLoadMs, loading the writer and the
//   packer the first time, and firstExportMs, the first export after it.
// The writer is loaded through Vite's module loader from web/, as the built
// page loads it from its own chunk; it runs in Node, not in the web view.
import { composerFixture } from "./lib/composerFixture.mjs";
import { median, printFigure } from "./lib/figure.mjs";
import { webModuleLoader } from "./lib/webModules.mjs";

const runs = Number(process.env.QJ_BENCH_RUNS ?? 5);
const turns = Math.max(1, runs) * 7;
const round = (ms) => Math.round(ms * 10) / 10;
const time = async (work) => {
  const start = performance.now();
  const result = await work();
  return { ms: performance.now() - start, result };
};

const server = await webModuleLoader();

try {
  const paper = composerFixture();
  const options = {
    format: { pleadingPaper: null, lineNumbers: true },
    caseData: {
      court: "United States District Court for the Southern District of Ohio",
      caseNumber: "2:25-cv-00418",
      judge: "Marian Holt",
      plaintiffs: ["Northern Bearing Co."],
      defendants: ["Plaintiff Freight Lines, Inc."],
      attorneys: [{ id: "usr_dana", name: "Dana Okafor", barNumber: "0081234", phone: "614-555-0100", email: "dokafor@example.com" }],
      firm: { name: "Okafor & Lee LLP", address: "10 Broad St.\nColumbus, OH 43215", phone: "614-555-0199" },
      representing: "Plaintiff",
    },
    title: "Plaintiff’s Motion for Summary Judgment",
  };

  const load = await time(() => server.ssrLoadModule("/composer/docx/composerToDocx.ts"));
  const { composerToDocx, composerDocument, composerFiles } = load.result;
  const first = await time(() => composerToDocx(paper, options));

  const docx = await server.ssrLoadModule("docx");
  const { documentXml } = await server.ssrLoadModule("/composer/docx/documentXml.ts");
  const { strFromU8, unzipSync } = await server.ssrLoadModule("fflate");
  const partsOf = (bytes) =>
    Object.entries(unzipSync(bytes)).map(([name, part]) => [name, strFromU8(part).replace(/(<dcterms:(?:created|modified)[^>]*>)[^<]*/g, "$1")]);
  const sameAsPacker =
    JSON.stringify(partsOf(await composerToDocx(paper, options))) ===
    JSON.stringify(partsOf(new Uint8Array(await docx.Packer.toArrayBuffer(composerDocument(paper, options)))));
  const { nodeText } = await server.ssrLoadModule("/composer/document.ts");
  const texts = paper.content.map((block) => nodeText(block));
  const plain = async () => {
    const file = new docx.Document({ sections: [{ children: texts.map((text) => new docx.Paragraph(text)) }] });
    return new Uint8Array(await docx.Packer.toArrayBuffer(file));
  };

  await plain();
  await composerToDocx(paper, options);
  const ours = [];
  const reference = [];
  const build = [];
  const write = [];
  const pack = [];
  let bytes = 0;
  for (let turn = 0; turn < turns; turn++) {
    const theirs = await time(plain);
    reference.push(theirs.ms);
    const mine = await time(() => composerToDocx(paper, options));
    ours.push(mine.ms);
    bytes = mine.result.length;
    const laid = await time(() => composerFiles(paper, options));
    build.push(laid.ms);
    const main = await time(() => documentXml(laid.result.full, laid.result.packed));
    write.push(main.ms);
    pack.push((await time(() => docx.Packer.toArrayBuffer(laid.result.packed, undefined, [{ path: "word/document.xml", data: main.result }]))).ms);
  }
  printFigure({
    name: "composer_docx_export",
    unit: "ms",
    ours: median(ours),
    reference: median(reference),
    goal: 2,
    blocks: paper.content.length,
    jsonBytes: JSON.stringify(paper).length,
    docxBytes: bytes,
    buildMs: round(median(build)),
    writeMs: round(median(write)),
    packMs: round(median(pack)),
    // The packer alone on our document against the whole reference: what is
    // left for the writer to gain.
    packRatio: round(median(pack) / median(reference)),
    sameAsPacker,
    runs,
    turns,
  });
  // The first load has no goal of its own: reported apart, never in the ratio.
  console.log(JSON.stringify({ name: "composer_docx_first_export", chunkLoadMs: round(load.ms), firstExportMs: round(first.ms) }));
} catch (failure) {
  console.log(JSON.stringify({ name: "composer_docx_export", failed: true, reason: String(failure?.stack ?? failure) }));
} finally {
  await server.close();
}
