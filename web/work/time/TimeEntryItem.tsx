import { useState } from "react";
import { NewWindowButton, type ItemViewProps } from "../../shell";
import { ConfirmSheet, ItemReading, KeyValueList, viewState } from "../../shell/kit";
import { useTimeActions } from "./actions";
import { useTimeEntry, useTimePeople } from "./data";
import { TimeEntryDialog } from "./dialogs";
import { StatusPill } from "./parts";
import { timePermissions } from "./permissions";
import { entryAmountCents, formatDayLong, formatDecimalHours, formatDollars } from "./rules";
import { entryTitle } from "./TimeDay";
import { durationText, rateText, TimeEntryDetails } from "./TimeEntryDetails";

/** One time entry as a tab, in its own window or in the quick look. */
export default function TimeEntryItem({ ctx, id, mode }: ItemViewProps) {
  const read = useTimeEntry(ctx.matterId, id);
  const actions = useTimeActions(ctx.matterId);
  const people = useTimePeople(ctx.matterId).data?.items ?? [];
  const [editing, setEditing] = useState(false);
  const [deleting, setDeleting] = useState(false);

  const entry = read.data;
  if (!entry) return <ItemReading state={viewState(read)} onRetry={() => void read.refetch()} failure="Can’t open this entry" />;
  const permissions = timePermissions(ctx, actions.me?.id ?? null);

  if (mode === "compact") {
    return (
      <div className="item-body">
        <KeyValueList
          rows={[
            ["Day", formatDayLong(entry.day)],
            ["Person", entry.userName],
            ["Rate", entry.rateCents === null ? "No rate" : rateText({ ...entry, status: "APPROVED" })],
          ]}
        />
      </div>
    );
  }

  return (
    <div className="item-body selectable">
      <div className="item-head">
        <h2>{entry.narrative}</h2>
        <div className="meta time-pills">
          <StatusPill status={entry.status} />
          <span className="pill slate">{durationText(entry.minutes)}</span>
          {entry.billable && entry.rateCents !== null ? <span className="pill brand">{formatDollars(entryAmountCents(entry))}</span> : null}
          {mode === "tab" ? <NewWindowButton ctx={ctx} kind="timeEntry" id={entry.id} title={entryTitle(entry)} /> : null}
        </div>
      </div>
      <section className="panel time-entry-panel">
        <div className="pr">
          <TimeEntryDetails
            entry={entry}
            permissions={permissions}
            commands={{
              onApprove: () => void actions.approve(entry.day, [entry]),
              onUnapprove: () => void actions.unapprove(entry.day, [entry]),
              onEdit: () => setEditing(true),
              onDelete: () => setDeleting(true),
            }}
          />
        </div>
      </section>
      {editing ? <TimeEntryDialog entry={entry} day={entry.day} people={people} manage={permissions.manage} actions={actions} onClose={() => setEditing(false)} /> : null}
      {deleting ? (
        <ConfirmSheet
          title={`Delete ${formatDecimalHours(entry.minutes)} h on ${formatDayLong(entry.day)}?`}
          confirmLabel="Delete"
          onCancel={() => setDeleting(false)}
          onConfirm={() => {
            setDeleting(false);
            void actions.deleteEntry(entry);
          }}
        >
          <p className="muted">{entry.narrative}</p>
        </ConfirmSheet>
      ) : null}
    </div>
  );
}
