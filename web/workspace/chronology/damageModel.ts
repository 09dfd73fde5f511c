// The damages' pure rules: labels, the editable fields, totals in cents, the
// counts offered, who may do what, and the plan that saves a line's inputs
// table one request at a time with its undo.

import { modKeyLabel } from "../../bridge";
import type { DamageCategory } from "../../model/chronology";
import type { MenuItem } from "../../shell/kit";
import type { AreaContext, AssistantFocus } from "../../shell";
import type { DamageLine } from "./data";
import { BAD_MONEY, decimalToCents, formatMoney, isDecimalText, parseMoney, sameAmount } from "./money";

export const damageCategoryLabels: Readonly<Record<DamageCategory, string>> = {
  UNPAID_LOANS: "Unpaid loans",
  INTEREST: "Interest",
  LATE_FEES: "Late fees",
  ASSET_VALUE: "Asset value",
  EQUITY_VALUE: "Equity value",
  LOST_BUSINESS: "Lost business",
  LOST_REVENUE: "Lost revenue",
  REPUTATIONAL: "Reputational",
  COMPANY_DERIVATIVE: "Derivative",
  FIDUCIARY_DUTY: "Fiduciary duty",
  DEFAMATION: "Defamation",
  LEGAL_EXPENSES: "Legal expenses",
  OTHER: "Other",
};

export const liveDamageCategories = Object.keys(damageCategoryLabels) as DamageCategory[];

export const damageFields = ["theory", "calculation", "formula", "amountClaimed", "amountMin", "amountMax", "assumptions", "expertNeeded", "notes", "countNumbers"] as const;
export const damagePatchKeys = damageFields;
export const damageInputKeys = ["label", "value", "unit", "evidenceCode", "note"] as const;

/** Cents of the claimed amount; null without one. */
export function damageAmountCents(line: Pick<DamageLine, "amountClaimed">): bigint | null {
  return line.amountClaimed === null || line.amountClaimed.trim() === "" ? null : decimalToCents(line.amountClaimed);
}

/** The base: every line's claimed amount in cents, a line without one (or with no decimal) counting 0. */
export function damageTotals(lines: readonly Pick<DamageLine, "amountClaimed">[]): { base: bigint } {
  return { base: lines.reduce((sum, line) => sum + (damageAmountCents(line) ?? 0n), 0n) };
}

/** The matter's count numbers (1, 2 and 3 until they are known) with every number a line uses; ascending, no repeats. */
export function countChoices(lines: readonly Pick<DamageLine, "counts">[], counts: readonly number[] | undefined): number[] {
  const numbers = new Set(counts ?? [1, 2, 3]);
  for (const line of lines) for (const count of line.counts) numbers.add(count.number);
  return [...numbers].sort((a, b) => a - b);
}

export function damagePermissions(ctx: Pick<AreaContext, "can" | "readOnly">) {
  const edit = ctx.can("damages.edit");
  const approve = ctx.can("damages.approve");
  return {
    canEdit: edit && !ctx.readOnly,
    canApprove: approve && !ctx.readOnly,
    canDelete: (lines: readonly Pick<DamageLine, "attorneyApproved">[]) => !ctx.readOnly && lines.every((line) => (line.attorneyApproved ? approve : edit)),
  };
}

export function inputValueText(value: string, unit: string | null): string {
  if (unit === "USD") return isDecimalText(value.replace(/[$,\s]/g, "")) ? formatMoney(value.replace(/[$,\s]/g, ""), "USD") : value;
  if (unit === "%") return `${value}%`;
  return unit ? `${value} ${unit}` : value;
}

export function askAboutDamage(line: DamageLine): { question: string; focus: AssistantFocus } {
  const focus: AssistantFocus = { label: line.code };
  if (line.counts[0]) focus.countId = line.counts[0].id;
  return { question: `How well supported is ${line.code}, ${line.theory} (${formatMoney(line.amountClaimed, line.currency)})? What is missing for disclosure?`, focus };
}

export function approvalLabel(line: Pick<DamageLine, "code" | "attorneyApproved">, next: { attorneyApproved: boolean; disclosureReady: boolean }): string {
  if (next.attorneyApproved !== line.attorneyApproved) return next.attorneyApproved ? `Approved ${line.code}` : `Withdrew approval of ${line.code}`;
  return next.disclosureReady ? `Marked disclosure ready: ${line.code}` : `Marked not disclosure ready: ${line.code}`;
}

// ---------------------------------------------------------------------------
// Saving the inputs table

export interface InputValues {
  label: string;
  value: string;
  unit: string | null;
  evidenceCode: string | null;
  note: string | null;
}

export interface InputRow extends InputValues {
  ordinal: number;
  isNew: boolean;
}

export type InputRequest =
  | { kind: "delete"; ordinal: number }
  | { kind: "change"; ordinal: number; body: Partial<InputValues> }
  | { kind: "add"; body: InputValues & { ordinal: number } }
  | { kind: "claimed"; amountClaimed: string | null };

function savedValues(input: DamageLine["inputs"][number]): InputValues {
  return { label: input.label, value: input.value, unit: input.unit, evidenceCode: input.evidence?.label ?? null, note: input.note };
}

function differs(key: keyof InputValues, a: string | null, b: string | null): boolean {
  if (key === "value") return !sameAmount(a, b);
  return (a ?? null) !== (b ?? null);
}

export interface InputsPlan {
  run: InputRequest[];
  /** The undo, given the ordinals the service gave the added inputs, in the order they were added. */
  undo: (givenOrdinals: readonly number[]) => InputRequest[];
}

/** The requests that bring the saved inputs to the rows, in order; null when nothing changes. */
export function planInputs(line: DamageLine, rows: readonly InputRow[], claimed: string | null | undefined): InputsPlan | null {
  const kept = new Set(rows.filter((row) => !row.isNew).map((row) => row.ordinal));
  const deleted = line.inputs.filter((input) => !kept.has(input.ordinal));
  const changed: { ordinal: number; after: Partial<InputValues>; before: Partial<InputValues> }[] = [];
  for (const row of rows) {
    if (row.isNew) continue;
    const saved = line.inputs.find((input) => input.ordinal === row.ordinal);
    if (!saved) continue;
    const before = savedValues(saved);
    const after: Partial<InputValues> = {};
    const old: Partial<InputValues> = {};
    for (const key of damageInputKeys) {
      if (differs(key, before[key], row[key])) {
        after[key] = row[key] as never;
        old[key] = before[key] as never;
      }
    }
    if (Object.keys(after).length > 0) changed.push({ ordinal: row.ordinal, after, before: old });
  }
  const added = rows.filter((row) => row.isNew);
  const newClaimed = claimed !== undefined && !sameAmount(claimed, line.amountClaimed) ? claimed : undefined;
  if (deleted.length + changed.length + added.length === 0 && newClaimed === undefined) return null;

  const run: InputRequest[] = [
    ...deleted.map((input): InputRequest => ({ kind: "delete", ordinal: input.ordinal })),
    ...changed.map((change): InputRequest => ({ kind: "change", ordinal: change.ordinal, body: change.after })),
    ...added.map((row): InputRequest => ({ kind: "add", body: { label: row.label, value: row.value, unit: row.unit, evidenceCode: row.evidenceCode, note: row.note, ordinal: row.ordinal } })),
    ...(newClaimed !== undefined ? [{ kind: "claimed", amountClaimed: newClaimed } as InputRequest] : []),
  ];
  const undo = (given: readonly number[]): InputRequest[] => [
    ...added.map((row, index): InputRequest => ({ kind: "delete", ordinal: given[index] ?? row.ordinal })),
    ...changed.map((change): InputRequest => ({ kind: "change", ordinal: change.ordinal, body: change.before })),
    ...deleted.map((input): InputRequest => ({ kind: "add", body: { ...savedValues(input), ordinal: input.ordinal } })),
    ...(newClaimed !== undefined ? [{ kind: "claimed", amountClaimed: line.amountClaimed } as InputRequest] : []),
  ];
  return { run, undo };
}

/** The one ordinal in the reply's inputs the line did not have before; the asked-for one when none is new. */
export function givenOrdinal(before: readonly { ordinal: number }[], after: readonly { ordinal: number }[], asked: number): number {
  const had = new Set(before.map((input) => input.ordinal));
  return after.find((input) => !had.has(input.ordinal))?.ordinal ?? asked;
}

/**
 * Sends the requests strictly one after the other, threading the line's
 * version and noting the ordinals given to added inputs; stops at the first
 * failure, which it passes on.
 */
export async function runInputRequests(
  line: DamageLine,
  requests: readonly InputRequest[],
  send: (request: InputRequest, version: string) => Promise<DamageLine>,
): Promise<{ line: DamageLine; given: number[] }> {
  let current = line;
  const given: number[] = [];
  for (const request of requests) {
    const reply = await send(request, current.version);
    if (request.kind === "add") given.push(givenOrdinal(current.inputs, reply.inputs, request.body.ordinal));
    current = { ...reply, version: reply.version || current.version };
  }
  return { line: current, given };
}

// ---------------------------------------------------------------------------
// The dialogs' forms

/** A line's editable fields as a PATCH would carry them. */
export function damageCurrentFields(line: DamageLine): DamageFields {
  return {
    theory: line.theory,
    calculation: line.calculation,
    formula: line.formula,
    amountClaimed: line.amountClaimed,
    amountMin: line.amountMin,
    amountMax: line.amountMax,
    assumptions: line.assumptions,
    expertNeeded: line.expertNeeded,
    notes: line.notes,
    countNumbers: line.counts.map((c) => c.number).sort((a, b) => a - b),
  };
}

export interface DamageFields {
  theory?: string;
  calculation?: string | null;
  formula?: string | null;
  amountClaimed?: string | null;
  amountMin?: string | null;
  amountMax?: string | null;
  assumptions?: string | null;
  expertNeeded?: boolean;
  notes?: string | null;
  countNumbers?: number[];
}

export interface NewDamage {
  category: DamageCategory;
  theory: string;
  claimantText: string | null;
  countNumbers: number[];
  expertNeeded: boolean;
  notes: string | null;
}

const blankToNull = (text: string): string | null => (text.trim() === "" ? null : text.trim());
const ascending = (numbers: readonly number[]) => [...new Set(numbers)].sort((a, b) => a - b);

export interface AddDamageForm {
  theory: string;
  category: DamageCategory;
  claimantText: string;
  countNumbers: number[];
  expertNeeded: boolean;
  notes: string;
}

export function newDamageBody(form: AddDamageForm): NewDamage {
  return {
    category: form.category,
    theory: form.theory.trim(),
    claimantText: blankToNull(form.claimantText),
    countNumbers: ascending(form.countNumbers),
    expertNeeded: form.expertNeeded,
    notes: blankToNull(form.notes),
  };
}

export interface EditDamageForm {
  theory: string;
  calculation: string;
  formula: string;
  amountClaimed: string;
  amountMin: string;
  amountMax: string;
  countNumbers: number[];
  assumptions: string;
  expertNeeded: boolean;
  notes: string;
}

export function editDamageForm(line: DamageLine): EditDamageForm {
  return {
    theory: line.theory,
    calculation: line.calculation ?? "",
    formula: line.formula ?? "",
    amountClaimed: line.amountClaimed ?? "",
    amountMin: line.amountMin ?? "",
    amountMax: line.amountMax ?? "",
    countNumbers: line.counts.map((c) => c.number).sort((a, b) => a - b),
    assumptions: line.assumptions ?? "",
    expertNeeded: line.expertNeeded,
    notes: line.notes ?? "",
  };
}

/** The edit dialog's amounts that do not read as money; the claimed amount only counts for a line with inputs. */
export function badAmounts(form: EditDamageForm, hasInputs: boolean): Set<"amountClaimed" | "amountMin" | "amountMax"> {
  const bad = new Set<"amountClaimed" | "amountMin" | "amountMax">();
  for (const key of ["amountClaimed", "amountMin", "amountMax"] as const) {
    if (key === "amountClaimed" && !hasInputs) continue;
    if (parseMoney(form[key]) === BAD_MONEY) bad.add(key);
  }
  return bad;
}

/** What the edit dialog saves; blank texts become null. Call only when `badAmounts` is empty. */
export function editDamageBody(form: EditDamageForm, hasInputs: boolean): DamageFields {
  const money = (text: string) => {
    const parsed = parseMoney(text);
    return parsed === BAD_MONEY ? null : parsed;
  };
  return {
    theory: form.theory.trim(),
    calculation: blankToNull(form.calculation),
    formula: blankToNull(form.formula),
    ...(hasInputs ? { amountClaimed: money(form.amountClaimed) } : {}),
    amountMin: money(form.amountMin),
    amountMax: money(form.amountMax),
    assumptions: blankToNull(form.assumptions),
    expertNeeded: form.expertNeeded,
    notes: blankToNull(form.notes),
    countNumbers: ascending(form.countNumbers),
  };
}

/** A row of the inputs dialog, as typed. */
export interface InputFormRow {
  key: number;
  ordinal: number;
  isNew: boolean;
  label: string;
  value: string;
  unit: string;
  source: string;
  note: string;
}

export function inputFormRows(line: DamageLine): InputFormRow[] {
  return line.inputs.map((input) => ({
    key: input.ordinal,
    ordinal: input.ordinal,
    isNew: false,
    label: input.label,
    value: input.value,
    unit: input.unit ?? "",
    source: input.evidence?.label ?? "",
    note: input.note ?? "",
  }));
}

/** An empty row numbered one above the highest ordinal of the line's inputs and of the rows. */
export function newInputFormRow(line: DamageLine, rows: readonly InputFormRow[]): InputFormRow {
  const highest = Math.max(0, ...line.inputs.map((i) => i.ordinal), ...rows.map((r) => r.ordinal));
  return { key: highest + 1, ordinal: highest + 1, isNew: true, label: "", value: "", unit: "USD", source: "", note: "" };
}

/** The rows as saved: labels and values trimmed, blank unit, note and source null, codes upper-cased. */
export function inputRowsToSave(rows: readonly InputFormRow[]): InputRow[] {
  return rows.map((row) => ({
    ordinal: row.ordinal,
    isNew: row.isNew,
    label: row.label.trim(),
    value: row.value.trim(),
    unit: blankToNull(row.unit),
    evidenceCode: blankToNull(row.source)?.toUpperCase() ?? null,
    note: blankToNull(row.note),
  }));
}

/** The rows as the formula reads them while the dialog is open. */
export function formulaInputs(rows: readonly InputFormRow[]) {
  return rows.map((row) => ({ label: row.label, value: row.value, unit: row.unit.trim() === "" ? null : row.unit, evidence: row.source.trim() === "" ? null : { id: row.source, label: row.source } }));
}

/** The "Set claimed amount" box starts ticked without a claimed amount or when it equals the saved inputs' figure. */
export function setsClaimedAtFirst(line: DamageLine, savedFigure: string | null): boolean {
  return line.amountClaimed === null || (savedFigure !== null && sameAmount(line.amountClaimed, savedFigure));
}

// ---------------------------------------------------------------------------
// The list's context menu

export interface DamageMenuContext {
  canEdit: boolean;
  canApprove: boolean;
  canAsk: boolean;
  canDelete: (lines: readonly DamageLine[]) => boolean;
  edit: (line: DamageLine) => void;
  editInputs: (line: DamageLine) => void;
  approve: (line: DamageLine, next: { attorneyApproved: boolean; disclosureReady: boolean }) => void;
  ask: (line: DamageLine) => void;
  copy: (text: string) => void;
  remove: (lines: DamageLine[]) => void;
}

export function damageMenu(context: DamageMenuContext, selection: DamageLine[]): MenuItem[] {
  if (selection.length === 0) return [];
  const one = selection.length === 1 ? selection[0] : null;
  const items: MenuItem[] = [];
  if (one && context.canEdit) {
    items.push({ label: "Edit Item…", onSelect: () => context.edit(one) }, { label: "Edit Inputs…", onSelect: () => context.editInputs(one) });
  }
  if (one && context.canApprove) {
    items.push(
      one.attorneyApproved
        ? { label: "Withdraw Approval", onSelect: () => context.approve(one, { attorneyApproved: false, disclosureReady: one.disclosureReady }) }
        : { label: "Approve Figure", onSelect: () => context.approve(one, { attorneyApproved: true, disclosureReady: one.disclosureReady }) },
    );
  }
  if (one && context.canAsk) items.push({ label: "Ask AI About This", shortcut: `${modKeyLabel}J`, onSelect: () => context.ask(one) });
  if (items.length > 0) items.push("sep");
  items.push({ label: "Copy", onSelect: () => context.copy(selection.map((l) => `${l.code}\t${l.theory}\t${formatMoney(l.amountClaimed, l.currency)}\n`).join("")) });
  if (context.canDelete(selection)) items.push("sep", { label: one ? "Delete Item…" : `Delete ${selection.length} Items…`, danger: true, onSelect: () => context.remove(selection) });
  return items;
}
