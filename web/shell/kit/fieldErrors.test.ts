import { describe, expect, it } from "vitest";
import { lengthLimit, serviceFieldError } from "./fieldErrors";

const refused = (message: string, status = 400) => ({ status, code: "bad_request", message });
const nouns = { statement: "statement", name: "case name", "name.first": "first name" } as const;

describe("a refusal of the service under its field", () => {
  it.each([
    ["a length limit", refused("statement must be at most 4,000 characters."), { field: "statement", message: "The statement can be at most 4,000 characters." }],
    ["a field the user knows by another noun", refused("name must be at most 200 characters.", 422), { field: "name", message: "The case name can be at most 200 characters." }],
    ["an empty field", refused("name must not be empty."), { field: "name", message: "The case name can’t be empty." }],
    ["a least length", refused("statement must be at least 4 characters."), { field: "statement", message: "The statement needs at least 4 characters." }],
    ["a form the rule names", refused("name is not in the expected form."), { field: "name", message: "The case name isn’t in the expected form." }],
    ["a rule without its full stop", refused("statement must be text"), { field: "statement", message: "The statement must be text." }],
    ["a nested field, not its parent", refused("name.first must not be empty."), { field: "name.first", message: "The first name can’t be empty." }],
  ])("%s", (_, failure, expected) => {
    expect(serviceFieldError(failure, nouns)).toEqual(expected);
  });

  it.each([
    ["a field the form doesn't show", refused("caseNumber must be at most 120 characters.")],
    ["a name that only begins like a field", refused("names must not be empty.")],
    ["a conflict", { status: 409, code: "conflict", message: "statement was changed meanwhile." }],
    ["a failure of the shell", { status: 0, code: "network", message: "The server can't be reached." }],
    ["no error value at all", "statement must be at most 4,000 characters."],
    ["nothing", null],
  ])("leaves %s to the toast", (_, failure) => {
    expect(serviceFieldError(failure, nouns)).toBeNull();
  });
});

describe("what a field with a limit says", () => {
  it.each([
    ["empty", "", { note: "4,000 characters left" }],
    ["one left", "x".repeat(3999), { note: "1 character left" }],
    ["trimmed as the service trims", `  ${"x".repeat(4000)}  `, { note: "0 characters left" }],
    ["emoji counted as one character each", "😀".repeat(4000), { note: "0 characters left" }],
    ["past the limit", "x".repeat(5100), { error: "The statement can be at most 4,000 characters; this one has 5,100." }],
  ])("%s", (_, text, expected) => {
    expect(lengthLimit(text, 4000, "statement")).toEqual(expected);
  });
});
