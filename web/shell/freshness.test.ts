import { QueryClient, QueryObserver, type QueryKey } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { apiSend, apiSendUnseen, matterPath } from "../bridge";
import { installFakeBridge, type FakeBridge } from "../bridge/testing";
import { keepQueriesFresh, matterOfPath, readsWrittenRecords } from "./freshness";

describe("matterOfPath", () => {
  it.each([
    ["/api/v1/matters/m1/facts", "m1"],
    ["/api/v1/matters/m%201/facts/f2/evidence", "m 1"],
    ["/api/v1/matters/m1?x=1", "m1"],
    ["/api/v1/matters/m1", "m1"],
    ["/api/v1/matters/", null],
    ["/api/v1/account", null],
    ["/api/v1/firms/f1/matters", null],
  ])("%s is %s", (path, matterId) => {
    expect(matterOfPath(path)).toBe(matterId);
  });
});

describe("which queries a write makes stale", () => {
  it.each<[QueryKey, string | null, boolean]>([
    [["overview", "dashboard", "m1"], "m1", true],
    [["matter", "m1"], "m1", true],
    [["reports", "audit", "m1", { user: "" }], "m1", true],
    [["matters"], "m1", true],
    [["people", "witnesses", "m2"], "m1", false],
    [["me"], "m1", false],
    [["drive-open", "m1", "e1", "/cases/m1"], "m1", false],
    [["settings", "devices"], null, true],
    [["people", "witnesses", "m2"], null, true],
    [["drive-status", "/cases/m1"], null, false],
  ])("%j after a write to %s: %s", (key, matterId, stale) => {
    expect(readsWrittenRecords(key, matterId)).toBe(stale);
  });
});

describe("keepQueriesFresh", () => {
  let shell: FakeBridge;
  let client: QueryClient;
  let stop: () => void;
  const reads = new Map<string, number>();
  const observers: (() => void)[] = [];

  // A query shown by a view, counting its reads.
  function shown(key: QueryKey, read: () => Promise<unknown> = async () => "data") {
    const name = JSON.stringify(key);
    const observer = new QueryObserver(client, {
      queryKey: key,
      queryFn: () => {
        reads.set(name, (reads.get(name) ?? 0) + 1);
        return read();
      },
      staleTime: 60_000,
    });
    observers.push(observer.subscribe(() => {}));
    return () => reads.get(name) ?? 0;
  }

  async function settled() {
    await new Promise((resolve) => setTimeout(resolve, 5));
    await expect.poll(() => client.isFetching()).toBe(0);
  }

  beforeEach(() => {
    shell = installFakeBridge();
    shell.answer("api_request", () => ({ id: "f9" }));
    client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
    reads.clear();
    stop = keepQueriesFresh(client, "page-a");
  });
  afterEach(() => {
    stop();
    for (const unsubscribe of observers.splice(0)) unsubscribe();
    client.clear();
    shell.uninstall();
  });

  it("reads again every shown query of the written matter, here and through the other windows", async () => {
    const overview = shown(["overview", "dashboard", "m1"]);
    const badges = shown(["matter", "m1"]);
    const other = shown(["people", "witnesses", "m2"]);
    await settled();

    await apiSend("POST", matterPath("m1", "/facts"), { text: "A fact" });
    await apiSend("PATCH", matterPath("m1", "/damages/d1"), { amount: "1" });
    await settled();

    expect([overview(), badges(), other()]).toEqual([2, 2, 1]);
    // Two writes of one turn are told once.
    const told = shell.calls.filter((call) => call.kind === "emit" && call.name === "matters-changed");
    expect(told.map((call) => call.args.payload)).toEqual([{ matterId: "m1", from: "page-a" }]);
  });

  it("reads again when another window wrote, but not for its own news or a new case", async () => {
    const overview = shown(["overview", "dashboard", "m1"]);
    await settled();

    shell.fire("matters-changed", { matterId: "m1", from: "page-a" });
    shell.fire("matters-changed", null);
    await settled();
    expect(overview()).toBe(1);

    shell.fire("matters-changed", { matterId: "m1", from: "page-b" });
    await settled();
    expect(overview()).toBe(2);
  });

  it("leaves everything as it is after a read, a failed write or a request no view shows", async () => {
    const overview = shown(["overview", "dashboard", "m1"]);
    await settled();

    shell.answer("api_request", ({ method }) => {
      if (method === "DELETE") throw { status: 409, code: "conflict", message: "Changed meanwhile." };
      return [];
    });
    await apiSend("GET", matterPath("m1", "/facts"));
    await apiSend("DELETE", matterPath("m1", "/facts/f1")).catch(() => {});
    await apiSendUnseen("POST", matterPath("m1", "/composer/documents/d1/evidence"), { text: "x" });
    await settled();

    expect(overview()).toBe(1);
    expect(shell.calls.some((call) => call.kind === "emit")).toBe(false);
  });

  it("does not set off again a query that writes while it reads", async () => {
    const search = shown(["composer", "m1", "panels", "evidence"], () => apiSend("POST", matterPath("m1", "/search"), {}));
    await settled();
    await settled();
    expect(search()).toBe(1);
  });
});
