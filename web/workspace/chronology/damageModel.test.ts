import { describe, expect, it } from "vitest";
import { damageView, type DamageLine } from "./data";
import { approvalLabel, countChoices, damagePermissions, damageTotals, inputValueText, planInputs, runInputRequests, type InputRequest, type InputRow } from "./damageModel";

const line = (more: Record<string, unknown> = {}): DamageLine =>
  damageView({
    id: "d1",
    code: "DMG-001",
    category: "OTHER",
    theory: "Cover",
    formula: "[Invoice] - [Paid]",
    amountClaimed: "850.00",
    currency: "USD",
    version: "4",
    counts: [{ id: "c5", number: 5 }],
    inputs: [
      { ordinal: 1, label: "Invoice", value: "1,250.00", unit: "USD", evidence: { id: "e", label: "HFS-1" }, note: null },
      { ordinal: 2, label: "Paid", value: "400", unit: "USD", evidence: null, note: null },
      { ordinal: 3, label: "Fee", value: "50", unit: "USD", evidence: null, note: "old" },
    ],
    ...more,
  });

const rowsOf = (l: DamageLine): InputRow[] =>
  l.inputs.map((i) => ({ ordinal: i.ordinal, isNew: false, label: i.label, value: i.value, unit: i.unit, evidenceCode: i.evidence?.label ?? null, note: i.note }));

describe("saving the inputs table", () => {
  it("sends nothing when nothing changed, taking 850 and 850.00 as equal", () => {
    const l = line();
    const rows = rowsOf(l).map((r) => (r.ordinal === 2 ? { ...r, value: "400.00" } : r));
    expect(planInputs(l, rows, "850")).toBeNull();
  });

  it("deletes, changes, adds and sets the claimed amount in order, and undoes in the reverse kinds", async () => {
    const l = line();
    const rows = rowsOf(l).filter((r) => r.ordinal !== 3);
    rows[1] = { ...rows[1], value: "450" };
    rows.push({ ordinal: 4, isNew: true, label: "Credit", value: "10", unit: "USD", evidenceCode: null, note: null });
    const plan = planInputs(l, rows, "790.00")!;
    expect(plan.run).toEqual([
      { kind: "delete", ordinal: 3 },
      { kind: "change", ordinal: 2, body: { value: "450" } },
      { kind: "add", body: { label: "Credit", value: "10", unit: "USD", evidenceCode: null, note: null, ordinal: 4 } },
      { kind: "claimed", amountClaimed: "790.00" },
    ]);

    // The service gives the added input ordinal 7; each reply's version is the next one's.
    const versions: string[] = [];
    const send = async (request: InputRequest, version: string) => {
      versions.push(version);
      const inputs = request.kind === "add" ? [...l.inputs, { ordinal: 7, label: "Credit", value: "10", unit: "USD", evidence: null, note: null }] : l.inputs;
      return { ...l, inputs, version: String(Number(version) + 1) };
    };
    const done = await runInputRequests(l, plan.run, send);
    expect(versions).toEqual(["4", "5", "6", "7"]);
    expect(done.given).toEqual([7]);
    expect(plan.undo(done.given)).toEqual([
      { kind: "delete", ordinal: 7 },
      { kind: "change", ordinal: 2, body: { value: "400" } },
      { kind: "add", body: { label: "Fee", value: "50", unit: "USD", evidenceCode: null, note: "old", ordinal: 3 } },
      { kind: "claimed", amountClaimed: "850.00" },
    ]);
  });

  it("stops at the first failure", async () => {
    const l = line();
    const plan = planInputs(l, rowsOf(l).slice(0, 1), undefined)!;
    const sent: InputRequest[] = [];
    const failing = async (request: InputRequest) => {
      sent.push(request);
      throw { status: 404, code: "not_found", message: "Input 2 isn't part of DMG-001." };
    };
    await expect(runInputRequests(l, plan.run, failing)).rejects.toMatchObject({ status: 404 });
    expect(sent).toEqual([{ kind: "delete", ordinal: 2 }]);
  });
});

describe("damage rules", () => {
  it("totals cents, counting lines without an amount as 0", () => {
    expect(damageTotals([line(), line({ amountClaimed: null }), line({ amountClaimed: "0.285" })]).base).toBe(85029n);
  });

  it("offers the known counts and those the lines use", () => {
    expect(countChoices([line()], undefined)).toEqual([1, 2, 3, 5]);
    expect(countChoices([line()], [4, 2])).toEqual([2, 4, 5]);
  });

  it("lets only approvers delete an approved line", () => {
    const rights = damagePermissions({ can: (c) => c === "damages.edit", readOnly: false });
    expect(rights.canDelete([line()])).toBe(true);
    expect(rights.canDelete([line(), line({ attorneyApproved: true })])).toBe(false);
    expect(damagePermissions({ can: () => true, readOnly: true }).canEdit).toBe(false);
  });

  it.each([
    ["1250", "USD", "$1,250.00"],
    ["4.5", "%", "4.5%"],
    ["7200", "bearings", "7200 bearings"],
    ["n/a", null, "n/a"],
  ])("shows input %s %s as %s", (value, unit, text) => {
    expect(inputValueText(value, unit)).toBe(text);
  });

  it("words the approval by what changed", () => {
    const l = line();
    expect(approvalLabel(l, { attorneyApproved: true, disclosureReady: false })).toBe("Approved DMG-001");
    expect(approvalLabel({ ...l, attorneyApproved: true }, { attorneyApproved: false, disclosureReady: true })).toBe("Withdrew approval of DMG-001");
    expect(approvalLabel(l, { attorneyApproved: false, disclosureReady: true })).toBe("Marked disclosure ready: DMG-001");
  });
});
