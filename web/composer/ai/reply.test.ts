import { describe, expect, it } from "vitest";
import {
  droppedAtomCount,
  droppedCitationsText,
  readAiReply,
  readDeepSearchReply,
  replyIsEmpty,
  segmentBlocked,
  segmentFlagged,
  segmentStruck,
  segmentsToInsert,
  trustBadge,
  verifiedTrustNote,
  type AiSegment,
} from "./reply";
import { aiRunEnabled, offeredAiCommands } from "./commands";

const segment = (fields: Partial<AiSegment> = {}): AiSegment => ({
  text: "The lease ran to 2024.",
  newParagraph: false,
  inference: false,
  citations: [],
  trust: { status: "VERIFIED", failures: [], notes: [], second: null },
  violations: [],
  ...fields,
});

const trust = (status: string, support: string | null = null) => ({ status, failures: [{ message: "No quote found." }], notes: ["Partly checked."], second: support ? { support, reason: "Page 4 says otherwise." } : null });

describe("blocked against flagged passages", () => {
  it.each([
    ["a clean verified passage", segment(), false, false],
    ["a failed check", segment({ trust: trust("FAILED") }), false, true],
    ["any violation", segment({ violations: [{ rule: "STYLE-2", message: "Too long." }] }), false, true],
    ["a second reading that finds it unsupported", segment({ trust: trust("VERIFIED", "UNSUPPORTED") }), false, true],
    ["a second reading that finds it contradicted", segment({ trust: trust("OTHER", "CONTRADICTED") }), false, true],
    ["a second reading that supports it", segment({ trust: trust("VERIFIED", "SUPPORTED") }), false, false],
    ["no trust at all", segment({ trust: null }), false, false],
    ["citing law", segment({ violations: [{ rule: "No legal authorities", message: "Cites a case." }] }), true, false],
    ["a FAM-1 rule", segment({ trust: trust("FAILED"), violations: [{ rule: "FAM-1.3", message: "Names a minor." }] }), true, false],
  ])("%s", (_name, value, blocked, flagged) => {
    expect(segmentBlocked(value)).toBe(blocked);
    expect(segmentFlagged(value)).toBe(flagged);
  });

  it("enters flagged passages only with a reason of ten characters, blocked ones never", () => {
    const clean = segment({ text: "clean" });
    const flagged = segment({ text: "flagged", trust: trust("FAILED") });
    const blocked = segment({ text: "blocked", violations: [{ rule: "No legal authorities", message: "" }] });
    const all = [clean, flagged, blocked];
    expect(segmentsToInsert(all, "too short").map((item) => item.text)).toEqual(["clean"]);
    expect(segmentsToInsert(all, "  seen the exhibit  ").map((item) => item.text)).toEqual(["clean", "flagged"]);
    expect(segmentsToInsert([blocked], "a long enough reason")).toEqual([]);
    expect(segmentStruck(flagged, "123456789")).toBe(true);
    expect(segmentStruck(flagged, "1234567890")).toBe(false);
    expect(segmentStruck(blocked, "1234567890")).toBe(true);
  });
});

describe("the trust badge", () => {
  it.each([
    [trust("VERIFIED", "UNSUPPORTED"), "Unverified", "A second AI did not find it supported by its sources. Page 4 says otherwise."],
    [trust("VERIFIED"), "Quotes and figures checked", verifiedTrustNote],
    [trust("FAILED", "CONTRADICTED"), "Failed a check", "No quote found."],
    [trust("PARTIAL"), "Not fully checked", "Partly checked."],
  ])("%#: %s", (value, label, tooltip) => {
    expect(trustBadge(value)).toMatchObject({ label, tooltip });
  });
  it("shows none without trust", () => expect(trustBadge(null)).toBeNull());
});

describe("reading the AI reply", () => {
  it("reads a whole reply", () => {
    const reply = readAiReply({
      actionId: "ais-1",
      command: "rewrite",
      proposes: true,
      segments: [
        {
          text: "Rent was paid [[cite:1]].",
          newParagraph: true,
          inference: true,
          citations: [{ kind: "EVIDENCE", id: "ev-1", page: 3, label: "ABC-1" }],
          trust: { status: "VERIFIED", failures: [], notes: [], second: { support: "SUPPORTED", reason: "" } },
          violations: [],
        },
      ],
      evidence: { "ev-1": { code: "ABC-1", title: "Ledger" }, "ev-2": "junk" },
      missing: ["The signed lease", "", "Bank records"],
      notes: "Kept both citations.",
    });
    expect(reply).toMatchObject({ actionId: "ais-1", command: "rewrite", proposes: true, missing: "The signed lease; Bank records", notes: "Kept both citations." });
    expect(reply.segments[0]).toMatchObject({ newParagraph: true, inference: true, citations: [{ kind: "EVIDENCE", id: "ev-1", page: 3 }], trust: { second: { support: "SUPPORTED", reason: null } } });
    expect(Object.keys(reply.evidence)).toEqual(["ev-1"]);
  });

  it.each([
    ["no object", "Internal error"],
    ["null", null],
    ["an unknown command that proposes", { actionId: "a", command: "summon", proposes: true, segments: [{ text: "x" }] }],
    ["a proposal without segments", { actionId: "a", command: "draft", proposes: true, segments: [] }],
    ["segments of the wrong kind", { command: "draft", proposes: true, segments: [7, null, { text: 5 }, { text: "  " }], missing: 4, notes: "" }],
    ["a checking command that claims to propose", { command: "supports", proposes: true, segments: [{ text: "Support." }] }],
  ])("never proposes from %s", (_name, value) => {
    const reply = readAiReply(value);
    expect(reply.proposes).toBe(false);
    expect(reply.segments.every((item) => typeof item.text === "string")).toBe(true);
  });

  it("tells an empty reply", () => {
    expect(replyIsEmpty(readAiReply({ command: "ask", segments: [] }))).toBe(true);
    expect(replyIsEmpty(readAiReply({ command: "ask", missing: "The signed lease" }))).toBe(false);
  });

  it("reads junk inside segments as empty parts", () => {
    const [only] = readAiReply({ command: "draft", segments: [{ text: "A.", citations: [{ kind: "EVIDENCE", id: "e", page: "four" }, 3, {}], trust: "yes", violations: [{ rule: 9 }] }] }).segments;
    expect(only).toEqual({ text: "A.", newParagraph: false, inference: false, citations: [{ kind: "EVIDENCE", id: "e", page: null, label: "" }], trust: null, violations: [{ rule: "", message: "" }] });
  });
});

describe("reading the deep search", () => {
  it("reads results and falls back to related", () => {
    const found = readDeepSearchReply({
      results: [
        { evidenceId: "ev-1", snapshot: { code: "ABC-1", title: "Ledger" }, relation: "supports", reason: "Shows the payments." },
        { evidenceId: "ev-2", snapshot: null, relation: "mentions", reason: 3 },
        { snapshot: { code: "X" } },
        "junk",
      ],
      missing: "No bank records.",
    });
    expect(found.results.map((result) => [result.evidenceId, result.relation, result.snapshot?.code ?? null, result.reason])).toEqual([
      ["ev-1", "supports", "ABC-1", "Shows the payments."],
      ["ev-2", "related", null, ""],
    ]);
    expect(found.missing).toBe("No bank records.");
    expect(readDeepSearchReply([1, 2])).toEqual({ results: [], missing: null });
  });
});

describe("commands and markers", () => {
  it("offers only the checking commands to someone who may not edit", () => {
    expect(offeredAiCommands(false).map((command) => command.label)).toEqual(["Find Support", "Find Contradictions", "Unsupported Facts", "Ask", "Deep Search"]);
  });
  it.each([
    ["ask", "a", false, false],
    ["ask", " ab ", false, true],
    ["search", "ab", false, false],
    ["search", "abc", false, true],
    ["rewrite", "", false, false],
    ["rewrite", "", true, true],
    ["supports", "", false, true],
  ] as const)("%s with %j (selection %s) runs: %s", (key, input, selected, enabled) => {
    expect(aiRunEnabled(key, input, selected)).toBe(enabled);
  });
  it("counts the citations no passage refers to", () => {
    const segments = [segment({ text: "A [[cite:2]] and [[cite:2]]." }), segment({ text: "B [[cite:9]]." })];
    expect(droppedAtomCount(segments, 3)).toBe(2);
    expect(droppedCitationsText(1)).toBe("1 citation dropped; kept at the end");
    expect(droppedCitationsText(2)).toBe("2 citations dropped; kept at the end");
  });
});
