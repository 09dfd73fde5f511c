import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../bridge/testing";
import { closeGuardTimeout, installCloseGuard, pendingFlushes, registerFlush, resetCloseGuardForTest } from "./closeGuard";
import { toastStore } from "../shell/toasts";
import { lastSaveFailedText, lockRecheckInterval, useEditLock, type EditLock, type EditLockOptions } from "./editLock";
import { composerScaleTestKey, composerTiming, flushDelayTestKey } from "./testHooks";

const lockOf = (name: string, mine: boolean) => ({ lock: { userId: mine ? "u1" : "u2", name, until: "2026-03-02T10:30:00Z", mine } });
const flushMicrotasks = () => act(async () => {
  for (let i = 0; i < 10; i += 1) await Promise.resolve();
});

let shell: FakeBridge;
beforeEach(() => {
  vi.useFakeTimers();
  resetCloseGuardForTest();
});
afterEach(() => {
  cleanup();
  shell?.uninstall();
  vi.useRealTimers();
});

describe("the edit lock", () => {
  let answers: unknown[];
  let current: EditLock;

  function Probe(props: EditLockOptions) {
    current = useEditLock(props);
    return null;
  }

  function mount(over: Partial<EditLockOptions> = {}) {
    shell = installFakeBridge({
      commands: {
        api_request: ({ method }) => {
          if (method === "DELETE") return { ok: true };
          const next = answers.length > 1 ? answers.shift() : answers[0];
          if (next instanceof Error) throw { status: 0, code: "network", message: next.message };
          return next;
        },
      },
    });
    const options: EditLockOptions = { matterId: "m1", documentId: "d1", mayEdit: true, flush: vi.fn(async () => {}), onReload: vi.fn(), ...over };
    const client = new QueryClient();
    const view = render(
      <QueryClientProvider client={client}>
        <Probe {...options} />
      </QueryClientProvider>,
    );
    const rerender = (next: Partial<EditLockOptions>) =>
      view.rerender(
        <QueryClientProvider client={client}>
          <Probe {...options} {...next} />
        </QueryClientProvider>,
      );
    return { options, view, rerender };
  }

  const posts = () => shell.invocations("api_request").filter((call) => call.method === "POST").length;
  const releases = () => shell.invocations("api_request").filter((call) => call.method === "DELETE").length;

  it("posts at once and every 30 seconds, and never reloads an editor that held it from the start", async () => {
    answers = [lockOf("Dana", true)];
    const { options } = mount();
    await flushMicrotasks();
    expect(current.state).toEqual({ mine: true, holder: null, checked: true });
    await act(() => vi.advanceTimersByTimeAsync(lockRecheckInterval * 2));
    expect(posts()).toBe(3);
    expect(options.onReload).not.toHaveBeenCalled();
  });

  it("shows the other holder, then reloads once the lock comes to it", async () => {
    answers = [lockOf("Priya", false), lockOf("Dana", true)];
    const { options } = mount();
    await flushMicrotasks();
    expect(current.state).toEqual({ mine: false, holder: "Priya", checked: true });
    await act(() => vi.advanceTimersByTimeAsync(lockRecheckInterval));
    expect(options.onReload).toHaveBeenCalledTimes(1);
    expect(current.state.mine).toBe(false);
  });

  it("only marks a failed answer checked, keeping the lock it had", async () => {
    answers = [new Error("down")];
    mount();
    await flushMicrotasks();
    expect(current.state).toEqual({ mine: false, holder: null, checked: true });
    answers = [lockOf("Dana", true), new Error("down")];
    await act(() => vi.advanceTimersByTimeAsync(lockRecheckInterval));
    await act(() => vi.advanceTimersByTimeAsync(lockRecheckInterval));
    expect(current.state).toEqual({ mine: true, holder: null, checked: true });
  });

  it("starts checked and posts nothing when the editor cannot edit", async () => {
    answers = [lockOf("Dana", true)];
    mount({ mayEdit: false });
    await flushMicrotasks();
    expect(current.state).toEqual({ mine: false, holder: null, checked: true });
    expect(posts()).toBe(0);
    expect(pendingFlushes.size).toBe(0);
  });

  it("flushes then releases on removal, but not when it merely stops being able to edit", async () => {
    answers = [lockOf("Dana", true)];
    const order: string[] = [];
    const flush = vi.fn(async () => void order.push(`flush after ${releases()} releases`));
    const { view, rerender } = mount({ flush });
    await flushMicrotasks();
    expect(pendingFlushes.size).toBe(1);
    rerender({ flush, mayEdit: false });
    await flushMicrotasks();
    expect(pendingFlushes.size).toBe(0);
    expect(releases()).toBe(0);
    await act(() => vi.advanceTimersByTimeAsync(lockRecheckInterval));
    expect(posts()).toBe(1);
    rerender({ flush, mayEdit: true });
    await flushMicrotasks();
    view.unmount();
    await flushMicrotasks();
    expect(order).toEqual(["flush after 0 releases"]);
    expect(releases()).toBe(1);
  });

  it("keeps the lock and says so when the last save failed, on removal and when the page is hidden", async () => {
    answers = [lockOf("Dana", true)];
    toastStore.set([]);
    const flush = vi.fn(async () => false);
    const { view } = mount({ flush });
    await flushMicrotasks();
    window.dispatchEvent(new Event("pagehide"));
    view.unmount();
    await flushMicrotasks();
    expect(flush).toHaveBeenCalledTimes(2);
    expect(releases()).toBe(0);
    expect(toastStore.get().map((toast) => [toast.text, toast.tone])).toEqual([
      [lastSaveFailedText, "error"],
      [lastSaveFailedText, "error"],
    ]);
  });

  it("flushes then releases when the page is hidden", async () => {
    answers = [lockOf("Dana", true)];
    const { options } = mount();
    await flushMicrotasks();
    window.dispatchEvent(new Event("pagehide"));
    await flushMicrotasks();
    expect(options.flush).toHaveBeenCalledTimes(1);
    expect(releases()).toBe(1);
  });
});

describe("the close guard", () => {
  function guard() {
    shell = installFakeBridge({ ops: { "event.listen": null, "event.unlisten": null, "window.destroy": null } });
    installCloseGuard();
    installCloseGuard();
  }
  const destroyed = () => shell.operations("window.destroy").length;
  const holds = () =>
    [...shell.operations("event.listen"), ...shell.operations("event.unlisten")].length;

  it("has the shell hold closes only while a flush is pending", async () => {
    guard();
    expect(holds()).toBe(0);
    const removeFirst = registerFlush(() => Promise.resolve());
    const removeSecond = registerFlush(() => Promise.resolve());
    expect(shell.operations("event.listen")).toEqual([{ event: "close-requested" }]);
    removeFirst();
    expect(shell.operations("event.unlisten")).toHaveLength(0);
    removeSecond();
    expect(shell.operations("event.unlisten")).toEqual([{ event: "close-requested" }]);
  });

  it("destroys at once when a close arrives with nothing pending", async () => {
    guard();
    shell.fire("close-requested");
    await flushMicrotasks();
    expect(destroyed()).toBe(1);
  });

  it("sends every pending flush together and closes when all settled", async () => {
    guard();
    const settle: (() => void)[] = [];
    const started: string[] = [];
    for (const name of ["first", "second"]) registerFlush(() => new Promise<void>((resolve) => { started.push(name); settle.push(resolve); }));
    shell.fire("close-requested");
    await flushMicrotasks();
    expect(started).toEqual(["first", "second"]);
    settle[0]();
    await flushMicrotasks();
    expect(destroyed()).toBe(0);
    settle[1]();
    await flushMicrotasks();
    expect(destroyed()).toBe(1);
    expect(pendingFlushes.size).toBe(0);
  });

  it("closes after five seconds when a flush never answers", async () => {
    guard();
    registerFlush(() => new Promise(() => {}));
    shell.fire("close-requested");
    await act(() => vi.advanceTimersByTimeAsync(closeGuardTimeout - 1));
    expect(destroyed()).toBe(0);
    await act(() => vi.advanceTimersByTimeAsync(1));
    expect(destroyed()).toBe(1);
  });

  it("asks the shell for nothing outside the desktop shell", () => {
    delete (window as { __QJ__?: unknown }).__QJ__;
    installCloseGuard();
    registerFlush(() => Promise.resolve());
    shell = installFakeBridge({ ops: { "event.listen": null } });
    expect(holds()).toBe(0);
  });
});

describe("the test build's hooks", () => {
  afterEach(() => {
    vi.unstubAllEnvs();
    localStorage.clear();
    delete (window as { __qjComposer?: unknown }).__qjComposer;
  });

  // A release build ignores the stored delay, so a user's close never waits for it.
  it.each([
    { build: "1", heldFor: 3_000 },
    { build: "0", heldFor: 0 },
  ])("holds a close for the stored flush delay only in a test build ($build)", async ({ build, heldFor }) => {
    vi.stubEnv("VITE_QJ_TEST_HOOKS", build);
    localStorage.setItem(flushDelayTestKey, "3000");
    shell = installFakeBridge({ ops: { "event.listen": null, "event.unlisten": null, "window.destroy": null } });
    installCloseGuard();
    const flush = vi.fn(async () => {});
    registerFlush(flush);
    shell.fire("close-requested");
    await flushMicrotasks();
    if (heldFor > 0) {
      await act(() => vi.advanceTimersByTimeAsync(heldFor - 1));
      expect(flush).not.toHaveBeenCalled();
      expect(shell.operations("window.destroy")).toHaveLength(0);
      await act(() => vi.advanceTimersByTimeAsync(1));
    }
    expect(flush).toHaveBeenCalledTimes(1);
    expect(shell.operations("window.destroy")).toHaveLength(1);
    expect("__qjComposer" in window).toBe(build === "1");
  });

  it("runs the lock loop faster by the stored scale in a test build", async () => {
    vi.stubEnv("VITE_QJ_TEST_HOOKS", "1");
    localStorage.setItem(composerScaleTestKey, "30");
    expect(composerTiming(lockRecheckInterval)).toBe(1_000);
    vi.stubEnv("VITE_QJ_TEST_HOOKS", "0");
    expect(composerTiming(lockRecheckInterval)).toBe(lockRecheckInterval);
  });
});
