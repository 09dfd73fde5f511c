// The entry, expense and rate sheets. Each keeps what the user typed until
// its action succeeds; a refusal of the service toasts and leaves it open.

import { useState } from "react";
import { figureLine, formatHoursRead, serviceNow, type FieldLine } from "../../shell";
import { Checkbox, FormField, FormGrid, SelectInput, SheetDialog, TextInput, useSheetSubmit } from "../../shell/kit";
import type { TimeActions } from "./actions";
import type { Expense, Rate, TimeEntry, TimePerson } from "./data";
import { entryFields, entryForm, entryMinutes, type EntryForm } from "./entryForm";
import { activityCodes, codeOptions, expenseCodes, taskCodes } from "./labels";
import {
  centsText,
  formatDollars,
  isCalendarDay,
  localDay,
  localStart,
  maxExpenseCents,
  maxRateCents,
  readDollarCents,
  utcDay,
} from "./rules";

/** A text that must not be blank: a quiet line saying what it is for while it is. */
function wantedLine(text: string, wanted: string): FieldLine {
  return text.trim() === "" ? { note: wanted } : {};
}

function dayLine(day: string): FieldLine {
  return isCalendarDay(day) ? {} : { error: "Choose a day." };
}

/** A day field that keeps whatever is typed, so a bad day stays to be mended. */
function FreeDayField({ value, onChange }: { value: string; onChange: (day: string) => void }) {
  return <input className="input" type="date" value={value} onChange={(event) => onChange(event.target.value)} />;
}

export interface TimeEntryDialogProps {
  entry?: TimeEntry;
  day: string;
  people: readonly TimePerson[];
  manage: boolean;
  actions: TimeActions;
  onClose: () => void;
}

export function TimeEntryDialog({ entry, day: shownDay, people, manage, actions, onClose }: TimeEntryDialogProps) {
  const editing = entry !== undefined;
  const [form, setForm] = useState(() => entryForm(entry, shownDay));
  const set =
    <K extends keyof EntryForm>(key: K) =>
    (value: EntryForm[K]) =>
      setForm((current) => ({ ...current, [key]: value }));
  const { narrative, day, start, hours, taskCode, activityCode, billable } = form;
  const [person, setPerson] = useState(actions.me?.id ?? "");
  const { busy, submit } = useSheetSubmit(onClose);
  const fields = entryFields(entry, form);
  const canSubmit = fields !== null && actions.ready;
  const hoursLine = figureLine(entryMinutes(entry, form), formatHoursRead, "Hours worked, such as 1.5.");
  const startLine: FieldLine = localStart("2000-01-01", start) ? {} : { error: "Choose a start time." };

  const onSubmit = () => {
    if (fields === null) return;
    void submit(() => (entry ? actions.updateEntry(entry, fields) : actions.addEntry(manage && person ? { ...fields, userId: person } : fields)));
  };

  return (
    <SheetDialog
      title={editing ? "Edit Time Entry" : "Add Time Entry"}
      submitLabel={editing ? "Save" : "Add"}
      width={600}
      busy={busy}
      canSubmit={canSubmit}
      onCancel={onClose}
      onSubmit={onSubmit}
    >
      <FormGrid>
        <FormField label="Activity" wide {...wantedLine(narrative, "Say what the time was for.")}>
          <TextInput value={narrative} onChange={set("narrative")} />
        </FormField>
        <FormField label="Date" {...dayLine(day)}>
          <FreeDayField value={day} onChange={set("day")} />
        </FormField>
        {!editing && manage && people.length > 0 ? (
          <FormField label="Person">
            <SelectInput value={person} onChange={setPerson} options={people.map((p) => ({ value: p.id, label: p.name }))} />
          </FormField>
        ) : null}
        <FormField label="Start" {...startLine}>
          <TextInput type="time" value={start} onChange={set("start")} />
        </FormField>
        <FormField label="Hours" hint="Rounded up to six-minute units." {...hoursLine}>
          <TextInput value={hours} onChange={set("hours")} placeholder="1.5" />
        </FormField>
        <FormField label="Task code">
          <SelectInput value={taskCode} onChange={set("taskCode")} options={codeOptions(taskCodes)} />
        </FormField>
        <FormField label="Activity code">
          <SelectInput value={activityCode} onChange={set("activityCode")} options={codeOptions(activityCodes)} />
        </FormField>
        <FormField label="Billing">
          <Checkbox checked={billable} onChange={set("billable")} label="Billable" />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

export function ExpenseDialog({ expense, actions, onClose }: { expense?: Expense; actions: TimeActions; onClose: () => void }) {
  const [description, setDescription] = useState(expense?.description ?? "");
  const [day, setDay] = useState(expense?.day ?? localDay(new Date(serviceNow())));
  const [amount, setAmount] = useState(expense ? centsText(expense.amountCents) : "");
  const [code, setCode] = useState(expense?.code ?? "");
  const [billable, setBillable] = useState(expense?.billable ?? true);
  const { busy, submit } = useSheetSubmit(onClose);
  const amountRead = readDollarCents(amount, maxExpenseCents);
  const amountCents = amountRead.state === "read" ? amountRead.value : null;
  const canSubmit = description.trim() !== "" && amountCents !== null && isCalendarDay(day) && actions.ready;

  const onSubmit = () => {
    if (amountCents === null) return;
    const fields = { day, amountCents, description: description.trim(), code: code || null, billable };
    void submit(() => (expense ? actions.updateExpense(expense, fields) : actions.addExpense(fields)));
  };

  return (
    <SheetDialog
      title={expense ? "Edit Expense" : "Add Expense"}
      submitLabel={expense ? "Save" : "Add"}
      busy={busy}
      canSubmit={canSubmit}
      onCancel={onClose}
      onSubmit={onSubmit}
    >
      <FormGrid>
        <FormField label="Description" wide {...wantedLine(description, "Say what the expense was for.")}>
          <TextInput value={description} onChange={setDescription} />
        </FormField>
        <FormField label="Date" {...dayLine(day)}>
          <FreeDayField value={day} onChange={setDay} />
        </FormField>
        <FormField label="Amount" {...figureLine(amountRead, formatDollars, "The amount in dollars, such as 12.50.")}>
          <TextInput value={amount} onChange={setAmount} placeholder="0.00" />
        </FormField>
        <FormField label="Expense code" wide>
          <SelectInput value={code} onChange={setCode} options={codeOptions(expenseCodes)} />
        </FormField>
        <FormField label="Billing">
          <Checkbox checked={billable} onChange={setBillable} label="Billable" />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

export interface RateDialogProps {
  rate?: Rate;
  matterId: string;
  people: readonly TimePerson[];
  actions: TimeActions;
  onClose: () => void;
}

export function RateDialog({ rate, matterId, people, actions, onClose }: RateDialogProps) {
  const [amount, setAmount] = useState(rate ? centsText(rate.centsPerHour) : "");
  const [effectiveFrom, setEffectiveFrom] = useState(rate ? rate.effectiveFrom.slice(0, 10) : utcDay(new Date(serviceNow())));
  const [person, setPerson] = useState("");
  const [scope, setScope] = useState<"matter" | "every">("every");
  const [note, setNote] = useState(rate?.note ?? "");
  const { busy, submit } = useSheetSubmit(onClose);
  const rateRead = readDollarCents(amount, maxRateCents);
  const centsPerHour = rateRead.state === "read" ? rateRead.value : null;
  const canSubmit = centsPerHour !== null && isCalendarDay(effectiveFrom) && actions.ready;

  const onSubmit = () => {
    if (centsPerHour === null) return;
    const kept = note.trim() || null;
    void submit(() =>
      rate
        ? actions.updateRate(rate, { centsPerHour, effectiveFrom, note: kept })
        : actions.addRate({ userId: person || null, matterId: scope === "matter" ? matterId : null, centsPerHour, effectiveFrom, note: kept }),
    );
  };

  return (
    <SheetDialog title={rate ? "Edit Rate" : "Set Rate"} busy={busy} canSubmit={canSubmit} onCancel={onClose} onSubmit={onSubmit}>
      <FormGrid>
        <FormField label="Hourly rate" {...figureLine(rateRead, (cents) => `${formatDollars(cents)} an hour`, "Dollars an hour, such as 450.00.")}>
          <TextInput value={amount} onChange={setAmount} placeholder="450.00" />
        </FormField>
        <FormField label="Effective from" hint="Approved time keeps the rate it was approved at." {...dayLine(effectiveFrom)}>
          <FreeDayField value={effectiveFrom} onChange={setEffectiveFrom} />
        </FormField>
        {rate ? null : (
          <>
            <FormField label="Person">
              <SelectInput
                value={person}
                onChange={setPerson}
                options={[{ value: "", label: "Everyone in the firm" }, ...people.map((p) => ({ value: p.id, label: p.name }))]}
              />
            </FormField>
            <FormField label="Applies to">
              <SelectInput
                value={scope}
                onChange={(value) => setScope(value === "matter" ? "matter" : "every")}
                options={[
                  { value: "matter", label: "This case" },
                  { value: "every", label: "Every case" },
                ]}
              />
            </FormField>
          </>
        )}
        <FormField label="Note" wide>
          <TextInput value={note} onChange={setNote} />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}
