import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { afterEach, describe, expect, it } from "vitest";
import type { FakeBridge } from "../../bridge/testing";
import { testAreaContext } from "../../shell/testing/areaContext";
import { demoRoutes, harrow, installDemoShell, renderWindow } from "../../shell/testing/windowFixtures";
import { DamageDetails, DamagesArea } from "./Damages";
import { damageView } from "./data";

let shell: FakeBridge;
afterEach(() => {
  cleanup();
  shell.uninstall();
});

const base = `/api/v1/matters/${harrow.id}`;
const line = {
  id: "d1",
  code: "DMG-001",
  category: "OTHER",
  theory: "Unpaid invoice",
  formula: "[Invoice amount] − [Payments received]",
  amountClaimed: "800.00",
  currency: "USD",
  version: "4",
  counts: [],
  evidence: [],
  witnesses: [],
  inputs: [
    { ordinal: 1, label: "Invoice amount", value: "1,250.00", unit: "USD", evidence: null, note: null },
    { ordinal: 2, label: "Payments received", value: "400", unit: null, evidence: null, note: null },
  ],
};

describe("the damages", () => {
  it("totals the lines and sets a differing claimed amount to the calculated figure", async () => {
    const patched: unknown[] = [];
    shell = installDemoShell(
      demoRoutes({
        [`GET ${base}/damages`]: { items: [line, { ...line, id: "d2", code: "DMG-002", amountClaimed: "0.285", formula: null }], total: 2 },
        [`PATCH ${base}/damages/d1`]: (args: Record<string, unknown>) => {
          patched.push(args.body);
          return { ...line, amountClaimed: "850.00", version: "5" };
        },
      }),
    );
    const ctx = testAreaContext({ matterId: harrow.id, capabilities: ["damages.edit"] });
    renderWindow(<DamagesArea ctx={ctx} />);
    const totals = await screen.findByLabelText("Totals");
    expect(totals).toHaveTextContent("Compensatory$800.29");

    // The grid draws no rows without a measured viewport here: show the inspector itself.
    cleanup();
    renderWindow(<DamageDetails ctx={ctx} line={damageView(line)} onSheet={() => {}} />);
    const inspector = await screen.findByRole("complementary");
    expect(within(inspector).getByText("$850.00")).toBeInTheDocument();
    expect(within(inspector).getByText("Differs")).toBeInTheDocument();
    fireEvent.click(within(inspector).getByRole("button", { name: "Use" }));
    await waitFor(() => expect(patched).toEqual([{ amountClaimed: "850.00", ifVersion: "4" }]));
  });
});
