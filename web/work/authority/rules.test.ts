import { describe, expect, it } from "vitest";
import { authorityDecoders, authorityPaths, decodeAuthorityDetail } from "./data";
import { shortCitation, shortText } from "./labels";
import { layoutMap } from "./mapLayout";
import { idRedirects, recordRedirect, resolveId } from "./redirects";
import { excerptPieces, findMatches, findPieces, pageAtQuote, starPageRuns, stepFind } from "./text";
import { matterId, wireDetail } from "./testing";

describe("short texts", () => {
  it.each([
    ["2019 CO 41 (Colo. 2019)", "2019 CO 41"],
    ["441 P.3d 402 (Colo. App. 2019)  ", "441 P.3d 402"],
    ["Hollis (on rehearing), 441 P.3d 402", "Hollis (on rehearing), 441 P.3d 402"],
    ["", "—"],
    [null, "—"],
    ["(Colo. 2019)", "—"],
  ])("shortCitation(%j) is %j", (citation, short) => {
    expect(shortCitation(citation)).toBe(short);
  });

  it("cuts text over n characters to n − 1 and an ellipsis", () => {
    const forty = "x".repeat(40);
    expect(shortText(forty)).toBe(forty);
    expect(shortText(`${forty}y`)).toBe(`${"x".repeat(39)}…`);
    expect(shortText("abcdef", 4)).toBe("abc…");
  });
});

describe("id redirects", () => {
  it("follows a chain at most 100 steps and stops in a cycle", () => {
    for (let i = 0; i < 101; i++) recordRedirect(`chain-${i}`, `chain-${i + 1}`);
    expect(resolveId("chain-0")).toBe("chain-100");
    expect(resolveId("chain-1")).toBe("chain-101");
    recordRedirect("loop-a", "loop-b");
    recordRedirect("loop-b", "loop-a");
    expect(["loop-a", "loop-b"]).toContain(resolveId("loop-a"));
  });

  it("ignores an empty or equal old id and answers the new one", () => {
    const size = idRedirects.size;
    expect(recordRedirect("", "fresh")).toBe("fresh");
    expect(recordRedirect(null, "fresh")).toBe("fresh");
    expect(recordRedirect("same", "same")).toBe("same");
    expect(idRedirects.size).toBe(size);
    expect(resolveId("unknown")).toBe("unknown");
  });
});

describe("star pages", () => {
  const runs = (t: string, p: [number, string][]) =>
    starPageRuns({ t, p }).map((run) => (run.kind === "page" ? `*${run.label}` : run.text));

  it.each([
    ["at the start", [[0, "402"]], ["*402", "abcdef"]],
    ["at the end", [[6, "403"]], ["abcdef", "*403"]],
    ["unsorted", [[4, "404"], [2, "403"]], ["ab", "*403", "cd", "*404", "ef"]],
    ["out of range", [[-5, "401"], [99, "409"]], ["*401", "abcdef", "*409"]],
  ] as const)("cuts %s", (_, marks, expected) => {
    expect(runs("abcdef", marks.map(([o, l]) => [o, l]))).toEqual(expected);
  });

  it("keeps a paragraph without markers whole, even an empty one", () => {
    expect(starPageRuns({ t: "plain" })).toEqual([{ kind: "text", text: "plain" }]);
    expect(starPageRuns({ t: "" })).toEqual([{ kind: "text", text: "" }]);
  });
});

describe("find", () => {
  const paragraphs = [{ t: "Cost (a+b)* 2" }, { t: "nothing" }, { t: "COST again" }];

  it("matches pattern characters literally, case-insensitively, over whole paragraphs", () => {
    expect(findMatches(paragraphs, "(a+b)*")).toEqual([0]);
    expect(findMatches(paragraphs, "cost")).toEqual([0, 2]);
    expect(findMatches(paragraphs, "")).toEqual([]);
    expect(findPieces("Cost and cost", "COST")).toEqual([
      { text: "Cost", hit: true },
      { text: " and ", hit: false },
      { text: "cost", hit: true },
    ]);
  });

  it("steps from nothing to the first or last and wraps around", () => {
    expect(stepFind(null, 3, 1)).toBe(0);
    expect(stepFind(null, 3, -1)).toBe(2);
    expect(stepFind(2, 3, 1)).toBe(0);
    expect(stepFind(0, 3, -1)).toBe(2);
    expect(stepFind(null, 0, 1)).toBeNull();
  });

  it("marks the excerpt's «…» stretches and keeps an unmatched « as text", () => {
    expect(excerptPieces("a «b» c «d")).toEqual([
      { text: "a ", hit: false },
      { text: "b", hit: true },
      { text: " c «d", hit: false },
    ]);
  });
});

describe("pageAtQuote", () => {
  const decision = { citations: [{ volume: "441", reporter: "P.3d", page: "402" }] };
  const paragraphs = [{ t: "first page text", p: [[0, "402"], [6, "403"]] as [number, string][] }, { t: "no markers here" }, { t: "xx yy zz", p: [[3, "405"]] as [number, string][] }];

  it.each([
    ["the last marker at or before the quote", 2, "zz", "405"],
    ["a quote not found counts from offset 0: an earlier paragraph's last marker", 2, "absent", "403"],
    ["a paragraph without markers takes the last of an earlier one", 1, "markers", "403"],
  ])("%s", (_, n, quote, page) => {
    expect(pageAtQuote(decision, paragraphs, n, quote)).toBe(page);
  });

  it("falls back to the first citation's page, else none", () => {
    expect(pageAtQuote(decision, [{ t: "plain" }], 0, "plain")).toBe("402");
    expect(pageAtQuote({ citations: [] }, [{ t: "plain" }], 0, "plain")).toBeNull();
  });
});

describe("citation map layout", () => {
  const node = (id: string, court: string | null, year: number | null, title = id) => ({ id, title, court, year, weight: "persuasive" as const });

  it("puts a single node at x 130 in the middle of its lane", () => {
    const layout = layoutMap({ nodes: [node("a", "Colo.", 2000)], edges: [] });
    expect(layout.nodes[0]).toMatchObject({ x: 130, y: 80 });
    expect(layout.height).toBe(10 + 140 + 20);
  });

  it("orders lanes Colo., Colo. App., then by first appearance, and nodes by year then title", () => {
    const layout = layoutMap({
      nodes: [node("x", "10th Cir.", 2001), node("b", "Colo. App.", 2005, "Beta"), node("a", "Colo. App.", 2005, "Alpha"), node("n", null, null), node("c", "Colo.", 1999)],
      edges: [],
    });
    expect(layout.lanes).toEqual(["Colo.", "Colo. App.", "10th Cir.", "—"]);
    expect(layout.nodes.map((n) => n.id)).toEqual(["n", "c", "x", "a", "b"]);
    // Alternate nodes of a lane carry their labels above.
    expect(layout.nodes.filter((n) => n.court === "Colo. App.").map((n) => n.labelAbove)).toEqual([false, true]);
  });

  it("draws only edges whose two ends are on the map", () => {
    const layout = layoutMap({ nodes: [node("a", "Colo.", 2000), node("b", "Colo.", 2010)], edges: [{ from: "b", to: "a" }, { from: "b", to: "gone" }] });
    expect(layout.edges).toHaveLength(1);
    expect(layout.edges[0].path).toMatch(/^M[\d.]+,[\d.]+ Q[\d.-]+,[\d.-]+ [\d.]+,[\d.]+$/);
  });
});

describe("decoders and paths", () => {
  it("reads a saved entry of an unknown kind as a note, not as a case", () => {
    const detail = decodeAuthorityDetail(
      wireDetail({
        saved: [
          { itemId: "i1", folderId: "f1", folderName: "A", kind: "PASSAGE", page: "9" },
          { itemId: "i2", folderId: "f1", folderName: "A", kind: "HIGHLIGHT", page: null },
        ],
      }),
    );
    expect(detail.saved.map((entry) => entry.kind)).toEqual(["PASSAGE", "NOTE"]);
  });

  it("reads a decision without opinions or citations as empty lists", () => {
    const detail = decodeAuthorityDetail({ ...wireDetail(), opinions: undefined, citations: "none" });
    expect(detail.opinions).toEqual([]);
    expect(detail.citations).toEqual([]);
  });

  it("keeps a hit's reasons and sends the search text trimmed and cut to 300", () => {
    const result = authorityDecoders.search({ items: [{ ...wireDetail(), relevance: 130, excerpt: "«a»", reasons: ["Matches “a”"], paragraph: 2 }], total: 1, page: 1, pageSize: 10 });
    expect(result.items[0]).toMatchObject({ relevance: 100, reasons: ["Matches “a”"], paragraph: 2 });
    const path = authorityPaths.search(matterId, `  ${"é".repeat(400)}  `);
    expect(new URL(path, "http://x").searchParams.get("q")).toBe("é".repeat(300));
  });
});
