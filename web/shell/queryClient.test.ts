import { QueryObserver } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { apiGet, connection, isLostReply, noteServiceOutcome } from "../bridge";
import { installFakeBridge, type FakeBridge } from "../bridge/testing";
import { createQueryClient, followConnection, offlineProbeMs, readAgainFailedForNetwork } from "./queryClient";

let shell: FakeBridge;
beforeEach(() => {
  shell = installFakeBridge();
});
afterEach(() => {
  vi.useRealTimers();
  shell.uninstall();
});

const cut = { status: 0, code: "network", message: "Can't reach Quorva Jyx: request or response body error for url (x)" };

describe("the connection", () => {
  it.each([
    ["a network failure", cut, "offline"],
    ["a refusal of the service", { status: 409, code: "conflict", message: "No." }, "online"],
    ["a gateway's failure", { status: 503, code: "http", message: "The server answered 503." }, "offline"],
    ["a refusal the shell made without asking", { status: 0, code: "bad_path", message: "No." }, "offline"],
  ])("after %s stays or turns as the service was reached", async (_name, failure, after) => {
    shell.answer("api_request", ({ path }) => (path === "/api/v1/first" ? Promise.reject(cut) : Promise.reject(failure)));
    await apiGet("/api/v1/first").catch(() => undefined);
    expect(connection()).toBe("offline");
    await apiGet("/api/v1/second").catch(() => undefined);
    expect(connection()).toBe(after);
    shell.answer("api_request", () => ({ ok: true }));
    await apiGet("/api/v1/third");
    expect(connection()).toBe("online");
  });

  it.each([
    [cut, true],
    [{ status: 502, code: "http", message: "" }, true],
    [{ status: 504, code: "http", message: "" }, true],
    [{ status: 500, code: "http", message: "" }, false],
    [{ status: 409, code: "conflict", message: "" }, false],
    ["a text", false],
  ])("counts %j as a reply that may have been lost: %s", (failure, lost) => {
    expect(isLostReply(failure)).toBe(lost);
  });
});

describe("reads that failed for the network", () => {
  function watched(client: ReturnType<typeof createQueryClient>, key: string, read: () => Promise<unknown>) {
    const observer = new QueryObserver(client, { queryKey: [key], queryFn: read, retry: false });
    const stop = observer.subscribe(() => undefined);
    return { observer, stop };
  }

  it("are read again when shown again, alone, and with everything else once a request succeeds", async () => {
    const client = createQueryClient();
    const stopFollowing = followConnection(client, () => Promise.resolve());
    let reachable = false;
    const facts = vi.fn(() => (reachable ? Promise.resolve(["fact"]) : Promise.reject(cut)));
    const refused = vi.fn(() => Promise.reject({ status: 403, code: "forbidden", message: "No." }));
    const a = watched(client, "facts", facts);
    const b = watched(client, "refused", refused);
    await vi.waitFor(() => expect(client.getQueryState(["facts"])?.status).toBe("error"));
    await vi.waitFor(() => expect(client.getQueryState(["refused"])?.status).toBe("error"));
    noteServiceOutcome(cut);

    // Shown again while still offline: read again, and failed again.
    await readAgainFailedForNetwork(client);
    expect(facts).toHaveBeenCalledTimes(2);
    expect(refused).toHaveBeenCalledTimes(1);

    reachable = true;
    noteServiceOutcome();
    await vi.waitFor(() => expect(client.getQueryData(["facts"])).toEqual(["fact"]));
    // Back from the outage, what was read before it is read again too.
    await vi.waitFor(() => expect(refused).toHaveBeenCalledTimes(2));
    expect(facts).toHaveBeenCalledTimes(3);
    a.stop();
    b.stop();
    stopFollowing();
  });

  it("an offline window asks the service every few seconds until it answers", async () => {
    vi.useFakeTimers();
    const client = createQueryClient();
    let answers = false;
    const probe = vi.fn(() => {
      if (!answers) return Promise.reject(cut).catch((failure) => { noteServiceOutcome(failure); throw failure; });
      noteServiceOutcome();
      return Promise.resolve({});
    });
    const stop = followConnection(client, probe);
    await vi.advanceTimersByTimeAsync(3 * offlineProbeMs);
    expect(probe).not.toHaveBeenCalled();
    noteServiceOutcome(cut);
    await vi.advanceTimersByTimeAsync(2 * offlineProbeMs);
    expect(probe).toHaveBeenCalledTimes(2);
    answers = true;
    await vi.advanceTimersByTimeAsync(offlineProbeMs);
    expect(connection()).toBe("online");
    await vi.advanceTimersByTimeAsync(3 * offlineProbeMs);
    expect(probe).toHaveBeenCalledTimes(3);
    stop();
  });
});
