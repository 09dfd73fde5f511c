import { act, render, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { isWriteRunning, onceEach, runOnce, useWriteRunning } from "./writeOnce";

function deferred() {
  let resolve: () => void = () => undefined;
  let reject: (reason: unknown) => void = () => undefined;
  const promise = new Promise<void>((yes, no) => {
    resolve = yes;
    reject = no;
  });
  return { promise, resolve, reject };
}

function Flag() {
  return <span>{useWriteRunning("a") ? "running" : "idle"}</span>;
}

describe("runOnce", () => {
  it("ignores a second write of the same key while the first runs, not one of another key, and frees the key when it ends or fails", async () => {
    render(<Flag />);
    const gate = deferred();
    let runs = 0;
    const first = runOnce("a", async () => {
      runs += 1;
      await gate.promise;
      return true;
    });
    expect(await runOnce("a", async () => (runs += 1))).toBe(false);
    expect(await runOnce("b", async () => "other")).toBe("other");
    expect(runs).toBe(1);
    expect(screen.getByText("running")).toBeTruthy();
    await act(async () => gate.resolve());
    expect(await first).toBe(true);
    expect(screen.getByText("idle")).toBeTruthy();

    const failing = deferred();
    const failed = runOnce("a", () => failing.promise);
    failing.reject(new Error("refused"));
    await expect(failed).rejects.toThrow("refused");
    expect(isWriteRunning("a")).toBe(false);
  });

  it("guards every write of an action object under one key, so another of them is ignored while one runs", async () => {
    const gate = deferred();
    const calls: string[] = [];
    const actions = onceEach("area", {
      approve: async (day: string) => {
        calls.push(`approve ${day}`);
        await gate.promise;
        return true;
      },
      mark: async () => {
        calls.push("mark");
        return true;
      },
    });
    const approving = actions.approve("Mon");
    expect(await actions.mark()).toBe(false);
    gate.resolve();
    expect(await approving).toBe(true);
    expect(await actions.mark()).toBe(true);
    expect(calls).toEqual(["approve Mon", "mark"]);
  });
});
