import { expect, it, vi } from "vitest";
import { filterRows, matchesFilter, readTextsAhead, type RowText } from "./matchesFilter";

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

  // A key every shown row holds gives back the very list it searched.
  const all = filterRows(people, "l", fields);
  expect(all.shown).toBe(people);
  const narrowed = filterRows(people, "bell", fields, all);
  expect(narrowed.shown).toEqual(expected("bell"));
  expect(filterRows(people, "bell", fields, narrowed).shown).toBe(narrowed.shown);

  // A new list (a reload) is searched whole, not through the last matches.
  const reloaded = [...people, { name: "Tom Bellows", year: null }];
  last = filterRows(people, "bell", fields, last);
  expect(filterRows(reloaded, "bell", fields, last).shown).toEqual(expected("bell", reloaded));
});

it("matches no text across two fields, whatever the fields and the needle hold", () => {
  const rows = [
    { id: 1, fields: ["Ab", "Cd"] },
    { id: 2, fields: ["ab\u0000cd", null] },
    { id: 3, fields: ["x", "AB"] },
  ];
  const fields = (row: (typeof rows)[number]) => row.fields;
  for (const filter of ["bc", "b\u0000c", "\u0000", "ab", "d"]) {
    expect([filter, filterRows(rows, filter, fields).shown.map((row) => row.id)]).toEqual([filter, rows.filter((row) => matchesFilter(filter, ...row.fields)).map((row) => row.id)]);
  }
});

it("reads every row's texts ahead in slices, after which typing reads none and finds what it finds otherwise", async () => {
  const rows = Array.from({ length: 1500 }, (_, n) => ({ name: n % 3 === 0 ? `Bell ${n}` : `Row ${n}` }));
  const fields = vi.fn((row: { name: string }) => [row.name]);
  const texts = new WeakMap<{ name: string }, RowText>();
  const done = vi.fn();
  readTextsAhead(rows, fields, texts, done);
  expect(fields).not.toHaveBeenCalled();
  await vi.waitFor(() => expect(done).toHaveBeenCalledTimes(1));
  expect(fields).toHaveBeenCalledTimes(rows.length);
  // Handed over in the rows' order, the texts alone serve the search.
  expect(done.mock.calls[0][0]).toEqual(rows.map((row) => row.name.toLowerCase()));
  for (const from of [{ texts }, { texts: new WeakMap(), rowTexts: done.mock.calls[0][0] }]) {
    const typed = filterRows(rows, "BELL", fields, { rows, needle: "", shown: rows, ...from });
    expect(typed.shown).toEqual(rows.filter((row) => matchesFilter("BELL", row.name)));
  }
  expect(fields).toHaveBeenCalledTimes(rows.length);

  // Stopped (the rows changed), it reads no further.
  const more = rows.map((row) => ({ ...row }));
  fields.mockClear();
  readTextsAhead(more, fields, texts)();
  await new Promise((done) => setTimeout(done, 20));
  expect(fields).not.toHaveBeenCalled();
});
