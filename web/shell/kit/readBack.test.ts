import { describe, expect, it, vi } from "vitest";
import { createWithReadBack, findCreated, sendWithReadBack, type ReadBack } from "./readBack";

const lost = { status: 0, code: "network", message: "Can't reach Quorva Jyx: error sending request" };
const gateway = { status: 504, code: "http", message: "The server answered 504." };
const refused = { status: 409, code: "conflict", message: "No." };

describe("a write whose reply was lost", () => {
  it.each<[string, unknown, (() => Promise<ReadBack<string>>) | null, { value: string } | { error: unknown }, number]>([
    ["held by the service: done with what it holds", lost, async () => ({ done: true, value: "stamped" }), { value: "stamped" }, 1],
    ["after a gateway timeout, held: done", gateway, async () => ({ done: true, value: "stamped" }), { value: "stamped" }, 1],
    ["not held: the failure", lost, async () => ({ done: false }), { error: lost }, 1],
    ["unreadable afterwards: the first failure, never done", lost, () => Promise.reject(refused), { error: lost }, 1],
    ["refused outright: never read back", refused, null, { error: refused }, 0],
  ])("%s", async (_name, failure, readBack, outcome, reads) => {
    const read = vi.fn(readBack ?? (async () => ({ done: true as const, value: "never" })));
    const settled = await sendWithReadBack(() => Promise.reject(failure), read).then(
      (value) => ({ value }),
      (error: unknown) => ({ error }),
    );
    expect(settled).toEqual(outcome);
    expect(read).toHaveBeenCalledTimes(reads);
  });

  it("answers a reply that came, without reading back", async () => {
    const read = vi.fn();
    await expect(sendWithReadBack(async () => "ok", read)).resolves.toBe("ok");
    expect(read).not.toHaveBeenCalled();
  });
});

describe("the item a lost create made", () => {
  type Row = { id: string; statement: string; status: string; day: string | null; tags: string[] };
  const row = (id: string, fields: Partial<Row> = {}): Row => ({ id, statement: "Paid in full", status: "ALLEGED", day: null, tags: ["a"], ...fields });
  const sent = { statement: "Paid in full", status: "ALLEGED", day: null, tags: ["a"] };
  const known = new Set(["f1"]);
  const fieldsOf = ({ id: _id, ...fields }: Row) => fields;

  it.each<[string, Row[], string | null, number]>([
    ["the one new row with the sent fields", [row("f1", { statement: "Other" }), row("f2")], "f2", 1],
    ["a field differing is not it", [row("f2", { status: "DISPUTED" })], null, 0],
    ["a list field differing is not it", [row("f2", { tags: ["a", "b"] })], null, 0],
    ["a null sent against a value held is not it", [row("f2", { day: "2024-01-02" })], null, 0],
    ["an item known before the send is not it, whatever its fields", [row("f1")], null, 0],
    ["two new rows with the sent fields leave it open", [row("f2"), row("f3")], null, 2],
  ])("%s", (_name, rows, id, candidates) => {
    const created = findCreated(rows, known, sent, (one) => one.id, fieldsOf);
    expect(created.found?.id ?? null).toBe(id);
    if (created.found === null) expect(created.candidates).toBe(candidates);
  });

  const plan = (list: () => Promise<readonly Row[]>, known: string[] | null = ["f1"]) => ({
    key: "facts:m1",
    sent,
    known,
    list: vi.fn(list),
    idOf: (one: Row) => one.id,
    fieldsOf,
    found: (one: Row) => `found ${one.id}`,
    what: "the fact",
  });

  it("answers the item held after a lost reply, and fails when none is held", async () => {
    await expect(createWithReadBack(() => Promise.reject(lost), plan(async () => [row("f1"), row("f2")]))).resolves.toBe("found f2");
    await expect(createWithReadBack(() => Promise.reject(lost), plan(async () => [row("f1")]))).rejects.toBe(lost);
    const refusedPlan = plan(async () => [row("f2")]);
    await expect(createWithReadBack(() => Promise.reject(refused), refusedPlan)).rejects.toBe(refused);
    expect(refusedPlan.list).not.toHaveBeenCalled();
  });

  it("notes the list before sending when the view holds none", async () => {
    const send = vi.fn(() => Promise.reject(lost));
    const held = [row("f1")];
    const fresh = plan(async () => held, null);
    const sending = createWithReadBack(() => {
      held.push(row("f9"));
      return send();
    }, fresh);
    await expect(sending).resolves.toBe("found f9");
    expect(fresh.list).toHaveBeenCalledTimes(2);
  });

  it("says the outcome is not known when the list can't be read, and the retry checks before it sends", async () => {
    const key = { ...plan(() => Promise.reject(lost)), key: "facts:unknown" };
    const first = await createWithReadBack(() => Promise.reject(lost), key).catch((failure: unknown) => failure);
    expect(first).toEqual({ ...lost, message: "Couldn’t tell whether the fact was added. Try again to check first." });

    // The service did create it: the retry finds it and sends nothing, also when the first look can't finish.
    const send = vi.fn(async () => "sent again");
    const unanswered = { ...key, list: async () => [row("f1"), row("f2")], found: () => Promise.reject(lost) };
    await expect(createWithReadBack(send, unanswered)).rejects.toMatchObject({ message: "Couldn’t tell whether the fact was added. Try again to check first." });
    await expect(createWithReadBack(send, { ...key, list: async () => [row("f1"), row("f2")] })).resolves.toBe("found f2");
    expect(send).not.toHaveBeenCalled();

    // Checked once, the memory is gone: the next create with these fields is a create of its own.
    await expect(createWithReadBack(send, { ...key, list: async () => [row("f1"), row("f2")] })).resolves.toBe("sent again");
  });

  it("sends once on the retry when the check finds nothing, and reports two fitting items as not known", async () => {
    const key = { ...plan(() => Promise.reject(lost)), key: "facts:twice" };
    await createWithReadBack(() => Promise.reject(lost), key).catch(() => undefined);
    const send = vi.fn(async () => "created");
    await expect(createWithReadBack(send, { ...key, list: async () => [row("f1")] })).resolves.toBe("created");
    expect(send).toHaveBeenCalledTimes(1);

    const two = { ...plan(async () => [row("f2"), row("f3")]), key: "facts:two" };
    const failure = await createWithReadBack(() => Promise.reject(gateway), two).catch((error: unknown) => error);
    expect(failure).toMatchObject({ status: 504, message: "Couldn’t tell whether the fact was added. Try again to check first." });
  });
});

describe("a write whose read-back fails too", () => {
  it("keeps the failure with a message that claims no outcome", async () => {
    const failure = await sendWithReadBack(() => Promise.reject(lost), () => Promise.reject(lost), "Not known.").catch((error: unknown) => error);
    expect(failure).toEqual({ ...lost, message: "Not known." });
  });
});
