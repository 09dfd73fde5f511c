import { act, cleanup, render } from "@testing-library/react";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { ActivityPing, idleAfterMs, pingEveryMs } from "./ping";
import { timeService, type Request } from "./testing";

let requests: Request[];
let uninstall: () => void;
let focused = true;
let visibility: DocumentVisibilityState = "visible";

beforeEach(() => {
  vi.useFakeTimers();
  const service = timeService({ "POST /time/ping": null });
  requests = service.requests;
  uninstall = service.shell.uninstall;
  focused = true;
  visibility = "visible";
  vi.spyOn(document, "hasFocus").mockImplementation(() => focused);
  vi.spyOn(document, "visibilityState", "get").mockImplementation(() => visibility);
});

afterEach(() => {
  cleanup();
  vi.useRealTimers();
  vi.restoreAllMocks();
  uninstall();
});

const pings = () => requests.filter((request) => request.path.endsWith("/time/ping")).length;

describe("the activity ping", () => {
  it("pings at once and every two minutes with the screen cut to 120 characters and the zone", async () => {
    render(<ActivityPing matterId="m-harrow" title={"Evidence ".repeat(20)} />);
    expect(pings()).toBe(1);
    const body = requests[0].body as { screen: string; zone?: string };
    expect(body.screen).toHaveLength(120);
    expect(typeof body.zone).toBe("string");
    await act(() => vi.advanceTimersByTimeAsync(pingEveryMs));
    expect(pings()).toBe(2);
  });

  it("stops on blur, on a hidden page and after five minutes idle, and resumes on input", async () => {
    render(<ActivityPing matterId="m-harrow" title="Time" />);
    focused = false;
    await act(() => vi.advanceTimersByTimeAsync(pingEveryMs));
    expect(pings()).toBe(1);
    focused = true;
    visibility = "hidden";
    await act(() => vi.advanceTimersByTimeAsync(pingEveryMs));
    expect(pings()).toBe(1);
    visibility = "visible";
    // Six minutes have passed since the start without input.
    await act(() => vi.advanceTimersByTimeAsync(idleAfterMs));
    const idleCount = pings();
    await act(() => vi.advanceTimersByTimeAsync(pingEveryMs));
    expect(pings()).toBe(idleCount);
    window.dispatchEvent(new Event("keydown"));
    await act(() => vi.advanceTimersByTimeAsync(pingEveryMs));
    expect(pings()).toBe(idleCount + 1);
  });

  it("sends nothing without a screen title", async () => {
    render(<ActivityPing matterId="m-harrow" title={null} />);
    await act(() => vi.advanceTimersByTimeAsync(pingEveryMs));
    expect(pings()).toBe(0);
  });
});
