import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { useNow, useTickingWords, type Followed } from "./useNow";
import { recordWakes } from "../testing/clock";

const seconds = (since: number, now: number) => `${Math.round((now - since) / 1000)} s`;

function Elapsed() {
  return <span data-testid="elapsed">{useNow(true, 1_000)}</span>;
}

/** A start time the test moves, as a read's answer moves the matter's. */
function startedAt(at: number): Followed<number> & { move: (to: number) => void } {
  const listeners = new Set<() => void>();
  return {
    read: () => at,
    follow: (changed) => {
      listeners.add(changed);
      return () => listeners.delete(changed);
    },
    move: (to) => {
      at = to;
      for (const changed of listeners) changed();
    },
  };
}

let agoRendered = 0;
function Ago({ since, waiting }: { since: Followed<number>; waiting?: () => boolean }) {
  agoRendered += 1;
  return <span data-testid="ago" ref={useTickingWords<HTMLSpanElement>(seconds, since, 5_000, waiting)} />;
}

describe("the window's clock", () => {
  beforeEach(() => vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "Date"] }));
  afterEach(() => {
    cleanup();
    vi.useRealTimers();
  });

  it("ticks every follower in one task, each at its own period, and stops with the last", () => {
    const since = startedAt(Date.now());
    render(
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
    act(() => since.move(Date.now()));
    expect(screen.getByTestId("ago")).toHaveTextContent("0 s");
    act(() => vi.advanceTimersByTime(4_000));
    expect(screen.getByTestId("ago")).toHaveTextContent("0 s");
    act(() => vi.advanceTimersByTime(1_000));
    expect(screen.getByTestId("ago")).toHaveTextContent("5 s");

    cleanup();
    expect(vi.getTimerCount()).toBe(0);
  });

  it("wakes only at the seconds a follower is due, and keeps one grid when a faster follower joins", () => {
    const started = Date.now();
    const since = startedAt(started);
    const { woken, stop } = recordWakes(started);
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
    expect(Number(screen.getByTestId("elapsed").textContent) - started).toBe(15_000);

    // It goes again: back to every five seconds.
    rerender(<Bar timer={false} />);
    woken.length = 0;
    act(() => vi.advanceTimersByTime(10_000));
    expect(woken).toEqual([20_000, 25_000]);
    stop();
  });

  it("lets a tick wait for an answer on its way, but never two ticks in a row", () => {
    let reading = false;
    const waiting = () => reading;
    const since = startedAt(Date.now());
    render(<Ago since={since} waiting={waiting} />);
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
    act(() => since.move(Date.now()));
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

  it("writes the words into the page without a render, and only when they change", () => {
    const since = startedAt(Date.now());
    agoRendered = 0;
    const minuteWords = (from: number, now: number) => `${Math.floor((now - from) / 60_000)} min`;
    function Minutes() {
      agoRendered += 1;
      return <span data-testid="ago" ref={useTickingWords<HTMLSpanElement>(minuteWords, since, 5_000)} />;
    }
    render(<Minutes />);
    const text = screen.getByTestId("ago").firstChild as Text;
    expect(text.data).toBe("0 min");
    const observer = new MutationObserver(() => {});
    observer.observe(text, { characterData: true, characterDataOldValue: true });

    act(() => vi.advanceTimersByTime(125_000));
    act(() => since.move(Date.now() - 60_000));
    act(() => vi.advanceTimersByTime(5_000));
    const replaced = observer.takeRecords().map((record) => record.oldValue);
    observer.disconnect();
    // Twenty-six ticks and a new start wrote the words three times, into the same text, and rendered nothing.
    expect(replaced).toEqual(["0 min", "1 min", "2 min"]);
    expect(text.data).toBe("1 min");
    expect(screen.getByTestId("ago").firstChild).toBe(text);
    expect(agoRendered).toBe(1);
  });
});
