import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { FakeBridge } from "../../bridge/testing";
import { redoLast, redoStack, undoLast, undoStack } from "../../shell/kit";
import { toastStore } from "../../shell";
import { approveUnknownSentence, timeActions } from "./actions";
import { decodeTimeEntry, nextRunningTimer, runningTimer, timerQuery } from "./data";
import { matterId, timeService, wireEntry, type Request } from "./testing";

let shell: FakeBridge | null = null;
let requests: Request[] = [];

function serve(routes: Record<string, unknown>) {
  const service = timeService(routes);
  shell = service.shell;
  requests = service.requests;
}

const writes = () => requests.filter((request) => request.method !== "GET").map(({ method, path, body }) => [method, path.replace(`/api/v1/matters/${matterId}`, ""), body]);
const lastToast = () => toastStore.get().at(-1)?.text;

beforeEach(() => {
  undoStack.set([]);
  redoStack.set([]);
  toastStore.set([]);
  runningTimer.set(null);
});

afterEach(() => {
  shell?.uninstall();
  shell = null;
});

const captured = (n: number) =>
  decodeTimeEntry(wireEntry({ id: null, source: "AUTOMATIC", startedAt: `2026-03-02T1${n}:00:00Z`, endedAt: `2026-03-02T1${n}:30:00Z`, minutes: 30, narrative: `Captured ${n}` }));

describe("approving a day", () => {
  it("saves captured entries, approves every id at once, undoes by id and redoes without saving again", async () => {
    let saved = 0;
    serve({
      "POST /time/entries": (request: Request) => wireEntry({ ...(request.body as object), id: `te-new-${++saved}` }),
      "POST /time/days/2026-03-02/approve": [],
      "POST /time/days/2026-03-02/unapprove": [],
    });
    const refresh = vi.fn();
    const actions = timeActions({ matterId, myUserId: "u1", refresh });
    const own = decodeTimeEntry(wireEntry());
    expect(await actions.approve("2026-03-02", [own, captured(1), captured(2)])).toBe(true);

    const posts = writes().filter(([, path]) => path === "/time/entries");
    expect(posts).toHaveLength(2);
    expect(posts.map(([, , body]) => (body as { source: string }).source)).toEqual(["AUTOMATIC", "AUTOMATIC"]);
    expect(posts[0][2]).toMatchObject({ day: "2026-03-02", startedAt: "2026-03-02T11:00:00Z", minutes: 30, narrative: "Captured 1" });
    const approval = writes().at(-1)!;
    expect(approval[1]).toBe("/time/days/2026-03-02/approve");
    expect((approval[2] as { entryIds: string[] }).entryIds.sort()).toEqual(["te-1", "te-new-1", "te-new-2"]);
    expect(lastToast()).toMatch(/^Approved 3 entries for /);
    expect(refresh).toHaveBeenCalled();

    requests.length = 0;
    await undoLast();
    expect(writes()).toEqual([["POST", "/time/days/2026-03-02/unapprove", approval[2]]]);

    requests.length = 0;
    await redoLast();
    expect(writes()).toEqual([["POST", "/time/days/2026-03-02/approve", approval[2]]]);
    expect(saved).toBe(2);
  });

  it.each([
    ["approved by the service, the day is done", "APPROVED", true],
    ["still a draft there, the approval failed", "DRAFT", false],
  ])("after a lost reply reads the entries back: %s", async (_name, status, done) => {
    const lost = { status: 0, code: "network", message: "Can't reach Quorva Jyx: request or response body error for url (x)" };
    serve({
      "POST /time/days/2026-03-02/approve": () => Promise.reject(lost),
      "GET /time/entries/te-1": wireEntry({ status }),
    });
    const actions = timeActions({ matterId, myUserId: "u1", refresh: vi.fn() });
    expect(await actions.approve("2026-03-02", [decodeTimeEntry(wireEntry())])).toBe(done);
    expect(lastToast()).toBe(done ? "Approved 1 entry for Mar 2" : lost.message);
    expect(requests.map(({ method, path }) => `${method} ${path.replace(`/api/v1/matters/${matterId}`, "")}`)).toEqual([
      "POST /time/days/2026-03-02/approve",
      "GET /time/entries/te-1",
    ]);
  });

  it("says the outcome isn't known when the read-back fails too, and the next press looks before it sends", async () => {
    const lost = { status: 0, code: "network", message: "Can't reach Quorva Jyx: error sending request" };
    let reachable = false;
    serve({
      "POST /time/days/2026-03-02/approve": () => Promise.reject(lost),
      "GET /time/entries/te-1": () => (reachable ? wireEntry({ status: "APPROVED" }) : Promise.reject(lost)),
    });
    const actions = timeActions({ matterId, myUserId: "u1", refresh: vi.fn() });
    expect(await actions.approve("2026-03-02", [decodeTimeEntry(wireEntry())])).toBe(false);
    expect(lastToast()).toBe(approveUnknownSentence);

    reachable = true;
    requests.length = 0;
    expect(await actions.approve("2026-03-02", [decodeTimeEntry(wireEntry())])).toBe(true);
    expect(lastToast()).toBe("Approved 1 entry for Mar 2");
    expect(writes()).toEqual([]);
  });

  it("ignores a second press while the first approval, and the reading of its result, still run", async () => {
    serve({
      "POST /time/entries": (request: Request) => wireEntry({ ...(request.body as object), id: "te-new" }),
      "POST /time/days/2026-03-02/approve": [],
      "PATCH /time/entries/te-1": wireEntry({ billable: false }),
    });
    let reread: () => void = () => undefined;
    const refresh = vi.fn(() => new Promise<void>((resolve) => (reread = resolve)));
    const actions = timeActions({ matterId, myUserId: "u1", refresh });
    const first = actions.approve("2026-03-02", [captured(1)]);
    const second = actions.approve("2026-03-02", [captured(1)]);
    const billable = actions.updateEntry(decodeTimeEntry(wireEntry()), { billable: false });
    expect(await second).toBe(false);
    expect(await billable).toBe(false);
    await vi.waitFor(() => expect(refresh).toHaveBeenCalled());
    // The list has not shown the saved entry yet: a press now would save the captured one again.
    expect(await actions.approve("2026-03-02", [captured(1)])).toBe(false);
    reread();
    expect(await first).toBe(true);
    expect(writes().map(([method, path]) => `${method} ${path}`)).toEqual(["POST /time/entries", "POST /time/days/2026-03-02/approve"]);
  });

  it("refreshes after an approval that failed once a captured entry was saved", async () => {
    serve({
      "POST /time/entries": (request: Request) => wireEntry({ ...(request.body as object), id: "te-new" }),
      "POST /time/days/2026-03-02/approve": () => {
        throw { status: 409, code: "conflict", message: "That day was billed meanwhile." };
      },
    });
    const refresh = vi.fn();
    const actions = timeActions({ matterId, myUserId: "u1", refresh });
    expect(await actions.approve("2026-03-02", [captured(1)])).toBe(false);
    expect(refresh).toHaveBeenCalledTimes(1);
    expect(toastStore.get().at(-1)).toMatchObject({ text: "That day was billed meanwhile.", tone: "error" });
    expect(undoStack.get()).toHaveLength(0);
  });
});

describe("editing entries", () => {
  it("sends nothing for an edit that changes nothing, and only the changed fields otherwise", async () => {
    serve({ "PATCH /time/entries/te-1": wireEntry() });
    const actions = timeActions({ matterId, myUserId: "u1", refresh: () => {} });
    const entry = decodeTimeEntry(wireEntry());
    expect(await actions.updateEntry(entry, { minutes: 90, narrative: "Review interrogatories", taskCode: "L310" })).toBe(true);
    expect(requests).toHaveLength(0);

    expect(await actions.updateEntry(entry, { minutes: 96, narrative: "Review interrogatories" })).toBe(true);
    expect(writes()).toEqual([["PATCH", "/time/entries/te-1", { minutes: 96 }]]);
    await undoLast();
    expect(writes().at(-1)).toEqual(["PATCH", "/time/entries/te-1", { minutes: 90 }]);
  });

  it("saves a captured entry with the change on its first edit, and undo deletes it", async () => {
    serve({
      "POST /time/entries": (request: Request) => wireEntry({ ...(request.body as object), id: "te-9" }),
      "DELETE /time/entries/te-9": { ok: true },
    });
    const actions = timeActions({ matterId, myUserId: "u1", refresh: () => {} });
    expect(await actions.updateEntry(captured(1), { billable: false }, "Marked not billable")).toBe(true);
    expect(writes()[0]).toEqual(["POST", "/time/entries", expect.objectContaining({ billable: false, source: "AUTOMATIC", minutes: 30 })]);
    await undoLast();
    expect(writes().at(-1)).toEqual(["DELETE", "/time/entries/te-9", {}]);
  });

  it("after a lost reply, finds the new entry among the day’s entries read before the send, and fails when it is not there", async () => {
    const lost = { status: 0, code: "network", message: "Can't reach Quorva Jyx: error sending request" };
    const fields = { day: "2026-03-02", minutes: 30, narrative: "  Call with Dana  ", billable: true, taskCode: null, activityCode: null };
    const same = { day: "2026-03-02", minutes: 30, narrative: "Call with Dana", billable: true, taskCode: null, activityCode: null, userId: "u1" };
    for (const [stored, added] of [
      [same, true],
      [{ ...same, minutes: 36 }, false],
    ] as const) {
      let day = [wireEntry({ ...same, id: "te-1" })];
      serve({
        "GET /time/entries": () => ({ items: day, total: day.length }),
        "POST /time/entries": () => {
          day = [...day, wireEntry({ ...stored, id: "te-2" })];
          throw lost;
        },
        "DELETE /time/entries/te-2": { ok: true },
      });
      const actions = timeActions({ matterId, myUserId: "u1", refresh: () => {} });
      expect(await actions.addEntry(fields)).toBe(added);
      expect(writes()).toHaveLength(1);
      expect(lastToast()).toBe(added ? "Added 0.5 h on Mar 2" : lost.message);
      if (added) {
        await undoLast();
        expect(writes().at(-1)).toEqual(["DELETE", "/time/entries/te-2", {}]);
      }
    }
  });

  it("records someone else's time under their id only", async () => {
    serve({ "POST /time/entries": (request: Request) => wireEntry({ ...(request.body as object), id: "te-2" }) });
    const actions = timeActions({ matterId, myUserId: "u1", refresh: () => {} });
    const fields = { day: "2026-03-02", minutes: 30, narrative: "Call", billable: true, taskCode: null, activityCode: null };
    await actions.addEntry({ ...fields, userId: "u1" });
    await actions.addEntry({ ...fields, userId: "u2" });
    expect(writes().map(([, , body]) => (body as { userId?: string }).userId)).toEqual([undefined, "u2"]);
    expect(lastToast()).toMatch(/^Added 0\.5 h on /);
  });
});

describe("rates", () => {
  it("removes a rate, sets it again on undo and removes the new one on redo", async () => {
    serve({
      "DELETE /time/rates/rate-1": { ok: true },
      "POST /time/rates": { id: "rate-2", userId: "u1", userName: "Dana Okafor", matterId: null, centsPerHour: 45_000, effectiveFrom: "2026-01-01T00:00:00Z", note: null },
      "DELETE /time/rates/rate-2": { ok: true },
    });
    const actions = timeActions({ matterId, myUserId: "u1", refresh: () => {} });
    const rate = { id: "rate-1", userId: "u1", userName: "Dana Okafor", matterId: null, centsPerHour: 45_000, effectiveFrom: "2026-01-01T00:00:00Z", note: null };
    expect(await actions.deleteRate(rate)).toBe(true);
    await undoLast();
    await redoLast();
    expect(writes()).toEqual([
      ["DELETE", "/time/rates/rate-1", {}],
      ["POST", "/time/rates", { userId: "u1", matterId: null, centsPerHour: 45_000, effectiveFrom: "2026-01-01", note: null }],
      ["DELETE", "/time/rates/rate-2", {}],
    ]);
  });

  it.each([
    ["the rate listed new", 45_000, true],
    ["a new rate of another amount", 47_500, false],
    ["the list unreadable after the send", null, false],
  ] as const)("after a lost reply reads the rates back: %s", async (_name, stored, added) => {
    const lost = { status: 502, code: "http", message: "Bad gateway" };
    const rate = (id: string, centsPerHour: number) => ({ id, userId: "u1", userName: "Dana Okafor", matterId: null, centsPerHour, effectiveFrom: "2026-01-01T00:00:00Z", note: null });
    let rates = [rate("rate-1", 45_000)];
    let readable = true;
    serve({
      "GET /time/rates": () => (readable ? { items: rates, total: rates.length } : Promise.reject(lost)),
      "POST /time/rates": () => {
        rates = [...rates, rate("rate-2", stored ?? 45_000)];
        readable = stored !== null;
        throw lost;
      },
      "DELETE /time/rates/rate-2": { ok: true },
    });
    const actions = timeActions({ matterId, myUserId: "u1", refresh: () => {} });
    const fields = { userId: "u1", matterId: null, centsPerHour: 45_000, effectiveFrom: "2026-01-01", note: null };
    expect(await actions.addRate(fields)).toBe(added);
    expect(writes()).toHaveLength(1);
    if (added) {
      await undoLast();
      expect(writes().at(-1)).toEqual(["DELETE", "/time/rates/rate-2", {}]);
    } else {
      expect(lastToast()).toBe(stored === null ? "Couldn’t tell whether the rate was added. Try again to check first." : lost.message);
    }
    if (stored === null) {
      // The next press looks first and finds the rate the lost reply had set.
      readable = true;
      expect(await actions.addRate(fields)).toBe(true);
      expect(writes()).toHaveLength(1);
    }
  });

  it("an undone removal whose reply was lost reads the rates back, and a redo removes the rate set again", async () => {
    const lost = { status: 504, code: "http", message: "Gateway timeout" };
    const rate = { id: "rate-1", userId: "u1", userName: "Dana Okafor", matterId: null, centsPerHour: 45_000, effectiveFrom: "2026-01-01T00:00:00Z", note: null };
    let rates = [rate];
    serve({
      "GET /time/rates": () => ({ items: rates, total: rates.length }),
      "DELETE /time/rates/rate-1": () => void (rates = []),
      "POST /time/rates": () => {
        rates = [{ ...rate, id: "rate-2" }];
        throw lost;
      },
      "DELETE /time/rates/rate-2": { ok: true },
    });
    const actions = timeActions({ matterId, myUserId: "u1", refresh: () => {} });
    expect(await actions.deleteRate(rate)).toBe(true);
    await undoLast();
    expect(lastToast()).toBe("Undid removed rate");
    await redoLast();
    expect(writes().map(([method, path]) => `${method} ${path}`)).toEqual(["DELETE /time/rates/rate-1", "POST /time/rates", "DELETE /time/rates/rate-2"]);
  });

  it("changes only what changed and nothing when nothing did", async () => {
    serve({ "PATCH /time/rates/rate-1": {} });
    const actions = timeActions({ matterId, myUserId: "u1", refresh: () => {} });
    const rate = { id: "rate-1", userId: null, userName: null, matterId: null, centsPerHour: 45_000, effectiveFrom: "2026-01-01T00:00:00Z", note: null };
    expect(await actions.updateRate(rate, { centsPerHour: 45_000, effectiveFrom: "2026-01-01", note: null })).toBe(true);
    expect(requests).toHaveLength(0);
    await actions.updateRate(rate, { centsPerHour: 47_500, effectiveFrom: "2026-01-01", note: null });
    expect(writes()).toEqual([["PATCH", "/time/rates/rate-1", { centsPerHour: 47_500 }]]);
  });
});

describe("the timer", () => {
  it("names a timer started with a blank text 'Timer' and holds it as running", async () => {
    serve({ "POST /time/timer/start": (request: Request) => wireEntry({ id: "te-run", status: "RUNNING", endedAt: null, narrative: (request.body as { narrative: string }).narrative }) });
    const actions = timeActions({ matterId, myUserId: "u1", refresh: () => {} });
    expect(await actions.startTimer("   ")).toBe(true);
    expect(writes()).toEqual([["POST", "/time/timer/start", { narrative: "Timer" }]]);
    expect(runningTimer.get()).toMatchObject({ entryId: "te-run", matterId, narrative: "Timer" });
    expect(lastToast()).toBe("Timer started");
  });

  it("leaves another matter's timer alone when this matter's poll finds none", async () => {
    serve({ "GET /time/timer": { entry: null, matterName: null } });
    const other = { entryId: "te-x", matterId: "m-other", narrative: "Elsewhere", startedAt: "2026-03-02T09:00:00Z" };
    runningTimer.set(other);
    await timerQuery(matterId).queryFn();
    expect(runningTimer.get()).toEqual(other);

    runningTimer.set({ ...other, matterId });
    await timerQuery(matterId).queryFn();
    expect(runningTimer.get()).toBeNull();
  });

  it("takes the entry's own matter for a timer running elsewhere", () => {
    const state = { entry: { ...wireEntry({ matterId: "m-other", status: "RUNNING", endedAt: null }), id: "te-x" } as never, matterName: "Other v. Case" };
    expect(nextRunningTimer(null, matterId, state)).toMatchObject({ entryId: "te-x", matterId: "m-other" });
  });
});
