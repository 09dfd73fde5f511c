import { describe, expect, it } from "vitest";
import type { DocNode } from "../document";
import { exhibitRows, outlineRows } from "./outline";

const cite = (id: string, evidenceId: string, code?: string): DocNode => ({
  type: "evidenceCite",
  attrs: { id, evidenceId, snapshot: code ? { code, title: "T" } : null },
});

const doc: DocNode = {
  type: "doc",
  content: [
    { type: "caption", attrs: { blockId: "b1" } },
    { type: "heading", attrs: { blockId: "b2", level: 1 }, content: [{ type: "text", text: "Argument" }] },
    { type: "heading", attrs: { blockId: "b3", level: 3 }, content: [] },
    { type: "paragraph", attrs: { blockId: "b4" }, content: [{ type: "text", text: "See " }, cite("c1", "ev_2", "HFS-0002"), cite("c2", "ev_3")] },
    { type: "paragraph", attrs: { blockId: "b5" }, content: [cite("c3", "ev_2", "HFS-0002-OLD"), cite("c4", "ev_1", "HFS-0001")] },
    { type: "signatureBlock", attrs: { blockId: "b6" } },
  ],
};

describe("the outline", () => {
  it("lists headings indented by level, untitled ones named, and the caption and signature as special rows", () => {
    expect(outlineRows(doc)).toEqual([
      { blockId: "b1", text: "Caption", indent: 12, special: true },
      { blockId: "b2", text: "Argument", indent: 12, special: false },
      { blockId: "b3", text: "Untitled section", indent: 36, special: false },
      { blockId: "b6", text: "Signature", indent: 12, special: true },
    ]);
  });

  it("lists exhibits in their order, then cited items by first citation, each once, with the code of the first citation", () => {
    const exhibits = [
      { evidenceId: "ev_1", label: "1" },
      { evidenceId: "ev_9", label: "2" },
      { evidenceId: "ev_8", label: "3" },
    ];
    const now = { ev_9: { state: "present", code: "HFS-0009" } };
    expect(exhibitRows(doc, exhibits, now).map((row) => row.text)).toEqual([
      "Ex. 1 · HFS-0001",
      "Ex. 2 · HFS-0009",
      "Ex. 3 · EV_8",
      "HFS-0002",
      "ev_3",
    ]);
    expect(exhibitRows({ type: "doc", content: [] }, [], {})).toEqual([]);
  });
});
