import { describe, expect, it } from "vitest";
import { errorMessage, isAppError, notFoundError } from "./errors";

describe("isAppError", () => {
  it.each([
    ["the shell's error value", { status: 404, code: "missing", message: "Gone." }, true],
    ["code and message without status", { code: "x", message: "y" }, true],
    ["notFoundError", notFoundError, true],
    ["a plain text", "window could not be built", false],
    ["null", null, false],
    ["an object without message", { status: 500, code: "http" }, false],
    ["a script error (no code)", new Error("boom"), false],
  ])("%s gives %s", (_name, value, expected) => {
    expect(isAppError(value)).toBe(expected);
  });
});

describe("errorMessage", () => {
  it.each([
    ["the error value's message", { status: 409, code: "conflict", message: "Edited elsewhere." }, undefined, "Edited elsewhere."],
    ["a script error's message", new Error("boom"), undefined, "boom"],
    ["a text between blanks", " lost ", undefined, "That didn’t save. lost"],
    ["an empty text", "", undefined, "That didn’t save."],
    ["a blank text", "   ", undefined, "That didn’t save."],
    ["null", null, undefined, "That didn’t save."],
    ["a number", 42, undefined, "That didn’t save."],
    ["an error object without a message", { status: 500, code: "http" }, undefined, "That didn’t save."],
    ["a message that is not text", { code: "x", message: 7 }, undefined, "That didn’t save."],
    ["a blank message", { code: "x", message: "  " }, undefined, "That didn’t save."],
    ["null with another fallback", null, "Couldn’t undo that.", "Couldn’t undo that."],
    ["an object without message, other fallback", {}, "Couldn’t undo that.", "Couldn’t undo that."],
    ["a text with another fallback", "gone", "Couldn’t undo that.", "Couldn’t undo that. gone"],
  ])("of %s", (_name, failure, fallback, expected) => {
    expect(errorMessage(failure, fallback)).toBe(expected);
  });
});
