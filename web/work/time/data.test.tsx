import { afterEach, describe, expect, it } from "vitest";
import type { FakeBridge } from "../../bridge/testing";
import { expensesQuery, timeEntriesQuery } from "./data";
import { timeService, wireEntry, type Request } from "./testing";

let shell: FakeBridge | null = null;

afterEach(() => {
  shell?.uninstall();
  shell = null;
});

describe("ranged reads", () => {
  it("reads every 31-day window at once and sorts by the moment of the start", async () => {
    const service = timeService({
      "GET /time/entries": (request: Request) =>
        request.path.includes("from=2026-01-01")
          ? { items: [wireEntry({ id: "late", startedAt: "2026-01-05T09:00:00-05:00" }), wireEntry({ id: null, startedAt: "2026-01-05T12:30:00Z", source: "AUTOMATIC" })], total: 2 }
          : { items: [wireEntry({ id: "early", startedAt: "2026-01-05T13:00:00+02:00" })], total: 1 },
    });
    shell = service.shell;
    const result = await timeEntriesQuery("m-harrow", "2026-01-01", "2026-03-03").queryFn();
    expect(service.requests.map((request) => request.path.split("?")[1])).toEqual(["from=2026-01-01&to=2026-01-31", "from=2026-02-01&to=2026-03-03"]);
    expect(result.items.map((entry) => entry.id)).toEqual(["early", "captured:u1:2026-01-05T12:30:00Z", "late"]);
    expect(result.items[1].unsaved).toBe(true);
    expect(result.total).toBe(3);
  });

  it("keeps window order for windows already in order, ties included", async () => {
    const service = timeService({
      "GET /time/entries": (request: Request) =>
        request.path.includes("from=2026-01-01")
          ? { items: [wireEntry({ id: "b", startedAt: "2026-01-31T10:00:00Z" }), wireEntry({ id: "a", startedAt: "2026-01-31T09:00:00Z" })], total: 2 }
          : { items: [wireEntry({ id: "c", startedAt: "2026-01-31T10:00:00Z" }), wireEntry({ id: "d", startedAt: "2026-02-01T08:00:00Z" })], total: 2 },
    });
    shell = service.shell;
    const result = await timeEntriesQuery("m-harrow", "2026-01-01", "2026-03-03").queryFn();
    expect(result.items.map((entry) => entry.id)).toEqual(["a", "b", "c", "d"]);
  });

  it("fails whole when one window fails", async () => {
    const service = timeService({
      "GET /time/expenses": (request: Request) => {
        if (request.path.includes("from=2025-01-01")) throw { status: 500, code: "http", message: "The server answered 500." };
        return { items: [], total: 0 };
      },
    });
    shell = service.shell;
    await expect(expensesQuery("m-harrow", "2024-01-01", "2025-12-31").queryFn()).rejects.toMatchObject({ status: 500 });
    expect(service.requests).toHaveLength(2);
  });
});
