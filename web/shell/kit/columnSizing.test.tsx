import { cleanup, render } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { grownWidths, sizeColumns } from "./columnSizing";
import { giveElementsAViewport } from "../testing/layout";
import { DataGrid } from "./DataGrid";
import { fitGridColumns } from "./gridModel";

const columns = [
  { key: "code", width: "90px" },
  { key: "title", width: "minmax(200px,1fr)" },
  { key: "date", width: "96px" },
  { key: "amount", width: "120px" },
  { key: "notes", width: "1fr" },
];

describe("sizeColumns", () => {
  it.each([
    ["a code longer than its column", { code: 104 }, { code: "104px" }],
    ["a value that fits keeps the declared width", { code: 60, amount: 118 }, {}],
    ["a header's whole words", { date: 131.4 }, { date: "132px" }],
    ["no further than the cap", { amount: 900 }, { amount: "280px" }],
    ["flexible text columns keep their share", { title: 700, notes: 500 }, {}],
  ])("%s", (_, needed, widened) => {
    const sized = sizeColumns(columns, needed);
    const widths = Object.fromEntries(sized.map((column) => [column.key, column.width]));
    expect(widths).toEqual({ ...Object.fromEntries(columns.map((column) => [column.key, column.width])), ...widened });
  });

  it("gives back the same list when nothing grows, so the grid's fitting is not redone", () => {
    expect(sizeColumns(columns, { code: 40 })).toBe(columns);
  });

  it("lets a narrow grid drop a widened column rather than squeeze it", () => {
    expect(fitGridColumns(columns, 790)).toHaveLength(5);
    const sized = sizeColumns(columns, { amount: 200 });
    expect(fitGridColumns(sized, 790).map((column) => column.key)).toEqual(["code", "title", "date", "notes"]);
  });
});

describe("grownWidths", () => {
  it("only ever grows, and says when nothing did", () => {
    expect(grownWidths({ code: 100 }, { code: 90, date: 120 })).toEqual({ code: 100, date: 120 });
    expect(grownWidths({ code: 100 }, { code: 100.4 })).toBeNull();
  });
});

describe("a grid's columns in place", () => {
  giveElementsAViewport();
  afterEach(() => {
    cleanup();
    vi.restoreAllMocks();
  });

  it("widens a fixed column to its header's words and longest value, and leaves text columns alone", () => {
    // Eight pixels a character, as a stand-in for the layout the test's document lacks.
    const cells = (element: HTMLElement) => element.getAttribute("role") === "gridcell" || element.classList.contains("ellipsis");
    vi.spyOn(HTMLElement.prototype, "scrollWidth", "get").mockImplementation(function (this: HTMLElement) {
      return (this.textContent ?? "").length * 8 + (this.getAttribute("role") === "gridcell" ? 16 : 0);
    });
    // Every cell and header label as narrow as a short code: the long ones are cut.
    vi.spyOn(HTMLElement.prototype, "clientWidth", "get").mockImplementation(function (this: HTMLElement) {
      return cells(this) ? 80 : 1000;
    });
    const rows = [
      { id: "1", code: "DMG-0001", text: "Lost profits" },
      { id: "2", code: "DMG-0002-REV", text: "Cover costs" },
    ];
    const { container } = render(
      <DataGrid
        rows={rows}
        getId={(row) => row.id}
        columns={[
          { key: "code", label: "Code", width: "60px", render: (row) => row.code },
          { key: "text", label: "Description of the item", width: "1fr", render: (row) => row.text },
        ]}
        selection={[]}
        onSelection={() => {}}
        label="Damages"
      />,
    );
    const template = (container.querySelector(".grid-row.head") as HTMLElement).style.gridTemplateColumns;
    // "DMG-0002-REV": 12 characters, the cell's padding and two pixels for rounding.
    expect(template).toBe("114px 1fr");
  });
});
