// The layer check on this repository and on two tiny trees: one that keeps the rules, one that
// breaks two of them; plus single bad files dropped into a copy of the good tree.
import assert from "node:assert/strict";
import { cpSync, mkdirSync, mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { test } from "node:test";
import { fileURLToPath } from "node:url";
import { checkLayers, formatProblem } from "./check-layers.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const fixtures = join(here, "layer-fixtures");
const lines = (root) => checkLayers(root).map(formatProblem);

test("this repository keeps its layers", () => {
  assert.deepEqual(lines(join(here, "..")), []);
});

test("a tree that keeps the rules passes", () => {
  assert.deepEqual(lines(join(fixtures, "keeps-rules")), []);
});

test("an upward include and a reach into an area's internals each fail, naming file, line and rule", () => {
  assert.deepEqual(lines(join(fixtures, "breaks-rules")), [
    `src/server/session.hpp:3: upward include: src/server includes "app/router.hpp" of src/app; src/server may use src/framework`,
    `web/workspace/claims/index.ts:1: reach into another area: "../evidence/list" is a file inside web/workspace/evidence: import what that area offers from its index.ts ("web/workspace/evidence")`,
  ]);
});

const oneBadFile = [
  ["a TypeScript file that does not parse", "web/shell/broken.ts", "export const = ;\n", /^web\/shell\/broken\.ts:1: unparsable: cannot parse this file/],
  ["an include line naming no header", "src/drive/odd.cpp", "#include QJ_HEADER\n", /^src\/drive\/odd\.cpp:1: unparsable include/],
  ["a file that is not UTF-8", "src/server/latin1.hpp", Buffer.from([0x23, 0x20, 0xe9, 0xff, 0x0a]), /^src\/server\/latin1\.hpp:1: unreadable/],
  ["GTK outside the platform layer", "src/app/window.cpp", "#include <gtk/gtk.h>\n", /^src\/app\/window\.cpp:1: GTK outside the platform layer/],
  ["a subsystem using another one sideways", "src/drive/upload_view.cpp", '#include "transfer/upload.hpp"\n', /^src\/drive\/upload_view\.cpp:1: sideways include/],
  ["the shell importing an area", "web/shell/claimsTab.ts", 'export { claims } from "../workspace/claims";\n', /^web\/shell\/claimsTab\.ts:1: upward import: web\/shell imports the area web\/workspace\/claims/],
  ["the bridge importing the shell", "web/bridge/open.ts", 'import("../shell").then(() => null);\n', /^web\/bridge\/open\.ts:1: upward import: web\/bridge imports web\/shell/],
  ["a file in no area", "web/workspace/helpers.ts", "export const x = 1;\n", /^web\/workspace\/helpers\.ts:1: no layer/],
  ["an import of a missing file", "web/model/matters.ts", 'export type { Gone } from "./gone";\n', /^web\/model\/matters\.ts:1: unresolved import/],
];

for (const [name, file, content, expected] of oneBadFile) {
  test(`${name} fails with the file's name`, () => {
    const root = mkdtempSync(join(tmpdir(), "qj-layers-"));
    try {
      cpSync(join(fixtures, "keeps-rules"), root, { recursive: true });
      mkdirSync(dirname(join(root, file)), { recursive: true });
      writeFileSync(join(root, file), content);
      const found = lines(root);
      assert.equal(found.length, 1, found.join("\n"));
      assert.match(found[0], expected);
    } finally {
      rmSync(root, { recursive: true, force: true });
    }
  });
}

test("a test file may use test helpers, other files only through the layers", () => {
  const root = mkdtempSync(join(tmpdir(), "qj-layers-"));
  try {
    cpSync(join(fixtures, "keeps-rules"), root, { recursive: true });
    writeFileSync(join(root, "web/workspace/evidence/testing.ts"), "export const sampleRows = [];\n");
    writeFileSync(join(root, "web/workspace/claims/rows.test.ts"), 'import { sampleRows } from "../evidence/testing";\nvoid sampleRows;\n');
    writeFileSync(join(root, "web/workspace/claims/rows.ts"), 'export { sampleRows } from "../evidence/testing";\n');
    assert.deepEqual(
      lines(root).map((line) => line.split(": ")[0]),
      ["web/workspace/claims/rows.ts:1"],
    );
  } finally {
    rmSync(root, { recursive: true, force: true });
  }
});
