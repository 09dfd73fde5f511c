import { afterEach, describe, expect, it } from "vitest";
import { installFakeBridge, rejectWith, type FakeBridge } from "../../bridge/testing";
import { fetchPeople, fetchPerson, fetchWitnessIds, notFound } from "./readers";

const base = "/api/v1/matters/m%201";
let shell: FakeBridge | null = null;

function serve(routes: Record<string, unknown>) {
  shell = installFakeBridge({
    commands: {
      api_request: ({ path }) => {
        const route = routes[String(path)];
        if (route === undefined) throw { status: 404, code: "not_found", message: "Not found." };
        if (route instanceof Error) throw { status: 500, code: "http", message: "The server answered 500." };
        return route;
      },
    },
  });
}

afterEach(() => {
  shell?.uninstall();
  shell = null;
});

const peopleReply = {
  items: [{ id: "p1", fullName: "Ada Calder", partyRoles: ["DEFENDANT"], identity: "INITIALS_ONLY", facts: 0, evidence: 0 }],
  total: 1,
  parties: [
    { id: "pa1", name: "Calder LLC", kind: "ENTITY", role: "DEFENDANT", personId: "p1" },
    { id: "pa2", name: "Harrow Freight", kind: "ENTITY", role: "PLAINTIFF", personId: null },
  ],
};

describe("people readers", () => {
  it("lists people and then the parties without records, and marks witnesses", async () => {
    serve({ [`${base}/people`]: peopleReply, [`${base}/witnesses`]: { items: [{ id: "p1", fullName: "Ada Calder" }], total: 1 } });
    const list = await fetchPeople("m 1");
    expect(list.items.map((row) => [row.id, row.kind, row.witnessId])).toEqual([
      ["p1", "ENTITY", "p1"],
      ["party:pa2", "ENTITY", null],
    ]);
    expect(list.total).toBe(2);
  });

  it.each([
    ["every entry's id, whatever its other fields", { items: [{ id: "w1", stance: "UNHEARD_OF" }, { id: "w2", facts: "many" }], total: 2 }, ["w1", "w2"]],
    ["entries that are no record left out, an id of another type as blank text", { items: [null, "w1", { id: 7 }, { id: "w2" }], total: 4 }, ["", "w2"]],
    ["a list that is not one as unreadable", { items: "w1", total: 1 }, null],
    ["a reply without its total as unreadable", { items: [{ id: "w1" }] }, null],
  ])("reads the witness ids: %s", async (_, reply, ids) => {
    serve({ [`${base}/witnesses`]: reply });
    const read = await fetchWitnessIds("m 1");
    expect(read === null ? null : [...read]).toEqual(ids);
  });

  it("still lists people when the witnesses can't be read", async () => {
    serve({ [`${base}/people`]: peopleReply, [`${base}/witnesses`]: new Error() });
    expect(await fetchWitnessIds("m 1")).toBeNull();
    expect((await fetchPeople("m 1")).items.every((row) => row.witnessId === null)).toBe(true);
  });

  it("reads a party-only person from the party list, and 404s for a gone party", async () => {
    serve({ [`${base}/people`]: peopleReply });
    expect((await fetchPerson("m 1", "party:pa2")).fullName).toBe("Harrow Freight");
    await expect(fetchPerson("m 1", "party:pa1")).rejects.toEqual(notFound);
    await expect(fetchPerson("m 1", "party:gone")).rejects.toEqual({ status: 404, code: "not_found", message: "Not found." });
  });

  it("reads a person with three requests at once, the party list failing softly", async () => {
    serve({
      [`${base}/people/p%2F1`]: { id: "p/1", fullName: "Ada Calder", aliases: ["A. C."], version: "3" },
      [`${base}/people`]: new Error(),
      [`${base}/witnesses`]: { items: [{ id: "p/1" }], total: 1 },
    });
    const person = await fetchPerson("m 1", "p/1");
    expect(person).toMatchObject({ id: "p/1", kind: "INDIVIDUAL", aliases: ["A. C."], version: "3", witnessId: "p/1" });
    expect(shell!.invocations("api_request").map((call) => call.path)).toEqual([`${base}/people/p%2F1`, `${base}/people`, `${base}/witnesses`]);
  });

  it("rejects with the service's failure for a missing person", async () => {
    serve({ [`${base}/people`]: peopleReply });
    shell!.answer("api_request", rejectWith({ status: 404, code: "not_found", message: "Not found." }));
    await expect(fetchPerson("m 1", "p9")).rejects.toMatchObject({ status: 404 });
  });
});
