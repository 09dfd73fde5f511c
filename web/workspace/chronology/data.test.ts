import { QueryClient } from "@tanstack/react-query";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  fieldChanges,
  factLabel,
  graphNodeView,
  parseCodeList,
  pickDefined,
  timelineEntryView,
  transactionView,
  trimAmount,
  truncateLabel,
  watchForGraphRefresh,
  withChronologyConflictMessage,
} from "./data";

describe("records", () => {
  it.each([
    ["F-004", "Fact 4"],
    ["F-004 Ordered 4,800 bearings", "Fact 4"],
    ["F-12", "Fact 12"],
    ["Fact without number", "Fact without number"],
    ["F-000", "Fact 0"],
  ])("fact %s is labelled %s", (label, shown) => {
    expect(factLabel(label)).toBe(shown);
  });

  it.each([
    ["1500.12300", "1500.123"],
    ["1500.00000000", "1500.00"],
    ["1500.5", "1500.5"],
    ["1500", "1500"],
    ["1500.10", "1500.10"],
    [null, null],
  ])("amount %s is shown as %s", (amount, shown) => {
    expect(trimAmount(amount)).toBe(shown);
  });

  it("makes a timeline entry of an event", () => {
    const entry = timelineEntryView({
      id: "tl1",
      occurredAt: "2024-03-03T22:30:00Z",
      endAt: null,
      precision: "EXACT",
      displayDate: "3 Mar 2024",
      title: "Wire",
      aiGenerated: false,
      confirmed: true,
      counts: [{ id: "c3", number: 3 }],
      facts: [{ id: "f", label: "F-007 Shipped late" }],
      dateConflicts: [{ displayDate: "Apr 2024", sources: [{ kind: "FACT", id: "f", label: "F-009" }, { kind: "EVIDENCE", id: "e", label: "HFS-0002" }] }],
      people: [],
      evidence: [{ id: "e", label: "HFS-0002" }],
      transactions: [],
    });
    expect(entry).toMatchObject({
      occurredAt: "2024-03-03",
      counts: [{ id: "3", number: 3 }],
      facts: [{ id: "f", label: "Fact 7" }],
      dateConflicts: [{ displayDate: "Apr 2024", sources: [{ label: "Fact 9" }, { label: "HFS-0002" }] }],
      category: null,
      disputed: null,
      disputeNote: null,
      description: null,
    });
  });

  it("reads junk without throwing", () => {
    expect(timelineEntryView(null).title).toBe("");
    expect(transactionView({ amount: 12 }).amount).toBeNull();
    expect(graphNodeView("junk")).toMatchObject({ id: "", kind: "" });
  });

  it.each([
    [{ id: "n", kind: "COUNT", label: "Count 3", ref: { kind: "count", id: "3" } }, "COUNT", "Count III"],
    [{ id: "n", kind: "COUNT", label: "Count 12", ref: { kind: "count", id: "12" } }, "COUNT", "Count 12"],
    [{ id: "n", kind: "COUNT", label: "Fraud", ref: { kind: "count", id: "c-3" } }, "COUNT", "Fraud"],
    [{ id: "n", kind: "FACT", label: "F-015", ref: { kind: "fact", id: "f" } }, "FACT", "Fact 15"],
    [{ id: "n", kind: "ROBOT", label: "R2", ref: { kind: "x", id: "1" } }, "ROBOT", "R2"],
  ])("graph node %o is %s %s", (raw, kind, label) => {
    expect(graphNodeView(raw)).toMatchObject({ kind, label });
  });
});

describe("write helpers", () => {
  it("picks defined keys and keeps nulls", () => {
    expect(pickDefined({ a: 1, b: undefined, c: null, d: 4 } as Record<string, unknown>, ["a", "b", "c"])).toEqual({ a: 1, c: null });
  });

  it("finds changed fields by content and amounts by value", () => {
    const current = { title: "A", amount: "1500.5", evidenceCodes: ["X-1"], notes: null as string | null };
    expect(fieldChanges(current, { title: "A", amount: "1500.50", evidenceCodes: ["X-1"], notes: undefined })).toBeNull();
    expect(fieldChanges(current, { amount: "1500.51", evidenceCodes: ["X-1", "X-2"], notes: "n" })).toEqual({
      after: { amount: "1500.51", evidenceCodes: ["X-1", "X-2"], notes: "n" },
      old: { amount: "1500.5", evidenceCodes: ["X-1"], notes: null },
    });
  });

  it.each([
    ["x".repeat(40), "x".repeat(40)],
    ["x".repeat(45), `${"x".repeat(39)}…`],
    ["😀".repeat(41), `${"😀".repeat(39)}…`],
    ["😀".repeat(40), "😀".repeat(40)],
  ])("cuts labels by characters", (text, cut) => {
    expect(truncateLabel(text)).toBe(cut);
  });

  it("parses code lists", () => {
    expect(parseCodeList("ab-1; AB-1, cd-2")).toEqual(["AB-1", "CD-2"]);
    expect(parseCodeList(" ,; ")).toEqual([]);
  });

  it("rewords a conflict after refreshing, and passes other failures", async () => {
    const refresh = vi.fn();
    const conflict = { status: 409, code: "conflict", message: "TX-001 was changed by someone else." };
    await expect(withChronologyConflictMessage(() => Promise.reject(conflict), refresh)).rejects.toEqual({
      ...conflict,
      message: "TX-001 was changed by someone else. It has been reloaded with their changes. Make yours again.",
    });
    expect(refresh).toHaveBeenCalledTimes(1);
    const other = { status: 422, code: "unknown_evidence", message: "No." };
    await expect(withChronologyConflictMessage(() => Promise.reject(other), refresh)).rejects.toBe(other);
    expect(refresh).toHaveBeenCalledTimes(1);
  });
});

describe("graph refresh", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("invalidates the graph once, 150 ms after the last other invalidation", async () => {
    const client = new QueryClient();
    const graphKey = ["chronology", "graph", "m1"];
    for (const key of [graphKey, ["evidence", "m1"], ["claims", "counts", "m1"]]) client.setQueryData(key, 1);
    const invalidations: string[] = [];
    client.getQueryCache().subscribe((event) => {
      if (event.type === "updated" && event.action.type === "invalidate") invalidations.push(event.query.queryKey.join("/"));
    });
    const stop = watchForGraphRefresh(client, "m1");

    void client.invalidateQueries({ queryKey: ["evidence"] });
    await vi.advanceTimersByTimeAsync(100);
    void client.invalidateQueries({ queryKey: ["claims"] });
    await vi.advanceTimersByTimeAsync(149);
    expect(invalidations).not.toContain("chronology/graph/m1");
    await vi.advanceTimersByTimeAsync(1);
    expect(invalidations.filter((key) => key === "chronology/graph/m1")).toHaveLength(1);
    // Its own invalidation does not start the timer again.
    await vi.advanceTimersByTimeAsync(1000);
    expect(invalidations.filter((key) => key === "chronology/graph/m1")).toHaveLength(1);

    // A refresh of every chronology query reads the graph with the rest: no second read after it.
    for (const key of [graphKey, ["chronology", "timeline", "m1"]]) client.setQueryData(key, 2);
    void client.invalidateQueries({ queryKey: ["chronology"] });
    await vi.advanceTimersByTimeAsync(1000);
    expect(invalidations.filter((key) => key === "chronology/graph/m1")).toHaveLength(2);

    void client.invalidateQueries({ queryKey: ["evidence"] });
    stop();
    await vi.advanceTimersByTimeAsync(1000);
    expect(invalidations.filter((key) => key === "chronology/graph/m1")).toHaveLength(2);
  });
});
