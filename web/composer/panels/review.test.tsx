import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { trackedChangeList } from "../editor";
import { paragraph, text } from "../editor/testing";
import type { DocNode } from "../document";
import { ReviewPanel } from "./ReviewPanel";
import { mountPanel, setComments, thread } from "./testing";

afterEach(cleanup);

const heading = (value: string, blockId: string, level = 1): DocNode => ({ type: "heading", attrs: { level, blockId }, content: [text(value)] });
const inserted = (value: string, authorId: string, author: string): DocNode =>
  text(value, [{ type: "insertion", attrs: { authorId, author, at: "2026-03-02T09:30:00Z", origin: "HUMAN" } }]);

const rowLabels: Record<string, string> = {
  "Citations verified": "citations",
  "Exhibits attached": "exhibits",
  "Placeholders left": "prompts",
  "Conferral certificate": "conferral",
  "Certificate of service": "service",
  "Court format": "format",
  "Tracked changes": "changes",
  Comments: "comments",
};

function rowValue(label: string): string {
  const row = document.querySelector(`[data-row="${rowLabels[label]}"]`)!;
  expect(row.querySelector(".composer-pn-check-label")!.textContent).toBe(label);
  return row.querySelector(".composer-pn-check-value")!.textContent ?? "";
}

const section = (title: string) => screen.getByRole("region", { name: title });

describe("Ready to file", () => {
  it("takes each issue into its row, lists the rest with their severity, and counts the warnings", async () => {
    const { client } = mountPanel(ReviewPanel, {
      docType: "motion",
      content: [
        paragraph("The defendant [insert date] refused.", { blockId: "b1" }),
        { type: "paragraph", attrs: { blockId: "b2" }, content: [text("A note"), { type: "footnote", attrs: { id: "f1", text: " " } }] },
        heading("Certificate of Conferral", "h1"),
        paragraph("Counsel conferred on [date of call].", { blockId: "b3" }),
        { type: "paragraph", attrs: { blockId: "b4" }, content: [inserted("new words", "u-jo", "Jo Park")] },
      ],
      exhibits: [{ evidenceId: "ev1", label: "3", snapshot: { code: "HAR-0003", privilege: "ATTORNEY_CLIENT" } }],
      comments: [thread("c1"), thread("c2", { resolvedAt: "2026-03-02T09:40:00Z", resolvedBy: "Jo Park" })],
    });

    expect(rowValue("Placeholders left")).toBe("2 left");
    expect(rowValue("Conferral certificate")).toBe("Incomplete");
    expect(rowValue("Exhibits attached")).toBe("Exhibit 3 is marked attorney client");
    expect(rowValue("Certificate of service")).toBe("Missing");
    expect(rowValue("Tracked changes")).toBe("1 tracked change pending");
    expect(rowValue("Comments")).toBe("1 open");
    expect(rowValue("Court format")).toBe("Federal district court");

    const ready = section("Ready to file");
    expect(ready.querySelector(".composer-pn-count")!.textContent).toBe("6");
    const rest = [...ready.querySelectorAll(".composer-pn-issue")].map((row) => row.textContent);
    expect(rest).toEqual(["MediumFootnote 1 is empty"]);

    // New data from the comments query is taken at once.
    act(() => setComments(client, [thread("c1", { resolvedAt: "2026-03-02T09:50:00Z" })]));
    await waitFor(() => expect(rowValue("Comments")).toBe("None open"));
  });

  it("follows the refreshed copy of the document, not the editor's every keystroke", () => {
    const { editor, refreshCopy } = mountPanel(ReviewPanel, { content: [paragraph("Plain text.", { blockId: "b1" })] });
    expect(rowValue("Placeholders left")).toBe("None");
    act(() => {
      editor.commands.insertContentAt(1, "[name the witness] ");
    });
    expect(rowValue("Placeholders left")).toBe("None");
    refreshCopy();
    expect(rowValue("Placeholders left")).toBe("1 left");
  });

  it("reveals the row's block when pressed", () => {
    const { editor } = mountPanel(ReviewPanel, {
      content: [paragraph("Opening words.", { blockId: "b1" }), paragraph("Then [a prompt here].", { blockId: "b2" })],
    });
    fireEvent.click(document.querySelector("[data-row=prompts]")!);
    expect(editor.state.selection.$from.parent.attrs.blockId).toBe("b2");
  });
});

describe("Tracked changes", () => {
  // The list follows the paper once its frame is drawn.
  const drawn = () => act(() => new Promise<void>((resolve) => requestAnimationFrame(() => setTimeout(resolve, 0))));
  const twoRuns = [
    { type: "paragraph", attrs: { blockId: "b1" }, content: [text("Kept "), inserted("by Jo", "u-jo", "Jo Park")] },
    { type: "paragraph", attrs: { blockId: "b2" }, content: [text("Also "), inserted("by Lee", "u-lee", "Lee Ames")] },
  ] as DocNode[];

  it("accepts one run, rejects another, and offers the all-buttons only for two or more", async () => {
    const { editor } = mountPanel(ReviewPanel, { content: twoRuns });
    const changes = section("Tracked changes");
    expect(changes.querySelector(".composer-pn-count")!.textContent).toBe("2");
    expect(within(changes).getByRole("button", { name: "Accept All" })).toBeTruthy();
    expect(within(changes).getByText("Added “by Jo”")).toBeTruthy();
    expect(within(changes).getByText("Jo Park")).toBeTruthy();

    fireEvent.click(within(changes).getAllByRole("button", { name: "Accept" })[0]);
    expect(editor.getText()).toContain("Kept by Jo");
    expect(trackedChangeList(editor.state.doc).map((change) => change.author)).toEqual(["Lee Ames"]);
    await drawn();
    expect(within(changes).queryByRole("button", { name: "Accept All" })).toBeNull();

    fireEvent.click(within(changes).getByRole("button", { name: "Reject" }));
    expect(editor.getText()).not.toContain("by Lee");
    await drawn();
    expect(within(changes).getByText("None")).toBeTruthy();
  });

  it("rejects every run at once, and shows no buttons while the paper is read only", () => {
    const { editor } = mountPanel(ReviewPanel, { content: twoRuns });
    fireEvent.click(screen.getByRole("button", { name: "Reject All" }));
    expect(editor.getText()).toBe("Kept \n\nAlso ");
    cleanup();
    mountPanel(ReviewPanel, { content: twoRuns, canEdit: false });
    expect(within(section("Tracked changes")).queryAllByRole("button", { name: /Accept|Reject/ })).toEqual([]);
  });

  describe("on a long paper", () => {
    // A stand-in for the web view's observer: the test says which pages come within reach.
    class FakeObserver {
      static last: FakeObserver | null = null;
      readonly targets: Element[] = [];
      constructor(readonly report: (entries: Partial<IntersectionObserverEntry>[]) => void) {
        FakeObserver.last = this;
      }
      observe(target: Element) {
        this.targets.push(target);
      }
      disconnect() {}
      reach(page: number, inReach: boolean, height = 0) {
        const target = this.targets.find((each) => (each as HTMLElement).dataset.page === String(page))!;
        act(() => this.report([{ target, isIntersecting: inReach, boundingClientRect: { height } as DOMRectReadOnly }]));
      }
    }
    afterEach(() => vi.unstubAllGlobals());

    const runs = (count: number) =>
      Array.from({ length: count }, (_, n) => ({
        type: "paragraph",
        attrs: { blockId: `b${n}` },
        content: [text("Kept "), inserted(`run ${n}`, "u-jo", "Jo Park")],
      })) as DocNode[];
    const cardTexts = () => [...section("Tracked changes").querySelectorAll(".composer-pn-change-text")].map((card) => card.textContent);
    const page = (n: number) => section("Tracked changes").querySelector<HTMLElement>(`[data-page="${n}"]`)!;

    it("draws the cards of the pages within reach, and keeps the place of the others at their last height", async () => {
      vi.stubGlobal("IntersectionObserver", FakeObserver);
      const { editor } = mountPanel(ReviewPanel, { content: runs(100) });
      expect(section("Tracked changes").querySelector(".composer-pn-count")!.textContent).toBe("100");
      // At first the two first pages are drawn; the third holds its place by an estimate.
      expect(cardTexts()).toHaveLength(80);
      expect(page(2).children).toHaveLength(0);
      expect(page(2).style.height).toBe("1800px");

      FakeObserver.last!.reach(1, false, 3100);
      FakeObserver.last!.reach(2, true);
      expect(cardTexts()).toEqual([...Array.from({ length: 40 }, (_, n) => `Added “run ${n}”`), ...Array.from({ length: 20 }, (_, n) => `Added “run ${80 + n}”`)]);
      expect(page(1).style.height).toBe("3100px");

      // A card of a later page acts on its own run.
      fireEvent.click(within(page(2)).getAllByRole("button", { name: "Accept" })[5]);
      expect(trackedChangeList(editor.state.doc).some((change) => change.text === "run 85")).toBe(false);
      await drawn();
      expect(cardTexts()).toHaveLength(59);
      expect(cardTexts()).not.toContain("Added “run 85”");
      expect(cardTexts()).toContain("Added “run 86”");
    });

    it("keeps the drawn cards while typing moves the runs, and redraws a card whose run changed", async () => {
      const { editor } = mountPanel(ReviewPanel, { content: runs(3) });
      const before = [...section("Tracked changes").querySelectorAll(".composer-pn-change")];
      act(() => {
        editor.commands.insertContentAt(1, "More ");
      });
      await drawn();
      const after = [...section("Tracked changes").querySelectorAll(".composer-pn-change")];
      expect(after).toHaveLength(3);
      after.forEach((card, index) => expect(card).toBe(before[index]));

      // "More Kept run 0": the run's last character goes.
      act(() => {
        editor.commands.deleteRange({ from: 15, to: 16 });
      });
      await drawn();
      expect(cardTexts()).toEqual(["Added “run ”", "Added “run 1”", "Added “run 2”"]);
    });
  });
});
