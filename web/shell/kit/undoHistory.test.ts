import { afterEach, describe, expect, it, vi } from "vitest";
import { createUndoHistory, UNDO_LIMIT, type ToastOptions, type UndoableAction } from "./undoHistory";

function valueStore<T>(initial: T) {
  let value = initial;
  return { get: () => value, set: (next: T) => void (value = next) };
}

// The failure sentence as the window's toasts word it: a message property
// wins, a non-blank text follows the fallback, anything else is the fallback.
function errorMessage(failure: unknown, fallback = "That didn’t save."): string {
  if (typeof failure === "object" && failure !== null && typeof (failure as { message?: unknown }).message === "string") {
    return (failure as { message: string }).message;
  }
  if (typeof failure === "string" && failure.trim() !== "") return `${fallback} ${failure.trim()}`;
  return fallback;
}

function setup() {
  const undoStack = valueStore<UndoableAction[]>([]);
  const redoStack = valueStore<UndoableAction[]>([]);
  // Every toast shown, in order; a toast's id is its place in the list from 1.
  const toasts: { text: string; options?: ToastOptions }[] = [];
  const dismissed: number[] = [];
  const showToast = (text: string, options?: ToastOptions) => toasts.push({ text, options });
  const history = createUndoHistory({ undoStack, redoStack, showToast, dismissToast: (id) => dismissed.push(id), errorMessage });
  return { history, undoStack, redoStack, toasts, dismissed, lastToast: () => toasts[toasts.length - 1] };
}

/** An action on a shared list of values, so tests can see what the server holds. */
function edit(server: string[], value: string, overrides: Partial<UndoableAction> = {}): UndoableAction {
  return {
    label: `Added ${value}`,
    run: async () => void server.push(value),
    undo: async () => void server.splice(server.lastIndexOf(value), 1),
    ...overrides,
  };
}

const conflict = { status: 409, code: "conflict", message: "Someone else changed this." };

afterEach(() => {
  document.body.innerHTML = "";
});

describe("performUndoable", () => {
  it("runs, refreshes, records, and toasts the label with Undo", async () => {
    const { history, undoStack, redoStack, lastToast } = setup();
    const server: string[] = [];
    const refresh = vi.fn();
    redoStack.set([edit(server, "stale")]);
    expect(await history.performUndoable(edit(server, "a", { label: "Saved signature details", refresh }))).toBe(true);
    expect(server).toEqual(["a"]);
    expect(refresh).toHaveBeenCalledOnce();
    expect(undoStack.get().map((action) => action.label)).toEqual(["Saved signature details"]);
    expect(redoStack.get()).toEqual([]);
    expect(lastToast().text).toBe("Saved signature details");
    expect(lastToast().options?.action?.label).toBe("Undo");
    expect(lastToast().options?.tone).toBeUndefined();
  });

  it("answers false on failure, toasts the server's sentence and leaves the history alone", async () => {
    const { history, undoStack, redoStack, lastToast } = setup();
    const server: string[] = [];
    await history.performUndoable(edit(server, "a"));
    await history.undoLast();
    const refresh = vi.fn();
    const failing = edit(server, "b", { run: () => Promise.reject(conflict), refresh });
    expect(await history.performUndoable(failing)).toBe(false);
    expect(lastToast()).toEqual({ text: "Someone else changed this.", options: { tone: "error" } });
    expect(refresh).not.toHaveBeenCalled();
    expect(undoStack.get()).toEqual([]);
    expect(redoStack.get()).toHaveLength(1);
  });

  it("raises no toast for a failure the caller shows itself, and toasts every other one", async () => {
    const { history, toasts } = setup();
    const refused = { status: 400, code: "bad_request", message: "statement must be at most 4,000 characters." };
    const shownElsewhere = (failure: unknown) => failure === refused;
    const failing = (failure: unknown) => edit([], "a", { run: () => Promise.reject(failure) });
    expect(await history.performUndoable(failing(refused), { shownElsewhere })).toBe(false);
    expect(await history.performOnce("Deleted a", () => Promise.reject(refused), undefined, { shownElsewhere })).toBe(false);
    expect(toasts).toEqual([]);
    expect(await history.performUndoable(failing(conflict), { shownElsewhere })).toBe(false);
    expect(toasts).toEqual([{ text: "Someone else changed this.", options: { tone: "error" } }]);
  });

  it("takes a failure toast down once the same action succeeds, and leaves other actions' up", async () => {
    const { history, toasts, dismissed } = setup();
    const unknown = { status: 0, code: "network", message: "Couldn’t tell whether the set was stamped. Try again to check first." };
    expect(await history.performOnce("Stamped Third from HFS000067", () => Promise.reject(unknown))).toBe(false);
    expect(await history.performUndoable(edit([], "a", { run: () => Promise.reject(conflict) }))).toBe(false);
    expect(await history.performOnce("Stamped Third from HFS000067", () => Promise.reject(unknown))).toBe(false);
    expect(dismissed).toEqual([1]);
    expect(await history.performOnce("Stamped Third from HFS000067", async () => undefined)).toBe(true);
    expect(dismissed).toEqual([1, 3]);
    expect(toasts.map((toast) => toast.text)).toEqual([unknown.message, conflict.message, unknown.message, "Stamped Third from HFS000067"]);
    expect(await history.performUndoable(edit([], "a"))).toBe(true);
    expect(dismissed).toEqual([1, 3, 2]);
  });

  it("still answers true when the refresh after a saved change throws", async () => {
    const { history, undoStack } = setup();
    const ok = await history.performUndoable(
      edit([], "a", {
        refresh: () => {
          throw new Error("cache gone");
        },
      }),
    );
    expect(ok).toBe(true);
    expect(undoStack.get()).toHaveLength(1);
  });

  it(`keeps the newest ${UNDO_LIMIT}: after 51 actions, 50 undos revert 51 back to 2`, async () => {
    const { history, undoStack } = setup();
    const server: string[] = [];
    for (let index = 1; index <= 51; index++) await history.performUndoable(edit(server, String(index)));
    expect(undoStack.get()).toHaveLength(UNDO_LIMIT);
    expect(undoStack.get()[0].label).toBe("Added 2");
    for (let index = 0; index < 50; index++) await history.undoLast();
    expect(server).toEqual(["1"]);
    await history.undoLast();
    expect(server).toEqual(["1"]);
  });
});

describe("undoLast and redoLast", () => {
  it("walks back and forth with lower-cased toasts without an action", async () => {
    const { history, undoStack, redoStack, lastToast } = setup();
    const server: string[] = [];
    const refresh = vi.fn();
    await history.performUndoable(edit(server, "a", { label: "Saved signature details", refresh }));
    await history.undoLast();
    expect(server).toEqual([]);
    expect(lastToast()).toEqual({ text: "Undid saved signature details", options: undefined });
    expect(undoStack.get()).toEqual([]);
    expect(redoStack.get()).toHaveLength(1);
    await history.redoLast();
    expect(server).toEqual(["a"]);
    expect(lastToast()).toEqual({ text: "Redid saved signature details", options: undefined });
    expect(undoStack.get()).toHaveLength(1);
    expect(redoStack.get()).toEqual([]);
    expect(refresh).toHaveBeenCalledTimes(3);
  });

  it("does nothing, silently, on empty histories", async () => {
    const { history, toasts } = setup();
    await history.undoLast();
    await history.redoLast();
    expect(toasts).toEqual([]);
  });

  it("a new action empties the redo history", async () => {
    const { history } = setup();
    const server: string[] = [];
    await history.performUndoable(edit(server, "a"));
    await history.undoLast();
    await history.performUndoable(edit(server, "b"));
    await history.redoLast();
    expect(server).toEqual(["b"]);
  });

  it.each([
    ["the server's message", conflict, "Someone else changed this."],
    ["the fallback without a message", null, "Couldn’t undo that."],
    ["the fallback and a plain text", " lost ", "Couldn’t undo that. lost"],
  ])("a failed undo toasts %s and stays undoable", async (_name, failure, text) => {
    const { history, undoStack, redoStack, lastToast } = setup();
    let fail = true;
    const server: string[] = [];
    const action = edit(server, "a", {
      undo: async () => {
        if (fail) throw failure;
        server.pop();
      },
    });
    await history.performUndoable(action);
    await history.undoLast();
    expect(lastToast()).toEqual({ text, options: { tone: "error" } });
    expect(undoStack.get()).toEqual([action]);
    expect(redoStack.get()).toEqual([]);
    fail = false;
    await history.undoLast();
    expect(server).toEqual([]);
  });

  it("a failed redo toasts the failure and keeps the action redoable", async () => {
    const { history, undoStack, redoStack, lastToast } = setup();
    let runs = 0;
    const action = edit([], "a", {
      run: async () => {
        runs += 1;
        if (runs === 2) throw "timeout";
      },
    });
    await history.performUndoable(action);
    await history.undoLast();
    await history.redoLast();
    expect(lastToast()).toEqual({ text: "That didn’t save. timeout", options: { tone: "error" } });
    expect(redoStack.get()).toEqual([action]);
    expect(undoStack.get()).toEqual([]);
  });

  it("an undo asked for while one is waiting is ignored, so nothing is reverted twice", async () => {
    const { history, undoStack, redoStack } = setup();
    const server: string[] = [];
    let release!: () => void;
    const slow = edit(server, "b", {
      undo: () =>
        new Promise<void>(
          (resolve) =>
            (release = () => {
              server.pop();
              resolve();
            }),
        ),
    });
    await history.performUndoable(edit(server, "a"));
    await history.performUndoable(slow);
    const first = history.undoLast();
    await history.undoLast();
    release();
    await first;
    expect(server).toEqual(["a"]);
    expect(undoStack.get()).toHaveLength(1);
    expect(redoStack.get()).toEqual([slow]);
  });

  it("the toast's Undo reverts whatever is newest when pressed", async () => {
    const { history, toasts } = setup();
    const server: string[] = [];
    await history.performUndoable(edit(server, "a"));
    const firstUndo = toasts[0].options!.action!;
    await history.performUndoable(edit(server, "b"));
    firstUndo.run();
    await vi.waitFor(() => expect(server).toEqual(["a"]));
  });

  it("inside a text field hands Undo and Redo to the field and leaves the history alone", async () => {
    const { history, undoStack, redoStack } = setup();
    await history.performUndoable(edit([], "a"));
    const input = document.createElement("input");
    document.body.append(input);
    input.focus();
    const execCommand = vi.fn(() => true);
    Object.defineProperty(document, "execCommand", { value: execCommand, configurable: true });
    await history.undoLast();
    await history.redoLast();
    expect(execCommand.mock.calls).toEqual([["undo"], ["redo"]]);
    expect(undoStack.get()).toHaveLength(1);
    expect(redoStack.get()).toEqual([]);
  });
});

describe("performOnce", () => {
  it("toasts the label without Undo and leaves Undo on the previous action", async () => {
    const { history, undoStack, lastToast } = setup();
    const server: string[] = [];
    await history.performUndoable(edit(server, "a"));
    const after = vi.fn();
    expect(await history.performOnce("Signed out the device", async () => void server.push("once"), after)).toBe(true);
    expect(after).toHaveBeenCalledOnce();
    expect(lastToast()).toEqual({ text: "Signed out the device", options: undefined });
    expect(undoStack.get()).toHaveLength(1);
    await history.undoLast();
    expect(server).toEqual(["once"]);
  });

  it("answers false with the failure's sentence", async () => {
    const { history, lastToast } = setup();
    const after = vi.fn();
    expect(await history.performOnce("Lifted the screen", () => Promise.reject(new Error("Forbidden.")), after)).toBe(false);
    expect(after).not.toHaveBeenCalled();
    expect(lastToast()).toEqual({ text: "Forbidden.", options: { tone: "error" } });
  });
});
