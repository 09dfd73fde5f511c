import { afterEach, describe, expect, it, vi } from "vitest";
import type { Editor } from "@tiptap/core";
import type { DocNode } from "../document";
import { findMatches, findState } from "./find";
import { paragraph, testEditor, text } from "./testing";

let editor: Editor | null = null;
function open(content: DocNode[], options: Parameters<typeof testEditor>[1] = {}): Editor {
  editor = testEditor(content, options);
  return editor;
}
afterEach(() => {
  editor?.destroy();
  editor = null;
});

const selected = (target: Editor) => target.state.doc.textBetween(target.state.selection.from, target.state.selection.to);

describe("find and replace", () => {
  it("finds without case inside single text nodes only", () => {
    const target = open([
      paragraph("Lease and LEASE and lease"),
      { type: "paragraph", content: [text("lea"), text("se", [{ type: "bold" }])] },
    ]);
    expect(findMatches(target.state.doc, "lease")).toHaveLength(3);
    expect(findMatches(target.state.doc, "")).toEqual([]);
    expect(findMatches(target.state.doc, "aa")).toEqual([]);
    expect(findMatches(open([paragraph("aaaa")]).state.doc, "aa")).toEqual([
      { from: 1, to: 3 },
      { from: 3, to: 5 },
    ]);
  });

  it("steps through the matches both ways, selecting and highlighting the current one", () => {
    const target = open([paragraph("one two one three one")]);
    expect(target.commands.findNext()).toBe(false);
    target.commands.setSearch("one");
    expect(findState(target.state)).toMatchObject({ term: "one", current: -1 });
    target.commands.findNext(true);
    expect(findState(target.state).current).toBe(2);
    target.commands.findNext();
    target.commands.findNext();
    expect(findState(target.state).current).toBe(1);
    expect(selected(target)).toBe("one");
    expect(target.state.selection.from).toBe(9);
    expect(target.view.dom.querySelectorAll(".composer-match")).toHaveLength(3);
    expect(target.view.dom.querySelector(".composer-match-current")?.textContent).toBe("one");
    target.commands.setSearch("");
    expect(target.view.dom.querySelectorAll(".composer-match")).toHaveLength(0);
  });

  it("replaces the current match so that the next find lands on the match after it", () => {
    const target = open([paragraph("cat cat cat")]);
    target.commands.setSearch("cat");
    expect(target.commands.replaceCurrent("dog")).toBe(false);
    target.commands.findNext();
    target.commands.findNext();
    target.commands.replaceCurrent("dog");
    expect(target.state.doc.textContent).toBe("cat dog cat");
    target.commands.findNext();
    expect(target.state.selection.from).toBe(9);
    target.commands.replaceCurrent("");
    expect(target.state.doc.textContent).toBe("cat dog ");
  });

  it("replaces every match at once", () => {
    const target = open([paragraph("Lease the lease"), paragraph("LEASE")]);
    expect(target.commands.replaceAll("x")).toBe(false);
    target.commands.setSearch("lease");
    target.commands.findNext();
    expect(target.commands.replaceAll("contract")).toBe(true);
    expect(target.state.doc.textContent).toBe("contract the contractcontract");
    expect(findState(target.state)).toMatchObject({ matches: [], current: -1 });
  });
});

describe("prompts", () => {
  it("highlights bracketed prompts of 3 to 160 characters", () => {
    const target = open([paragraph(`[ab] [date] [${"x".repeat(160)}] [${"y".repeat(161)}]`)]);
    const prompts = [...target.view.dom.querySelectorAll(".composer-prompt")].map((element) => element.textContent?.length);
    expect(prompts).toEqual([6, 162]);
  });

  it("follows edits that make, change or break a prompt", () => {
    const target = open([paragraph("Signed on [date by [name]"), paragraph("Filed [when]")]);
    const prompts = () => [...target.view.dom.querySelectorAll(".composer-prompt")].map((element) => element.textContent);
    expect(prompts()).toEqual(["[date by [name]", "[when]"]);
    target.commands.insertContentAt(16, "]");
    expect(prompts()).toEqual(["[date]", "[name]", "[when]"]);
    target.commands.deleteRange({ from: 11, to: 12 });
    expect(prompts()).toEqual(["[name]", "[when]"]);
    target.commands.splitBlock();
    target.commands.insertContentAt(target.state.doc.content.size - 2, "ever");
    expect(prompts()).toEqual(["[name]", "[whenever]"]);
  });
});

describe("comment anchors", () => {
  it("highlights a quote, pins a comment whose quote is gone, and opens the thread on a press", () => {
    const onOpen = vi.fn();
    const target = open([paragraph("The lease was signed.", { blockId: "b1" }), paragraph("Second", { blockId: "b2" })], { openComment: onOpen });
    target.commands.setCommentMarkers([
      { id: "k1", blockId: "b1", quote: "lease was", focused: true },
      { id: "k2", blockId: "b1", quote: "edited away", focused: false },
      { id: "k3", blockId: "b2", quote: null, focused: false },
      { id: "k4", blockId: "gone", quote: null, focused: false },
    ]);
    const highlight = target.view.dom.querySelector(".composer-comment-hl");
    expect(highlight?.textContent).toBe("lease was");
    expect(highlight?.className).toBe("composer-comment-hl is-focused");
    const pins = [...target.view.dom.querySelectorAll<HTMLElement>(".composer-comment-pin")];
    expect(pins.map((pin) => [pin.dataset.comment, pin.title])).toEqual([
      ["k2", "Comment on this paragraph"],
      ["k3", "Comment on this paragraph"],
    ]);
    pins[1].dispatchEvent(new MouseEvent("mousedown", { bubbles: true }));
    expect(onOpen).toHaveBeenCalledWith("k3");
    target.commands.insertContentAt(10, " old");
    expect(target.view.dom.querySelector(".composer-comment-hl")).toBeNull();
    expect(target.view.dom.querySelectorAll(".composer-comment-pin")).toHaveLength(3);
  });
});
