import { expect, it } from "vitest";
import { matchesFilter } from "./matchesFilter";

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
