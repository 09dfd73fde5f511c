import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../bridge/testing";
import { queryClient, toastStore } from "../../shell";
import { redoLast, redoStack, undoLast, undoStack } from "../../shell/kit";
import { evidenceActions, type EditableEvidence } from "./actions";
import { evidenceDetail } from "./testing";

let shell: FakeBridge;
let version = 0;
let notes = 0;
beforeEach(() => {
  undoStack.set([]);
  redoStack.set([]);
  toastStore.set([]);
  version = 10;
  notes = 0;
});
afterEach(() => shell.uninstall());

/** Every write as [method, path below the item, body]; reads answer `detail`. */
function serve(detail: object = {}) {
  shell = installFakeBridge({
    commands: {
      api_request: ({ method, path }) => {
        if (method === "GET") return { id: "e1", code: "HFS-0001", ...detail };
        if (String(path).endsWith("/annotations")) return { id: `an-${++notes}` };
        return { version: String(++version) };
      },
    },
  });
}
const writes = () =>
  shell
    .invocations("api_request")
    .filter(({ method }) => method !== "GET")
    .map(({ method, path, body }) => [method, String(path).replace("/api/v1/matters/m1/evidence/e1", ""), body]);
const toasts = () => toastStore.get().map((t) => t.text);

const row: EditableEvidence = {
  id: "e1",
  code: "HFS-0001",
  version: "7",
  title: "Lease",
  custodian: "Ada",
  dateCreated: "2022-03-14T10:30:00Z",
  description: null,
  authenticationNote: null,
  privilege: "NON_PRIVILEGED",
  significance: "IMPORTANT",
  significanceNote: "Signed",
};

describe("editing an item", () => {
  it.each([
    ["the same values", { title: "Lease", custodian: "Ada", description: null }],
    ["a date whose time part alone differs", { dateCreated: "2022-03-14T00:00:00Z" }],
    ["an empty note where none was", { description: "" }],
  ])("sends nothing and shows no toast for %s", async (_, changes) => {
    serve();
    await expect(evidenceActions("m1").update(row, changes)).resolves.toBe(true);
    expect(writes()).toEqual([]);
    expect(toasts()).toEqual([]);
    expect(undoStack.get()).toEqual([]);
  });

  it("carries one version through the save, its undo and the redo", async () => {
    serve();
    await evidenceActions("m1").update(row, { title: "Lease (signed)", custodian: "Ada" });
    await undoLast();
    await redoLast();
    expect(writes()).toEqual([
      ["PATCH", "", { title: "Lease (signed)", ifVersion: "7" }],
      ["PATCH", "", { title: "Lease", ifVersion: "11" }],
      ["PATCH", "", { title: "Lease (signed)", ifVersion: "12" }],
    ]);
    expect(toasts()).toEqual(["Updated HFS-0001", "Undid updated HFS-0001", "Redid updated HFS-0001"]);
  });

  it("sends a changed note together with its significance, and only the flag", async () => {
    serve();
    await evidenceActions("m1").update(row, { significanceNote: "Signed by both" });
    await undoLast();
    expect(writes()).toEqual([
      ["POST", "/flag", { significance: "IMPORTANT", note: "Signed by both" }],
      ["POST", "/flag", { significance: "IMPORTANT", note: "Signed" }],
    ]);
  });
});

describe("privilege, flags and notes", () => {
  it("marks several rows at once without a version and puts each one's own call back", async () => {
    serve();
    const rows = [
      { id: "e1", code: "HFS-0001", privilege: "NON_PRIVILEGED" },
      { id: "e2", code: "HFS-0002", privilege: "POTENTIALLY_PRIVILEGED" },
    ];
    await evidenceActions("m1").setPrivilege(rows, "ATTORNEY_CLIENT");
    await undoLast();
    const bodies = shell.invocations("api_request").map(({ path, body }) => [String(path).slice(-2), body]);
    expect(bodies).toEqual([
      ["e1", { privilege: "ATTORNEY_CLIENT" }],
      ["e2", { privilege: "ATTORNEY_CLIENT" }],
      ["e1", { privilege: "NON_PRIVILEGED" }],
      ["e2", { privilege: "POTENTIALLY_PRIVILEGED" }],
    ]);
    expect(toasts()[0]).toBe("Marked 2 items attorney–client");
  });

  it("marks the production sets stale after a privilege call, so their final acts read it again", async () => {
    serve();
    const set = ["discovery", "production", "m1", "p2"];
    queryClient.setQueryData(set, { id: "p2" });
    queryClient.setQueryData(["discovery", "gaps", "m1"], []);
    await evidenceActions("m1").setPrivilege([{ id: "e1", code: "HFS-0001", privilege: "NON_PRIVILEGED" }], "ATTORNEY_CLIENT");
    expect(queryClient.getQueryState(set)?.isInvalidated).toBe(true);
    expect(queryClient.getQueryState(["discovery", "gaps", "m1"])?.isInvalidated).toBe(false);
    queryClient.clear();
  });

  it.each([
    ["had no significance: undo deletes the flag again", { significance: null, significanceNote: null }, { significance: "IMPORTANT", note: null }, ["DELETE", "/flag", {}]],
    [
      "had one: undo restores it",
      { significance: "CRITICAL", significanceNote: "Forged" },
      { significance: "CRITICAL", note: "Forged" },
      ["POST", "/flag", { significance: "CRITICAL", note: "Forged" }],
    ],
  ])("flag then Undo on an item that %s", async (_, detail, flagged, undone) => {
    serve(detail);
    await evidenceActions("m1").flag({ id: "e1", code: "HFS-0001" }, true);
    await undoLast();
    await redoLast();
    expect(writes()).toEqual([["POST", "/flag", flagged], undone, ["POST", "/flag", flagged]]);
    expect(shell.invocations("api_request").filter(({ method }) => method === "GET")).toHaveLength(1);
  });

  it("adds a note, deletes that one on undo and the new one after a redo", async () => {
    serve();
    const actions = evidenceActions("m1");
    await actions.addNote({ id: "e1", code: "HFS-0001" }, "Check the date", null);
    await undoLast();
    await redoLast();
    await undoLast();
    expect(writes()).toEqual([
      ["POST", "/annotations", { text: "Check the date", page: null }],
      ["DELETE", "/annotations/an-1", {}],
      ["POST", "/annotations", { text: "Check the date", page: null }],
      ["DELETE", "/annotations/an-2", {}],
    ]);
    expect(toasts().at(-1)).toBe("Undid added a note to HFS-0001");
  });
  it.each([
    ["the note listed new", { id: "an-9", page: null, text: "Check the date" }, true],
    ["a new note on another page", { id: "an-9", page: 2, text: "Check the date" }, false],
    ["the evidence unreadable", null, false],
  ] as const)("reads back a note whose reply was lost: %s", async (_case, listedNote, done) => {
    const lost = { status: 504, code: "http", message: "The gateway timed out" };
    const note = (id: string, text: string) => ({ id, layer: "FIRM", page: null, text, createdAt: "2024-01-02T09:00:00Z", createdBy: "Ana" });
    const shown = [note("an-1", "Check the date")];
    let readable = listedNote !== null;
    shell = installFakeBridge({
      commands: {
        api_request: ({ method }) => {
          if (method === "POST" || !readable) throw lost;
          if (method === "GET") return { ...detailFixture, annotations: [...shown, { ...note("an-9", ""), ...listedNote }] };
          return {};
        },
      },
    });
    const actions = evidenceActions("m1");
    expect(await actions.addNote({ id: "e1", code: "HFS-0001", annotations: shown }, "Check the date", null)).toBe(done);
    if (done) {
      await undoLast();
      expect(writes().at(-1)).toEqual(["DELETE", "/annotations/an-9", {}]);
    } else {
      expect(toasts().at(-1)).toBe(listedNote === null ? "Couldn’t tell whether the note was added. Try again to check first." : lost.message);
    }
    if (listedNote === null) {
      // The next press looks first and finds the note the lost reply had made.
      readable = true;
      listedNote = { id: "an-9", page: null, text: "Check the date" } as never;
      expect(await actions.addNote({ id: "e1", code: "HFS-0001", annotations: shown }, "Check the date", null)).toBe(true);
      expect(writes().filter(([method]) => method === "POST")).toHaveLength(1);
    }
  });
});

const detailFixture = evidenceDetail({ code: "HFS-0001" });
