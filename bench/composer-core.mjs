// A firm-drive court paper saved and opened through the page's own composer
// calls in the real program against the stand-in, with the shared long paper
// (bench/lib/composerFixture.mjs, about 1.9 MB of JSON) as its draft in a
// case folder. Figures, medians over runs, each against the same native
// commands timed alone in the same page, one run of each after the other:
// - saveMs: the composer's save (the text written beside the draft, its
//   fingerprint and word count sent with the PUT, the same text written over
//   the draft); against `drive_write` twice and the PUT with the same bodies,
//   made beforehand (goal: at most 1.3x).
// - openMs: the composer's open (the GET of the document, the draft read,
//   parsed and checked as a document); against the GET and `drive_read`
//   (goal: at most 1.3x).
import { mkdirSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { withCaseWindow } from "./lib/area.mjs";
import { composerFixture } from "./lib/composerFixture.mjs";
import { median } from "./lib/drive.mjs";

const runs = Number(process.env.QJ_BENCH_RUNS ?? 7);
const sample = { save: [], rawSave: [], open: [], rawOpen: [] };
let bytes = 0;

await withCaseWindow([], async ({ driver, matterId }) => {
  // A folder the program takes as chosen without a dialog (below its own
  // "quorva-jyx-…" temp folders), made after start-up so no sweep meets it.
  const own = mkdtempSync(join(tmpdir(), "quorva-jyx-bench-"));
  const folder = join(own, "case");
  mkdirSync(folder);
  try {
    const fixture = composerFixture();
    bytes = Buffer.byteLength(JSON.stringify(fixture));
    const setup = await driver.executeAsync(
      `const [matterId, root, fixture, done] = arguments;
       const invoke = window.__QJ__.invoke;
       localStorage.setItem("tb.drive." + matterId, root);
       const base = "/api/v1/matters/" + encodeURIComponent(matterId) + "/composer";
       invoke("api_request", { method: "POST", path: base, body: { templateKey: "brief", title: "Benchmark brief", formatKey: "us-ohsd", location: "FIRM_DRIVE" } })
         .then((meta) => invoke("drive_write", { root, relativePath: meta.path, text: JSON.stringify(fixture) }).then(() => meta))
         .then((meta) => {
           window.__bench = { fixture, meta, root, path: base + "/" + encodeURIComponent(meta.id) };
           done({ id: meta.id, path: meta.path });
         }, (error) => done({ error: JSON.stringify(error) }));`,
      [matterId, folder, fixture],
    );
    if (setup.error) throw new Error(`the benchmark's document could not be made: ${setup.error}`);

    // One run: the composer's open and save, then the same commands alone.
    const runOnce = () =>
      driver.executeAsync(
        `const [matterId, documentId, done] = arguments;
         const hooks = window.__qjComposer;
         const invoke = window.__QJ__.invoke;
         const { root, meta, path } = window.__bench;
         const pending = meta.path.replace(/\\.json$/, ".saving.json");
         const timed = async (work) => { const start = performance.now(); const value = await work(); return [performance.now() - start, value]; };
         (async () => {
           const [open, opened] = await timed(() => hooks.openDocument(matterId, documentId));
           const [rawOpen] = await timed(async () => {
             await invoke("api_request", { method: "GET", path });
             await invoke("drive_read", { root, relativePath: meta.path });
           });
           const [save, saved] = await timed(() => hooks.saveDocument(matterId, documentId, opened.meta.currentVersionId, opened.content));
           // The same bodies, made before the clock starts.
           const text = JSON.stringify(opened.content);
           const digest = await crypto.subtle.digest("SHA-256", new TextEncoder().encode(text));
           const contentSha256 = [...new Uint8Array(digest)].map((b) => b.toString(16).padStart(2, "0")).join("");
           const body = { baseVersionId: saved.versionId, location: "FIRM_DRIVE", contentSha256, words: saved.words };
           const [rawSave] = await timed(async () => {
             await invoke("drive_write", { root, relativePath: pending, text });
             await invoke("api_request", { method: "PUT", path, body });
             await invoke("drive_write", { root, relativePath: meta.path, text });
           });
           return { open, rawOpen, save, rawSave };
         })().then(done, (error) => done({ error: JSON.stringify(error) }));`,
        [matterId, setup.id],
      );
    await runOnce(); // warm-up: the first run also loads the code and fills caches
    for (let run = 0; run < runs; run++) {
      const result = await runOnce();
      if (result.error) throw new Error(`a run failed: ${result.error}`);
      sample.open.push(result.open);
      sample.rawOpen.push(result.rawOpen);
      sample.save.push(result.save);
      sample.rawSave.push(result.rawSave);
    }
  } finally {
    rmSync(own, { recursive: true, force: true });
  }
});

const round = (value) => Math.round(value * 10) / 10;
const pair = (name, ours, reference, factor, goal) => {
  const [o, r] = [median(ours), median(reference)];
  console.log(JSON.stringify({ name, unit: "ms", bytes, ours: round(o), reference: round(r), ratio: Math.round((o / r) * 100) / 100, goal, met: o <= factor * r, runs }));
};
pair("composer_firm_drive_save", sample.save, sample.rawSave, 1.3, "≤ 1.3× drive_write twice and the PUT");
pair("composer_firm_drive_open", sample.open, sample.rawOpen, 1.3, "≤ 1.3× the GET and drive_read");
