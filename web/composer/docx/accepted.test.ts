import { describe, expect, it } from "vitest";
import type { DocNode, Mark } from "../document";
import { acceptedChanges } from "./accepted";

const del: Mark = { type: "deletion", attrs: { authorId: "u1", author: "Bo", at: "2026-02-01T09:30:00Z", origin: "HUMAN" } };
const ins: Mark = { type: "insertion", attrs: { authorId: "u1", author: "Bo", at: "2026-02-01T09:30:00Z", origin: "HUMAN" } };
const text = (value: string, ...marks: Mark[]): DocNode => (marks.length > 0 ? { type: "text", text: value, marks } : { type: "text", text: value });
const para = (...content: DocNode[]): DocNode => ({ type: "paragraph", content });

describe("acceptedChanges", () => {
  it("drops deleted text and notes, keeps inserted text unmarked and other marks as they were", () => {
    const paper = { type: "doc" as const, content: [para(text("Old ", del), text("new ", ins), text("bold", { type: "bold" }, ins), { type: "footnote", attrs: { id: "f1", text: "gone" }, marks: [del] })] };
    expect(acceptedChanges(paper).content).toEqual([para(text("new "), text("bold", { type: "bold" }))]);
  });

  it("removes a paragraph whose text was all deleted, but never leaves the paper without a block", () => {
    expect(acceptedChanges({ type: "doc", content: [para(text("Gone", del)), para(text("Kept"))] }).content).toEqual([para(text("Kept"))]);
    expect(acceptedChanges({ type: "doc", content: [para(text("Gone", del))] }).content).toEqual([{ type: "paragraph" }]);
    expect(acceptedChanges({ type: "doc", content: [{ type: "paragraph" }, para(text("Kept"))] }).content).toEqual([{ type: "paragraph" }, para(text("Kept"))]);
  });
});
