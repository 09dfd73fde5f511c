import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, rejectWith, type FakeBridge } from "../../bridge/testing";
import { applyIngestion, createMatter, readCaption, streamReading, uploadPleading } from "./calls";

let shell: FakeBridge;
beforeEach(() => {
  shell = installFakeBridge();
  vi.spyOn(Date, "now").mockReturnValue(1700);
});
afterEach(() => {
  vi.restoreAllMocks();
  shell.uninstall();
});

describe("paths and bodies", () => {
  it("encode the ids, create then announce, and apply the picks", async () => {
    shell.answer("api_multipart", {
      fields: { name: "A v. B", court: "", caseNumber: "", judge: "", plaintiffs: "A", defendants: "B", juryDemand: true },
      kind: "complaint",
      title: null,
      scanned: false,
      paragraphs: 3,
      counts: 1,
    });
    shell.answer("api_request", ({ path }) => (String(path).endsWith("/matters") ? { id: "m/1", name: "A v. B" } : null));
    const caption = await readCaption("f/1", "/tmp/c.pdf");
    expect(caption.fields.juryDemand).toBe(true);
    expect(shell.invocations("api_multipart")).toEqual([{ path: "/api/v1/firms/f%2F1/caption", file: "/tmp/c.pdf", field: "file" }]);

    const body = { from: "pleading", name: "A v. B", plaintiffs: "A", defendants: "B", side: "PLAINTIFF" } as const;
    expect((await createMatter({ id: "f/1" }, body)).id).toBe("m/1");
    await applyIngestion("m/1", "i 1", { caseDetails: true, pleading: true, referenced: false, parties: ["A"], counts: [1], people: [], facts: [0], dates: [] });
    expect(shell.invocations("api_request")).toEqual([
      { method: "POST", path: "/api/v1/firms/f%2F1/matters", body },
      { method: "POST", path: "/api/v1/matters/m%2F1/ingestions/i%201/apply", body: { picks: expect.objectContaining({ parties: ["A"], facts: [0] }) } },
    ]);
    expect(shell.calls.filter((call) => call.kind === "emit").map((call) => call.name)).toEqual(["matters-changed"]);
  });
});

describe("uploadPleading", () => {
  it.each([
    ["a new file", { id: "e1", code: "EX-1", title: "c.pdf" }, { id: "e1", code: "EX-1" }],
    ["a file already in the case", { code: "EX-4", duplicateOf: "e4" }, { id: "e4", code: "EX-4" }],
  ])("answers the evidence for %s", async (_name, reply, expected) => {
    shell.answer("api_upload", reply);
    expect(await uploadPleading("m1", "/tmp/c.pdf", () => {})).toEqual(expected);
  });

  it.each([
    ["a copy this user may not see", { code: null, duplicateOf: null }, { code: "duplicate", message: expect.stringContaining("already in the case") }],
    ["a reply without an id", {}, { status: 0, code: "bad_response", message: "The pleading was saved but not named." }],
  ])("fails for %s and stops listening", async (_name, reply, failure) => {
    shell.answer("api_upload", reply);
    await expect(uploadPleading("m1", "/tmp/c.pdf", () => {})).rejects.toMatchObject(failure);
    expect(shell.listenerCount("upload")).toBe(0);
  });

  it("reports its own progress only, and shares the id counter with the readings", async () => {
    const progress: number[][] = [];
    let release: (value: unknown) => void = () => {};
    shell.answer("api_upload", () => new Promise((resolve) => (release = resolve)));
    const first = uploadPleading("m1", "/tmp/a.pdf", (sent, total) => progress.push([sent, total]));
    const [{ id }] = shell.invocations("api_upload");
    shell.fire("upload", { id: "someone-else", stage: "sending", sent: 9, total: 9 });
    shell.fire("upload", { id, stage: "sending", sent: 4, total: 10 });
    release({ id: "e1", code: "EX-1" });
    await first;
    shell.answer("api_upload", rejectWith({ status: 0, code: "network", message: "Dropped." }));
    await expect(uploadPleading("m1", "/tmp/b.pdf", () => {})).rejects.toMatchObject({ code: "network" });
    shell.answer("api_stream", rejectWith({ status: 0, code: "network", message: "Dropped." }));
    await streamReading("m1", "e1", "apply", () => {});

    expect(progress).toEqual([[4, 10]]);
    const ids = [...shell.invocations("api_upload"), ...shell.invocations("api_stream")].map((args) => args.id);
    const base = ids[0] as string;
    const n = Number(base.split("-")[2]);
    expect(ids).toEqual([`nc-1700-${n}`, `nc-1700-${n + 1}`, `read-1700-${n + 2}`]);
    expect(shell.listenerCount("upload")).toBe(0);
  });
});

describe("streamReading", () => {
  type Script = (id: string) => void;
  const run = async (mode: "apply" | "review", answer: unknown, script: Script) => {
    const events: [string, unknown][] = [];
    let release: (value: unknown) => void = () => {};
    shell.answer("api_stream", () => new Promise((resolve) => (release = resolve)));
    const done = streamReading("m 1", "e/1", mode, (event, data) => events.push([event, data]));
    const [args] = shell.invocations("api_stream");
    script(args.id as string);
    release(answer);
    await done;
    expect(shell.listenerCount("stream")).toBe(0);
    return { events, args };
  };

  it("passes its own events on until the end, on the review path in review mode", async () => {
    const { events, args } = await run("review", null, (id) => {
      shell.fire("stream", { id, event: "part", data: { type: "party", name: "A", role: "PLAINTIFF" } });
      shell.fire("stream", { id: "other", event: "part", data: { type: "party", name: "Z", role: "PLAINTIFF" } });
      shell.fire("stream", { id, event: "done", data: { ingestionId: "i1" } });
      shell.fire("stream", { id, event: "end", data: null });
    });
    expect(args).toEqual({ id: expect.stringMatching(/^read-1700-\d+$/), path: "/api/v1/matters/m%201/evidence/e%2F1/read?mode=review", body: {} });
    expect(events).toEqual([
      ["part", { type: "party", name: "A", role: "PLAINTIFF" }],
      ["done", { ingestionId: "i1" }],
    ]);
  });

  it.each([
    ["an error event, then the rejection", true, { status: 500, code: "server", message: "Server broke." }, "Server broke."],
    ["a rejection with its message", false, { status: 0, code: "network", message: "Dropped." }, "Dropped."],
    ["a rejection without a message", false, "", "The reading could not start."],
  ])("reports %s as one error", async (_name, inBand, failure, sentence) => {
    const events: [string, unknown][] = [];
    shell.answer("api_stream", (args: Record<string, unknown>) => {
      if (inBand) shell.fire("stream", { id: args.id, event: "error", data: { error: sentence } });
      throw failure;
    });
    await streamReading("m1", "e1", "apply", (event, data) => events.push([event, data]));
    expect(events).toEqual([["error", { error: sentence }]]);
    expect(shell.invocations("api_stream")[0].path).toBe("/api/v1/matters/m1/evidence/e1/read");
    expect(shell.listenerCount("stream")).toBe(0);
  });

  it("finishes when the command answers without an end", async () => {
    vi.useFakeTimers();
    try {
      shell.answer("api_stream", null);
      let over = false;
      void streamReading("m1", "e1", "apply", () => {}).then(() => (over = true));
      await vi.advanceTimersByTimeAsync(1500);
      expect(over).toBe(true);
    } finally {
      vi.useRealTimers();
    }
  });
});

