import { act, cleanup, fireEvent, render, screen, within } from "@testing-library/react";
import userEvent from "@testing-library/user-event";
import { useState } from "react";
import { afterAll, afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { DataGrid, type DataGridProps } from "./DataGrid";
import type { GridColumn } from "./gridModel";

interface Doc {
  id: string;
  name: string;
  pages: number | null;
}

const docs: Doc[] = [
  { id: "d1", name: "Item 10", pages: 4 },
  { id: "d2", name: "Item 2", pages: null },
  { id: "d3", name: "Item 1", pages: 12 },
  { id: "d4", name: "Item 3", pages: 1 },
];

const columns: GridColumn<Doc>[] = [
  { key: "name", label: "Name", width: "1fr", render: (doc) => doc.name, sort: (doc) => doc.name },
  { key: "pages", label: "Pages", width: "80px", align: "right", render: (doc) => doc.pages ?? "—", sort: (doc) => doc.pages },
];

// happy-dom lays nothing out; give every element a viewport so the
// virtualizer draws rows and the grid measures a width.
const layout = { clientHeight: 600, clientWidth: 1000 };
const saved: Record<string, PropertyDescriptor | undefined> = {};
beforeAll(() => {
  for (const [name, value] of Object.entries(layout)) {
    saved[name] = Object.getOwnPropertyDescriptor(HTMLElement.prototype, name);
    Object.defineProperty(HTMLElement.prototype, name, { configurable: true, get: () => value });
  }
});
afterEach(cleanup);
afterAll(() => {
  for (const [name, descriptor] of Object.entries(saved)) {
    if (descriptor) Object.defineProperty(HTMLElement.prototype, name, descriptor);
  }
});

function Owner(props: Partial<DataGridProps<Doc>> & { initial?: string[]; onChange?: (ids: string[]) => void }) {
  const [selection, setSelection] = useState<string[]>(props.initial ?? []);
  return (
    <DataGrid<Doc>
      rows={docs}
      getId={(doc) => doc.id}
      columns={columns}
      label="Documents"
      {...props}
      selection={selection}
      onSelection={(ids) => {
        props.onChange?.(ids);
        setSelection(ids);
      }}
    />
  );
}

const names = () =>
  screen
    .getAllByRole("row")
    .slice(1)
    .map((row) => within(row).getAllByRole("gridcell")[0].textContent);
const selectedNames = () =>
  screen
    .getAllByRole("row")
    .filter((row) => row.getAttribute("aria-selected") === "true")
    .map((row) => within(row).getAllByRole("gridcell")[0].textContent);
const row = (name: string) => screen.getByText(name).closest('[role="row"]') as HTMLElement;

describe("DataGrid", () => {
  it("sorts by header clicks: ascending, descending, nulls last, numeric collation", async () => {
    const user = userEvent.setup();
    render(<Owner />);
    expect(names()).toEqual(["Item 10", "Item 2", "Item 1", "Item 3"]);
    await user.click(screen.getByRole("columnheader", { name: "Name" }));
    expect(names()).toEqual(["Item 1", "Item 2", "Item 3", "Item 10"]);
    expect(screen.getByRole("columnheader", { name: "Name" })).toHaveAttribute("aria-sort", "ascending");
    await user.click(screen.getByRole("columnheader", { name: "Name" }));
    expect(names()).toEqual(["Item 10", "Item 3", "Item 2", "Item 1"]);
    await user.click(screen.getByRole("columnheader", { name: "Pages" }));
    expect(names()).toEqual(["Item 3", "Item 10", "Item 1", "Item 2"]);
    await user.click(screen.getByRole("columnheader", { name: "Pages" }));
    expect(names()).toEqual(["Item 1", "Item 10", "Item 3", "Item 2"]);
  });

  it("starts from the default sort", () => {
    render(<Owner defaultSort={{ key: "pages", dir: -1 }} />);
    expect(names()).toEqual(["Item 1", "Item 10", "Item 3", "Item 2"]);
  });

  it("selects with click, shift+click and ctrl+click in shown order", async () => {
    const user = userEvent.setup();
    const onChange = vi.fn();
    render(<Owner onChange={onChange} defaultSort={{ key: "name", dir: 1 }} />);
    await user.click(row("Item 2"));
    expect(selectedNames()).toEqual(["Item 2"]);
    await user.keyboard("{Shift>}");
    await user.click(row("Item 10"));
    await user.keyboard("{/Shift}");
    expect(selectedNames()).toEqual(["Item 2", "Item 3", "Item 10"]);
    await user.keyboard("{Control>}");
    await user.click(row("Item 3"));
    await user.click(row("Item 1"));
    await user.keyboard("{/Control}");
    expect(onChange).toHaveBeenLastCalledWith(["d2", "d1", "d3"]);
  });

  it("walks with the keyboard and opens, in a window, and quick-looks the cursor row", async () => {
    const user = userEvent.setup();
    const onOpen = vi.fn();
    const onOpenWindow = vi.fn();
    const onQuickLook = vi.fn();
    render(<Owner defaultSort={{ key: "name", dir: 1 }} onOpen={onOpen} onOpenWindow={onOpenWindow} onQuickLook={onQuickLook} />);
    screen.getByRole("grid").focus();
    await user.keyboard("{ArrowDown}");
    expect(selectedNames()).toEqual(["Item 1"]);
    await user.keyboard("{ArrowDown}{ArrowDown}{Shift>}{ArrowUp}{ArrowUp}{/Shift}");
    expect(selectedNames()).toEqual(["Item 1", "Item 2", "Item 3"]);
    await user.keyboard("{End}");
    expect(selectedNames()).toEqual(["Item 10"]);
    await user.keyboard("{Enter}");
    await user.keyboard("{Control>}{Enter}{/Control}");
    await user.keyboard(" ");
    expect(onOpen).toHaveBeenCalledWith(docs[0]);
    expect(onOpenWindow).toHaveBeenCalledWith(docs[0]);
    expect(onQuickLook).toHaveBeenCalledWith(docs[0]);
    await user.keyboard("{Home}");
    expect(selectedNames()).toEqual(["Item 1"]);
    await user.keyboard("{Control>}a{/Control}");
    expect(selectedNames()).toEqual(["Item 1", "Item 2", "Item 3", "Item 10"]);
    await user.keyboard("{Escape}");
    expect(selectedNames()).toEqual([]);
  });

  it("opens on double-click", async () => {
    const user = userEvent.setup();
    const onOpen = vi.fn();
    render(<Owner onOpen={onOpen} />);
    await user.dblClick(row("Item 3"));
    expect(onOpen).toHaveBeenCalledWith(docs[3]);
  });

  it("moves from the owner's selection when the owner set it", async () => {
    const user = userEvent.setup();
    render(<Owner initial={["d4", "d2"]} />);
    screen.getByRole("grid").focus();
    await user.keyboard("{ArrowUp}");
    expect(selectedNames()).toEqual(["Item 10"]);
  });

  it("offers the standard items for one row and disables them for several", async () => {
    const user = userEvent.setup();
    const onOpen = vi.fn();
    const archive = vi.fn();
    render(
      <Owner
        onOpen={onOpen}
        onOpenWindow={() => {}}
        onQuickLook={() => {}}
        menu={(rows) => [{ label: `Archive ${rows.length}…`, onSelect: () => archive(rows.map((doc) => doc.id)) }]}
      />,
    );
    await user.pointer({ keys: "[MouseRight]", target: row("Item 2") });
    const menu = screen.getByRole("menu");
    const labels = within(menu)
      .getAllByRole("menuitem")
      .map((item) => item.querySelector(".label")?.textContent);
    expect(labels).toEqual(["Open", "Open in New Window", "Quick Look", "Archive 1…"]);
    expect(within(menu).getByRole("separator")).toBeInTheDocument();
    expect(within(menu).getByText("Open in New Window").nextSibling).toHaveTextContent("Ctrl+↵");
    await user.click(within(menu).getByText("Open"));
    expect(onOpen).toHaveBeenCalledWith(docs[1]);
    expect(screen.queryByRole("menu")).toBeNull();

    await user.click(row("Item 10"));
    await user.keyboard("{Shift>}");
    await user.click(row("Item 2"));
    await user.keyboard("{/Shift}");
    await user.pointer({ keys: "[MouseRight]", target: row("Item 10") });
    const items = within(screen.getByRole("menu")).getAllByRole("menuitem");
    expect(items.slice(0, 3).map((item) => item.getAttribute("aria-disabled"))).toEqual(["true", "true", "true"]);
    await user.click(items[0]);
    expect(screen.getByRole("menu")).toBeInTheDocument();
    await user.click(within(screen.getByRole("menu")).getByText("Archive 2…"));
    expect(archive).toHaveBeenCalledWith(["d1", "d2"]);
  });

  it("replaces the selection on a right-click outside it before the menu opens", async () => {
    const user = userEvent.setup();
    render(<Owner initial={["d1", "d2"]} menu={(rows) => [{ label: `For ${rows.map((doc) => doc.id).join(",")}`, onSelect: () => {} }]} />);
    await user.pointer({ keys: "[MouseRight]", target: row("Item 3") });
    expect(selectedNames()).toEqual(["Item 3"]);
    expect(within(screen.getByRole("menu")).getByText("For d4")).toBeInTheDocument();
  });

  it("keeps Enter and Escape in an open menu away from the grid", async () => {
    const user = userEvent.setup();
    const onOpen = vi.fn();
    const chosen = vi.fn();
    render(<Owner onOpen={onOpen} initial={[]} menu={() => [{ label: "Flag", onSelect: chosen }]} />);
    screen.getByRole("grid").focus();
    await user.pointer({ keys: "[MouseRight]", target: row("Item 3") });
    await user.keyboard("{Escape}");
    expect(screen.queryByRole("menu")).toBeNull();
    expect(selectedNames()).toEqual(["Item 3"]);
    await user.pointer({ keys: "[MouseRight]", target: row("Item 3") });
    await user.keyboard("{ArrowDown}{Enter}");
    expect(onOpen).toHaveBeenCalledOnce();
    await user.pointer({ keys: "[MouseRight]", target: row("Item 3") });
    await user.keyboard("{ArrowUp}{Enter}");
    expect(chosen).toHaveBeenCalledOnce();
    expect(onOpen).toHaveBeenCalledOnce();
  });

  it("drops fixed columns when narrow and stops sorting by a dropped column", () => {
    const wide: GridColumn<Doc>[] = [
      columns[0],
      { key: "pages", label: "Pages", width: "700px", render: (doc) => doc.pages ?? "—", sort: (doc) => doc.pages },
      { key: "code", label: "Code", width: "100px", render: (doc) => doc.id },
      { key: "tail", label: "Tail", width: "90px", render: () => "t" },
    ];
    render(<Owner columns={wide} defaultSort={{ key: "pages", dir: 1 }} />);
    expect(screen.getAllByRole("columnheader").map((header) => header.textContent)).toEqual(["Name", "Tail"]);
    expect(names()).toEqual(["Item 10", "Item 2", "Item 1", "Item 3"]);
    expect(screen.getAllByRole("row")[0].style.gridTemplateColumns).toBe("1fr 90px");
  });

  it("sorts once on first display, not again when it fits the columns to its width", () => {
    const sort = vi.fn((doc: Doc) => doc.name);
    render(<Owner columns={[{ ...columns[0], sort }, columns[1]]} defaultSort={{ key: "name", dir: 1 }} />);
    expect(names()).toEqual(["Item 1", "Item 2", "Item 3", "Item 10"]);
    expect(sort).toHaveBeenCalledTimes(docs.length);
  });

  it("draws its rows again for a new width, not for the size observer's first report of the width it measured", () => {
    // Engines report an observed element's size once it is observed, before the deferred draw that the first measurement set off.
    const reports: (() => void)[] = [];
    vi.stubGlobal(
      "ResizeObserver",
      class {
        constructor(private readonly report: () => void) {}
        observe() {
          reports.push(() => this.report());
          this.report();
        }
        unobserve() {}
        disconnect() {}
      },
    );
    try {
      const draw = vi.fn((doc: Doc) => doc.id);
      const code: GridColumn<Doc> = { key: "code", label: "Code", width: "300px", render: draw };
      render(<Owner columns={[columns[0], code, columns[1]]} />);
      const grid = screen.getByRole("grid");
      expect(draw.mock.calls.length).toBe(2 * docs.length);
      // Narrower than the columns: the fixed one in the middle goes.
      Object.defineProperty(grid, "clientWidth", { configurable: true, get: () => 500 });
      act(() => reports.forEach((report) => report()));
      expect(screen.getAllByRole("columnheader").map((header) => header.textContent)).toEqual(["Name", "Pages"]);
    } finally {
      vi.unstubAllGlobals();
    }
  });

  it.each([
    [{ loading: true }, "Loading…"],
    [{}, "Nothing here yet"],
    [{ empty: "No matches" }, "No matches"],
  ])("shows the state for %j", (props, text) => {
    render(<Owner rows={[]} {...props} />);
    expect(screen.getByText(text)).toBeInTheDocument();
  });

  it("draws only the rows in view of a long list", () => {
    const many = Array.from({ length: 20_000 }, (_, index) => ({ id: `r${index}`, name: `Row ${index}`, pages: index }));
    render(<Owner rows={many} />);
    const drawn = screen.getAllByRole("row").length - 1;
    expect(drawn).toBeGreaterThan(0);
    expect(drawn).toBeLessThan(60);
    expect(screen.getByRole("grid")).toHaveAttribute("aria-rowcount", "20001");
  });

  it("draws the rows a scroll brings into view and scrolls the cursor row into view", async () => {
    const many = Array.from({ length: 20_000 }, (_, index) => ({ id: `r${index}`, name: `Row ${index}`, pages: index }));
    render(<Owner rows={many} />);
    const grid = screen.getByRole("grid");
    const drawnIndices = () => screen.getAllByRole("row").slice(1).map((row) => Number(row.getAttribute("aria-rowindex")));
    grid.scrollTop = 32 + 31 * 1000;
    act(() => void fireEvent.scroll(grid));
    // Row 1000 at the top of the 600 px view, twelve more drawn above it; aria-rowindex counts the header.
    expect(drawnIndices()[0]).toBe(1000 - 12 + 2);
    expect(screen.getByText("Row 1000").closest("[role=row]")!.getAttribute("style")).toContain(`translateY(${31 * 1000}px)`);
    grid.scrollTop = 0;
    act(() => void fireEvent.scroll(grid));
    expect(drawnIndices()[0]).toBe(2);
    // happy-dom lays out no content: the list's height as the engine would give it.
    Object.defineProperty(grid, "scrollHeight", { configurable: true, get: () => 32 + 31 * many.length });
    await userEvent.click(screen.getByText("Row 3"));
    await userEvent.keyboard("{End}");
    expect(grid.scrollTop).toBe(32 + 31 * many.length - 600);
    act(() => void fireEvent.scroll(grid));
    expect(drawnIndices().at(-1)).toBe(many.length + 1);
    expect(screen.getByText("Row 19999").closest("[role=row]")).toHaveAttribute("aria-selected", "true");
  });

  it("draws a long list that comes new with the rows in view in order at once, and puts the rest in order after that frame", async () => {
    // Pages 19,999 down to 0, sorted by pages: the list's own order is the opposite of the sorted one.
    const many = Array.from({ length: 20_000 }, (_, index) => ({ id: `r${index}`, name: `Row ${index}`, pages: 19_999 - index }));
    const { rerender } = render(<Owner rows={[]} defaultSort={{ key: "pages", dir: 1 }} />);
    rerender(<Owner rows={many} defaultSort={{ key: "pages", dir: 1 }} />);
    const grid = screen.getByRole("grid");
    const shownPages = () => screen.getAllByRole("row").slice(1).map((row) => Number(within(row).getAllByRole("gridcell")[1].textContent));
    const firstFrame = shownPages();
    expect(firstFrame.slice(0, 5)).toEqual([0, 1, 2, 3, 4]);
    expect(firstFrame).toEqual(firstFrame.map((_, index) => index));
    await act(() => new Promise((done) => requestAnimationFrame(() => setTimeout(done, 10))));
    grid.scrollTop = 32 + 31 * 10_000;
    act(() => void fireEvent.scroll(grid));
    expect(shownPages()[12]).toBe(10_000);
  });

  it("takes a filter's rows from the order it sorted, and sorts a new list again", () => {
    const many = Array.from({ length: 300 }, (_, index) => ({ id: `r${index}`, name: `Row ${(index * 7) % 300}`, pages: index }));
    const sort = vi.fn((doc: Doc) => doc.name);
    const sorted = [{ ...columns[0], sort }, columns[1]];
    const { rerender } = render(<Owner rows={many} columns={sorted} defaultSort={{ key: "name", dir: 1 }} />);
    const calls = sort.mock.calls.length;
    // Rows whose names hold a 7, as a filter keeps them, in the list's order.
    const sevens = many.filter((doc) => doc.name.includes("7"));
    rerender(<Owner rows={sevens} columns={sorted} defaultSort={{ key: "name", dir: 1 }} />);
    expect(sort).toHaveBeenCalledTimes(calls);
    const byName = (a: Doc, b: Doc) => Number(a.name.slice(4)) - Number(b.name.slice(4));
    expect(names()).toEqual([...sevens].sort(byName).slice(0, names().length).map((doc) => doc.name));
    expect(screen.getByRole("grid")).toHaveAttribute("aria-rowcount", String(sevens.length + 1));
    // The same rows as new objects (a list read again) are sorted anew.
    rerender(<Owner rows={sevens.map((doc) => ({ ...doc }))} columns={sorted} defaultSort={{ key: "name", dir: 1 }} />);
    expect(sort).toHaveBeenCalledTimes(calls + sevens.length);
  });

  it("writes a filter's rows into the row elements on screen, and keeps a row's element while a scroll keeps it drawn", () => {
    const many = Array.from({ length: 20_000 }, (_, index) => ({ id: `r${index}`, name: `Row ${index}`, pages: index }));
    const { rerender } = render(<Owner rows={many} />);
    const rowElements = () => screen.getAllByRole("row").slice(1);
    const before = rowElements();
    // Rows whose names hold a 7, as a filter keeps them: other rows in the same elements.
    const sevens = many.filter((doc) => doc.name.includes("7"));
    rerender(<Owner rows={sevens} />);
    const filtered = rowElements();
    expect(filtered.map((row) => within(row).getAllByRole("gridcell")[0].textContent)).toEqual(sevens.slice(0, filtered.length).map((doc) => doc.name));
    expect(filtered.length).toBe(before.length);
    expect(filtered.every((row, index) => row === before[index])).toBe(true);
    // A step down: the rows still drawn keep their elements, in the order they show.
    const grid = screen.getByRole("grid");
    const row20 = screen.getByText(sevens[20].name).closest("[role=row]");
    grid.scrollTop = 31 * 10;
    act(() => void fireEvent.scroll(grid));
    expect(screen.getByText(sevens[20].name).closest("[role=row]")).toBe(row20);
    const indices = rowElements().map((row) => Number(row.getAttribute("aria-rowindex")));
    expect(indices).toEqual(indices.map((_, index) => indices[0] + index));
  });

  it("opens no menu on a right-click with nothing selected", () => {
    render(<Owner rows={[]} />);
    act(() => void fireEvent.contextMenu(screen.getByRole("grid")));
    expect(screen.queryByRole("menu")).toBeNull();
  });
});
