import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBridge } from "../../bridge/testing";
import { toastStore } from "../../shell";
import { redoLast, redoStack, undoLast, undoStack } from "../../shell/kit";
import { authorityActions, readdBody } from "./actions";
import { authorityDecoders, readResearchFolder } from "./data";
import { recordRedirect } from "./redirects";
import { authorityService, base, matterId, wireFolder, wireItem, type Request } from "./testing";

let shell: FakeBridge | null = null;
let requests: Request[] = [];

function serve(routes: Record<string, unknown>) {
  const service = authorityService(routes);
  shell = service.shell;
  requests = service.requests;
}

const writes = () => requests.filter((r) => r.method !== "GET").map(({ method, path, body }) => [method, path.replace(base, ""), body]);
const toasts = () => toastStore.get().map((toast) => toast.text);
let refresh = vi.fn();
const actions = () => authorityActions({ matterId, refresh });

beforeEach(() => {
  undoStack.set([]);
  redoStack.set([]);
  toastStore.set([]);
  refresh = vi.fn();
});

afterEach(() => {
  shell?.uninstall();
  shell = null;
});

const folder = { id: "fold-1", name: "Warranty and notice" };

describe("a folder item or link whose reply was lost", () => {
  const lost = { status: 0, code: "network", message: "Can't reach Quorva Jyx: error sending request" };
  const wireLink = (id: string, pinCite: string | null) => ({ id, authorityId: "auth-1", title: "Hollis v. Brandt Tooling Co.", citation: null, relation: "SUPPORTS", pinCite, weight: null, aiSuggested: false, verified: true });
  const proposition = (links: unknown[]) => ({ id: "prop-1", text: "Notice was timely given.", issue: null, place: null, standing: "SUPPORTED", source: null, links });
  const kinds = {
    note: {
      list: (after: boolean, same: boolean) => wireFolder({ items: [wireItem({ id: "fi-1", note: "Controlling" }), ...(after ? [wireItem({ id: "fi-2", authorityId: null, kind: "NOTE", note: same ? "Read ¶ 12" : "Read ¶ 13" })] : [])] }),
      routes: (list: () => unknown, post: () => unknown) => ({ "GET /authority/folders/fold-1": list, "POST /authority/folders/fold-1/items": post, "DELETE /authority/folders/fold-1/items/fi-2": { ok: true } }),
      add: () => actions().addNote(folder, "Read ¶ 12"),
      undone: "/authority/folders/fold-1/items/fi-2",
      what: "the item",
    },
    link: {
      list: (after: boolean, same: boolean) => ({ items: [proposition([wireLink("plk-1", "¶ 3"), ...(after ? [wireLink("plk-2", same ? "¶ 12" : "¶ 13")] : [])])], total: 1 }),
      routes: (list: () => unknown, post: () => unknown) => ({ "GET /authority/propositions": list, "POST /authority/propositions/prop-1/links": post, "DELETE /authority/propositions/prop-1/links/plk-2": { ok: true } }),
      add: () => actions().link("prop-1", { id: "auth-1", title: "Hollis v. Brandt Tooling Co." }, "SUPPORTS", "¶ 12"),
      undone: "/authority/propositions/prop-1/links/plk-2",
      what: "the link",
    },
  };

  it.each([
    ["note", "held"],
    ["note", "other"],
    ["note", "unreadable"],
    ["link", "held"],
    ["link", "other"],
    ["link", "unreadable"],
  ] as const)("a %s: the list read back %s", async (kind, outcome) => {
    const plan = kinds[kind];
    let sentYet = false;
    let readable = true;
    serve(
      plan.routes(
        () => (readable ? plan.list(sentYet, outcome !== "other") : Promise.reject(lost)),
        () => {
          sentYet = true;
          readable = outcome !== "unreadable";
          return Promise.reject(lost);
        },
      ),
    );
    expect(await plan.add()).toBe(outcome === "held");
    expect(writes()).toHaveLength(1);
    if (outcome === "held") {
      await undoLast();
      expect(writes().at(-1)).toEqual(["DELETE", plan.undone, {}]);
      return;
    }
    expect(toasts().at(-1)).toBe(outcome === "other" ? lost.message : `Couldn’t tell whether ${plan.what} was added. Try again to check first.`);
    if (outcome === "unreadable") {
      // The next press looks first and finds what the lost reply had made.
      readable = true;
      expect(await plan.add()).toBe(true);
      expect(writes()).toHaveLength(1);
    }
  });
});

describe("removing items", () => {
  it("removes two, re-adds both with new ids on Undo, and Redo removes the re-created ones", async () => {
    let n = 0;
    serve({
      "DELETE /authority/folders/fold-1/items/fi-a": { ok: true },
      "DELETE /authority/folders/fold-1/items/fi-b": { ok: true },
      "POST /authority/folders/fold-1/items": () => ({ id: `fi-new-${++n}` }),
      "DELETE /authority/folders/fold-1/items/fi-new-1": { ok: true },
      "DELETE /authority/folders/fold-1/items/fi-new-2": { ok: true },
    });
    const items = [
      authorityDecoders.folderItem(wireItem({ id: "fi-a", note: "Controlling" })),
      authorityDecoders.folderItem(wireItem({ id: "fi-b", kind: "PASSAGE", paragraph: 2, page: "409", text: "A certificate…" })),
    ];
    expect(await actions().removeItems(folder, items)).toBe(true);
    expect(toasts().at(-1)).toBe("Removed 2 items from “Warranty and notice”");

    requests.length = 0;
    await undoLast();
    expect(writes()).toEqual([
      ["POST", "/authority/folders/fold-1/items", { authorityId: "auth-1", note: "Controlling" }],
      ["POST", "/authority/folders/fold-1/items", { authorityId: "auth-1", paragraph: 2, page: "409", text: "A certificate…", note: null }],
    ]);

    requests.length = 0;
    await redoLast();
    expect(writes().map(([method, path]) => `${method} ${path}`).sort()).toEqual([
      "DELETE /authority/folders/fold-1/items/fi-new-1",
      "DELETE /authority/folders/fold-1/items/fi-new-2",
    ]);
    expect(toasts().at(-1)).toBe("Redid removed 2 items from “Warranty and notice”");
  });

  it("refreshes when one of two removals fails, and reports the failure", async () => {
    serve({
      "DELETE /authority/folders/fold-1/items/fi-c": { ok: true },
      "DELETE /authority/folders/fold-1/items/fi-d": () => {
        throw { status: 500, code: "http", message: "The server answered 500." };
      },
    });
    const items = ["fi-c", "fi-d"].map((id) => authorityDecoders.folderItem(wireItem({ id })));
    expect(await actions().removeItems(folder, items)).toBe(false);
    expect(refresh).toHaveBeenCalledTimes(1);
    expect(toastStore.get().at(-1)).toMatchObject({ text: "The server answered 500.", tone: "error" });
    expect(undoStack.get()).toHaveLength(0);
  });

  it("gives a saved search back its note when re-added", () => {
    const item = authorityDecoders.folderItem(wireItem({ kind: "QUERY", authorityId: null, text: "cover", note: "Ask Dana", query: { q: "cover" } }));
    expect(readdBody(item)).toEqual({ kind: "QUERY", text: "cover", query: { q: "cover" }, note: "Ask Dana" });
    expect(readdBody({ ...item, kind: "NOTE" })).toEqual({ note: "Ask Dana" });
  });
});

describe("links", () => {
  it("an older Undo of a change patches the link that Undo of an unlink re-created", async () => {
    serve({
      "PATCH /authority/propositions/prop-1/links/pl-1": { id: "pl-1" },
      "DELETE /authority/propositions/prop-1/links/pl-1": { ok: true },
      "POST /authority/propositions/prop-1/links": { id: "pl-2" },
      "PATCH /authority/propositions/prop-1/links/pl-2": { id: "pl-2" },
    });
    const link = { id: "pl-1", authorityId: "auth-1", title: "Hollis v. Brandt Tooling Co.", citation: null, relation: "SUPPORTS" as const, pinCite: "409", weight: null };
    const a = actions();
    expect(await a.editLink("prop-1", link, { relation: "DISTINGUISHES", pinCite: "409" })).toBe(true);
    expect(toasts().at(-1)).toBe("Changed “Hollis v. Brandt Tooling Co.” to distinguishable");
    expect(await a.unlink("prop-1", { ...link, relation: "DISTINGUISHES" })).toBe(true);

    await undoLast();
    await undoLast();
    expect(writes().slice(-2)).toEqual([
      ["POST", "/authority/propositions/prop-1/links", { authorityId: "auth-1", relation: "DISTINGUISHES", pinCite: "409" }],
      ["PATCH", "/authority/propositions/prop-1/links/pl-2", { relation: "SUPPORTS" }],
    ]);
  });

  it("an edit that changes nothing sends nothing", async () => {
    serve({});
    const link = { id: "pl-1", authorityId: "a", title: "T", citation: null, relation: "SUPPORTS" as const, pinCite: null, weight: null };
    const a = actions();
    expect(await a.editLink("prop-1", link, { relation: "SUPPORTS", pinCite: null })).toBe(true);
    expect(await a.editFolder({ ...folder, visibility: "TEAM" }, { name: folder.name, visibility: "TEAM" })).toBe(true);
    expect(await a.editProposition({ id: "p", text: "Same text here", issue: null }, { text: "Same text here", issue: null })).toBe(true);
    expect(requests).toHaveLength(0);
    expect(undoStack.get()).toHaveLength(0);
  });
});

describe("saving", () => {
  it("to a new folder: creates it, adds the item, and Undo deletes the folder", async () => {
    serve({
      "POST /authority/folders": { ...wireFolder({ id: "fold-9", name: "Material breach" }) },
      "POST /authority/folders/fold-9/items": { id: "fi-9" },
      "DELETE /authority/folders/fold-9": { ok: true },
    });
    const done = await actions().save({ newFolder: "Material breach", visibility: "PRIVATE" }, { authorityId: "auth-1", note: null }, "a passage");
    expect(done).toBe(true);
    expect(toasts().at(-1)).toBe("Saved a passage to “Material breach”");
    expect(writes()).toEqual([
      ["POST", "/authority/folders", { name: "Material breach", visibility: "PRIVATE" }],
      ["POST", "/authority/folders/fold-9/items", { authorityId: "auth-1", note: null }],
    ]);
    requests.length = 0;
    await undoLast();
    expect(writes()).toEqual([["DELETE", "/authority/folders/fold-9", {}]]);
  });

  it("to a new folder whose item failed: a second try fills the folder already made", async () => {
    let tries = 0;
    serve({
      "POST /authority/folders": wireFolder({ id: "fold-7", name: "Cover" }),
      "POST /authority/folders/fold-7/items": () => {
        if (++tries === 1) throw { status: 500, code: "http", message: "The server answered 500." };
        return { id: "fi-7" };
      },
    });
    const a = actions();
    const target = { newFolder: "Cover", visibility: "TEAM" as const };
    expect(await a.save(target, { authorityId: "auth-1", note: null }, "a passage")).toBe(false);
    expect(refresh).toHaveBeenCalledTimes(1);
    expect(await a.save(target, { authorityId: "auth-1", note: null }, "a passage")).toBe(true);
    expect(writes().filter(([method, path]) => method === "POST" && path === "/authority/folders")).toHaveLength(1);
  });

  it("to a folder that already holds it: toasts so, and Undo leaves the item", async () => {
    serve({ "POST /authority/folders/fold-1/items": { id: "fi-1", existing: true } });
    const target = { folderId: "fold-1", folderName: folder.name };
    expect(await actions().save(target, { authorityId: "auth-1", note: null }, "“Hollis”")).toBe(true);
    expect(toasts()).toContain("Already in “Warranty and notice”");
    requests.length = 0;
    await undoLast();
    expect(writes()).toEqual([]);
  });

  it("sends a note equal to an old id as typed; only ids are redirected", async () => {
    recordRedirect("fi-old", "fi-newer");
    serve({ "POST /authority/folders/fold-1/items": { id: "fi-5" } });
    expect(await actions().addNote(folder, "fi-old")).toBe(true);
    expect(writes()).toEqual([["POST", "/authority/folders/fold-1/items", { note: "fi-old" }]]);
  });
});

describe("reading a folder", () => {
  it("takes the list's citation for a listed authority and ignores a failed list read", async () => {
    const detail = { ...wireFolder(), items: [wireItem({ citation: "own" }), wireItem({ id: "fi-2", authorityId: "auth-x", citation: "kept" })] };
    serve({ "GET /authority/folders/fold-1": detail, "GET /authority": { items: [{ id: "auth-1", citation: "2019 CO 41 (Colo. 2019)" }], total: 1 } });
    const folderRead = await readResearchFolder(matterId, "fold-1");
    expect(folderRead.items.map((item) => item.citation)).toEqual(["2019 CO 41 (Colo. 2019)", "kept"]);
    shell?.uninstall();

    serve({ "GET /authority/folders/fold-1": detail });
    expect((await readResearchFolder(matterId, "fold-1")).items.map((item) => item.citation)).toEqual(["own", "kept"]);
  });
});
