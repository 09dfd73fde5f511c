import { cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { FakeBridge } from "../../bridge/testing";
import { evidence } from "../../model";
import { installDemoShell, renderWindow } from "../../shell/testing/windowFixtures";
import type { VersionRecord } from "../calls";
import { plainCourtFormat } from "../formats";
import { EvidencePicker, pickedPage, pickerRowLimit, type PickResult } from "./EvidencePicker";
import { PageRuler, rulerMarks } from "./PageRuler";
import { VersionsDialog } from "./VersionsDialog";

let shell: FakeBridge | null = null;
afterEach(() => {
  cleanup();
  shell?.uninstall();
  shell = null;
});

describe("PageRuler", () => {
  it("ticks every eighth of a letter page, numbers the inches between the edges and shades the margins", () => {
    const marks = rulerMarks({ ...plainCourtFormat, margins: { ...plainCourtFormat.margins, leftIn: 1.5 } }, 1);
    expect(marks.ticks).toHaveLength(69);
    expect(marks.numbers.map((number) => number.label)).toEqual(["1", "2", "3", "4", "5", "6", "7", "8"]);
    expect(marks.ticks.slice(0, 9).map((tick) => tick.height)).toEqual([9, 2, 4, 2, 6, 2, 4, 2, 9]);
    expect(marks.ticks.at(-1)).toEqual({ x: 816, height: 6 });
    expect([marks.width, marks.leftMargin, marks.rightMargin]).toEqual([816, 144, 96]);
  });

  it("follows the zoom and stays out of the way of readers and the mouse", () => {
    render(<PageRuler format={plainCourtFormat} zoom={1.5} />);
    const ruler = screen.getByTestId("composer-ruler");
    expect(ruler).toHaveAttribute("aria-hidden", "true");
    expect(ruler).toHaveAttribute("width", "1224");
    expect(ruler).toHaveAttribute("height", "22");
    expect(ruler.querySelectorAll(".composer-ruler-tick")).toHaveLength(69);
    expect(ruler.querySelectorAll(".composer-ruler-stop")).toHaveLength(2);
  });
});

// Rows in the model's own shape, built on its blank row.
const row = (n: number, over: Partial<evidence.EvidenceSummary> = {}): evidence.EvidenceSummary => ({
  ...evidence.EvidenceSummary.blank(),
  id: `e${n}`,
  code: `HFS-${String(n).padStart(4, "0")}`,
  title: `Document ${n}`,
  custodian: n === 2 ? "Ada Park" : null,
  dateCreated: "2022-03-14T00:00:00Z",
  batesBegin: n === 3 ? "HF000120" : null,
  ...over,
});

describe("EvidencePicker", () => {
  function picker(rows: evidence.EvidenceSummary[] | (() => never), onPick = vi.fn(async (_pick: PickResult) => true), exhibit = false) {
    const answer = typeof rows === "function" ? rows : { items: rows, nextCursor: null, total: rows.length };
    shell = installDemoShell({ "GET /api/v1/matters/m1/evidence": answer });
    renderWindow(<EvidencePicker matterId="m1" exhibit={exhibit} onCancel={() => {}} onPick={onPick} />);
    return { onPick, list: screen.getByRole("listbox", { name: "Evidence" }) };
  }

  it.each([
    ["", null],
    ["0", null],
    ["-2", null],
    ["0.5", null],
    ["3.7", 3],
    ["12", 12],
    ["e", null],
  ])("hands the page %j over as %j", (value, page) => {
    expect(pickedPage(value)).toBe(page);
  });

  it("filters on code, title, custodian and first Bates number and hands over the chosen row", async () => {
    const { onPick, list } = picker([row(1), row(2), row(3)], undefined, true);
    expect(screen.getByRole("dialog", { name: "Insert Exhibit" })).toBeInTheDocument();
    const filter = screen.getByRole("textbox", { name: "Filter the vault" });
    expect(filter).toHaveFocus();
    await waitFor(() => expect(within(list).getAllByRole("option")).toHaveLength(3));
    const shownFor = (text: string) => {
      fireEvent.change(filter, { target: { value: text } });
      return within(list).queryAllByRole("option").map((option) => option.textContent);
    };
    expect(shownFor("ada")).toEqual(["HFS-0002Document 2"]);
    expect(shownFor("hf00012")).toEqual(["HFS-0003Document 3HF000120"]);
    expect(shownFor("nothing like it")).toEqual([]);
    expect(within(list).getByText("No documents")).toBeInTheDocument();
    expect(shownFor("document 3")).toHaveLength(1);

    const insert = screen.getByRole("button", { name: "Insert" });
    expect(insert).toBeDisabled();
    fireEvent.mouseDown(within(list).getByRole("option"));
    expect(within(list).getByRole("option")).toHaveAttribute("aria-selected", "true");
    fireEvent.change(screen.getByLabelText("Page"), { target: { value: "3.7" } });
    fireEvent.change(screen.getByLabelText(/Pin cite/), { target: { value: "  4:12–18 " } });
    fireEvent.click(insert);
    await waitFor(() => expect(onPick).toHaveBeenCalledOnce());
    expect(onPick.mock.calls[0][0]).toMatchObject({
      evidence: { id: "e3" },
      snapshot: { code: "HFS-0003", title: "Document 3", batesBegin: "HF000120", date: "2022-03-14" },
      page: 3,
      pinCite: "4:12–18",
    });
  });

  it("inserts at once on a double click, with no page or pin", async () => {
    const { onPick, list } = picker([row(1), row(2)]);
    const option = await within(list).findByText("HFS-0002");
    fireEvent.doubleClick(option.closest("[role=option]")!);
    await waitFor(() => expect(onPick).toHaveBeenCalledOnce());
    expect(onPick.mock.calls[0][0]).toMatchObject({ evidence: { id: "e2" }, page: null, pinCite: null });
  });

  it("moves the choice with the arrow keys and inserts it with Enter", async () => {
    const { onPick, list } = picker([row(1), row(2), row(3)]);
    await within(list).findByText("HFS-0003");
    for (const key of ["ArrowDown", "ArrowDown", "ArrowDown", "ArrowDown", "ArrowUp"]) fireEvent.keyDown(list, { key });
    expect(list).toHaveAttribute("aria-activedescendant", "composer-pick-e2");
    fireEvent.keyDown(list, { key: "Enter" });
    await waitFor(() => expect(onPick).toHaveBeenCalledOnce());
    expect(onPick.mock.calls[0][0]).toMatchObject({ evidence: { id: "e2" } });
  });

  it("lists at most the first 200 matches", async () => {
    const { list } = picker(Array.from({ length: pickerRowLimit + 5 }, (_, index) => row(index + 1)));
    await waitFor(() => expect(within(list).getAllByRole("option")).toHaveLength(pickerRowLimit));
  });

  it("shows the list empty when the vault can't be read", async () => {
    const { list } = picker(() => {
      throw { status: 500, code: "internal", message: "Down." };
    });
    expect(within(list).getByText("Loading…")).toBeInTheDocument();
    expect(await within(list).findByText("No documents")).toBeInTheDocument();
  });
});

describe("VersionsDialog", () => {
  const versions: VersionRecord[] = [
    { id: "v2", label: "Sent to client", createdAt: "2026-03-02T10:00:00Z", createdBy: "Dana Okafor" },
    { id: "v1", label: null, createdAt: "2026-03-01T09:00:00Z", createdBy: "—" },
  ];

  it("saves a trimmed name, staying open while the save fails", async () => {
    const onSave = vi.fn(async () => false);
    render(<VersionsDialog versions={versions} canEdit onCancel={() => {}} onSave={onSave} onRestore={() => {}} />);
    const save = screen.getByRole("button", { name: "Save Version" });
    expect(save).toBeDisabled();
    const name = screen.getByPlaceholderText("Sent to client");
    fireEvent.change(name, { target: { value: "   " } });
    expect(save).toBeDisabled();
    fireEvent.change(name, { target: { value: "  Final draft " } });
    fireEvent.click(save);
    await waitFor(() => expect(onSave).toHaveBeenCalledWith("Final draft"));
    await waitFor(() => expect(save).toBeEnabled());
    expect(name).toHaveValue("  Final draft ");
  });

  it("lists versions with their authors and restores one after closing", () => {
    const onCancel = vi.fn();
    const onRestore = vi.fn();
    render(<VersionsDialog versions={versions} canEdit onCancel={onCancel} onSave={async () => true} onRestore={onRestore} />);
    const rows = screen.getAllByRole("listitem");
    expect(rows.map((item) => item.querySelector(".composer-version-label")?.textContent)).toEqual(["Sent to client", "Autosave"]);
    expect(rows[1].querySelector(".composer-version-meta")?.textContent).toMatch(/ · —$/);
    fireEvent.click(within(rows[1]).getByRole("button", { name: "Restore" }));
    expect(onCancel).toHaveBeenCalledOnce();
    expect(onRestore).toHaveBeenCalledWith(versions[1]);
  });

  it("only lists when editing is not allowed", () => {
    render(<VersionsDialog versions={[]} canEdit={false} onCancel={() => {}} onSave={async () => true} onRestore={() => {}} />);
    expect(screen.getByText("No versions yet")).toBeInTheDocument();
    expect(screen.queryByPlaceholderText("Sent to client")).toBeNull();
    expect(screen.getByRole("button", { name: "Save Version" })).toBeDisabled();
  });
});
