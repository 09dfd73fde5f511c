import { renderHook } from "@testing-library/react";
import { describe, expect, it } from "vitest";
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

  it("looks in the new rows once the list changes", () => {
    const { result, rerender } = renderHook(({ list }) => useFilteredRows(list, "keefe", fields), { initialProps: { list: rows } });
    expect(result.current).toHaveLength(1);
    rerender({ list: rows.slice(0, 2) });
    expect(result.current).toEqual([]);
  });
});
