import { describe, expect, it, vi } from "vitest";
import { fieldChanges, parseCodeList, transactionView } from "./data";
import { formatCents, formatMoney, sumCents } from "./money";
import { canSubmitTransaction, transactionBody, transactionCurrentFields, transactionDirection, transactionForm, transactionMenu } from "./transactionModel";

const tx = (more: Record<string, unknown> = {}) =>
  transactionView({ id: "t1", code: "TX-001", kind: "FIAT_WIRE", status: "DOCUMENTED", amount: "1500.50000000", currency: "USD", version: "3", evidence: [{ id: "e", label: "HFS-0020" }], ...more });

describe("the transaction dialog", () => {
  it("sends money to the cent, currencies upper-cased, blanks as null", () => {
    const form = { ...transactionForm(null), amount: "$1,200", currency: " eur ", purpose: "  ", evidence: "hfs-1, hfs-2" };
    expect(transactionBody(form, parseCodeList)).toMatchObject({ amount: "1200.00", currency: "EUR", purpose: null, kind: "FIAT_WIRE", status: "UNVERIFIED", occurredAt: null, evidenceCodes: ["HFS-1", "HFS-2"] });
  });

  it.each([
    ["12.345", "Wire", false],
    ["", "", false],
    ["", "Wire", true],
    ["12.34", "", true],
  ])("amount %s with description %s can be sent: %s", (amount, purpose, ok) => {
    expect(canSubmitTransaction({ ...transactionForm(null), amount, purpose })).toBe(ok);
  });

  it("keeps a stored amount with more decimals from being saved until it is cut", () => {
    const stored = tx({ amount: "10.12500000" });
    expect(stored.amount).toBe("10.125");
    expect(canSubmitTransaction(transactionForm(stored))).toBe(false);
  });

  it("sees an untouched amount as no change", () => {
    const t = tx();
    expect(t.amount).toBe("1500.50");
    const body = transactionBody({ ...transactionForm(t), amount: "1500.5" }, parseCodeList);
    expect(fieldChanges(transactionCurrentFields(t), body)).toBeNull();
  });
});

describe("lists", () => {
  it("sums a selection in cents, whatever the currencies", () => {
    const rows = [tx({ amount: "100.00" }), tx({ amount: "50.25", currency: "EUR" })];
    expect(formatMoney(formatCents(sumCents(rows.map((t) => t.amount))))).toBe("$150.25");
    expect(formatMoney(rows[1].amount, rows[1].currency)).toBe("50.25 EUR");
  });

  it("calls every transfer outgoing without a client name", () => {
    expect(transactionDirection(tx({ receiverText: "Harrow" }))).toBe("out");
    expect(transactionDirection(tx({ receiverText: "Harrow" }), "Harrow")).toBe("in");
  });

  it("builds the menu from what the user may do", () => {
    const ctx = { canEdit: true, canAsk: false, edit: vi.fn(), ask: vi.fn(), copy: vi.fn(), remove: vi.fn() };
    const items = transactionMenu(ctx, [tx(), tx({ id: "t2", code: "TX-002" })]);
    expect(items.map((i) => (i === "sep" ? "—" : i.label))).toEqual(["Copy 2 Codes", "—", "Delete 2 Transactions…"]);
    (items[0] as { onSelect: () => void }).onSelect();
    expect(ctx.copy).toHaveBeenCalledWith("TX-001\nTX-002");
    expect(transactionMenu({ ...ctx, canAsk: true }, [tx()]).map((i) => (i === "sep" ? "—" : i.label))).toEqual([
      "Edit Transaction…",
      "Ask AI About This",
      "—",
      "Copy Code",
      "—",
      "Delete Transaction…",
    ]);
  });
});
