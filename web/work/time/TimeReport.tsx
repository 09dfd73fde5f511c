import { useQuery } from "@tanstack/react-query";
import { Download } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { errorMessage } from "../../bridge";
import { countText, formatNumber, matterQuery, pathFileName, showToast } from "../../shell";
import { AreaToolbar, DataGrid, SubTabs, type GridColumn } from "../../shell/kit";
import { useExpenses, useTimeEntries, type Expense, type TimeEntry } from "./data";
import { exportLedes, exportTimeCsv, type ExportMatter } from "./exports";
import { activityCodeLabel, timekeeperRoleLabel } from "./labels";
import { RangeFields } from "./parts";
import { entryAmountCents, formatDecimalHours, formatDollars } from "./rules";
import type { RangeTabProps } from "./TimeExpenses";

interface Totals {
  key: string;
  label: string;
  role: string;
  minutes: number;
  billableMinutes: number;
  cents: number;
}

export interface EntryTotals {
  minutes: number;
  billableMinutes: number;
  feesCents: number;
  /** Entries awaiting approval (DRAFT). */
  awaiting: number;
  /** Per person, most hours first. */
  people: Totals[];
  /** Per activity code, most hours first. */
  activities: Totals[];
}

function totalsRow(key: string, label: string, role: string): Totals {
  return { key, label, role, minutes: 0, billableMinutes: 0, cents: 0 };
}

function addTo(row: Totals, minutes: number, billableMinutes: number, cents: number) {
  row.minutes += minutes;
  row.billableMinutes += billableMinutes;
  row.cents += cents;
}

const mostHoursFirst = (rows: Map<string, Totals>) => [...rows.values()].sort((a, b) => b.minutes - a.minutes);

/**
 * The report's figures and both totals in one pass over a range's entries (a
 * year holds ten thousand): each entry's value is worked out once, and a
 * group's labels once, from its first entry.
 */
export function entryTotals(entries: readonly TimeEntry[]): EntryTotals {
  let minutes = 0;
  let billableMinutes = 0;
  let feesCents = 0;
  let awaiting = 0;
  const people = new Map<string, Totals>();
  const activities = new Map<string, Totals>();
  for (const entry of entries) {
    const billable = entry.billable ? entry.minutes : 0;
    const cents = entryAmountCents(entry);
    minutes += entry.minutes;
    billableMinutes += billable;
    feesCents += cents;
    if (entry.status === "DRAFT") awaiting += 1;

    let person = people.get(entry.userId);
    if (person === undefined) {
      person = totalsRow(entry.userId, entry.userName, timekeeperRoleLabel(entry.userRole));
      people.set(entry.userId, person);
    }
    const code = entry.activityCode || "";
    let activity = activities.get(code);
    if (activity === undefined) {
      activity = totalsRow(code, code ? `${code} ${activityCodeLabel(code)}`.trim() : "No activity code", "");
      activities.set(code, activity);
    }
    addTo(person, entry.minutes, billable, cents);
    addTo(activity, entry.minutes, billable, cents);
  }
  return { minutes, billableMinutes, feesCents, awaiting, people: mostHoursFirst(people), activities: mostHoursFirst(activities) };
}

/** The value of the billable expenses. */
export function billableExpensesCents(expenses: readonly Expense[]): number {
  let cents = 0;
  for (const expense of expenses) if (expense.billable) cents += expense.amountCents;
  return cents;
}

function totalsColumns(first: GridColumn<Totals>[]): GridColumn<Totals>[] {
  return [
    ...first,
    { key: "hours", label: "Hours", width: "72px", align: "right", render: (row) => formatDecimalHours(row.minutes), sort: (row) => row.minutes },
    { key: "billable", label: "Billable", width: "70px", align: "right", render: (row) => formatDecimalHours(row.billableMinutes), sort: (row) => row.billableMinutes },
    { key: "amount", label: "Amount", width: "92px", align: "right", render: (row) => formatDollars(row.cents), sort: (row) => row.cents },
  ];
}

const personColumns = totalsColumns([
  { key: "name", label: "Person", width: "minmax(0,1fr)", render: (row) => row.label, sort: (row) => row.label },
  { key: "role", label: "", width: "110px", className: "muted", render: (row) => row.role },
]);

const activityColumns = totalsColumns([{ key: "name", label: "Activity", width: "minmax(0,1fr)", render: (row) => row.label, sort: (row) => row.label }]);

function TotalsPanel({ title, label, rows, columns, loading }: { title: string; label: string; rows: Totals[]; columns: GridColumn<Totals>[]; loading: boolean }) {
  const [selection, setSelection] = useState<string[]>([]);
  return (
    <section className="panel time-panel">
      <div className="ph">{title}</div>
      <DataGrid<Totals>
        rows={rows}
        getId={(row) => row.key}
        columns={columns}
        selection={selection}
        onSelection={setSelection}
        defaultSort={{ key: "hours", dir: -1 }}
        label={label}
        loading={loading}
        empty="No time in this range"
      />
    </section>
  );
}

const noExpenses: Expense[] = [];

export function TimeReport({ ctx, tabs, timer, range, onRange }: RangeTabProps) {
  const entriesRead = useTimeEntries(ctx.matterId, range.from, range.to);
  const expensesRead = useExpenses(ctx.matterId, range.from, range.to);
  const matter = useQuery(matterQuery(ctx.matterId)).data;
  const [exporting, setExporting] = useState(false);

  const entries = useMemo(() => (entriesRead.data?.items ?? []).filter((entry) => entry.status !== "RUNNING"), [entriesRead.data]);
  const expenses = expensesRead.data?.items ?? noExpenses;
  const totals = useMemo(() => entryTotals(entries), [entries]);
  const expensesCents = useMemo(() => billableExpensesCents(expenses), [expenses]);

  const status = `${countText(entries.length, "entry", "entries")} · ${formatDecimalHours(totals.minutes)} h`;
  useEffect(() => ctx.setStatus(status), [ctx, status]);

  // Rows of the previous range, shown while the next one loads, are not this range's: no export then,
  // nor after a failed read, which would save an empty or partial file.
  const settled = (read: { isSuccess: boolean; isPlaceholderData: boolean; isFetching: boolean }) => read.isSuccess && !read.isPlaceholderData;
  const canExport = settled(entriesRead) && settled(expensesRead) && !exporting;
  const exportMatter: ExportMatter = { id: ctx.matterId, name: matter?.name ?? ctx.matterId, caseNumber: matter?.caseNumber ?? null };

  const runExport = async (save: typeof exportTimeCsv) => {
    setExporting(true);
    try {
      const saved = await save(exportMatter, entries, expenses, range.from, range.to);
      if (saved !== null) showToast(`Saved ${pathFileName(saved)}`);
    } catch (failure) {
      showToast(errorMessage(failure, "Couldn’t save the file."), { tone: "error" });
    } finally {
      setExporting(false);
    }
  };

  return (
    <div className="main time-tab">
      <AreaToolbar title="Report">
        <RangeFields range={range} onRange={onRange} />
        {timer}
        {ctx.can("time.manage") ? (
          <>
            <button type="button" className="btn secondary" disabled={!canExport} onClick={() => void runExport(exportTimeCsv)}>
              <Download className="i" aria-hidden />
              Export CSV
            </button>
            <button type="button" className="btn secondary" disabled={!canExport} onClick={() => void runExport(exportLedes)}>
              <Download className="i" aria-hidden />
              Export LEDES
            </button>
          </>
        ) : null}
      </AreaToolbar>
      <SubTabs {...tabs} />
      <div className="time-report">
        <div className="time-figures" data-testid="time-figures">
          {[
            ["Hours", formatDecimalHours(totals.minutes)],
            ["Billable hours", formatDecimalHours(totals.billableMinutes)],
            ["Fees", formatDollars(totals.feesCents)],
            ["Expenses", formatDollars(expensesCents)],
            ["Awaiting approval", formatNumber(totals.awaiting)],
          ].map(([label, value]) => (
            <div key={label} className="time-figure">
              <div className="muted">{label}</div>
              <div className="time-figure-value">{value}</div>
            </div>
          ))}
        </div>
        {entriesRead.isError || expensesRead.isError ? <div className="time-error">{errorMessage(entriesRead.error ?? expensesRead.error, "Couldn’t load this range.")}</div> : null}
        <TotalsPanel title="By person" label="Totals by person" rows={totals.people} columns={personColumns} loading={entriesRead.isPending} />
        <TotalsPanel title="By activity" label="Totals by activity" rows={totals.activities} columns={activityColumns} loading={entriesRead.isPending} />
      </div>
    </div>
  );
}
