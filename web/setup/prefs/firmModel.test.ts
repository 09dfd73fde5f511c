import { describe, expect, it } from "vitest";
import type { FirmDetailsReading, ScreenReading } from "./calls";
import { firmChange, isInvitableEmail, roleLabel, screenBody, screenedFrom, type ScreenFields } from "./firmModel";

const details: FirmDetailsReading = { id: "f1", name: "Wexley & Rook LLP", address: "12 Front Street\nWilmington", phone: null };
const typed = { name: "Wexley & Rook LLP", address: "12 Front Street\nWilmington", phone: "" };

describe("an edit of the firm's details", () => {
  it.each([
    ["nothing changed", typed, null],
    ["the same values padded", { name: "  Wexley & Rook LLP ", address: " 12 Front Street\nWilmington\n", phone: "  " }, null],
    ["the address alone", { ...typed, address: "1 Market St" }, { change: { address: "1 Market St" }, inverse: { address: "12 Front Street\nWilmington" } }],
    ["an address of blanks clears it", { ...typed, address: "   " }, { change: { address: null }, inverse: { address: "12 Front Street\nWilmington" } }],
    ["name and telephone", { ...typed, name: " Rook LLP", phone: "555" }, { change: { name: "Rook LLP", phone: "555" }, inverse: { name: "Wexley & Rook LLP", phone: null } }],
  ])("%s", (_, fields, expected) => {
    expect(firmChange(details, fields)).toEqual(expected);
  });
});

describe("the invitation's address", () => {
  it.each([
    ["a.b@firm.example", true],
    ["  Sam.Ito@Firm.Example  ", true],
    ["sam@localhost", false],
    ["sam@firm.", false],
    ["sam @firm.example", false],
    ["sam@@firm.example", false],
    ["", false],
  ])("%j invitable: %s", (email, expected) => {
    expect(isInvitableEmail(email)).toBe(expected);
  });
});

describe("a new ethical wall", () => {
  const ready: ScreenFields = { userId: "u2", kind: "document", evidenceId: "e1", level: "AEO", reason: "  Worked for the other side " };
  it.each<[string, Partial<ScreenFields>, unknown]>([
    ["a document sends the document and not the level chosen before", {}, { userId: "u2", evidenceId: "e1", reason: "Worked for the other side" }],
    ["a level sends the level and not the document chosen before", { kind: "level" }, { userId: "u2", confidentiality: "AEO", reason: "Worked for the other side" }],
    ["no person", { userId: "" }, null],
    ["a reason of blanks", { reason: "  " }, null],
    ["no document", { evidenceId: "" }, null],
    ["no level", { kind: "level", level: "" }, null],
  ])("%s", (_, change, expected) => {
    expect(screenBody({ ...ready, ...change })).toEqual(expected);
  });

  const screen = (change: Partial<ScreenReading>): ScreenReading => ({
    id: "s1",
    userId: "u2",
    userName: "Sam Ito",
    evidenceId: null,
    documentCode: null,
    documentTitle: null,
    confidentiality: null,
    reason: "r",
    setBy: null,
    setOn: "2026-01-01T00:00:00Z",
    ...change,
  });
  it.each([
    [{ documentCode: "HFS-0002", documentTitle: "Inspection report" }, "HFS-0002 Inspection report"],
    [{ documentCode: "HFS-0002" }, "HFS-0002 "],
    [{ confidentiality: "HIGHLY_CONFIDENTIAL" }, "Highly confidential"],
    [{ confidentiality: "PUBLIC" }, "—"],
    [{}, "—"],
  ])("is from %j: %s", (change, expected) => {
    expect(screenedFrom(screen(change))).toBe(expected);
  });
});

it("labels the desktop roles, the others of the pane, and an unknown role as sent", () => {
  expect(["LEAD_ATTORNEY", "EXPERT", "CLIENT", "WITNESS", "OBSERVER"].map(roleLabel)).toEqual(["Lead attorney", "Expert", "Client", "Witness", "OBSERVER"]);
});
