import { describe, expect, it } from "vitest";
import { canOpenHandEntry, effectiveEvidencePrefix, evidencePrefixFrom, handEntryBody, isValidEvidencePrefix, stepMarks, type HandEntry } from "./model";

describe("evidence prefix", () => {
  it.each([
    ["an apostrophe", "O'Malley & Sons", "OMALLEY"],
    ["a one-letter first word", "Q Systems", "QX"],
    ["a first word of 15 letters", "Supercalifragil Inc", "SUPERCALIFRA"],
    ["leading punctuation and spaces", "  -- acme corp", "ACME"],
    ["no ASCII word", "株式会社 — Ø", "XX"],
  ])("from a client with %s", (_name, client, prefix) => {
    expect(evidencePrefixFrom(client)).toBe(prefix);
  });

  it.each([
    ["typed, in capitals and trimmed", " hx-1 ", "Acme", "HX-1", true],
    ["from the client when blank", "", "Acme Corp", "ACME", true],
    ["none without either", "", "  ", "", false],
    ["with a space", "AB CD", "Acme", "AB CD", false],
    ["of 13 characters", "ABCDEFGHIJKLM", "Acme", "ABCDEFGHIJKLM", false],
    ["of one character", "A", "Acme", "A", false],
  ])("%s", (_name, typed, client, effective, valid) => {
    expect(effectiveEvidencePrefix(typed, client)).toBe(effective);
    expect(isValidEvidencePrefix(effective)).toBe(valid);
  });
});

describe("hand entry", () => {
  const entry: HandEntry = {
    practiceArea: "LITIGATION",
    name: "  Harlow v. Brennick ",
    client: " Harlow Freight ",
    caption: " ",
    court: " D. Mass. ",
    caseNumber: "",
    prefix: "",
    filedAt: "2024-03-01",
  };

  it("trims the texts and leaves out the empty optional ones", () => {
    expect(handEntryBody(entry)).toEqual({
      from: "form",
      practiceArea: "LITIGATION",
      name: "Harlow v. Brennick",
      newClient: "Harlow Freight",
      evidencePrefix: "HARLOW",
      court: "D. Mass.",
      filedAt: "2024-03-01",
    });
  });

  it.each([
    ["complete", {}, false, true],
    ["while opening", {}, true, false],
    ["without a name", { name: " " }, false, false],
    ["without a client", { client: "" }, false, false],
    ["with a bad prefix", { prefix: "A B" }, false, false],
  ])("can open the case %s: %s", (_name, change, opening, possible) => {
    expect(canOpenHandEntry({ ...entry, ...change }, opening)).toBe(possible);
  });
});

it("marks the rail's steps, hand entry dimming those after the details", () => {
  expect(stepMarks("side")).toEqual(["passed", "passed", "current", "ahead", "ahead"]);
  expect(stepMarks("form")).toEqual(["passed", "current", "dimmed", "dimmed", "dimmed"]);
});
