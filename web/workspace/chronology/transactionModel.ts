// The transactions' pure rules: labels, the editable fields, the direction
// of a transfer, the menu, and the dialog's form with what it sends.

import { modKeyLabel } from "../../bridge";
import type { TransactionKind, TransactionStatus } from "../../model/chronology";
import type { AssistantFocus, Tone } from "../../shell";
import { matchesFilter, type MenuItem } from "../../shell/kit";
import type { TransactionRecord } from "./data";
import { BAD_MONEY, formatMoney, parseMoney } from "./money";

export const transactionKindLabels: Readonly<Record<TransactionKind, string>> = {
  FIAT_WIRE: "Wire",
  FIAT_ACH: "ACH",
  FIAT_CHECK: "Check",
  INTERNAL_TRANSFER: "Internal transfer",
  CRYPTO: "Crypto",
  TOKEN_TRANSFER: "Token transfer",
  NODE_PURCHASE: "Node purchase",
  EQUITY: "Equity",
  LOAN: "Loan",
  GRANT: "Grant",
  COMMISSION: "Commission",
  OTHER: "Other",
};

export const liveTransactionKinds = Object.keys(transactionKindLabels) as TransactionKind[];

export const transactionStatusLabels: Readonly<Record<TransactionStatus, { label: string; tone: Tone }>> = {
  DOCUMENTED: { label: "Documented", tone: "green" },
  ASSERTED: { label: "Asserted", tone: "amber" },
  UNVERIFIED: { label: "Unverified", tone: "amber" },
  MISSING_LINK: { label: "Missing link", tone: "red" },
};

export function kindLabel(kind: string): string {
  return transactionKindLabels[kind as TransactionKind] ?? kind;
}

export const transactionFields = [
  "kind",
  "status",
  "occurredAt",
  "dateNote",
  "amount",
  "currency",
  "senderText",
  "receiverText",
  "bank",
  "accountRef",
  "purpose",
  "notes",
  "evidenceCodes",
] as const;

export type TransactionFieldKey = (typeof transactionFields)[number];
export type TransactionFields = Partial<Record<TransactionFieldKey, unknown>>;

export function transactionCurrentFields(transaction: TransactionRecord): TransactionFields {
  return {
    kind: transaction.kind,
    status: transaction.status,
    occurredAt: transaction.occurredAt,
    dateNote: transaction.dateNote,
    amount: transaction.amount,
    currency: transaction.currency,
    senderText: transaction.senderText,
    receiverText: transaction.receiverText,
    bank: transaction.bank,
    accountRef: transaction.accountRef,
    purpose: transaction.purpose,
    notes: transaction.notes,
    evidenceCodes: transaction.evidence.map((e) => e.label),
  };
}

/**
 * Incoming when the receiver is the client. The client's name has no source
 * yet, so without one every transfer counts as outgoing.
 */
export function transactionDirection(transaction: Pick<TransactionRecord, "receiverText">, clientName: string | null = null): "in" | "out" {
  return clientName !== null && transaction.receiverText === clientName ? "in" : "out";
}

export function transactionTitle(transaction: TransactionRecord): string {
  return `${transaction.code} · ${transaction.purpose ?? kindLabel(transaction.kind)}`;
}

export function filterTransactions(rows: readonly TransactionRecord[], filter: string): TransactionRecord[] {
  return rows.filter((t) =>
    matchesFilter(filter, t.code, t.purpose, t.senderText, t.receiverText, kindLabel(t.kind), t.amount, ...t.evidence.map((e) => e.label)),
  );
}

export function askAboutTransaction(t: TransactionRecord): { question: string; focus: AssistantFocus } {
  const focus: AssistantFocus = { label: t.code };
  if (t.evidence[0]) focus.evidenceId = t.evidence[0].id;
  return {
    question: `What does the record show about ${t.code}, ${t.purpose ?? kindLabel(t.kind)} (${formatMoney(t.amount, t.currency)})?`,
    focus,
  };
}

export interface TransactionMenuContext {
  canEdit: boolean;
  canAsk: boolean;
  edit: (t: TransactionRecord) => void;
  ask: (t: TransactionRecord) => void;
  copy: (text: string) => void;
  remove: (rows: TransactionRecord[]) => void;
}

export function transactionMenu(context: TransactionMenuContext, selection: TransactionRecord[]): MenuItem[] {
  if (selection.length === 0) return [];
  const single = selection.length === 1 ? selection[0] : null;
  const items: MenuItem[] = [];
  if (single && context.canEdit) items.push({ label: "Edit Transaction…", onSelect: () => context.edit(single) });
  if (single && context.canAsk) items.push({ label: "Ask AI About This", shortcut: `${modKeyLabel}J`, onSelect: () => context.ask(single) });
  if (items.length > 0) items.push("sep");
  items.push({
    label: single ? "Copy Code" : `Copy ${selection.length} Codes`,
    onSelect: () => context.copy(selection.map((t) => t.code).join("\n")),
  });
  if (context.canEdit) {
    items.push("sep", {
      label: single ? "Delete Transaction…" : `Delete ${selection.length} Transactions…`,
      danger: true,
      onSelect: () => context.remove(selection),
    });
  }
  return items;
}

export interface TransactionForm {
  purpose: string;
  amount: string;
  currency: string;
  kind: TransactionKind;
  status: TransactionStatus;
  occurredAt: string;
  dateNote: string;
  senderText: string;
  receiverText: string;
  bank: string;
  accountRef: string;
  evidence: string;
  notes: string;
}

export function transactionForm(t: TransactionRecord | null): TransactionForm {
  return {
    purpose: t?.purpose ?? "",
    amount: t?.amount ?? "",
    currency: t ? (t.currency ?? "") : "USD",
    kind: t?.kind ?? "FIAT_WIRE",
    status: t?.status ?? "UNVERIFIED",
    occurredAt: t?.occurredAt ?? "",
    dateNote: t?.dateNote ?? "",
    senderText: t?.senderText ?? "",
    receiverText: t?.receiverText ?? "",
    bank: t?.bank ?? "",
    accountRef: t?.accountRef ?? "",
    evidence: t ? t.evidence.map((e) => e.label).join(", ") : "",
    notes: t?.notes ?? "",
  };
}

export function canSubmitTransaction(form: TransactionForm): boolean {
  const amount = parseMoney(form.amount);
  return amount !== BAD_MONEY && (amount !== null || form.purpose.trim() !== "");
}

const blankAsNull = (text: string) => (text.trim() === "" ? null : text.trim());

export function transactionBody(form: TransactionForm, parseCodes: (text: string) => string[]): TransactionFields {
  const currency = form.currency.trim().toUpperCase();
  return {
    kind: form.kind,
    status: form.status,
    occurredAt: form.occurredAt === "" ? null : form.occurredAt,
    dateNote: blankAsNull(form.dateNote),
    amount: parseMoney(form.amount),
    currency: currency === "" ? null : currency,
    senderText: blankAsNull(form.senderText),
    receiverText: blankAsNull(form.receiverText),
    bank: blankAsNull(form.bank),
    accountRef: blankAsNull(form.accountRef),
    purpose: blankAsNull(form.purpose),
    notes: blankAsNull(form.notes),
    evidenceCodes: parseCodes(form.evidence),
  };
}

export function transactionLinks(t: TransactionRecord): number {
  return t.evidence.length + t.facts.length + t.counts.length;
}
