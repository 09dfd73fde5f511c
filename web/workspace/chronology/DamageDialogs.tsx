// The damages' dialogs: adding a line, editing it, its inputs table with the
// figure recomputed at every keystroke, and the delete confirmation; the
// sheet shows one of them at a time.

import { Plus, X } from "lucide-react";
import { useMemo, useState } from "react";
import { Checkbox, ConfirmSheet, FormField, FormGrid, SelectInput, SheetDialog, TextArea, TextInput } from "../../shell/kit";
import { romanCount, type DamageLine } from "./data";
import type { DamageActions } from "./damageActions";
import {
  badAmounts,
  damageCategoryLabels,
  editDamageBody,
  editDamageForm,
  formulaInputs,
  inputFormRows,
  inputRowsToSave,
  liveDamageCategories,
  newDamageBody,
  newInputFormRow,
  setsClaimedAtFirst,
  type AddDamageForm,
  type EditDamageForm,
  type InputFormRow,
} from "./damageModel";
import { evaluateDamageFormula } from "./formula";
import { amountLine, formatMoney } from "./money";

/** Checkboxes in as many columns of at least 170 px as fit; the chosen numbers stay ascending. */
export function CheckList({ label, choices, chosen, onChange }: { label: string; choices: readonly number[]; chosen: readonly number[]; onChange: (numbers: number[]) => void }) {
  return (
    <div className="form-field wide" role="group" aria-label={label}>
      <span className="form-label">{label}</span>
      <div className="chronology-checklist">
        {choices.map((n) => (
          <Checkbox
            key={n}
            label={`Count ${romanCount(n)}`}
            checked={chosen.includes(n)}
            onChange={(on) => onChange((on ? [...chosen, n] : chosen.filter((c) => c !== n)).filter((c, i, all) => all.indexOf(c) === i).sort((a, b) => a - b))}
          />
        ))}
      </div>
    </div>
  );
}

// Runs a save; the dialog closes only when it went through, so a refusal keeps what was typed.
function useSaving(onClose: () => void) {
  const [busy, setBusy] = useState(false);
  const save = (work: () => Promise<boolean>) => {
    setBusy(true);
    void work()
      .then((done) => {
        if (done) onClose();
      })
      .finally(() => setBusy(false));
  };
  return { busy, save };
}

function ExpertAndNotes({ expertNeeded, notes, onExpert, onNotes }: { expertNeeded: boolean; notes: string; onExpert: (on: boolean) => void; onNotes: (text: string) => void }) {
  return (
    <>
      <div className="form-field">
        <span className="form-label">Expert</span>
        <Checkbox label="Expert needed" checked={expertNeeded} onChange={onExpert} />
      </div>
      <FormField label="Notes" wide>
        <TextArea value={notes} onChange={onNotes} rows={2} />
      </FormField>
    </>
  );
}

export function AddDamageDialog({ counts, actions, onClose }: { counts: readonly number[]; actions: DamageActions; onClose: () => void }) {
  const [form, setForm] = useState<AddDamageForm>({ theory: "", category: "OTHER", claimantText: "", countNumbers: [], expertNeeded: false, notes: "" });
  const set = <K extends keyof AddDamageForm>(key: K, value: AddDamageForm[K]) => setForm((before) => ({ ...before, [key]: value }));
  const { busy, save } = useSaving(onClose);
  return (
    <SheetDialog
      title="Add Damages Item"
      submitLabel="Add"
      width={560}
      busy={busy}
      canSubmit={form.theory.trim() !== ""}
      onCancel={onClose}
      onSubmit={() => save(() => actions.add(newDamageBody(form)))}
    >
      <FormGrid>
        <FormField label="Item" hint="The amount is added once its inputs are recorded." wide>
          <TextInput value={form.theory} onChange={(v) => set("theory", v)} placeholder="Unpaid Invoice 2291" />
        </FormField>
        <FormField label="Category">
          <SelectInput value={form.category} onChange={(v) => set("category", v as AddDamageForm["category"])} options={liveDamageCategories.map((c) => ({ value: c, label: damageCategoryLabels[c] }))} />
        </FormField>
        <FormField label="Claimant">
          <TextInput value={form.claimantText} onChange={(v) => set("claimantText", v)} />
        </FormField>
        <CheckList label="Counts" choices={counts} chosen={form.countNumbers} onChange={(v) => set("countNumbers", v)} />
        <ExpertAndNotes expertNeeded={form.expertNeeded} notes={form.notes} onExpert={(v) => set("expertNeeded", v)} onNotes={(v) => set("notes", v)} />
      </FormGrid>
    </SheetDialog>
  );
}

function MoneyField({ label, hint, value, currency, bad, onChange }: { label: string; hint?: string; value: string; currency: string | null; bad: boolean; onChange: (value: string) => void }) {
  return (
    <FormField label={label} hint={hint} {...amountLine(value, currency)}>
      <span className={bad ? "chronology-bad" : undefined}>
        <TextInput mono value={value} onChange={onChange} placeholder="0.00" />
      </span>
    </FormField>
  );
}

export function EditDamageDialog({ line, counts, actions, onClose }: { line: DamageLine; counts: readonly number[]; actions: DamageActions; onClose: () => void }) {
  const [form, setForm] = useState<EditDamageForm>(() => editDamageForm(line));
  const set = <K extends keyof EditDamageForm>(key: K, value: EditDamageForm[K]) => setForm((before) => ({ ...before, [key]: value }));
  const { busy, save } = useSaving(onClose);
  const hasInputs = line.inputs.length > 0;
  const bad = badAmounts(form, hasInputs);
  return (
    <SheetDialog
      title={`Edit ${line.code}`}
      width={640}
      busy={busy}
      canSubmit={form.theory.trim() !== "" && bad.size === 0}
      onCancel={onClose}
      onSubmit={() => save(() => actions.update(line, editDamageBody(form, hasInputs)))}
    >
      <FormGrid>
        <FormField label="Item" wide>
          <TextInput value={form.theory} onChange={(v) => set("theory", v)} />
        </FormField>
        <FormField label="Basis">
          <TextInput value={form.calculation} onChange={(v) => set("calculation", v)} />
        </FormField>
        <FormField label="Formula" hint="Name each input in [brackets], e.g. [Invoice amount] − [Payments received].">
          <TextInput mono value={form.formula} onChange={(v) => set("formula", v)} />
        </FormField>
        {hasInputs ? (
          <MoneyField label="Claimed amount" hint="Exact to the cent." value={form.amountClaimed} currency={line.currency} bad={bad.has("amountClaimed")} onChange={(v) => set("amountClaimed", v)} />
        ) : (
          <div className="form-field">
            <span className="form-label">Claimed amount</span>
            <span className="muted" title="Record the inputs behind a figure first.">
              — <span className="chronology-hint">Record the inputs behind a figure first.</span>
            </span>
          </div>
        )}
        <div />
        <MoneyField label="Range low" value={form.amountMin} currency={line.currency} bad={bad.has("amountMin")} onChange={(v) => set("amountMin", v)} />
        <MoneyField label="Range high" value={form.amountMax} currency={line.currency} bad={bad.has("amountMax")} onChange={(v) => set("amountMax", v)} />
        <CheckList label="Counts" choices={counts} chosen={form.countNumbers} onChange={(v) => set("countNumbers", v)} />
        <FormField label="Assumptions" wide>
          <TextArea value={form.assumptions} onChange={(v) => set("assumptions", v)} rows={2} />
        </FormField>
        <ExpertAndNotes expertNeeded={form.expertNeeded} notes={form.notes} onExpert={(v) => set("expertNeeded", v)} onNotes={(v) => set("notes", v)} />
      </FormGrid>
    </SheetDialog>
  );
}

const inputColumns = "minmax(0, 1.6fr) 120px 70px 110px minmax(0, 1.2fr) 28px";

export function DamageInputsDialog({ line, actions, onClose }: { line: DamageLine; actions: DamageActions; onClose: () => void }) {
  const [rows, setRows] = useState<InputFormRow[]>(() => inputFormRows(line));
  const [setClaimed, setSetClaimed] = useState(() => {
    const saved = evaluateDamageFormula(line.formula, line.inputs);
    return setsClaimedAtFirst(line, saved.ok ? saved.value : null);
  });
  const { busy, save } = useSaving(onClose);
  const figure = useMemo(() => evaluateDamageFormula(line.formula, formulaInputs(rows)), [line.formula, rows]);
  const change = (key: number, field: keyof InputFormRow, value: string) => setRows((before) => before.map((row) => (row.key === key ? { ...row, [field]: value } : row)));
  const complete = rows.every((row) => row.label.trim() !== "" && row.value.trim() !== "");
  const offersClaimed = figure.ok && rows.length > 0;

  const submit = () => {
    const claimed = setClaimed && figure.ok && rows.length > 0 ? figure.value : undefined;
    save(() => actions.saveInputs(line, inputRowsToSave(rows), claimed));
  };

  return (
    <SheetDialog title={`${line.code} Inputs`} width={860} busy={busy} canSubmit={complete} onCancel={onClose} onSubmit={submit}>
      {line.formula ? <div className="chronology-formula mono">{line.formula}</div> : null}
      <div className="chronology-input-table" role="table" aria-label="Inputs">
        <div className="chronology-input-row head" role="row" style={{ gridTemplateColumns: inputColumns }}>
          {["Input", "Value", "Unit", "Source", "Note"].map((head) => (
            <span key={head} role="columnheader">
              {head}
            </span>
          ))}
          <span />
        </div>
        {rows.map((row, index) => (
          <div key={row.key} className="chronology-input-row" role="row" style={{ gridTemplateColumns: inputColumns }}>
            <input className="input" aria-label={`Input ${index + 1}`} value={row.label} onChange={(e) => change(row.key, "label", e.target.value)} />
            <input className="input mono" aria-label={`Value ${index + 1}`} value={row.value} onChange={(e) => change(row.key, "value", e.target.value)} />
            <input className="input" aria-label={`Unit ${index + 1}`} placeholder="USD" value={row.unit} onChange={(e) => change(row.key, "unit", e.target.value)} />
            <input className="input mono" aria-label={`Source ${index + 1}`} placeholder="HFS-0020" value={row.source} onChange={(e) => change(row.key, "source", e.target.value)} />
            <input className="input" aria-label={`Note ${index + 1}`} value={row.note} onChange={(e) => change(row.key, "note", e.target.value)} />
            <button
              type="button"
              className="icon-btn"
              aria-label={row.label.trim() ? `Remove ${row.label.trim()}` : "Remove input"}
              title="Remove"
              onClick={() => setRows((before) => before.filter((r) => r.key !== row.key))}
            >
              <X className="i" aria-hidden />
            </button>
          </div>
        ))}
      </div>
      <div className="chronology-input-foot">
        <button type="button" className="btn secondary" onClick={() => setRows((before) => [...before, newInputFormRow(line, before)])}>
          <Plus className="i" aria-hidden />
          Add Input
        </button>
        <span className="grow" />
        <span className="muted">Calculated</span>
        {figure.ok ? (
          <span className="num" data-testid="inputs-figure">
            {formatMoney(figure.value, line.currency)}
          </span>
        ) : (
          <span className="muted" data-testid="inputs-figure" title={figure.reason}>
            —
          </span>
        )}
      </div>
      {offersClaimed ? <Checkbox label={`Set claimed amount to ${formatMoney(figure.value, line.currency)}`} checked={setClaimed} onChange={setSetClaimed} /> : null}
    </SheetDialog>
  );
}

export function DeleteDamagesDialog({ lines, onCancel, onConfirm }: { lines: readonly DamageLine[]; onCancel: () => void; onConfirm: () => void }) {
  const inputs = lines.reduce((sum, l) => sum + l.inputs.length, 0);
  return (
    <ConfirmSheet title={lines.length === 1 ? `Delete ${lines[0].code}?` : `Delete ${lines.length} items?`} confirmLabel="Delete" onCancel={onCancel} onConfirm={onConfirm}>
      <p className="muted">{`${inputs} ${inputs === 1 ? "input" : "inputs"} deleted · linked records kept`}</p>
      {lines.some((l) => l.attorneyApproved) ? <span className="pill green">Attorney approved</span> : null}
    </ConfirmSheet>
  );
}

export type DamageSheetState = { kind: "add" } | { kind: "edit"; line: DamageLine } | { kind: "inputs"; line: DamageLine } | { kind: "delete"; lines: DamageLine[] } | null;

/** One dialog at a time; edit and inputs get the list's freshest copy of the line when it holds one. */
export function DamageSheet({
  sheet,
  lines,
  counts,
  actions,
  onClose,
}: {
  sheet: DamageSheetState;
  lines: readonly DamageLine[];
  counts: readonly number[];
  actions: DamageActions;
  onClose: () => void;
}) {
  if (!sheet) return null;
  if (sheet.kind === "add") return <AddDamageDialog counts={counts} actions={actions} onClose={onClose} />;
  if (sheet.kind === "delete") {
    const picked = sheet.lines;
    return (
      <DeleteDamagesDialog
        lines={picked}
        onCancel={onClose}
        onConfirm={() => {
          onClose();
          void actions.remove(picked);
        }}
      />
    );
  }
  const line = lines.find((l) => l.id === sheet.line.id) ?? sheet.line;
  if (sheet.kind === "edit") return <EditDamageDialog line={line} counts={counts} actions={actions} onClose={onClose} />;
  return <DamageInputsDialog line={line} actions={actions} onClose={onClose} />;
}
