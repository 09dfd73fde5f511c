import { describe, expect, it } from "vitest";
import { cursorPage } from "../model/common";
import { list, nullable, object, text } from "../model/schema";
import { readPageHead, readReply } from "./replies";

const Row = object({ id: text() });
const Page = cursorPage(Row);
const unreadable = { status: 0, code: "bad_response", message: "The server’s answer couldn’t be read." };

describe("readReply", () => {
  it.each([
    ["a page", Page, { items: [{ id: "a" }], nextCursor: null, total: 1 }, { items: [{ id: "a" }], nextCursor: null, total: 1 }],
    ["an empty page", Page, { items: [], nextCursor: null, total: 0 }, { items: [], nextCursor: null, total: 0 }],
    // Below the top level `read` stays lenient: junk rows drop, keys it does not name stay.
    ["a page with a junk row", Page, { items: [{ id: "a" }, 7], nextCursor: null, total: 2, extra: true }, { items: [{ id: "a" }], nextCursor: null, total: 2, extra: true }],
    ["a bare list", list(text()), ["a", 1], ["a"]],
    ["null where null is allowed", nullable(object({ id: text() })), null, null],
  ])("reads %s as read does", (_name, schema, reply, expected) => {
    expect(readReply(schema, reply)).toEqual(expected);
  });

  it.each([
    ["no answer", Page, undefined],
    ["null", Page, null],
    ["a list for a page", Page, [{ id: "a" }]],
    ["a text", Page, "<html>502</html>"],
    ["a page without its items", Page, { nextCursor: null, total: 0 }],
    ["items that are not a list", Page, { items: { id: "a" }, nextCursor: null, total: 1 }],
    ["a total that is not a number", Page, { items: [], nextCursor: null, total: "0" }],
    ["an object for a list", list(text()), { items: [] }],
  ])("fails with the unreadable-answer error on %s", (_name, schema, reply) => {
    expect(() => readReply(schema, reply)).toThrow(expect.objectContaining(unreadable));
  });
});

describe("readPageHead", () => {
  it.each([
    ["a page with a junk row", { items: [{ id: "a" }, 7, { id: 3 }], nextCursor: "c2", total: 9 }],
    ["a last page", { items: [{ id: "b" }], nextCursor: null, total: 1 }],
  ])("gives, for %s, the cursor, total and rows readReply gives", (_name, reply) => {
    const whole = readReply(Page, reply);
    const head = readPageHead(Page, Row, reply);
    expect({ nextCursor: head.nextCursor, total: head.total, items: head.rows.map(head.decode) }).toEqual({ nextCursor: whole.nextCursor, total: whole.total, items: whole.items });
  });

  it.each([
    ["items that are not a list", { items: { id: "a" }, nextCursor: null, total: 1 }],
    ["a cursor of the wrong kind", { items: [], nextCursor: 5, total: 0 }],
  ])("fails as readReply does on %s", (_name, reply) => {
    expect(() => readReply(Page, reply)).toThrow();
    expect(() => readPageHead(Page, Row, reply)).toThrow(expect.objectContaining(unreadable));
  });
});
