// The stand-in's comparison of two versions of a composer document: block by block by block id,
// word pieces for a changed block, the summary's counts and the citations and figures only one
// side holds, in the shape the composer reads.

import assert from "node:assert/strict";
import { after, before, beforeEach, describe, it } from "node:test";
import { read } from "../../web/model/schema.ts";
import { CompareResult } from "../../web/model/composer.ts";
import { assertNoBreaches, call, errorOf, logMark } from "./helpers.ts";
import { demoMatterId } from "./src/demo.ts";
import { paperBlockId } from "./src/demo/composerDocs.ts";
import { compareContents, wordPieces } from "./src/api/composerCompare.ts";
import { startService, type Service } from "./src/service.ts";

let service: Service;
let token: string;
before(async () => {
  service = await startService({ settings: { streamDelayMs: 0 } });
});
after(() => service.close());
beforeEach(() => {
  service.control.reset();
  token = service.control.signIn().accessToken as string;
});

const m = `/api/v1/matters/${demoMatterId}/composer`;
const get = (path: string) => call(service, "GET", path, { token });
const block = (id: string) => paperBlockId(1, Number(id));

const para = (blockId: string | null, text: string, more: Record<string, unknown> = {}, atoms: unknown[] = []) => ({
  type: "paragraph",
  attrs: { blockId, ...more },
  content: [{ type: "text", text }, ...atoms],
});
const cite = (code: string) => ({ type: "evidenceCite", attrs: { evidenceId: `ev-${code}`, snapshot: { code } } });

describe("the composer's comparison", () => {
  it("compares the demo motion's reviewed version with the working draft block by block", async () => {
    const mark = logMark(service);
    const reply = await get(`${m}/doc_hfs_01/compare?from=ver_hfs_01_2&to=current`);
    assert.equal(reply.status, 200);
    const result = reply.body as CompareResult;
    assert.deepEqual(read(CompareResult, result), result, "the client reads every field as sent");
    assert.deepEqual([result.from, result.to], ["Version 2 (Sent to Jordan)", "Current draft"]);
    const moved = result.diff.filter((row) => row.change !== "same").map((row) => [row.blockId, row.change, row.label]);
    assert.deepEqual(moved, [
      [block("6"), "changed", "¶ 1"],
      [block("12"), "added", "¶ 5"],
      [block("16"), "removed", "Paragraph"],
    ]);
    assert.deepEqual(
      result.diff.map((row) => row.blockId).slice(-3),
      [block("14"), block("16"), block("15")],
      "the removed paragraph stays between the conclusion and the signature",
    );
    const first = result.diff.find((row) => row.blockId === block("6"))!;
    assert.ok(first.pieces.some((piece) => piece.kind === "del" && piece.text.includes("$48,500")));
    assert.ok(first.pieces.some((piece) => piece.kind === "ins" && piece.text.includes("breach of express warranty")));
    assert.equal(first.pieces.map((piece) => (piece.kind === "del" ? "" : piece.text)).join(""), "Harrow moves for summary judgment on Count II, breach of express warranty, as pleaded in the complaint.");
    const { summary } = result;
    assert.deepEqual([summary.changed, summary.added, summary.removed, summary.numberedBefore, summary.numberedAfter], [1, 1, 1, 4, 5]);
    assert.deepEqual([summary.citationsAdded, summary.citationsRemoved, summary.figuresAdded, summary.figuresRemoved], [["HFS-0032"], [], [], ["$48,500"]]);
    assertNoBreaches(service, mark);
  });

  it("compares the last version when no from is given, and refuses an unknown version and one whose text it lacks", async () => {
    assert.equal((await call(service, "POST", `${m}/doc_hfs_01/versions`, { token, json: { label: "Before filing" } })).status, 201);
    const last = (await get(`${m}/doc_hfs_01/compare?to=current`)).body as CompareResult;
    assert.deepEqual([last.from, last.diff.every((row) => row.change === "same"), last.summary.changed], ["Version 4 (Before filing)", true, 0]);
    assert.equal((await get(`${m}/doc_hfs_01/compare?from=ver_nope&to=current`)).status, 404);
    for (const path of ["doc_hfs_01/compare?from=ver_hfs_01_7&to=current", "doc_hfs_02/compare?from=ver_hfs_02_1&to=current"]) {
      const refused = await get(`${m}/${path}`);
      assert.equal(refused.status, 409, path);
      assert.match(errorOf(refused).message, /can't compare/);
    }
  });

  it("marks moves, citation-only changes and blocks it cannot match", () => {
    const earlier = { type: "doc", content: [para("b1", "One."), para("b2", "Two owes 15 %.", { numbered: true }), para("b3", "Three."), para(null, "Loose."), para("b2", "Twin.")] };
    const later = { type: "doc", content: [para("b3", "Three."), para("b1", "One.", {}, [cite("HFS-7")]), para("b2", "Two owes 20 %.", { numbered: true }), para(null, "Loose.")] };
    const result = compareContents(earlier, later, { from: "A", to: "B" });
    assert.deepEqual(
      result.diff.map((row) => [row.blockId, row.change]),
      [
        ["b3", "same"],
        ["b1", "changed"],
        ["b2", "changed"],
        ["", "removed"],
        ["b2", "removed"],
        ["", "added"],
      ],
    );
    assert.deepEqual(result.diff[1].pieces, [{ kind: "same", text: "One." }, { kind: "ins", text: "(HFS-7)" }]);
    assert.deepEqual(result.summary.citationsAdded, ["HFS-7"]);
    assert.deepEqual([result.summary.figuresAdded, result.summary.figuresRemoved], [["20 %"], ["15 %"]]);
  });

  it("marks words, keeping the spaces of the kept text", () => {
    const cases: [string, string, [string, string][]][] = [
      ["the quick fox", "the slow fox", [["same", "the "], ["del", "quick"], ["ins", "slow"], ["same", " fox"]]],
      ["a b c d", "a x y d", [["same", "a "], ["del", "b c"], ["ins", "x y"], ["same", " d"]]],
      ["", "new text", [["ins", "new text"]]],
      ["old text", "", [["del", "old text"]]],
      ["same", "same", [["same", "same"]]],
    ];
    for (const [before, after, pieces] of cases) {
      assert.deepEqual(
        wordPieces(before, after).map((piece) => [piece.kind, piece.text]),
        pieces,
        `${before} → ${after}`,
      );
    }
  });
});
