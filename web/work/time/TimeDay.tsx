import { Plus } from "lucide-react";
import { useEffect, useMemo, useState, type ReactNode } from "react";
import { countText, formatNumber, useNow, useServiceOffset, type AreaContext } from "../../shell";
import { AreaToolbar, ConfirmSheet, DataGrid, EmptyInspector, type GridColumn, gridReading, Inspector, matchesFilter, type MenuItem, RefreshNotice, SubTabs, useViewState, useWriteRunning } from "../../shell/kit";
import { timeWriteKey, type TimeActions } from "./actions";
import { useTimeEntries, useTimePeople, type TimeEntry } from "./data";
import { TimeEntryDialog } from "./dialogs";
import { activityCodeLabel } from "./labels";
import { CodeChip, DayNavigation, FooterBar, shortName, StatusPill } from "./parts";
import { timePermissions } from "./permissions";
import { entryAmountCents, formatDayLong, formatDecimalHours, formatDollars, formatHoursMinutes } from "./rules";
import { TimeEntryDetails } from "./TimeEntryDetails";
import { entryTimeRange } from "./timeRange";

const liveEveryMs = 15_000;

export interface TimeTabProps {
  ctx: AreaContext;
  actions: TimeActions;
  tabs: { tabs: { key: string; label: string }[]; active: string; onChange: (key: string) => void };
  timer: ReactNode;
}

export interface TimeDayProps extends TimeTabProps {
  day: string;
  today: string;
  onDay: (day: string) => void;
}

export function entryTitle(entry: Pick<TimeEntry, "minutes" | "userName">): string {
  return `${formatDecimalHours(entry.minutes)} h · ${entry.userName}`;
}

/** Running entries count their minutes live, from their start to now. */
function liveMinutes(entry: TimeEntry, now: number): number {
  if (entry.status !== "RUNNING") return entry.minutes;
  const started = Date.parse(entry.startedAt);
  return Number.isNaN(started) ? entry.minutes : Math.max(0, Math.floor((now - started) / 60_000));
}

export function TimeDay({ ctx, actions, tabs, timer, day, today, onDay }: TimeDayProps) {
  const entries = useTimeEntries(ctx.matterId, day, day);
  const entriesReading = useViewState(entries);
  const people = useTimePeople(ctx.matterId).data?.items ?? [];
  const writing = useWriteRunning(timeWriteKey(ctx.matterId));
  const permissions = timePermissions(ctx, actions.me?.id ?? null);
  const [person, setPerson] = useState("");
  const [filter, setFilter] = useState("");
  const [selection, setSelection] = useState<string[]>([]);
  const [dialog, setDialog] = useState<{ entry?: TimeEntry } | null>(null);
  const [deleting, setDeleting] = useState<TimeEntry | null>(null);

  useEffect(() => setSelection([]), [day]);

  const all = entries.data?.items ?? [];
  const hasRunning = all.some((entry) => entry.status === "RUNNING");
  // Running entries started on the service's clock, so they count on it.
  const now = useNow(hasRunning, liveEveryMs) + useServiceOffset();
  const rows = useMemo(
    () =>
      all
        .filter((entry) => person === "" || entry.userId === person)
        .filter((entry) => matchesFilter(filter, entry.narrative, entry.userName, entry.activityCode, entry.taskCode))
        .map((entry) => (entry.status === "RUNNING" ? { ...entry, minutes: liveMinutes(entry, now) } : entry)),
    [all, person, filter, now],
  );
  const selected = rows.filter((entry) => selection.includes(entry.id));
  const single = selected.length === 1 ? selected[0] : null;
  const showPerson = person === "" && people.length > 1;

  const finished = rows.filter((entry) => entry.status !== "RUNNING");
  const totalMinutes = finished.reduce((sum, entry) => sum + entry.minutes, 0);
  const billableMinutes = finished.filter((entry) => entry.billable).reduce((sum, entry) => sum + entry.minutes, 0);
  const totalCents = finished.reduce((sum, entry) => sum + entryAmountCents(entry), 0);
  const approvable = rows.filter((entry) => permissions.approve(entry));

  const status = selection.length > 0 ? `${formatNumber(selection.length)} selected` : `${countText(finished.length, "entry", "entries")} · ${formatDecimalHours(totalMinutes)} h`;
  useEffect(() => ctx.setStatus(status), [ctx, status]);

  const open = (entry: TimeEntry, how: "tab" | "window" | "look") => {
    if (entry.unsaved) return;
    const title = entryTitle(entry);
    if (how === "tab") ctx.openItem("timeEntry", entry.id, title);
    else if (how === "window") ctx.openWindow("timeEntry", entry.id, title);
    else ctx.quickLook("timeEntry", entry.id, title);
  };

  const menu = (chosen: TimeEntry[]): MenuItem[] => {
    const toApprove = chosen.filter((entry) => permissions.approve(entry));
    const toUnapprove = chosen.filter((entry) => permissions.unapprove(entry));
    const one = chosen.length === 1 ? chosen[0] : null;
    const items: MenuItem[] = [];
    if (toApprove.length > 0) {
      items.push({ label: toApprove.length === 1 ? "Approve" : `Approve ${toApprove.length}`, onSelect: () => void actions.approve(day, toApprove) });
    }
    if (toUnapprove.length > 0) {
      items.push({ label: toUnapprove.length === 1 ? "Unapprove" : `Unapprove ${toUnapprove.length}`, onSelect: () => void actions.unapprove(day, toUnapprove) });
    }
    if (one && permissions.edit(one)) items.push({ label: "Edit…", onSelect: () => setDialog({ entry: one }) });
    if (one && permissions.remove(one)) items.push({ label: "Delete…", danger: true, onSelect: () => setDeleting(one) });
    if (items.length > 0) items.push("sep");
    items.push({
      label: "Copy Activity",
      // Written from the menu's own event, which the clipboard needs as a user gesture.
      onSelect: () => void navigator.clipboard?.writeText(chosen.map((entry) => entry.narrative).join("\n")).catch(() => undefined),
    });
    return items;
  };

  const columns: GridColumn<TimeEntry>[] = [
    { key: "time", label: "Time", width: "148px", className: "num", render: entryTimeRange, sort: (entry) => Date.parse(entry.startedAt) || 0 },
    {
      key: "duration",
      label: "Duration",
      width: "92px",
      align: "right",
      render: (entry) => (
        <span>
          {formatHoursMinutes(entry.minutes)} <span className="muted">· {formatDecimalHours(entry.minutes)}</span>
        </span>
      ),
      sort: (entry) => entry.minutes,
    },
    ...(showPerson
      ? [{ key: "person", label: "Person", width: "84px", render: (entry: TimeEntry) => shortName(entry.userName), sort: (entry: TimeEntry) => entry.userName }]
      : []),
    {
      key: "activity",
      label: "Activity",
      width: "minmax(0,1fr)",
      render: (entry) => (
        <span className="time-activity ellipsis">
          {entry.activityCode ? <CodeChip code={entry.activityCode} label={activityCodeLabel(entry.activityCode)} /> : null}
          <span className="ellipsis">{entry.narrative}</span>
        </span>
      ),
      sort: (entry) => entry.narrative,
    },
    {
      key: "billable",
      label: "Billable",
      // At 60 px the kit's cell padding cuts the head to "Billa…".
      width: "72px",
      render: (entry) => (
        <input
          type="checkbox"
          aria-label="Billable"
          checked={entry.billable}
          disabled={!permissions.edit(entry) || !actions.ready || writing}
          onClick={(event) => event.stopPropagation()}
          onChange={(event) => {
            const billable = event.target.checked;
            void actions.updateEntry(entry, { billable }, billable ? "Marked billable" : "Marked not billable");
          }}
        />
      ),
      sort: (entry) => (entry.billable ? 1 : 0),
    },
    {
      key: "rate",
      label: "Rate",
      width: "54px",
      align: "right",
      render: (entry) => (entry.rateCents === null ? "—" : `$${Math.floor((entry.rateCents + 50) / 100).toLocaleString("en-US")}`),
      sort: (entry) => entry.rateCents,
    },
    {
      key: "amount",
      label: "Amount",
      width: "86px",
      align: "right",
      render: (entry) => (entry.billable && entry.rateCents !== null ? formatDollars(entryAmountCents(entry)) : "—"),
      sort: (entry) => entryAmountCents(entry),
    },
    { key: "status", label: "Status", width: "96px", render: (entry) => <StatusPill status={entry.status} />, sort: (entry) => entry.status },
  ];

  return (
    <div className="main time-tab">
      <AreaToolbar title="Time" filter={filter} onFilter={setFilter} inspector={ctx.inspector} onToggleInspector={ctx.toggleInspector}>
        <DayNavigation day={day} today={today} onDay={onDay} />
        {people.length > 1 ? (
          <select className="input time-person" aria-label="Person" value={person} onChange={(event) => setPerson(event.target.value)}>
            <option value="">Everyone</option>
            {people.map((p) => (
              <option key={p.id} value={p.id}>
                {p.name}
              </option>
            ))}
          </select>
        ) : null}
        {timer}
        {permissions.record ? (
          <button type="button" className="btn" onClick={() => setDialog({})}>
            <Plus className="i" aria-hidden />
            Add entry
          </button>
        ) : null}
      </AreaToolbar>
      <RefreshNotice state={entriesReading.state} onRetry={entriesReading.retry} />
      <SubTabs {...tabs} />
      <div className="split">
        <div className="time-column">
          <DataGrid<TimeEntry>
            rows={rows}
            getId={(entry) => entry.id}
            columns={columns}
            selection={selection}
            onSelection={setSelection}
            defaultSort={{ key: "time", dir: 1 }}
            label={`Time for ${formatDayLong(day)}`}
            minWidth={880}
            {...gridReading(entriesReading.state, filter.trim() !== "" ? "No matches" : "No time for this day", entriesReading.retry, "Couldn’t load this day’s time.")}
            onOpen={(entry) => open(entry, "tab")}
            onOpenWindow={(entry) => open(entry, "window")}
            onQuickLook={(entry) => open(entry, "look")}
            menu={menu}
          />
          <FooterBar>
            <span>{formatDayLong(day)}</span>
            <span>
              {formatHoursMinutes(totalMinutes)} <span className="muted">· {formatDecimalHours(totalMinutes)} h</span>
            </span>
            <span>Billable {formatDecimalHours(billableMinutes)} h</span>
            <span className="time-total">{formatDollars(totalCents)}</span>
            <span className="grow" />
            {permissions.record ? (
              <button type="button" className="btn" disabled={approvable.length === 0 || writing} onClick={() => void actions.approve(day, approvable)}>
                {approvable.length > 0 ? `Approve day (${approvable.length})` : "Approve day"}
              </button>
            ) : null}
          </FooterBar>
        </div>
        {ctx.inspector && single ? (
          <Inspector>
            <TimeEntryDetails
              entry={single}
              permissions={permissions}
              commands={{
                onApprove: () => void actions.approve(day, [single]),
                onUnapprove: () => void actions.unapprove(day, [single]),
                onEdit: () => setDialog({ entry: single }),
                onDelete: () => setDeleting(single),
              }}
            />
          </Inspector>
        ) : (
          <EmptyInspector />
        )}
      </div>
      {dialog ? (
        <TimeEntryDialog entry={dialog.entry} day={day} people={people} manage={permissions.manage} actions={actions} onClose={() => setDialog(null)} />
      ) : null}
      {deleting ? (
        <ConfirmSheet
          title={`Delete ${formatDecimalHours(deleting.minutes)} h on ${formatDayLong(deleting.day)}?`}
          confirmLabel="Delete"
          onCancel={() => setDeleting(null)}
          onConfirm={() => {
            const entry = deleting;
            setDeleting(null);
            void actions.deleteEntry(entry);
          }}
        >
          <p className="muted">{deleting.narrative}</p>
        </ConfirmSheet>
      ) : null}
    </div>
  );
}

