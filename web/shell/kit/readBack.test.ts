import { describe, expect, it, vi } from "vitest";
import { sendWithReadBack, type ReadBack } from "./readBack";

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
