// The filing checks of the shared 100-page court paper (bench/lib/composerFixture.mjs),
// against one plain-text walk of the same document (nodeText of every
// top-level block), the least any check of the whole paper must do. Figures,
// medians over runs after a warm-up:
// - oursMs: filingChecks on the fixture with case data, present records of
//   its cited evidence and exhibits (goal: at most 16 ms a run, the panel
//   recomputes it on every copy of the document);
// - referenceMs and ratio: the walk, for scale on this machine;
// - rowsMs: the checklist rows built from those issues, apart.
// The checks are loaded through Vite's module loader from web/ and run in Node.
import { composerFixture } from "./lib/composerFixture.mjs";
import { webModuleLoader } from "./lib/webModules.mjs";
import { median } from "./lib/drive.mjs";

const runs = Number(process.env.QJ_BENCH_RUNS ?? 15);
const round = (ms) => Math.round(ms * 100) / 100;
const time = (work) => {
  const start = performance.now();
  const result = work();
  return { ms: performance.now() - start, result };
};

const server = await webModuleLoader();

try {
  const paper = composerFixture();
  const { filingChecks, readyToFileRows } = await server.ssrLoadModule("/composer/filing/index.ts");
  const { nodeText, evidenceCiteList } = await server.ssrLoadModule("/composer/document.ts");
  const evidenceNow = {};
  for (const link of evidenceCiteList(paper)) {
    if (link.evidenceId && link.snapshot) evidenceNow[link.evidenceId] = { state: "present", ...link.snapshot };
  }
  const ids = Object.keys(evidenceNow);
  const inputs = {
    template: "motion",
    title: "Plaintiff’s Motion for Summary Judgment",
    caseData: {
      court: "United States District Court for the Southern District of Ohio",
      caseNumber: "2:25-cv-00418",
      plaintiffs: ["Northern Bearing Co."],
      defendants: ["Plaintiff Freight Lines, Inc."],
      attorneys: [{ id: "usr_dana", name: "Dana Okafor", barNumber: "0081234", phone: "614-555-0100", email: "dokafor@example.com" }],
      firm: { name: "Okafor & Lee LLP", address: "10 Broad St.\nColumbus, OH 43215", phone: "614-555-0199" },
      representing: "Plaintiff",
    },
    evidenceNow,
    exhibits: ids.slice(0, 20).map((evidenceId, index) => ({ evidenceId, label: String(index + 1), snapshot: evidenceNow[evidenceId] })),
    openComments: 3,
  };
  const format = { label: "S.D. Ohio", sourceNote: null };
  const walk = () => paper.content.map((block) => nodeText(block)).join("\n").length;

  walk();
  let issues = filingChecks(paper, inputs);
  readyToFileRows(paper, issues, { ...inputs, format });
  const ours = [];
  const reference = [];
  const rows = [];
  for (let run = 0; run < runs; run++) {
    reference.push(time(walk).ms);
    const checked = time(() => filingChecks(paper, inputs));
    ours.push(checked.ms);
    issues = checked.result;
    rows.push(time(() => readyToFileRows(paper, issues, { ...inputs, format })).ms);
  }
  const oursMs = median(ours);
  const referenceMs = median(reference);
  console.log(
    JSON.stringify({
      name: "composer_filing_checks",
      blocks: paper.content.length,
      issues: issues.length,
      oursMs: round(oursMs),
      referenceMs: round(referenceMs),
      ratio: round(oursMs / referenceMs),
      rowsMs: round(median(rows)),
      goalMs: 16,
      met: oursMs <= 16,
      runs,
    }),
  );
} catch (failure) {
  console.log(JSON.stringify({ name: "composer_filing_checks", failed: true, reason: String(failure?.stack ?? failure) }));
} finally {
  await server.close();
}
