import { afterEach, beforeEach, expect, it, vi } from "vitest";
import { toastStore } from "../toasts";
import { performUndoable, redoStack, undoStack } from "./undo";

beforeEach(() => vi.useFakeTimers());
afterEach(() => {
  vi.useRealTimers();
  undoStack.set([]);
  redoStack.set([]);
  toastStore.set([]);
});

it("the window's history toasts through the toast list, and its Undo button undoes", async () => {
  let saved = false;
  await performUndoable({ label: "Set an ethical wall", run: async () => void (saved = true), undo: async () => void (saved = false) });
  const [toast] = toastStore.get();
  expect(toast).toMatchObject({ text: "Set an ethical wall", tone: "info", action: { label: "Undo" } });
  toast.action!.run();
  await vi.waitFor(() => expect(saved).toBe(false));
  expect(toastStore.get().map((shown) => shown.text)).toEqual(["Set an ethical wall", "Undid set an ethical wall"]);
  expect(redoStack.get()).toHaveLength(1);

  await performUndoable({
    label: "Changed firm details",
    run: () => Promise.reject({ status: 403, code: "forbidden", message: "You can’t change this firm." }),
    undo: async () => {},
  });
  expect(toastStore.get().at(-1)).toMatchObject({ text: "You can’t change this firm.", tone: "error" });
  expect(undoStack.get()).toEqual([]);
});
