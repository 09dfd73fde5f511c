import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useNow, useTickingText } from "./useNow";

const seconds = (since: number, now: number) => `${Math.round((now - since) / 1000)} s`;

function Elapsed() {
  return <span data-testid="elapsed">{useNow(true, 1_000)}</span>;
}

function Ago({ since }: { since: number }) {
  return <span data-testid="ago">{useTickingText(seconds, since, 5_000)}</span>;
}

describe("the window's clock", () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] }));
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it("ticks every follower in one task, each at its own period, and stops with the last", () => {
    const since = Date.now();
    const { rerender } = render(
      <>
        <Elapsed />
        <Ago since={since} />
      </>,
    );
    expect(vi.getTimerCount()).toBe(1);
    const elapsed = () => Number(screen.getByTestId("elapsed").textContent);
    const started = elapsed();

    act(() => vi.advanceTimersByTime(4_000));
    expect(elapsed()).toBe(started + 4_000);
    expect(screen.getByTestId("ago")).toHaveTextContent("0 s");
    // The fifth second changes both texts in the same tick.
    act(() => vi.advanceTimersByTime(1_000));
    expect(elapsed()).toBe(started + 5_000);
    expect(screen.getByTestId("ago")).toHaveTextContent("5 s");

    // A new start counts its five seconds from itself.
    act(() => vi.advanceTimersByTime(2_000));
    rerender(
      <>
        <Elapsed />
        <Ago since={Date.now()} />
      </>,
    );
    expect(screen.getByTestId("ago")).toHaveTextContent("0 s");
    act(() => vi.advanceTimersByTime(4_000));
    expect(screen.getByTestId("ago")).toHaveTextContent("0 s");
    act(() => vi.advanceTimersByTime(1_000));
    expect(screen.getByTestId("ago")).toHaveTextContent("5 s");

    cleanup();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("wakes only at the seconds a follower is due, and keeps one grid when a faster follower joins", () => {
    const since = Date.now();
    const woken: number[] = [];
    const realSetTimeout = globalThis.setTimeout;
    const spy = vi.spyOn(globalThis, "setTimeout").mockImplementation(((work: () => void, ms?: number) =>
      realSetTimeout(() => {
        woken.push(Date.now() - since);
        work();
      }, ms)) as typeof setTimeout);
    const Bar = ({ timer }: { timer: boolean }) => (
      <>
        {timer ? <Elapsed /> : null}
        <Ago since={since} />
      </>
    );
    const { rerender } = render(<Bar timer={false} />);
    act(() => vi.advanceTimersByTime(12_500));
    expect(woken).toEqual([5_000, 10_000]);
    expect(screen.getByTestId("ago")).toHaveTextContent("10 s");

    // The running timer's badge appears: both follow the same seconds again.
    rerender(<Bar timer />);
    woken.length = 0;
    act(() => vi.advanceTimersByTime(3_000));
    expect(woken).toEqual([13_000, 14_000, 15_000]);
    expect(screen.getByTestId("ago")).toHaveTextContent("15 s");
    expect(Number(screen.getByTestId("elapsed").textContent) - since).toBe(15_000);

    // It goes again: back to every five seconds.
    rerender(<Bar timer={false} />);
    woken.length = 0;
    act(() => vi.advanceTimersByTime(10_000));
    expect(woken).toEqual([20_000, 25_000]);
    spy.mockRestore();
  });

  it("lets a tick wait for an answer on its way, but never two ticks in a row", () => {
    let reading = false;
    const waiting = () => reading;
    const Waiting = ({ since }: { since: number }) => <span data-testid="ago">{useTickingText(seconds, since, 5_000, waiting)}</span>;
    const since = Date.now();
    const { rerender } = render(<Waiting since={since} />);
    const ago = () => screen.getByTestId("ago").textContent;

    act(() => vi.advanceTimersByTime(5_000));
    expect(ago()).toBe("5 s");
    // A read goes out just before the tenth second: that tick waits.
    reading = true;
    act(() => vi.advanceTimersByTime(5_000));
    expect(ago()).toBe("5 s");
    // Its answer renews the words at once, counting from itself.
    act(() => vi.advanceTimersByTime(20));
    reading = false;
    rerender(<Waiting since={Date.now()} />);
    expect(ago()).toBe("0 s");

    // An answer that is slow to come holds the words back by one tick only.
    act(() => vi.advanceTimersByTime(5_000));
    expect(ago()).toBe("5 s");
    reading = true;
    act(() => vi.advanceTimersByTime(5_000));
    expect(ago()).toBe("5 s");
    act(() => vi.advanceTimersByTime(5_000));
    expect(ago()).toBe("15 s");
    act(() => vi.advanceTimersByTime(5_000));
    expect(ago()).toBe("15 s");
    act(() => vi.advanceTimersByTime(5_000));
    expect(ago()).toBe("25 s");
  });
});
