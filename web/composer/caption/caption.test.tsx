import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import type { Editor } from "@tiptap/core";
import { EditorContent } from "@tiptap/react";
import { afterEach, describe, expect, it } from "vitest";
import { readCaseData } from "../cite";
import { ComposerContext, type ComposerContextValue } from "../editor/context";
import { blocks, composerTestContext, paragraph, testEditor } from "../editor/testing";
import { plainCourtFormat, type CourtFormatRecord } from "../formats";
import { trackedChangeCount, type DocNode } from "../document";
import { skipTracking } from "../editor/tracking";

const matter = readCaseData({
  court: "United States District Court for the District of Colorado",
  caseNumber: "1:24-cv-00321",
  judge: "Ada Park",
  plaintiffs: [],
  defendants: ["Keefe Logistics, Inc.", "Dana Keefe"],
  juryDemand: true,
  attorneys: [
    { id: "u1", name: "Mara Quill", barNumber: "40112", phone: "", email: "mquill@example.com" },
    { id: "u2", name: "Ivo Brandt", barNumber: "38007", phone: "303-555-0102", email: "" },
  ],
  defaultSignerId: "u2",
  firm: { name: "Quill & Brandt LLP", address: "1700 Lincoln St.\nDenver, CO 80203", phone: "303-555-0100" },
  representing: "Plaintiff Harrow Freight LLC",
});

let editor: Editor | null = null;
afterEach(() => {
  cleanup();
  editor?.destroy();
  editor = null;
});

function paper(content: DocNode[], changes: Partial<ComposerContextValue> = {}, format: Partial<CourtFormatRecord> = {}, tracking = false) {
  editor = testEditor([...content, paragraph("Body.", { blockId: "bbody" })], { tracking: () => tracking });
  const context = composerTestContext({ caseData: matter, title: "Motion to Dismiss", format: { ...plainCourtFormat, ...format }, ...changes });
  const view = render(
    <ComposerContext.Provider value={context}>
      <EditorContent editor={editor} />
    </ComposerContext.Provider>,
  );
  return { editor, view };
}

const caption = (overrides: Record<string, string> = {}): DocNode => ({ type: "caption", attrs: { blockId: "bcap", overrides } });
const signature = (attrs: Record<string, unknown> = {}): DocNode => ({ type: "signatureBlock", attrs: { blockId: "bsig", ...attrs } });
const lines = (element: Element) => Array.from(element.children, (child) => child.textContent);
const missing = (element: Element) => Array.from(element.querySelectorAll(".composer-missing"), (node) => node.textContent);

describe("caption on the paper", () => {
  it("draws the boxed caption: heading in two lines, placeholders for absent parties, plural roles, the jury line", async () => {
    const { view } = paper([caption()]);
    const block = await view.findByText("JURY TRIAL DEMANDED").then((node) => node.closest(".composer-caption")!);
    expect(lines(block.querySelector(".composer-caption-court")!)).toEqual(["IN THE UNITED STATES DISTRICT COURT", "FOR THE DISTRICT OF COLORADO"]);
    expect(lines(block.querySelector(".composer-caption-parties")!)).toEqual([
      "[PLAINTIFF],",
      "Plaintiff,",
      "v.",
      "Keefe Logistics, Inc.,",
      "Dana Keefe,",
      "Defendants.",
    ]);
    expect(lines(block.querySelector(".composer-caption-brackets")!)).toEqual(Array(9).fill(")"));
    expect(lines(block.querySelector(".composer-caption-right")!)).toEqual(["Case No. 1:24-cv-00321", "Judge Ada Park", "JURY TRIAL DEMANDED"]);
    expect(block.querySelector(".composer-caption-title")!.textContent).toBe("MOTION TO DISMISS");
    expect(missing(block)).toEqual(["[PLAINTIFF]"]);
    expect(block.querySelector(".composer-caption-filer")).toBeNull();
  });

  it("draws the stacked caption with the attorney block and the court's fixed heading, never a jury line", async () => {
    const { view } = paper(
      [caption({ plaintiffs: "Harrow Freight LLC", defendants: "Keefe Logistics, Inc." })],
      { title: "" },
      { caption: "stacked", filerBlock: true, courtHeading: ["DISTRICT COURT, DENVER COUNTY, COLORADO"], caseNumberLabel: "Case Number:" },
    );
    const block = await view.findByText("DISTRICT COURT, DENVER COUNTY, COLORADO").then((node) => node.closest(".composer-caption")!);
    expect(lines(block.querySelector(".composer-caption-filer")!).slice(0, 3)).toEqual(["Ivo Brandt", "Bar No. 38007", "Quill & Brandt LLP"]);
    const stacked = block.querySelector(".composer-caption-stacked")!;
    expect(stacked.firstElementChild!.textContent).toBe("Case Number: 1:24-cv-00321");
    expect(stacked.querySelector("hr")).not.toBeNull();
    expect(lines(stacked.querySelector(".composer-caption-parties")!)).toEqual(["Harrow Freight LLC,", "Plaintiff,", "v.", "Keefe Logistics, Inc.,", "Defendant."]);
    expect(block.textContent).not.toContain("JURY TRIAL DEMANDED");
    expect(missing(block)).toEqual(["[TITLE]"]);
  });

  it("applies the dialog's overrides as one untracked change that one undo takes back", async () => {
    const { editor, view } = paper([caption({ judge: "Lee Ortiz" })], {}, {}, true);
    await view.findByText("Judge Lee Ortiz");
    const metas: unknown[] = [];
    editor.on("transaction", ({ transaction }) => metas.push(transaction.getMeta(skipTracking)));

    fireEvent.click(view.getByRole("button", { name: "Caption" }));
    const dialog = view.getByRole("dialog", { name: "Caption" });
    // Clearing a value the matter fills keeps an empty override; typing the matter's own value follows the matter again.
    fireEvent.change(within(dialog).getByLabelText("Case number"), { target: { value: "" } });
    fireEvent.change(within(dialog).getByLabelText("Judge"), { target: { value: "Ada Park" } });
    fireEvent.change(within(dialog).getByLabelText("Jury demand in caption"), { target: { value: "no" } });
    expect(within(dialog).getAllByText("From the matter")).toHaveLength(7);
    expect(within(dialog).getAllByText(/Changed for this document/)).toHaveLength(2);
    expect(within(dialog).queryByLabelText("Attorney block (top left)")).toBeNull();
    fireEvent.click(within(dialog).getByRole("button", { name: "Apply to this document" }));

    expect(view.queryByRole("dialog")).toBeNull();
    expect(blocks(editor)[0].attrs!.overrides).toEqual({ caseNumber: "", juryDemand: "no" });
    expect(metas).toEqual([true]);
    expect(trackedChangeCount(editor.getJSON() as DocNode)).toBe(0);
    const block = (await view.findByText("Judge Ada Park")).closest(".composer-caption")!;
    expect(missing(block)).toEqual(["[PLAINTIFF]", "[number]"]);
    expect(block.textContent).not.toContain("JURY TRIAL DEMANDED");

    act(() => {
      editor.commands.undo();
    });
    expect(blocks(editor)[0].attrs!.overrides).toEqual({ judge: "Lee Ortiz" });
  });

  it("drops the dialog's edits on Cancel, Escape, Close and a press on the scrim; the matter's values stay", async () => {
    const { editor, view } = paper([caption()]);
    const closers: ((dialog: HTMLElement) => void)[] = [
      (dialog) => fireEvent.click(within(dialog).getByRole("button", { name: "Cancel" })),
      () => fireEvent.keyDown(window, { key: "Escape" }),
      (dialog) => fireEvent.click(within(dialog).getByRole("button", { name: "Close" })),
      (dialog) => fireEvent.mouseDown(dialog.parentElement!),
    ];
    for (const close of closers) {
      fireEvent.click(await view.findByRole("button", { name: "Caption" }));
      const dialog = view.getByRole("dialog", { name: "Caption" });
      expect(within(dialog).getByRole("img", { name: /Each line follows the matter/ })).toBeTruthy();
      fireEvent.change(within(dialog).getByLabelText("Court"), { target: { value: "Somewhere else" } });
      close(dialog);
      expect(view.queryByRole("dialog")).toBeNull();
    }
    expect(blocks(editor)[0].attrs!.overrides).toEqual({});
  });

  it("offers no edit button while the document is not editable", async () => {
    const { view } = paper([caption(), signature()], { editable: false });
    await view.findByText("JURY TRIAL DEMANDED");
    expect(view.queryByRole("button", { name: "Caption" })).toBeNull();
    expect(view.queryByRole("button", { name: "Signature" })).toBeNull();
  });
});

describe("signature block on the paper", () => {
  it("prints the full block of the matter's default signer, the firm's telephone filling in", async () => {
    const { view } = paper([signature()]);
    const block = (await view.findByText("Respectfully submitted,")).closest(".composer-signature")!;
    const printed = lines(block).slice(1).map((line) => (line === "\u00a0" ? "" : line));
    expect(printed).toEqual([
      "Dated: [date]",
      "",
      "Respectfully submitted,",
      "",
      "s/ Ivo Brandt",
      "Ivo Brandt",
      "Bar No. 38007",
      "Quill & Brandt LLP",
      "1700 Lincoln St.",
      "Denver, CO 80203",
      "Telephone: 303-555-0102",
      "",
      "Attorneys for Plaintiff Harrow Freight LLC",
    ]);
  });

  it("prints placeholders when the matter has no attorneys, and only the s/ line when short", async () => {
    const bare = readCaseData({});
    const { view } = paper([signature({ dated: false }), signature({ blockId: "bsig2", variant: "short" })], { caseData: bare });
    await waitFor(() => expect(view.container.querySelectorAll(".composer-signature-signed")).toHaveLength(2));
    const [full, short] = Array.from(view.container.querySelectorAll(".composer-signature-signed"));
    expect(full.textContent).toBe("s/ [Attorney]");
    const block = full.closest(".composer-signature")!;
    expect(missing(block)).toEqual(["[Attorney]", "[Attorney]", "[Bar number]", "[Firm]", "[Address]", "[Party]"]);
    expect(block.textContent).not.toContain("Dated");
    expect(lines(short.closest(".composer-signature")!).slice(1)).toEqual(["s/ [Attorney]"]);
  });

  it("clears every override when another attorney is chosen, and applies signer, overrides and the dated line", async () => {
    const { editor, view } = paper([signature({ overrides: { barNumber: "99999", email: "old@example.com" } })]);
    fireEvent.click(await view.findByRole("button", { name: "Signature" }));
    const dialog = view.getByRole("dialog", { name: "Signature block" });
    expect((within(dialog).getByLabelText("Signing attorney") as HTMLSelectElement).value).toBe("u2");
    expect((within(dialog).getByLabelText("Bar number") as HTMLInputElement).value).toBe("99999");
    fireEvent.change(within(dialog).getByLabelText("Signing attorney"), { target: { value: "u1" } });
    expect((within(dialog).getByLabelText("Bar number") as HTMLInputElement).value).toBe("40112");
    expect(within(dialog).queryAllByText(/Changed for this document/)).toHaveLength(0);
    // Mara Quill has no telephone of her own: the firm's shows, and "Email" is hers.
    expect((within(dialog).getByLabelText("Telephone") as HTMLInputElement).value).toBe("303-555-0100");
    fireEvent.change(within(dialog).getByLabelText("Attorneys for"), { target: { value: "Harrow Freight LLC" } });
    fireEvent.click(within(dialog).getByLabelText("Include a “Dated” line"));
    fireEvent.click(within(dialog).getByRole("button", { name: "Apply to this document" }));
    expect(blocks(editor)[0].attrs).toMatchObject({ signerId: "u1", overrides: { representing: "Harrow Freight LLC" }, dated: false });
    expect(await view.findByText("s/ Mara Quill")).toBeTruthy();
  });

  it("offers only the signing attorney for a short block, and 'No attorneys on this matter' without any", async () => {
    const { view } = paper([signature({ variant: "short" })], { caseData: readCaseData({}) });
    fireEvent.click(await view.findByRole("button", { name: "Signature" }));
    const dialog = view.getByRole("dialog", { name: "Signature" });
    expect(within(dialog).getAllByRole("combobox")).toHaveLength(1);
    expect(within(dialog).queryAllByRole("textbox")).toHaveLength(0);
    expect(within(dialog).getByRole("option").textContent).toBe("No attorneys on this matter");
    expect(screen.queryByLabelText("Include a “Dated” line")).toBeNull();
  });
});
