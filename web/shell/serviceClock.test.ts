import { afterEach, describe, expect, it } from "vitest";
import { noteServiceDate, resetServiceClock, serviceNow } from "./serviceClock";

afterEach(resetServiceClock);

const hour = 3_600_000;

describe("the service's clock", () => {
  it("narrows the offset with every reply, and starts again when this computer's clock is set", () => {
    // The service stands 2 h behind; its Date header cuts its time to the second.
    noteServiceDate("Tue, 03 Mar 2026 10:00:00 GMT", Date.parse("2026-03-03T12:00:00.100Z"), Date.parse("2026-03-03T12:00:00.300Z"));
    expect(serviceNow(Date.parse("2026-03-03T12:00:00.300Z")) - Date.parse("2026-03-03T10:00:00.300Z")).toBeLessThanOrEqual(500);
    // Replies on either side of the service's second ticking over pin the offset to [-2 h - 10 ms, -2 h + 20 ms].
    noteServiceDate("Tue, 03 Mar 2026 10:00:00 GMT", Date.parse("2026-03-03T12:00:00.980Z"), Date.parse("2026-03-03T12:00:00.990Z"));
    noteServiceDate("Tue, 03 Mar 2026 10:00:01 GMT", Date.parse("2026-03-03T12:00:00.995Z"), Date.parse("2026-03-03T12:00:01.010Z"));
    expect(Math.abs(serviceNow(0) + 2 * hour)).toBeLessThanOrEqual(20);
    noteServiceDate("Tue, 03 Mar 2026 10:05:00 GMT", Date.parse("2026-03-03T10:05:00.000Z"), Date.parse("2026-03-03T10:05:00.200Z"));
    expect(Math.abs(serviceNow(0))).toBeLessThanOrEqual(500);
  });
});
