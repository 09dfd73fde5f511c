import { expect, it } from "vitest";
import { filterRows, matchesFilter } from "./matchesFilter";

it.each<[string, unknown[], boolean]>([
  ["", ["anything"], true],
  ["   ", [null], true],
  ["smith j", ["Smith Jones"], true],
  ["smith j", ["Jones Smith"], false],
  ["  SMITH ", ["a", "smithers"], true],
  ["202", [2024], true],
  ["null", [null, undefined], false],
  ["und", [undefined], false],
  ["x", [], false],
  ["é", ["e"], false],
])("filter %j over %j matches: %s", (filter, fields, expected) => {
  expect(matchesFilter(filter, ...fields)).toBe(expected);
});

it("filters rows as matchesFilter does while typing on, back and over a new list, reading each row's fields once", () => {
  const people = [
    { name: "Ines Bell", year: 2024 },
    { name: "Bellamy Shore", year: null },
    { name: "Ada Bel", year: 1999 },
  ];
  let reads = 0;
  const fields = (row: { name: string; year: number | null }) => {
    reads += 1;
    return [row.name, row.year];
  };
  const expected = (filter: string, rows = people) => rows.filter((row) => matchesFilter(filter, row.name, row.year));
  let last = filterRows(people, "", fields);
  for (const filter of ["B", "be", " bel", "bell", "bel", "202", "", "ada"]) {
    last = filterRows(people, filter, fields, last);
    expect(last.shown).toEqual(expected(filter));
  }
  expect(reads).toBe(3);

  // A new list (a reload) is searched whole, not through the last matches.
  const reloaded = [...people, { name: "Tom Bellows", year: null }];
  last = filterRows(people, "bell", fields, last);
  expect(filterRows(reloaded, "bell", fields, last).shown).toEqual(expected("bell", reloaded));
});
