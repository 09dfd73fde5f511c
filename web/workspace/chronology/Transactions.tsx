// The transactions area: the money and asset transfers of the case, exact
// to the cent, with their parties, documentation status and evidence.

import { ArrowDownLeft, ArrowRight, ArrowUpRight, Plus, Receipt } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { countText, formatNumber, NewWindowButton, type ItemViewProps, type ListViewProps } from "../../shell";
import { AreaToolbar, ConfirmSheet, DataGrid, DateInput, EmptyInspector, FormField, FormGrid, gridReading, Inspector, InspectorHead, KeyValueList, ItemReading, QueryNotice, RefreshNotice, SelectInput, SheetDialog, TextArea, TextInput, useRecordState, useViewState, type GridColumn, type RetryableReading } from "../../shell/kit";
import { copyText } from "./clipboard";
import { parseCodeList, useTransaction, useTransactions, type TransactionRecord } from "./data";
import { EvidenceChips, LinkedRecords } from "./LinkedRecords";
import { amountLine, BAD_MONEY, centsSortValue, formatCents, formatMoney, parseMoney, sumCents } from "./money";
import { linksRemovedText, shortDate } from "./timelineModel";
import { useTransactionActions } from "./transactionActions";
import {
  askAboutTransaction,
  canSubmitTransaction,
  filterTransactions,
  kindLabel,
  liveTransactionKinds,
  transactionBody,
  transactionDirection,
  transactionForm,
  transactionLinks,
  transactionMenu,
  transactionStatusLabels,
  transactionTitle,
  type TransactionForm,
} from "./transactionModel";
import { useSelectionKept } from "./useSelectionKept";

const dash = "—";

export function TransactionStatusPill({ status }: { status: string }) {
  const pill = transactionStatusLabels[status as keyof typeof transactionStatusLabels];
  return pill ? <span className={`pill ${pill.tone}`}>{pill.label}</span> : <span className="pill slate">{status}</span>;
}

export function SenderReceiverCell({ transaction }: { transaction: TransactionRecord }) {
  return (
    <span className="chronology-parties">
      <span className="ellipsis">{transaction.senderText ?? dash}</span>
      <ArrowRight className="i" aria-label="→" />
      <span className="ellipsis">{transaction.receiverText ?? dash}</span>
    </span>
  );
}

export function CounterpartyCell({ transaction }: { transaction: TransactionRecord }) {
  if (transactionDirection(transaction) === "in") {
    return (
      <span className="chronology-counterparty green" title="To the client">
        <ArrowDownLeft className="i" aria-hidden />
        <span className="ellipsis">{transaction.senderText ?? dash}</span>
      </span>
    );
  }
  return (
    <span className="chronology-counterparty muted" title="From the client">
      <ArrowUpRight className="i" aria-hidden />
      <span className="ellipsis">{transaction.receiverText ?? dash}</span>
    </span>
  );
}

function counterpartyName(t: TransactionRecord): string | null {
  return transactionDirection(t) === "in" ? t.senderText : t.receiverText;
}

function dateWithNote(t: TransactionRecord): string {
  const date = shortDate(t.occurredAt) ?? dash;
  return t.dateNote ? `${date} · ${t.dateNote}` : date;
}

function transactionColumns(ctx: ListViewProps["ctx"]): GridColumn<TransactionRecord>[] {
  return [
    { key: "code", label: "Code", width: "64px", className: "mono", render: (t) => t.code, sort: (t) => t.code },
    { key: "date", label: "Date", width: "112px", className: "num", render: (t) => shortDate(t.occurredAt) ?? dash, sort: (t) => t.occurredAt },
    { key: "purpose", label: "Description", width: "minmax(200px, 1fr)", render: (t) => t.purpose ?? dash, sort: (t) => t.purpose },
    {
      key: "amount",
      label: "Amount",
      width: "116px",
      align: "right",
      className: "num",
      render: (t) => formatMoney(t.amount, t.currency),
      sort: (t) => centsSortValue(t.amount),
    },
    { key: "kind", label: "Type", width: "72px", className: "muted", render: (t) => kindLabel(t.kind), sort: (t) => kindLabel(t.kind) },
    { key: "counterparty", label: "Counterparty", width: "190px", render: (t) => <CounterpartyCell transaction={t} />, sort: counterpartyName },
    {
      key: "evidence",
      label: "Evidence",
      width: "120px",
      render: (t) => (t.evidence.length > 0 ? <EvidenceChips ctx={ctx} references={t.evidence} /> : dash),
      sort: (t) => t.evidence[0]?.label,
    },
  ];
}

export function TransactionDetails({ ctx, transaction, canEdit, onEdit }: ListViewProps & { transaction: TransactionRecord; canEdit: boolean; onEdit: () => void }) {
  return (
    <Inspector>
      <InspectorHead icon={<Receipt className="i" />} title={transaction.purpose ?? transaction.code} sub={`${transaction.code} · ${kindLabel(transaction.kind)}`} />
      {canEdit ? (
        <div className="chronology-actions">
          <button type="button" className="btn secondary" onClick={onEdit}>
            Edit
          </button>
        </div>
      ) : null}
      <KeyValueList
        rows={[
          ["Amount", formatMoney(transaction.amount, transaction.currency)],
          ["Date", dateWithNote(transaction)],
          ["From", transaction.senderText],
          ["To", transaction.receiverText],
          ["Bank", transaction.bank],
          ["Account", transaction.accountRef],
          ["Status", <TransactionStatusPill status={transaction.status} />],
        ]}
      />
      {transaction.notes ? <p className="chronology-description selectable">{transaction.notes}</p> : null}
      <LinkedRecords ctx={ctx} evidence={transaction.evidence} facts={transaction.facts} counts={transaction.counts} people={transaction.people} />
    </Inspector>
  );
}

export function TransactionDialog({ transaction, onCancel, onSave }: { transaction: TransactionRecord | null; onCancel: () => void; onSave: (form: TransactionForm) => Promise<boolean> }) {
  const [form, setForm] = useState(() => transactionForm(transaction));
  const [busy, setBusy] = useState(false);
  const set = <K extends keyof TransactionForm>(key: K, value: TransactionForm[K]) => setForm((before) => ({ ...before, [key]: value }));
  const bad = parseMoney(form.amount) === BAD_MONEY;
  return (
    <SheetDialog
      title={transaction ? `Edit ${transaction.code}` : "Add Transaction"}
      submitLabel={transaction ? "Save" : "Add"}
      width={620}
      busy={busy}
      canSubmit={canSubmitTransaction(form)}
      onCancel={onCancel}
      onSubmit={() => {
        setBusy(true);
        void onSave(form).finally(() => setBusy(false));
      }}
    >
      <FormGrid>
        <FormField label="Description" wide>
          <TextInput value={form.purpose} onChange={(v) => set("purpose", v)} />
        </FormField>
        <FormField label="Amount" hint="Exact to the cent." {...amountLine(form.amount, form.currency)}>
          <span className={bad ? "chronology-bad" : undefined}>
            <TextInput mono value={form.amount} onChange={(v) => set("amount", v)} placeholder="0.00" />
          </span>
        </FormField>
        <FormField label="Currency">
          <TextInput value={form.currency} onChange={(v) => set("currency", v)} />
        </FormField>
        <FormField label="Type">
          <SelectInput value={form.kind} onChange={(v) => set("kind", v as TransactionForm["kind"])} options={liveTransactionKinds.map((k) => ({ value: k, label: kindLabel(k) }))} />
        </FormField>
        <FormField label="Status">
          <SelectInput
            value={form.status}
            onChange={(v) => set("status", v as TransactionForm["status"])}
            options={Object.entries(transactionStatusLabels).map(([value, pill]) => ({ value, label: pill.label }))}
          />
        </FormField>
        <FormField label="Date">
          <DateInput value={form.occurredAt} onChange={(v) => set("occurredAt", v)} />
        </FormField>
        <FormField label="Date note">
          <TextInput value={form.dateNote} onChange={(v) => set("dateNote", v)} placeholder="Due date" />
        </FormField>
        <FormField label="From">
          <TextInput value={form.senderText} onChange={(v) => set("senderText", v)} />
        </FormField>
        <FormField label="To">
          <TextInput value={form.receiverText} onChange={(v) => set("receiverText", v)} />
        </FormField>
        <FormField label="Bank">
          <TextInput value={form.bank} onChange={(v) => set("bank", v)} />
        </FormField>
        <FormField label="Account">
          <TextInput value={form.accountRef} onChange={(v) => set("accountRef", v)} />
        </FormField>
        <FormField label="Evidence" hint="Evidence codes, separated by commas." wide>
          <TextInput mono value={form.evidence} onChange={(v) => set("evidence", v)} placeholder="HFS-0020" />
        </FormField>
        <FormField label="Notes" wide>
          <TextArea value={form.notes} onChange={(v) => set("notes", v)} rows={2} />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

export function DeleteTransactionsDialog({ rows, onCancel, onConfirm }: { rows: TransactionRecord[]; onCancel: () => void; onConfirm: () => void }) {
  const links = rows.reduce((sum, t) => sum + transactionLinks(t), 0);
  return (
    <ConfirmSheet title={rows.length === 1 ? `Delete ${rows[0].code}?` : `Delete ${rows.length} transactions?`} confirmLabel="Delete" onCancel={onCancel} onConfirm={onConfirm}>
      <p className="muted">{rows.map((t) => `${t.code} · ${formatMoney(t.amount, t.currency)}`).join(", ")}</p>
      <p className="muted">{linksRemovedText(links)}</p>
    </ConfirmSheet>
  );
}

type TransactionSheet = { kind: "add" } | { kind: "edit"; row: TransactionRecord } | { kind: "delete"; rows: TransactionRecord[] } | null;

export function TransactionsArea({ ctx }: ListViewProps) {
  const list = useTransactions(ctx.matterId);
  const reading = useViewState(list);
  const actions = useTransactionActions(ctx.matterId);
  const [filter, setFilter] = useState("");
  const [sheet, setSheet] = useState<TransactionSheet>(null);
  const canEdit = ctx.can("transaction.edit") && !ctx.readOnly;
  const canAsk = ctx.can("assistant.panel");
  const rows = useMemo(() => filterTransactions(list.data?.items ?? [], filter), [list.data, filter]);
  const [selection, setSelection] = useSelectionKept(rows);
  const chosen = rows.filter((t) => selection.includes(t.id));
  const single = chosen.length === 1 ? chosen[0] : null;
  const columns = useMemo(() => transactionColumns(ctx), [ctx]);

  useEffect(() => {
    if (!list.data && !list.isError) return;
    if (chosen.length > 1) ctx.setStatus(`${formatNumber(chosen.length)} selected · ${formatMoney(formatCents(sumCents(chosen.map((t) => t.amount))))}`);
    else ctx.setStatus(chosen.length === 1 ? "1 selected" : countText(rows.length, "item"));
  });

  const open = (t: TransactionRecord) => ctx.openItem("transaction", t.id, t.code);
  return (
    <div className="main chronology-area">
      <AreaToolbar title="Transactions" count={list.data ? list.data.total : undefined} filter={filter} onFilter={setFilter} inspector={ctx.inspector} onToggleInspector={ctx.toggleInspector}>
        {canEdit ? (
          <button type="button" className="btn" onClick={() => setSheet({ kind: "add" })}>
            <Plus className="i" aria-hidden />
            Add Transaction
          </button>
        ) : null}
      </AreaToolbar>
      <RefreshNotice state={reading.state} onRetry={reading.retry} />
      <div className="split">
        <DataGrid<TransactionRecord>
          rows={rows}
          getId={(t) => t.id}
          columns={columns}
          selection={selection}
          onSelection={setSelection}
          defaultSort={{ key: "date", dir: 1 }}
          label="Transactions"
          minWidth={860}
          {...gridReading(reading.state, filter.trim() !== "" ? "No matches" : "No transactions yet", reading.retry)}
          onOpen={open}
          onOpenWindow={(t) => ctx.openWindow("transaction", t.id, transactionTitle(t))}
          onQuickLook={(t) => ctx.quickLook("transaction", t.id, transactionTitle(t))}
          menu={(picked) =>
            transactionMenu(
              {
                canEdit,
                canAsk,
                edit: (row) => setSheet({ kind: "edit", row }),
                ask: (row) => {
                  const { question, focus } = askAboutTransaction(row);
                  ctx.askAi(question, focus);
                },
                copy: copyText,
                remove: (picked) => setSheet({ kind: "delete", rows: picked }),
              },
              picked,
            )
          }
        />
        {ctx.inspector && single ? <TransactionDetails ctx={ctx} transaction={single} canEdit={canEdit} onEdit={() => setSheet({ kind: "edit", row: single })} /> : <EmptyInspector />}
      </div>
      {sheet?.kind === "add" || sheet?.kind === "edit" ? (
        <TransactionDialog
          transaction={sheet.kind === "edit" ? sheet.row : null}
          onCancel={() => setSheet(null)}
          onSave={async (form) => {
            const body = transactionBody(form, parseCodeList);
            const done = sheet.kind === "edit" ? await actions.update(sheet.row, body) : await actions.add(body);
            if (done) setSheet(null);
            return done;
          }}
        />
      ) : null}
      {sheet?.kind === "delete" ? (
        <DeleteTransactionsDialog
          rows={sheet.rows}
          onCancel={() => setSheet(null)}
          onConfirm={() => {
            const picked = sheet.rows;
            setSheet(null);
            void actions.remove(picked);
          }}
        />
      ) : null}
    </div>
  );
}

/** Shown while the item's own record is not yet the one asked for, or when it cannot be read. */
export function ItemState({ icon, query }: { icon: React.ReactNode; query: Omit<RetryableReading<unknown>, "data"> }) {
  const { state, retry } = useRecordState(query, null);
  return <ItemReading state={state} onRetry={retry} failure="Can’t open this item" icon={icon} loading={<div className="chronology-item-state">Opening…</div>} className="chronology-item-state" />;
}

export function TransactionItem({ ctx, id, mode }: ItemViewProps) {
  const query = useTransaction(ctx.matterId, id);
  const [editing, setEditing] = useState(false);
  const actions = useTransactionActions(ctx.matterId);
  const t = query.data && query.data.id === id ? query.data : null;
  if (!t) return <ItemState icon={<Receipt className="i" />} query={query} />;
  const canEdit = ctx.can("transaction.edit") && !ctx.readOnly && mode !== "compact";
  const compact = mode === "compact";
  return (
    <div className="chronology-item">
      <QueryNotice query={query} />
      <div className="item-head">
        <div className="chronology-item-title">
          <Receipt className="i" aria-hidden />
          <h2>{t.purpose ?? t.code}</h2>
          <div className="grow" />
          {canEdit ? (
            <button type="button" className="btn secondary" onClick={() => setEditing(true)}>
              Edit
            </button>
          ) : null}
          {mode === "tab" ? <NewWindowButton ctx={ctx} kind="transaction" id={t.id} title={transactionTitle(t)} /> : null}
        </div>
        <div className="meta">
          <span className="mono">{t.code}</span>
          <span className="pill slate">{kindLabel(t.kind)}</span>
          <TransactionStatusPill status={t.status} />
        </div>
      </div>
      <div className="item-body selectable">
        <section className="panel">
          <div className="pr">
            <div className="chronology-figure">
              <span className="chronology-big">{formatMoney(t.amount, t.currency)}</span>
              <span className="muted">{dateWithNote(t)}</span>
            </div>
            <SenderReceiverCell transaction={t} />
            {!compact && (t.bank || t.accountRef) ? <div className="muted">Bank {[t.bank, t.accountRef].filter(Boolean).join(" · ")}</div> : null}
            {t.notes ? <p className="chronology-description">{t.notes}</p> : null}
          </div>
        </section>
        <section className="panel">
          <div className="ph">
            Evidence <span className="pill brand">{t.evidence.length}</span>
          </div>
          <div className="pr">{t.evidence.length > 0 ? <EvidenceChips ctx={ctx} references={t.evidence} /> : "None"}</div>
        </section>
        {!compact && t.facts.length + t.counts.length + t.people.length > 0 ? (
          <section className="panel">
            <div className="ph">Linked to</div>
            <LinkedRecords ctx={ctx} facts={t.facts} counts={t.counts} people={t.people} />
          </section>
        ) : null}
      </div>
      {editing ? (
        <TransactionDialog
          transaction={t}
          onCancel={() => setEditing(false)}
          onSave={async (form) => {
            const done = await actions.update(t, transactionBody(form, parseCodeList));
            if (done) setEditing(false);
            return done;
          }}
        />
      ) : null}
    </div>
  );
}
