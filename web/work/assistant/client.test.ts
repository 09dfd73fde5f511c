import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, rejectWith, type FakeBridge } from "../../bridge/testing";
import { askAssistant, assistantFocus, pollAgentJob, runAgent } from "./client";

let shell: FakeBridge;
afterEach(() => shell?.uninstall());

/** Starts a question and hands back its stream id and a way to send its events. */
async function ask(options: { local?: { evidenceId: string; sha256: string; text: string }[]; invoke?: unknown } = {}) {
  shell = installFakeBridge({ commands: { api_stream: options.invoke ?? null } });
  const progress = vi.fn();
  const result = askAssistant("m 1", "Who signed?", { label: "Count I", countId: "c1" }, "conv-1", progress, options.local);
  const outcome = result.then(
    (value) => ({ resolved: value }),
    (reason) => ({ rejected: reason }),
  );
  await Promise.resolve();
  const [call] = shell.invocations("api_stream");
  const send = (event: string, data: unknown = null, id = call.id) => shell.fire("stream", { id, event, data });
  return { call, send, progress, outcome };
}

describe("asking the assistant", () => {
  it("picks the first record the focus names", () => {
    expect(assistantFocus({ personId: "p1", countId: "c1" })).toEqual({ kind: "witness", id: "p1" });
    expect(assistantFocus({ documentId: "d1" })).toEqual({ kind: "composer", id: "d1" });
    expect(assistantFocus({ label: "x" })).toBeNull();
    expect(assistantFocus(null)).toBeNull();
  });

  it("streams its own events only, resolves with the answer and lets go at the end", async () => {
    const { call, send, progress, outcome } = await ask();
    expect(call).toMatchObject({ path: "/api/v1/matters/m%201/assistant", body: { question: "Who signed?", conversationId: "conv-1", focus: { kind: "count", id: "c1" } } });
    expect(call.body).not.toHaveProperty("localContext");
    expect(String(call.id)).toMatch(/^ask-\d+-\d+$/);
    send("status", { stage: "searching" }, "ask-0-other");
    send("status", { stage: "searching" });
    send("draft", { type: "draft", texts: ["Bell"] });
    send("mystery", {});
    send("answer", { segments: [] });
    send("error", { error: "late" });
    expect(shell.listenerCount("stream")).toBe(1);
    send("end");
    expect(await outcome).toEqual({ resolved: { segments: [] } });
    expect(progress.mock.calls).toEqual([[{ stage: "searching" }], [{ type: "draft", texts: ["Bell"] }]]);
    expect(shell.listenerCount("stream")).toBe(0);
  });

  it.each([
    ["an end alone", [["end"]], { message: "The answer was cut off." }],
    ["an error without text", [["error", {}], ["end"]], { message: "The assistant could not answer." }],
    ["an error with text", [["error", { error: "Quota used up." }]], { message: "Quota used up." }],
  ])("rejects on %s", async (_, events, reason) => {
    const { send, outcome } = await ask();
    for (const [event, data] of events as [string, unknown][]) send(event, data);
    expect(await outcome).toEqual({ rejected: reason });
  });

  it("passes the relay's refusal on as it came and stops listening", async () => {
    const refusal = { status: 401, code: "signed_out", message: "Signed out." };
    const { outcome } = await ask({ invoke: rejectWith(refusal) });
    expect(await outcome).toEqual({ rejected: refusal });
    expect(shell.listenerCount("stream")).toBe(0);
  });

  it("sends at most ten local texts, each cut at 200,000 characters, never inside a pair", async () => {
    const entry = (n: number, text = "x") => ({ evidenceId: `e${n}`, sha256: "a".repeat(64), text });
    const long = "é".repeat(199_999) + "😀😀";
    const { call } = await ask({ local: [entry(0, "y".repeat(250_000)), entry(1, long), ...Array.from({ length: 10 }, (_, n) => entry(n + 2))] });
    const sent = (call.body as { localContext: { text: string }[] }).localContext;
    expect(sent).toHaveLength(10);
    expect(sent[0].text).toHaveLength(200_000);
    expect(sent[1].text.endsWith("é😀")).toBe(true);
  });
});

describe("agents", () => {
  it("sends a count's number as it is and reads a job without a number found as 0", async () => {
    shell = installFakeBridge({
      commands: { api_request: ({ path }) => ({ id: "j 1", agent: "ELEMENTS", status: "QUEUED", found: null, path }) },
    });
    const job = await runAgent("m1", "ELEMENTS", "Elements agent on Count III", { countId: "3" });
    expect(job.found).toBe(0);
    await runAgent("m1", "ELEMENTS", "Elements agent on Count III", { countId: "c3", personId: "p1" });
    const [first, second] = shell.invocations("api_request");
    expect(first).toEqual({ method: "POST", path: "/api/v1/matters/m1/agents/run", body: { agent: "ELEMENTS", task: "Elements agent on Count III", countId: "3" } });
    expect(second.body).toEqual({ agent: "ELEMENTS", task: "Elements agent on Count III", countId: "c3", personId: "p1" });
    await pollAgentJob("m1", job);
    expect(shell.invocations("api_request")[2]).toMatchObject({ method: "GET", path: "/api/v1/matters/m1/agents/jobs/j%201" });
  });
});
