import { renderHook, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { useFilteredRows } from "./matchesFilter";

interface Row {
  name: string;
  role: string | null;
}
const fields = (row: Row) => [row.name, row.role];
const rows: Row[] = [
  { name: "Priya Raman", role: "Buyer" },
  { name: "Émile Ørsted", role: null },
  { name: "Tom Keefe", role: "Maintenance lead" },
];

describe("useFilteredRows", () => {
  it.each([
    ["", ["Priya Raman", "Émile Ørsted", "Tom Keefe"]],
    ["  ", ["Priya Raman", "Émile Ørsted", "Tom Keefe"]],
    [" RAMAN ", ["Priya Raman"]],
    ["buyer", ["Priya Raman"]],
    ["émile", ["Émile Ørsted"]],
    // A needle never runs from one field into the next, nor finds a missing one.
    ["raman buyer", []],
    ["null", []],
    ["ØRSTED", ["Émile Ørsted"]],
  ])("%j shows %j", (filter, names) => {
    const { result } = renderHook(() => useFilteredRows(rows, filter, fields));
    expect(result.current.map((row) => row.name)).toEqual(names);
  });

  it("finds with the texts read ahead what it finds without them, in its list and not in the next", async () => {
    const reading = vi.fn(fields);
    const { result, rerender } = renderHook(({ list, filter }) => useFilteredRows(list, filter, reading), { initialProps: { list: rows, filter: "" } });
    await waitFor(() => expect(reading).toHaveBeenCalledTimes(rows.length));
    await new Promise((done) => setTimeout(done, 10));
    rerender({ list: rows, filter: "e" });
    expect(result.current.map((row) => row.name)).toEqual(["Priya Raman", "Émile Ørsted", "Tom Keefe"]);
    rerender({ list: rows, filter: "ee" });
    expect(result.current.map((row) => row.name)).toEqual(["Tom Keefe"]);
    expect(reading).toHaveBeenCalledTimes(rows.length);
    const next = [{ name: "Ines Lee", role: null }, ...rows.slice(0, 2)];
    rerender({ list: next, filter: "ee" });
    expect(result.current.map((row) => row.name)).toEqual(["Ines Lee"]);
  });

  it("looks in the new rows once the list changes", () => {
    const { result, rerender } = renderHook(({ list }) => useFilteredRows(list, "keefe", fields), { initialProps: { list: rows } });
    expect(result.current).toHaveLength(1);
    rerender({ list: rows.slice(0, 2) });
    expect(result.current).toEqual([]);
  });
});
