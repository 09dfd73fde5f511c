import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, rejectWith, type FakeBridge } from "../../bridge/testing";
import { redoLast, redoStack, undoLast, undoStack } from "../../shell/kit";
import { toastStore } from "../../shell";
import { gapActions, type GapView } from "./gaps";
import { makeDiscoveryPerformer } from "./perform";
import { requestActions, type RequestSetDetail } from "./requests";

type Answer = (call: { method: string; path: string; body: unknown }) => unknown;

let shell: FakeBridge;
let refresh: ReturnType<typeof vi.fn>;
let answer: Answer;

beforeEach(() => {
  undoStack.set([]);
  redoStack.set([]);
  toastStore.set([]);
  refresh = vi.fn();
  answer = () => ({ ok: true });
  shell = installFakeBridge({ commands: { api_request: (args) => answer(args as never) } });
});
afterEach(() => shell.uninstall());

const sent = () =>
  shell.invocations("api_request").map(({ method, path, body }) => [method, String(path).replace("/api/v1/matters/m", ""), body]);
const toasts = () => toastStore.get().map((toast) => toast.text);
const performer = () => makeDiscoveryPerformer(refresh as () => void);

const gap = (id: string, status: GapView["status"]): GapView => ({
  id,
  kind: "MISSING_EVIDENCE",
  title: `Gap ${id}`,
  description: "What is missing",
  suggestedAction: null,
  severity: "HIGH",
  status,
  aiGenerated: false,
  assignee: null,
  createdAt: "2024-01-01T00:00:00Z",
  count: { id: "cnt_2", label: "Count 2 · Fraud" },
  element: null,
  fact: null,
  person: null,
});

describe("gap actions", () => {
  it("moves two of three gaps, and undo gives each its own status", async () => {
    const actions = gapActions("m", performer());
    expect(await actions.setStatus([gap("a", "OPEN"), gap("b", "IN_PROGRESS"), gap("c", "RESOLVED")], "RESOLVED")).toBe(true);
    expect(sent()).toEqual([
      ["PATCH", "/gaps/a", { status: "RESOLVED" }],
      ["PATCH", "/gaps/b", { status: "RESOLVED" }],
    ]);
    expect(toasts()).toContain("Resolved 2 gaps");
    shell.calls.length = 0;
    await undoLast();
    expect(sent()).toEqual([
      ["PATCH", "/gaps/a", { status: "OPEN" }],
      ["PATCH", "/gaps/b", { status: "IN_PROGRESS" }],
    ]);
    expect(refresh).toHaveBeenCalledTimes(2);
  });

  it("sends nothing when nothing moves or changes", async () => {
    const actions = gapActions("m", performer());
    const resolved = gap("c", "RESOLVED");
    expect(await actions.setStatus([resolved], "RESOLVED")).toBe(true);
    const { status: _status, id: _id, ...fields } = resolved;
    expect(await actions.update(resolved, { ...fields })).toBe(true);
    expect(sent()).toEqual([]);
    expect(undoStack.get()).toEqual([]);
  });

  it("creates, undoes the created id, and redo remembers its own", async () => {
    let next = 0;
    answer = ({ method }) => (method === "POST" ? { id: `gap_${++next}`, title: "T" } : { ok: true });
    const actions = gapActions("m", performer());
    await actions.create({ kind: "OTHER", title: "T", description: "D", suggestedAction: null, severity: "MEDIUM", count: null, fact: { id: "f9", label: "F-009" } });
    await undoLast();
    await redoLast();
    await undoLast();
    expect(sent()).toEqual([
      ["POST", "/gaps", { status: "OPEN", kind: "OTHER", title: "T", description: "D", suggestedAction: null, severity: "MEDIUM", countNumber: null, factId: "f9" }],
      ["DELETE", "/gaps/gap_1", {}],
      ["POST", "/gaps", expect.objectContaining({ title: "T" })],
      ["DELETE", "/gaps/gap_2", {}],
    ]);
    expect(toasts()).toContain("Undid added gap “T”");
  });

  it("sends only changed fields and their former values on undo", async () => {
    const actions = gapActions("m", performer());
    const before = gap("a", "OPEN");
    await actions.update(before, {
      kind: before.kind,
      title: "New title",
      description: before.description,
      suggestedAction: null,
      severity: "LOW",
      count: before.count,
      fact: null,
    });
    await undoLast();
    expect(sent()).toEqual([
      ["PATCH", "/gaps/a", { title: "New title", severity: "LOW" }],
      ["PATCH", "/gaps/a", { title: "Gap a", severity: "HIGH" }],
    ]);
  });

  it("words a refused write after reloading the case", async () => {
    shell.answer("api_request", rejectWith({ status: 409, code: "conflict", message: "Someone else changed this gap." }));
    const actions = gapActions("m", performer());
    expect(await actions.setStatus([gap("a", "OPEN")], "WONT_FIX")).toBe(false);
    expect(refresh).toHaveBeenCalledTimes(1);
    expect(toasts()).toEqual(["Someone else changed this gap. The case has been reloaded to show where it stands."]);
    expect(undoStack.get()).toEqual([]);
  });

  it("removes once, without an undo", async () => {
    await gapActions("m", performer()).remove(gap("a", "OPEN"));
    expect(sent()).toEqual([["DELETE", "/gaps/a", {}]]);
    expect(undoStack.get()).toEqual([]);
    expect(toasts()).toEqual(["Removed “Gap a”"]);
  });
});

const set = (numbers: number[]): RequestSetDetail => ({
  id: "req 1",
  direction: "SERVED",
  kind: "PRODUCTION",
  title: "First Requests",
  otherParty: "Calder",
  servedAt: "2024-03-04",
  servedBy: "EMAIL",
  dueAt: null,
  respondedAt: null,
  status: "PENDING",
  itemCount: numbers.length,
  answeredCount: 0,
  objectedCount: 0,
  notes: null,
  items: numbers.map((number) => ({ id: `i${number}`, number, text: `R${number}`, objections: null, response: null, admission: null })),
});

describe("request actions", () => {
  it("undoes only the appended requests of a whole-set reply", async () => {
    let round = 0;
    answer = ({ method }) => {
      if (method !== "POST") return { ok: true };
      round += 1;
      return { ...set([3, 7]), items: [...set([3, 7]).items, { id: `n${round}a`, number: 8, text: "A" }, { id: `n${round}b`, number: 9, text: "B" }] };
    };
    const actions = requestActions("m", performer());
    await actions.addRequests(set([3, 7]), ["A", "B"]);
    expect(toasts()).toContain("Added 2 requests");
    await undoLast();
    await redoLast();
    await undoLast();
    expect(sent().filter(([method]) => method === "DELETE")).toEqual([
      ["DELETE", "/requests/req%201/items/n1a", {}],
      ["DELETE", "/requests/req%201/items/n1b", {}],
      ["DELETE", "/requests/req%201/items/n2a", {}],
      ["DELETE", "/requests/req%201/items/n2b", {}],
    ]);
    toastStore.set([]);
    await actions.addRequests(set([3, 7]), ["C"]);
    expect(toasts()).toContain("Added request No. 8");
  });

  it.each([
    ["both requests appended", ["A", "B"], true],
    ["one of the two appended", ["A"], false],
    ["the texts only among the requests held before", [], false],
    ["the set unreadable", null, false],
  ] as const)("reads back an append whose reply was lost: %s", async (_case, appended, done) => {
    const lost = { status: 503, code: "http", message: "The service is unavailable" };
    const before = { ...set([3, 7]), items: [...set([3, 7]).items, { id: "i8", number: 8, text: "A", objections: null, response: null, admission: null }] };
    let listed: unknown =
      appended === null ? lost : { ...before, items: [...before.items, ...appended.map((text, index) => ({ id: `n${index}`, number: 9 + index, text }))] };
    answer = ({ method }) => {
      if (method === "POST" || listed === lost) throw lost;
      return method === "GET" ? listed : { ok: true };
    };
    const actions = requestActions("m", performer());
    expect(await actions.addRequests(before, ["A", "B"])).toBe(done);
    expect(sent().filter(([method]) => method === "POST")).toHaveLength(1);
    if (done) {
      await undoLast();
      expect(sent().filter(([method]) => method === "DELETE").map(([, path]) => path)).toEqual(["/requests/req%201/items/n0", "/requests/req%201/items/n1"]);
    } else {
      expect(toasts().at(-1)).toBe(appended === null ? "Couldn’t tell whether the batch of requests was added. Try again to check first." : lost.message);
    }
    if (appended === null) {
      // The next press looks first, finds the append made and sends nothing.
      listed = { ...before, items: [...before.items, { id: "n0", number: 9, text: "A" }, { id: "n1", number: 10, text: "B" }] };
      expect(await actions.addRequests(before, ["A", "B"])).toBe(true);
      expect(sent().filter(([method]) => method === "POST")).toHaveLength(1);
    }
  });

  it("edits a set's changed fields as days and undoes them", async () => {
    const actions = requestActions("m", performer());
    const before = set([1]);
    await actions.updateSet(before, { title: "First Requests", otherParty: "Calder", servedAt: "2024-03-04", servedBy: "HAND", dueAt: "2024-04-03", respondedAt: null });
    await undoLast();
    expect(sent()).toEqual([
      ["PATCH", "/requests/req%201", { servedBy: "HAND", dueAt: "2024-04-03" }],
      ["PATCH", "/requests/req%201", { servedBy: "EMAIL", dueAt: null }],
    ]);
    shell.calls.length = 0;
    expect(await actions.updateSet(before, { title: "First Requests", servedAt: "2024-03-04" })).toBe(true);
    expect(sent()).toEqual([]);
  });

  it("labels a response apart from an edit", async () => {
    const actions = requestActions("m", performer());
    const before = set([4]);
    await actions.updateItem(before, before.items[0], { text: "R4", objections: "Overbroad.", response: null, admission: null });
    await actions.updateItem(before, before.items[0], { text: "R4 again", objections: "Overbroad." });
    expect(toasts()).toEqual(expect.arrayContaining(["Recorded the response to No. 4", "Edited No. 4"]));
    expect(sent()[0]).toEqual(["PATCH", "/requests/req%201/items/i4", { objections: "Overbroad." }]);
  });

  it("marks a set answered today and undoes to its former date", async () => {
    const actions = requestActions("m", performer());
    await actions.markComplete(set([1]));
    await undoLast();
    expect(sent()).toEqual([
      ["PATCH", "/requests/req%201", { respondedAt: expect.stringMatching(/^\d{4}-\d{2}-\d{2}$/) }],
      ["PATCH", "/requests/req%201", { respondedAt: null }],
    ]);
  });
});
