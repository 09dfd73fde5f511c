import { act, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createStore, useStore } from "./store";
import { dismissToast, showToast, toastStore } from "./toasts";

describe("createStore", () => {
  it("notifies every listener on every set, in subscription order, with no equality check", () => {
    const store = createStore({ n: 1 });
    const heard: string[] = [];
    const first = () => heard.push("first");
    store.subscribe(first);
    const stopSecond = store.subscribe(() => heard.push("second"));
    store.subscribe(first);
    store.set(store.get());
    store.set((current) => ({ n: current.n + 1 }));
    stopSecond();
    store.set({ n: 9 });
    expect(heard).toEqual(["first", "second", "first", "first", "second", "first", "first", "first"]);
    expect(store.get()).toEqual({ n: 9 });
  });

  it("useStore renders again after a set, even with the same object", () => {
    const list = ["a"];
    const store = createStore(list);
    let renders = 0;
    function View() {
      renders += 1;
      return <p>{useStore(store).join(",")}</p>;
    }
    render(<View />);
    act(() =>
      store.set((current) => {
        current.push("b");
        return current;
      }),
    );
    expect(screen.getByText("a,b")).toBeInTheDocument();
    expect(renders).toBe(2);
  });
});

describe("toasts", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    toastStore.set([]);
  });
  afterEach(() => {
    vi.runOnlyPendingTimers();
    vi.useRealTimers();
  });

  const visible = () => toastStore.get().map((toast) => toast.text);

  it("keeps the newest three; a fourth pushes the oldest out at once", () => {
    const ids = ["one", "two", "three", "four"].map((text) => showToast(text));
    expect(ids[1] - ids[0]).toBe(1);
    expect(visible()).toEqual(["two", "three", "four"]);
  });

  it.each([
    ["an error", { tone: "error" as const }, 8_000],
    ["an info toast", {}, 5_000],
    ["a toast with its own time", { ms: 20_000 }, 20_000],
    ["an error with its own time", { tone: "error" as const, ms: 1_000 }, 1_000],
  ])("%s stays exactly its time", (_name, options, ms) => {
    showToast("Saved", options);
    vi.advanceTimersByTime(ms - 1);
    expect(visible()).toEqual(["Saved"]);
    vi.advanceTimersByTime(1);
    expect(visible()).toEqual([]);
  });

  it("gives tone info by default and keeps an action only when given", () => {
    const run = () => {};
    showToast("Saved");
    showToast("Failed", { tone: "error", action: { label: "Retry", run } });
    expect(toastStore.get().map(({ id: _id, ...rest }) => rest)).toEqual([
      { text: "Saved", tone: "info" },
      { text: "Failed", tone: "error", action: { label: "Retry", run } },
    ]);
  });

  it("a timer firing after its toast was dismissed or pushed out changes nothing", () => {
    const first = showToast("first", { ms: 1_000 });
    dismissToast(first);
    vi.advanceTimersByTime(500);
    showToast("second", { ms: 10_000 });
    vi.advanceTimersByTime(600);
    expect(visible()).toEqual(["second"]);
  });

  it("dismissing an unknown id still sets the list again", () => {
    showToast("kept");
    const listener = vi.fn();
    const stop = toastStore.subscribe(listener);
    dismissToast(9_999);
    stop();
    expect(listener).toHaveBeenCalledTimes(1);
    expect(visible()).toEqual(["kept"]);
  });
});
