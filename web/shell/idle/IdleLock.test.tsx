import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, rejectWith, type FakeBridge } from "../../bridge/testing";
import { IdleLock } from "./IdleLock";
import { currentIdleTimings, idleTestScaleKey, idleTimings, idleVerdict, idleWarningText, readSharedActivity, scaledIdleTimings } from "./idleModel";

const minute = 60_000;
let shell: FakeBridge;

beforeEach(() => {
  vi.useFakeTimers({ now: 1_700_000_000_000 });
  localStorage.setItem("tb.backend", "live");
  shell = installFakeBridge({ commands: { lock_idle: null } });
});
afterEach(() => {
  cleanup();
  shell.uninstall();
  localStorage.clear();
  vi.useRealTimers();
  vi.unstubAllEnvs();
  vi.restoreAllMocks();
});

const advance = (ms: number) => act(() => vi.advanceTimersByTime(ms));
const warning = () => screen.queryByRole("status");

describe("the idle rule", () => {
  it.each([
    [13 * minute, false, false],
    [14 * minute, true, false],
    [15 * minute - 1, true, false],
    [15 * minute, false, true],
  ])("after %i ms without input: warning %s, lock %s", (idle, warns, locks) => {
    expect(idleVerdict(idle, 0, 0)).toEqual({ warning: warns, lock: locks });
  });

  it("counts from the later of the window's input and the shared time", () => {
    expect(idleVerdict(20 * minute, 0, 10 * minute).lock).toBe(false);
    expect(idleVerdict(20 * minute, 10 * minute, 0).lock).toBe(false);
  });

  it.each([
    ["1234", 1234],
    ["abc", 0],
    [null, 0],
    ["1e400", 0],
  ])("reads the shared time %j as %i", (text, value) => {
    expect(readSharedActivity(text)).toBe(value);
  });

  it("runs faster only in a test build that asks for it", () => {
    localStorage.setItem(idleTestScaleKey, "100");
    expect(currentIdleTimings()).toBe(idleTimings);
    vi.stubEnv("VITE_QJ_TEST_HOOKS", "1");
    expect(currentIdleTimings()).toEqual({ limitMs: 9_000, warningMs: 600, checkMs: 50, writeMs: 50 });
    expect(scaledIdleTimings(Number.NaN)).toBe(idleTimings);
  });
});

describe("IdleLock", () => {
  it("records opening the window as activity", () => {
    render(<IdleLock />);
    expect(localStorage.getItem("quorva.lastActivity")).toBe(String(Date.now()));
  });

  it("warns from 14 minutes on and a key press hides the warning at the next check", () => {
    render(<IdleLock />);
    advance(14 * minute - 5_000);
    expect(warning()).toBeNull();
    advance(5_000);
    expect(warning()).toHaveTextContent(idleWarningText);
    act(() => void window.dispatchEvent(new KeyboardEvent("keydown", { key: "a" })));
    expect(warning()).not.toBeNull();
    advance(5_000);
    expect(warning()).toBeNull();
    expect(shell.invocations("lock_idle")).toHaveLength(0);
  });

  it("asks the shell to lock once at 15 minutes", () => {
    render(<IdleLock />);
    advance(15 * minute);
    expect(shell.invocations("lock_idle")).toEqual([{}]);
    advance(5 * minute);
    expect(shell.invocations("lock_idle")).toHaveLength(1);
  });

  it("asks again at the next check when the shell refused", async () => {
    shell.answer("lock_idle", rejectWith("refused"));
    render(<IdleLock />);
    advance(15 * minute);
    await act(async () => {});
    expect(shell.invocations("lock_idle")).toHaveLength(1);
    shell.answer("lock_idle", null);
    advance(5_000);
    expect(shell.invocations("lock_idle")).toHaveLength(2);
  });

  it("neither warns nor locks while nobody is signed in", () => {
    localStorage.removeItem("tb.backend");
    render(<IdleLock />);
    advance(14 * minute);
    expect(warning()).toBeNull();
    advance(30 * minute);
    expect(shell.invocations("lock_idle")).toHaveLength(0);
  });

  it("does not lock while another window keeps the shared time moving", () => {
    render(<IdleLock />);
    for (let step = 0; step < 40; step++) {
      advance(minute);
      localStorage.setItem("quorva.lastActivity", String(Date.now()));
    }
    expect(shell.invocations("lock_idle")).toHaveLength(0);
    expect(warning()).toBeNull();
  });

  it("with an unreadable shared time counts only the window's own input", () => {
    render(<IdleLock />);
    localStorage.setItem("quorva.lastActivity", "abc");
    advance(10 * minute);
    act(() => void window.dispatchEvent(new Event("pointerdown")));
    localStorage.setItem("quorva.lastActivity", "abc");
    advance(14 * minute);
    expect(shell.invocations("lock_idle")).toHaveLength(0);
    advance(minute);
    expect(shell.invocations("lock_idle")).toHaveLength(1);
  });

  it("writes the shared time at most every 5 seconds however much the pointer moves", () => {
    const start = Date.now();
    render(<IdleLock />);
    const seen = new Set<string | null>();
    for (let step = 0; step < 100; step++) {
      advance(100);
      window.dispatchEvent(new Event("pointermove"));
      seen.add(localStorage.getItem("quorva.lastActivity"));
    }
    // Ten seconds of movement: the value written at mount, then one write after 5.1 s.
    expect([...seen]).toEqual([String(start), String(start + 5_100)]);
  });

  it("stops listening and checking when it unmounts", () => {
    const { unmount } = render(<IdleLock />);
    unmount();
    advance(30 * minute);
    expect(shell.invocations("lock_idle")).toHaveLength(0);
  });
});
