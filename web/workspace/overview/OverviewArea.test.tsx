import { fireEvent, screen, waitFor } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { FakeBridge } from "../../bridge/testing";
import { testAreaContext } from "../../shell/testing/areaContext";
import { demoRoutes, harrow, installDemoShell, renderWindow } from "../../shell/testing/windowFixtures";
import { readInAllowed, readInRequest } from "../../shell";
import { OverviewArea } from "./OverviewArea";

let shell: FakeBridge;
afterEach(() => {
  shell.uninstall();
  readInAllowed.set(false);
  readInRequest.set(null);
});

const dashboard = {
  matterId: harrow.id,
  practiceArea: "LITIGATION",
  today: "2026-12-16",
  client: "Harrow Freight Systems, Inc.",
  lead: "Dana Okafor",
  juryDemand: true,
  readiness: { ratio: 0.5, band: "amber", elements: { supported: 3, contradicted: 1, total: 6 }, facts: { supported: 2, total: 5 }, metrics: [{ key: "witnesses", label: "Witnesses prepared", ratio: 0.9, numerator: 9, denominator: 10 }] },
  counts: [{ id: "c12", number: 12, title: "Unjust enrichment", elementCount: 2, elementsSupported: 1, statuses: { SUPPORTED: 1, CONTRADICTED: 1 }, band: "red", factCount: 2, evidenceCount: 3, witnessCount: 1, missingEvidence: 2, unconfirmedTestimony: 1 }],
  gaps: { open: 2, bySeverity: { HIGH: 1, LOW: 1 }, top: [{ id: "g1", title: "No delivery note", severity: "HIGH", countNumber: 3, aiGenerated: true }] },
  money: { currency: "USD", claimed: "1250000.75", documented: "900000.00", items: 3, documentedItems: 2 },
  deadlines: { open: 1, overdue: 1, thisWeek: 0, next: null, upcoming: [{ id: "d1", title: "Answer to counterclaim", dueAt: "2026-12-10", confirmed: false, overdue: true, about: { kind: "pleading", id: "p1", label: "Counterclaim" } }] },
  tasks: { open: 0, done: 4, next: [] },
  waiting: { total: 5, flags: 1, privilege: 2, testimony: 1, suggestions: 1 },
  review: { pending: 1, oldest: [{ id: "s1", agent: "TIMELINE", kind: "TIMELINE_EVENT", title: "Add the shipment date", createdAt: "2026-12-01T00:00:00Z" }] },
  evidence: 31,
  people: 4,
  drafting: [],
  activity: { days: [0, 2, 1], total: 3, recent: [{ id: "a1", at: "2026-12-15T10:00:00Z", actorLabel: "Lee Marsh", action: "fact.edit", entityLabel: "F-003", link: { kind: "fact", id: "f3", label: "F-003" } }] },
};

describe("the overview", () => {
  it("draws the served dashboard and opens what a row or cell names", async () => {
    shell = installDemoShell(demoRoutes({ [`GET /api/v1/matters/${harrow.id}/dashboard`]: dashboard }));
    const ctx = testAreaContext({ matterId: harrow.id, capabilities: ["ai.query", "audit.read", "composer.read"] });
    renderWindow(<OverviewArea ctx={ctx} />);
    await screen.findByText("Record completeness");
    expect(screen.getByText("Harrow Freight Systems, Inc.")).toBeInTheDocument();
    expect(screen.getByText("Demanded")).toBeInTheDocument();
    expect(screen.getByText("Count 12")).toBeInTheDocument();
    expect(screen.getByText("$1,250,001")).toBeInTheDocument();
    expect(screen.getByText("Nothing drafted")).toBeInTheDocument();
    expect(screen.queryByText("Partial")).not.toBeInTheDocument();

    fireEvent.click(screen.getByText("Count 12"));
    expect(ctx.openItem).toHaveBeenCalledWith("count", "12", "Count 12 · Unjust enrichment");
    fireEvent.click(screen.getByText("Answer to counterclaim"));
    expect(ctx.openItem).toHaveBeenCalledWith("pleading", "p1", "Counterclaim");
    fireEvent.click(screen.getByText("For counsel"));
    expect(ctx.openArea).toHaveBeenCalledWith("review");
    fireEvent.click(screen.getByText("Witnesses prepared"));
    expect(ctx.openArea).toHaveBeenCalledWith("witnesses");
  });

  it("shows the partial pill and the read-in button for an empty case when the dashboard fails", async () => {
    const empty = { ...harrow, badges: { ...harrow.badges, evidence: 0 } };
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    shell = installDemoShell(
      demoRoutes({
        [`GET /api/v1/matters/${harrow.id}`]: empty,
        [`GET /api/v1/matters/${harrow.id}/dashboard`]: () => {
          throw { status: 500, code: "http", message: "The server answered 500." };
        },
      }),
    );
    readInAllowed.set(true);
    renderWindow(<OverviewArea ctx={testAreaContext({ matterId: harrow.id })} />);
    const pill = await screen.findByText("Partial");
    expect(pill).toHaveAttribute("title", expect.stringContaining("doesn't serve the case dashboard"));
    fireEvent.click(screen.getByRole("button", { name: "Read In a Pleading" }));
    expect(readInRequest.get()).toBe("choose");
    await waitFor(() => expect(warn).toHaveBeenCalled());
    warn.mockRestore();
  });
});
