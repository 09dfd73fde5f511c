import { act, cleanup, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../bridge/testing";
import { measureServiceClock, resetServiceClock } from "../../shell";
import { TimerElapsed } from "./TimerControl";

let shell: FakeBridge | null = null;
afterEach(() => {
  cleanup();
  shell?.uninstall();
  shell = null;
  resetServiceClock();
});

const hour = 3_600_000;

describe("the running timer", () => {
  // A timer running for 36 minutes on the service, whatever this computer's clock says.
  it.each([
    ["2 h ahead", 2 * hour],
    ["2 h behind", -2 * hour],
    ["7 h ahead", 7 * hour],
  ])("shows a running timer's real time with this computer's clock %s", async (_, ahead) => {
    const service = () => Date.now() - ahead;
    shell = installFakeBridge({ commands: { api_meta: () => ({ minDesktopVersion: null, serviceDate: new Date(service()).toUTCString() }) } });
    await act(() => measureServiceClock());
    const startedAt = new Date(service() - 36 * 60_000).toISOString();
    render(<TimerElapsed timer={{ entryId: "te-1", matterId: "m", narrative: "Call", startedAt }} />);
    expect(screen.getByText(/^\d+:\d\d$/).textContent).toMatch(/^3[56]:\d\d$/);
  });
});
