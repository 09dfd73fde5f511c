import { Plus, Receipt } from "lucide-react";
import { useEffect, useState } from "react";
import { AreaToolbar, ConfirmSheet, DataGrid, EmptyInspector, gridReading, Inspector, InspectorHead, KeyValueList, matchesFilter, RefreshNotice, SubTabs, useViewState, type GridColumn, type MenuItem } from "../../shell/kit";
import { useExpenses, type Expense } from "./data";
import { ExpenseDialog } from "./dialogs";
import { codeWithLabel, expenseCodeLabel, expenseCodes } from "./labels";
import { CodeChip, FooterBar, RangeFields, type DayRange } from "./parts";
import { formatDayLong, formatDayMedium, formatDollars } from "./rules";
import type { TimeTabProps } from "./TimeDay";
import { countText } from "../../shell";

export interface RangeTabProps extends TimeTabProps {
  range: DayRange;
  onRange: (range: DayRange) => void;
}

export function TimeExpenses({ ctx, actions, tabs, timer, range, onRange }: RangeTabProps) {
  const expenses = useExpenses(ctx.matterId, range.from, range.to);
  const expensesReading = useViewState(expenses);
  const myId = actions.me?.id ?? null;
  const record = ctx.can("time.record") && !ctx.readOnly && myId !== null;
  const mayChange = (expense: Expense) => record && expense.userId === myId && expense.status !== "EXPORTED";
  const [filter, setFilter] = useState("");
  const [selection, setSelection] = useState<string[]>([]);
  const [dialog, setDialog] = useState<{ expense?: Expense } | null>(null);
  const [deleting, setDeleting] = useState<Expense | null>(null);

  const all = expenses.data?.items ?? [];
  const rows = all.filter((expense) => matchesFilter(filter, expense.description, expense.code, expense.userName));
  const single = rows.filter((expense) => selection.includes(expense.id)).length === 1 ? rows.find((expense) => selection.includes(expense.id))! : null;
  const billableCents = rows.filter((expense) => expense.billable).reduce((sum, expense) => sum + expense.amountCents, 0);
  const totalCents = rows.reduce((sum, expense) => sum + expense.amountCents, 0);
  const status = selection.length > 0 ? `${selection.length} selected` : `${countText(rows.length, "expense")} · ${formatDollars(totalCents)}`;
  useEffect(() => ctx.setStatus(status), [ctx, status]);

  const menu = (chosen: Expense[]): MenuItem[] => {
    const one = chosen.length === 1 && mayChange(chosen[0]) ? chosen[0] : null;
    return one
      ? [
          { label: "Edit…", onSelect: () => setDialog({ expense: one }) },
          { label: "Delete…", danger: true, onSelect: () => setDeleting(one) },
        ]
      : [];
  };

  const columns: GridColumn<Expense>[] = [
    { key: "date", label: "Date", width: "110px", render: (expense) => formatDayMedium(expense.day), sort: (expense) => expense.day },
    { key: "description", label: "Description", width: "minmax(0,1fr)", render: (expense) => expense.description, sort: (expense) => expense.description },
    {
      key: "code",
      label: "Code",
      width: "170px",
      render: (expense) =>
        expense.code ? (
          <span className="time-activity ellipsis">
            <CodeChip code={expense.code} label={expenseCodeLabel(expense.code)} />
            <span className="ellipsis">{expenseCodeLabel(expense.code) === expense.code ? "" : expenseCodeLabel(expense.code)}</span>
          </span>
        ) : (
          "—"
        ),
      sort: (expense) => expense.code,
    },
    { key: "person", label: "Person", width: "130px", render: (expense) => expense.userName, sort: (expense) => expense.userName },
    {
      key: "billable",
      label: "Billable",
      width: "70px",
      render: (expense) => (expense.billable ? "Yes" : <span className="muted">No</span>),
      sort: (expense) => (expense.billable ? 1 : 0),
    },
    { key: "amount", label: "Amount", width: "100px", align: "right", render: (expense) => formatDollars(expense.amountCents), sort: (expense) => expense.amountCents },
    {
      key: "status",
      label: "Status",
      width: "90px",
      render: (expense) => (expense.status === "EXPORTED" ? <span className="pill slate">Billed</span> : <span className="pill green">Recorded</span>),
      sort: (expense) => expense.status,
    },
  ];

  return (
    <div className="main time-tab">
      <AreaToolbar title="Expenses" count={expenses.data?.total} filter={filter} onFilter={setFilter} inspector={ctx.inspector} onToggleInspector={ctx.toggleInspector}>
        <RangeFields range={range} onRange={onRange} />
        {timer}
        {record ? (
          <button type="button" className="btn" onClick={() => setDialog({})}>
            <Plus className="i" aria-hidden />
            Add expense
          </button>
        ) : null}
      </AreaToolbar>
      <RefreshNotice state={expensesReading.state} onRetry={expensesReading.retry} />
      <SubTabs {...tabs} />
      <div className="split">
        <div className="time-column">
          <DataGrid<Expense>
            rows={rows}
            getId={(expense) => expense.id}
            columns={columns}
            selection={selection}
            onSelection={setSelection}
            defaultSort={{ key: "date", dir: -1 }}
            label="Expenses"
            minWidth={760}
            {...gridReading(expensesReading.state, filter.trim() !== "" ? "No matches" : "No expenses in this range", expensesReading.retry, "Couldn’t load the expenses.")}
            onOpen={(expense) => mayChange(expense) && setDialog({ expense })}
            menu={menu}
          />
          <FooterBar>
            <span>Billable</span>
            <span className="time-total">{formatDollars(billableCents)}</span>
          </FooterBar>
        </div>
        {ctx.inspector && single ? (
          <Inspector>
            <InspectorHead icon={<Receipt className="i" />} title={single.description} sub={`${single.userName} · ${formatDayLong(single.day)}`} />
            {mayChange(single) ? (
              <div className="time-actions">
                <button type="button" className="btn secondary" onClick={() => setDialog({ expense: single })}>
                  Edit
                </button>
                <button type="button" className="btn danger" onClick={() => setDeleting(single)}>
                  Delete
                </button>
              </div>
            ) : null}
            <KeyValueList
              rows={[
                ["Amount", formatDollars(single.amountCents)],
                ["Code", codeWithLabel(expenseCodes, single.code)],
                ["Billable", single.billable ? "Yes" : "No"],
                ["Status", single.status === "EXPORTED" ? "Billed" : "Recorded"],
              ]}
            />
          </Inspector>
        ) : (
          <EmptyInspector />
        )}
      </div>
      {dialog ? <ExpenseDialog expense={dialog.expense} actions={actions} onClose={() => setDialog(null)} /> : null}
      {deleting ? (
        <ConfirmSheet
          title={`Delete ${formatDollars(deleting.amountCents)} expense?`}
          confirmLabel="Delete"
          onCancel={() => setDeleting(null)}
          onConfirm={() => {
            const expense = deleting;
            setDeleting(null);
            void actions.deleteExpense(expense);
          }}
        >
          <p className="muted">{deleting.description}</p>
        </ConfirmSheet>
      ) : null}
    </div>
  );
}
