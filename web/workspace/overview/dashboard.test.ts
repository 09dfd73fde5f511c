import { afterEach, describe, expect, it, vi } from "vitest";
import { installFakeBridge, type FakeBridge } from "../../bridge/testing";
import { read } from "../../model";
import { MatterDetail } from "../../model/matters";
import {
  actorLabelText,
  amountCents,
  bandForRatio,
  buildDashboardFromReads,
  centsText,
  isMeaningfulAction,
  loadAuditActivity,
  loadDashboard,
  mergeActivity,
} from "./dashboard";
import { readableAction, sparklinePoints } from "./OverviewArea";

const base = "/api/v1/matters/m1";

function matter(overrides: Record<string, unknown> = {}) {
  return read(MatterDetail, {
    id: "m1",
    name: "Harrow v. Bell",
    caption: "Harrow Ltd v. Bell Bearings",
    practiceArea: "LITIGATION",
    role: "LEAD_ATTORNEY",
    capabilities: ["audit.read", "ai.query"],
    badges: { evidence: 4, unresolved: 0, gaps: 9, affidavits: 0, review: 3, tasks: 2, deadlines: 5 },
    ...overrides,
  });
}

let shell: FakeBridge | null = null;
afterEach(() => {
  shell?.uninstall();
  shell = null;
  vi.restoreAllMocks();
});

/** Answers GETs by path; a path missing from the table fails with a 500. */
function serve(routes: Record<string, unknown>) {
  shell = installFakeBridge({
    commands: {
      api_request: ({ path }) => {
        if (!(String(path) in routes)) throw { status: 500, code: "http", message: "The server answered 500." };
        const answer = routes[String(path)];
        if (answer instanceof Error) throw { status: 404, code: "not_found", message: "Not found." };
        return answer;
      },
    },
  });
  return shell;
}

describe("bands", () => {
  it.each([
    [0.8, "green"],
    [0.45, "amber"],
    [0.449, "red"],
    [null, "empty"],
  ])("ratio %s is %s", (ratio, band) => {
    expect(bandForRatio(ratio)).toBe(band);
  });
});

describe("activity", () => {
  it.each([
    ["evidence.view", false],
    ["matter.list", false],
    ["EVIDENCE.PREVIEW", false],
    ["user.sign_in", false],
    ["login", false],
    ["evidence_download", false],
    ["fact.edit", true],
    ["evidence.upload", true],
    ["review", true],
    ["overview", true],
  ])("%s counts as work: %s", (action, meaningful) => {
    expect(isMeaningfulAction(action)).toBe(meaningful);
  });

  it.each([
    ["Dana Okafor <dana@harrow.example>", "Dana Okafor"],
    ["<robot@harrow.example>", "<robot@harrow.example>"],
    ["Quorva Jyx AI", "Quorva Jyx AI"],
  ])("actor %s shows as %s", (label, shown) => {
    expect(actorLabelText(label)).toBe(shown);
  });

  it("counts audit entries per day from the first day's UTC midnight, leaving out those outside", async () => {
    const now = Date.parse("2026-12-16T10:00:00Z");
    const bridge = serve({
      [`${base}/audit?limit=200&from=2026-12-03`]: {
        items: [
          { id: "a1", at: "2026-12-16T09:00:00Z", actorLabel: "Dana Okafor <d@x.example>", action: "fact.edit", entityType: "Fact", entityId: "f1" },
          { id: "a2", at: "2026-12-03T00:00:00Z", actorLabel: "Lee", action: "evidence.flag", entityType: "Evidence", entityId: "e7" },
          { id: "a3", at: "2026-12-02T23:59:59Z", actorLabel: "Lee", action: "fact.edit", entityType: "Fact", entityId: "f2" },
          { id: "a4", at: "2026-12-10T12:00:00Z", actorLabel: "Lee", action: "evidence.view", entityType: "Evidence", entityId: "e7" },
        ],
        nextCursor: null,
        total: 4,
      },
    });
    const reading = await loadAuditActivity("m1", 14, now);
    expect(bridge.invocations("api_request")).toHaveLength(1);
    expect(reading!.days[13]).toBe(1);
    expect(reading!.days[0]).toBe(1);
    expect(reading!.total).toBe(2);
    expect(reading!.recent.map((row) => row.id)).toEqual(["a1", "a2", "a3"]);
    expect(reading!.recent[0]).toMatchObject({ actorLabel: "Dana Okafor", link: null, entityLabel: null });
    expect(reading!.recent[1].link).toEqual({ kind: "evidence", id: "e7", label: "e7" });
  });

  const reply = (actions: string[]) => ({
    days: [1, 2],
    total: 3,
    recent: actions.map((action, index) => ({ id: `r${index}`, at: `2026-12-1${index}T00:00:00Z`, actorLabel: "Dana", action, entityLabel: null, link: null })),
  });
  const audit = {
    days: [4, 5],
    total: 9,
    recent: [{ id: "x1", at: "2026-12-15T00:00:00Z", actorLabel: "Lee", action: "fact.edit", entityLabel: null, link: null }],
  };

  it("replaces viewing rows by the audit log's when the user may read it", async () => {
    const merged = await mergeActivity(reply(["evidence.view", "matter.list"]), matter(), async () => audit);
    expect(merged).toEqual({ days: [4, 5], total: 9, recent: audit.recent });
  });

  it("keeps the reply's figures when nothing was dropped, the log is out of reach or its read fails", async () => {
    const reader = vi.fn(async () => audit);
    expect(await mergeActivity(reply(["fact.edit"]), matter(), reader)).toMatchObject({ total: 3 });
    expect(await mergeActivity(reply(["evidence.view"]), matter({ capabilities: [] }), reader)).toEqual({ days: [1, 2], total: 3, recent: [] });
    expect(reader).not.toHaveBeenCalled();
    expect(await mergeActivity(reply(["evidence.view"]), matter(), async () => null)).toEqual({ days: [1, 2], total: 3, recent: [] });
  });
});

describe("money", () => {
  it.each([
    ["1.005", "1.01"],
    ["0.285", "0.29"],
    ["-0.004", "0.00"],
    ["-2.5", "-2.50"],
    ["123456789012345678.99", "123456789012345678.99"],
  ])("%s rounds to %s", (text, cents) => {
    expect(centsText(amountCents(text)!)).toBe(cents);
  });

  it("reads text that is no amount as none", () => {
    expect(amountCents("twelve")).toBeNull();
    expect(amountCents(null)).toBeNull();
  });
});

describe("the partial dashboard", () => {
  const counts = {
    items: [
      { id: "c1", number: 1, title: "Breach", elementCount: 4, elementsSupported: 2, statuses: { SUPPORTED: 2, CONTRADICTED: 1 }, band: "amber", factCount: 5, evidenceViaFacts: 7, witnessesViaFacts: 2, openGaps: 1 },
      { id: "c2", number: 12, title: "Fraud", elementCount: 4, elementsSupported: 4, statuses: { SUPPORTED: 4 }, band: "green", factCount: 1, evidenceViaFacts: 1, witnessesViaFacts: 0, openGaps: 0 },
    ],
    total: 2,
  };
  const routes = {
    [`${base}/counts`]: counts,
    [`${base}/gaps`]: { items: [{ id: "g1", title: "No invoice", severity: "CRITICAL", aiGenerated: true, countNumber: 1 }], total: 6 },
    [`${base}/facts?limit=1`]: { items: [], nextCursor: "x", total: 10 },
    [`${base}/facts?limit=1&unsupported=1`]: { items: [], nextCursor: "x", total: 4 },
    [`${base}/damages`]: {
      items: [
        { id: "d1", amountClaimed: "1.005", currency: "EUR", evidence: [{ id: "e1", label: "E-1" }], inputs: [{ ordinal: 1 }] },
        { id: "d2", amountClaimed: "123456789012345678.00", currency: "USD", evidence: [], inputs: [] },
        { id: "d3", amountClaimed: null, currency: "USD", evidence: [{ id: "e2", label: "E-2" }], inputs: [] },
      ],
      total: 3,
    },
    [`${base}/suggestions?status=PENDING&limit=4`]: { items: [{ id: "s1", agent: "TIMELINE", kind: "TIMELINE_EVENT", title: "Add event", createdAt: "2026-12-01T00:00:00Z" }], nextCursor: null, total: 8 },
  };

  it("reads the matter's lists at once and sums what it can", async () => {
    const bridge = serve(routes);
    const dash = await buildDashboardFromReads(matter(), Date.parse("2026-12-16T10:00:00Z"));
    expect(bridge.invocations("api_request")).toHaveLength(7);
    expect(dash.partial).toBe(true);
    expect(dash.readiness).toMatchObject({ elements: { supported: 6, contradicted: 1, total: 8 }, facts: { supported: 6, total: 10 } });
    // The mean of 6/8 and 6/10.
    expect(dash.readiness!.ratio).toBeCloseTo(0.675);
    expect(dash.readiness!.band).toBe("amber");
    expect(dash.counts![0]).toMatchObject({ evidenceCount: 7, witnessCount: 2, missingEvidence: 1, unconfirmedTestimony: 0 });
    expect(dash.gaps).toMatchObject({ open: 6, bySeverity: { CRITICAL: 1, HIGH: 0 } });
    expect(dash.money).toEqual({ currency: "EUR", claimed: "123456789012345679.01", documented: "1.01", items: 3, documentedItems: 1 });
    expect(dash.review).toMatchObject({ pending: 8 });
    expect(dash.waiting).toEqual({ total: 3, flags: 0, privilege: 0, testimony: 0, suggestions: 3 });
    // The audit read failed: fourteen empty days.
    expect(dash.activity).toEqual({ days: new Array(14).fill(0), total: 0, recent: [] });
  });

  it("falls back to the badges when reads fail, and leaves litigation parts out of other matters", async () => {
    serve({});
    const failed = await buildDashboardFromReads(matter());
    expect(failed.readiness).toBeNull();
    expect(failed.gaps).toMatchObject({ open: 9, top: [] });
    expect(failed.review.pending).toBe(3);
    expect(failed.money).toBeNull();

    const bridge = serve(routes);
    const other = await buildDashboardFromReads(matter({ practiceArea: "CORPORATE_TRANSACTIONS", capabilities: [] }));
    expect(bridge.invocations("api_request")).toHaveLength(0);
    expect(other).toMatchObject({ readiness: null, counts: null, gaps: null, money: null });
  });

  it("warns on the console only for failures other than 404 and 405", async () => {
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    serve({ [`${base}/dashboard`]: new Error("gone") });
    expect((await loadDashboard(matter({ capabilities: [] }))).partial).toBe(true);
    expect(warn).not.toHaveBeenCalled();
    serve({});
    expect((await loadDashboard(matter({ capabilities: [] }))).partial).toBe(true);
    expect(warn).toHaveBeenCalledWith("dashboard read failed; built from other reads");
  });

  it("normalises a served dashboard: missing numbers 0, unknown link kinds dropped, actors without their address", async () => {
    serve({
      [`${base}/dashboard`]: {
        matterId: "m1",
        gaps: { open: 1, bySeverity: { HIGH: 1 }, top: [] },
        counts: [{ id: "c1", number: 1, statuses: { SUPPORTED: 1 } }],
        deadlines: { upcoming: [{ id: "d1", title: "Reply", dueAt: "2026-12-20", about: { kind: "spaceship", id: "x", label: "X" } }] },
        activity: { days: [0, 1], total: 1, recent: [{ id: "r1", at: "2026-12-15T00:00:00Z", action: "fact.edit", actorLabel: "Jordan Lee <jlee@firm.example>", link: { kind: "fact", id: "f1", label: "F-1" } }] },
      },
    });
    const dash = await loadDashboard(matter());
    expect(dash.partial).toBe(false);
    expect(dash.gaps!.bySeverity).toEqual({ CRITICAL: 0, HIGH: 1, MEDIUM: 0, LOW: 0 });
    expect(dash.counts![0].statuses).toMatchObject({ SUPPORTED: 1, CONTRADICTED: 0, EVIDENCE_NEEDED: 0 });
    expect(dash.deadlines.upcoming[0].about).toBeNull();
    expect(dash.activity.recent[0].link).toEqual({ kind: "fact", id: "f1", label: "F-1" });
    expect(dash.activity.recent[0].actorLabel).toBe("Jordan Lee");
  });
});

describe("small pieces", () => {
  it.each([
    ["evidence.upload", "Evidence upload"],
    ["ai.summary_run", "AI summary run"],
  ])("action %s reads %s", (action, text) => {
    expect(readableAction(action)).toBe(text);
  });

  it("draws the sparkline through one point a day", () => {
    expect(sparklinePoints([0, 5, 10])).toBe("0,22 60,12 120,2");
    expect(sparklinePoints([0])).toBe("0,22");
  });
});
