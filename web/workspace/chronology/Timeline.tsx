// The timeline area: the matter's dated events as a month-grouped timeline
// or as a table, with adding, editing and deleting events. Opening an event
// edits it; there is no item view.

import { CalendarClock, Clock, LayoutList, Plus, Sparkles, Table2, TriangleAlert } from "lucide-react";
import { defaultRangeExtractor, useVirtualizer, type Range } from "@tanstack/react-virtual";
import { memo, startTransition, useCallback, useEffect, useLayoutEffect, useMemo, useReducer, useRef, useState, type CSSProperties, type KeyboardEvent, type MouseEvent, type ReactNode } from "react";
import { countText, formatNumber, type ListViewProps } from "../../shell";
import {
  Checkbox,
  ConfirmSheet,
  ContextMenu,
  DataGrid,
  DateInput,
  EmptyInspector,
  FormField,
  FormGrid,
  gridReading,
  Inspector,
  InspectorHead,
  InspectorSection,
  KeyValueList,
  measuredRowHeight,
  RefreshNotice,
  SelectInput,
  SheetDialog,
  spanOnScroll,
  TextArea,
  TextInput,
  AreaToolbar,
  useViewState,
  type GridColumn,
  type MenuItem,
  type RowSpan,
} from "../../shell/kit";
import { parseCodeList, precisionLabels, romanCount, useChronologyPeople, useTimeline, type Ref, type TimelineEntry } from "./data";
import { EvidenceChips, LinkedRecords } from "./LinkedRecords";
import { useTimelineActions } from "./timelineActions";
import {
  askAboutEvent,
  canSubmitEvent,
  entryLinks,
  eventDateText,
  eventFields,
  eventForm,
  filterEntries,
  getTimelineMode,
  groupByMonth,
  isApproximate,
  linksRemovedText,
  listKeyTarget,
  peopleChoices,
  setTimelineMode,
  sortEntries,
  timelineMenu,
  type DateKnownTo,
  type EventForm,
  type MonthGroup,
  type TimelineMode,
} from "./timelineModel";
import { useSelectionKept } from "./useSelectionKept";
import { copyText } from "./clipboard";

const dash = "—";

export function EventPills({ entry }: { entry: TimelineEntry }) {
  return (
    <>
      {entry.dateConflicts.length > 0 ? <span className="pill red">Dates conflict</span> : null}
      {!entry.confirmed ? <span className="pill amber">Unconfirmed</span> : null}
      {entry.aiGenerated ? <span className="pill violet">AI proposed</span> : null}
    </>
  );
}

function statusRank(entry: TimelineEntry): number {
  return entry.dateConflicts.length > 0 ? 0 : entry.confirmed ? 2 : 1;
}

function timelineColumns(): GridColumn<TimelineEntry>[] {
  return [
    { key: "date", label: "Date", width: "118px", className: "num", render: eventDateText, sort: (e) => e.occurredAt },
    { key: "title", label: "Event", width: "minmax(200px, 1fr)", render: (e) => e.title, sort: (e) => e.title },
    { key: "kind", label: "Kind", width: "96px", className: "muted", render: () => dash },
    {
      key: "sources",
      label: "Sources",
      width: "170px",
      className: "mono",
      render: (e) => (e.evidence.length > 0 ? e.evidence.map((x) => x.label).join(", ") : dash),
      sort: (e) => e.evidence[0]?.label,
    },
    {
      key: "facts",
      label: "Facts",
      width: "96px",
      className: "muted",
      render: (e) => (e.facts.length > 0 ? e.facts.map((f) => f.label.replace(/^Fact /, "")).join(", ") : dash),
    },
    {
      key: "counts",
      label: "Counts",
      width: "84px",
      className: "muted",
      render: (e) => (e.counts.length > 0 ? e.counts.map((c) => romanCount(c.number)).join(", ") : dash),
    },
    {
      key: "status",
      label: "Status",
      width: "110px",
      render: (e) =>
        e.dateConflicts.length > 0 ? <span className="pill red">Dates conflict</span> : e.confirmed ? dash : <span className="pill amber">Unconfirmed</span>,
      sort: statusRank,
    },
  ];
}

export function EventDetails({ ctx, entry, canEdit, onEdit }: ListViewProps & { entry: TimelineEntry; canEdit: boolean; onEdit: () => void }) {
  const canAsk = ctx.can("assistant.panel");
  const conflicts = entry.dateConflicts;
  return (
    <Inspector>
      <InspectorHead
        icon={conflicts.length > 0 ? <CalendarClock className="i" /> : <Clock className="i" />}
        title={entry.title}
        sub={entry.displayDate}
      />
      <div className="chronology-pills">
        <EventPills entry={entry} />
      </div>
      {canEdit || canAsk ? (
        <div className="chronology-actions">
          {canAsk ? (
            <button
              type="button"
              className="icon-btn"
              aria-label="Ask AI about this"
              title="Ask AI"
              onClick={() => {
                const { question, focus } = askAboutEvent(entry);
                ctx.askAi(question, focus);
              }}
            >
              <Sparkles className="i" aria-hidden />
            </button>
          ) : null}
          {canEdit ? (
            <button type="button" className="btn secondary" onClick={onEdit}>
              Edit
            </button>
          ) : null}
        </div>
      ) : null}
      <KeyValueList
        rows={[
          ["Date", entry.displayDate],
          ["Precision", precisionLabels[entry.precision]],
          ["Status", entry.confirmed ? "Confirmed" : "Unconfirmed"],
          ["Source note", entry.sourceNote],
        ]}
      />
      {entry.description ? <p className="chronology-description selectable">{entry.description}</p> : null}
      {conflicts.length > 0 ? (
        <InspectorSection title="Other dates" count={conflicts.length}>
          {conflicts.map((conflict, index) => (
            <div key={index} className="chronology-conflict">
              {conflict.displayDate} · {conflict.sources.map((s) => s.label).join(", ")}
            </div>
          ))}
        </InspectorSection>
      ) : null}
      <LinkedRecords ctx={ctx} evidence={entry.evidence} facts={entry.facts} counts={entry.counts} people={entry.people} transactions={entry.transactions} />
    </Inspector>
  );
}

export interface TimelineViewProps extends ListViewProps {
  entries: readonly TimelineEntry[];
  loading: boolean;
  /** The empty text, or what stands in for the entries when they couldn't be read. */
  empty: ReactNode;
  selected: string | null;
  onSelect: (id: string | null) => void;
  onOpen: (entry: TimelineEntry) => void;
  menu: (entries: TimelineEntry[]) => MenuItem[];
}

type TimelineRow = { kind: "head"; key: string; head: string; count: number } | { kind: "entry"; entry: TimelineEntry };

const HEAD_HEIGHT = 33;
const EVENT_HEIGHT = 58;

/** The month groups flattened into one run of heads and events, the shape the virtual list draws. */
function timelineRows(groups: readonly MonthGroup[]): TimelineRow[] {
  const rows: TimelineRow[] = [];
  for (const group of groups) {
    rows.push({ kind: "head", key: group.key, head: group.head, count: group.entries.length });
    for (const entry of group.entries) rows.push({ kind: "entry", entry });
  }
  return rows;
}

/** The last head at or above `index`: the one that stays pinned while its month scrolls by. */
function headAbove(heads: readonly number[], index: number): number {
  let low = 0;
  let high = heads.length - 1;
  let found = heads[0] ?? 0;
  while (low <= high) {
    const middle = (low + high) >> 1;
    if (heads[middle] <= index) {
      found = heads[middle];
      low = middle + 1;
    } else high = middle - 1;
  }
  return found;
}

/** What a row does when pressed, opened or asked for its menu: the same functions for every render. */
interface TimelineRowActions {
  press: (event: MouseEvent, entry: TimelineEntry) => void;
  open: (entry: TimelineEntry) => void;
  menu: (event: MouseEvent, entry: TimelineEntry) => void;
}

/** One row of the timeline: a month head or an event. Drawn again only when its entry or selection changes. */
const TimelineRowView = memo(function TimelineRowView({ ctx, row, selected, actions }: { ctx: ListViewProps["ctx"]; row: TimelineRow; selected: boolean; actions: TimelineRowActions }) {
  if (row.kind === "head") {
    return (
      <h3 className="chronology-month-head" role="presentation">
        {row.head} <span className="chronology-month-n">{row.count}</span>
      </h3>
    );
  }
  const entry = row.entry;
  return (
    <div
      id={`tl-${entry.id}`}
      data-entry={entry.id}
      role="option"
      aria-selected={selected}
      className={selected ? "chronology-event sel" : "chronology-event"}
      onMouseDown={(event) => actions.press(event, entry)}
      onDoubleClick={() => actions.open(entry)}
      onContextMenu={(event) => actions.menu(event, entry)}
    >
      <div className={isApproximate(entry) ? "chronology-event-date approx" : "chronology-event-date"}>{eventDateText(entry)}</div>
      <div className={entry.dateConflicts.length > 0 ? "chronology-rail conflict" : "chronology-rail"}>
        <span className="chronology-rail-dot" />
      </div>
      <div className="chronology-event-body">
        <div className="chronology-event-title">
          <strong className="ellipsis">{entry.title}</strong>
          <EventPills entry={entry} />
        </div>
        {entry.description ? <div className="chronology-event-desc muted ellipsis">{entry.description}</div> : null}
        {entry.evidence.length + entry.facts.length + entry.people.length > 0 ? (
          <div className="chronology-event-links">
            <EvidenceChips ctx={ctx} references={entry.evidence} />
            {entry.facts.map((fact) => (
              <span key={fact.id} className="chronology-chip plain">
                {fact.label}
              </span>
            ))}
            {entry.people.length > 0 ? <span className="chronology-people muted">{entry.people.map((p) => p.label).join(", ")}</span> : null}
          </div>
        ) : null}
      </div>
    </div>
  );
});

/**
 * The entries by date in month groups under sticky heads: one focusable list
 * box. Only the rows in and near the view are drawn; the head of the month at
 * the top is always drawn too, pinned, so the month stays named while it scrolls.
 */
export function TimelineView({ ctx, entries, loading, empty, selected, onSelect, onOpen, menu }: TimelineViewProps) {
  const sorted = useMemo(() => sortEntries(entries), [entries]);
  const rows = useMemo(() => timelineRows(groupByMonth(sorted)), [sorted]);
  const heads = useMemo(() => rows.flatMap((row, index) => (row.kind === "head" ? [index] : [])), [rows]);
  const rowOf = useMemo(() => new Map(rows.flatMap((row, index) => (row.kind === "entry" ? [[row.entry.id, index] as const] : []))), [rows]);
  const listRef = useRef<HTMLDivElement>(null);
  const pinned = useRef(0);
  const [menuAt, setMenuAt] = useState<{ x: number; y: number; entry: TimelineEntry } | null>(null);
  // The rows drawn last, and whether some of the overscan around the view was left for after the frame.
  const [filled, fill] = useReducer((count: number) => count + 1, 0);
  const drawnFor = useRef<{ span: RowSpan; filled: number }>({ span: { first: 0, end: 0 }, filled: 0 });
  const unfilled = useRef(false);
  useLayoutEffect(() => {
    if (!unfilled.current) return;
    unfilled.current = false;
    startTransition(fill);
  });
  const latest = useRef({ onSelect, onOpen });
  latest.current = { onSelect, onOpen };
  const rowActions = useMemo(
    (): TimelineRowActions => ({
      press: (event, entry) => {
        event.stopPropagation();
        if (event.button === 2) return;
        latest.current.onSelect(entry.id);
      },
      open: (entry) => latest.current.onOpen(entry),
      menu: (event, entry) => {
        event.preventDefault();
        event.stopPropagation();
        latest.current.onSelect(entry.id);
        setMenuAt({ x: event.clientX, y: event.clientY, entry });
      },
    }),
    [],
  );

  const estimate = useCallback((index: number) => (rows[index]?.kind === "head" ? HEAD_HEIGHT : EVENT_HEIGHT), [rows]);
  const virtualizer = useVirtualizer({
    count: rows.length,
    getScrollElement: () => listRef.current,
    estimateSize: estimate,
    overscan: 10,
    scrollPaddingStart: HEAD_HEIGHT,
    getItemKey: (index) => {
      const row = rows[index];
      return row.kind === "head" ? `m-${row.key}` : row.entry.id;
    },
    rangeExtractor: useCallback(
      (range: Range) => {
        pinned.current = headAbove(heads, range.startIndex);
        // A scroll's frame draws the rows coming into view (a jump, only those in view); the rest of the overscan
        // is drawn after it, when `filled` moves on.
        const full = defaultRangeExtractor(range);
        const around: RowSpan = { first: full[0] ?? 0, end: (full.at(-1) ?? -1) + 1 };
        const inView: RowSpan = range.count === 0 ? { first: 0, end: 0 } : { first: range.startIndex, end: range.endIndex + 1 };
        const span = filled !== drawnFor.current.filled ? around : spanOnScroll(inView, around, drawnFor.current.span);
        drawnFor.current = { span, filled };
        if (span.first !== around.first || span.end !== around.end) unfilled.current = true;
        const shown = full.filter((index) => index >= span.first && index < span.end);
        return shown.includes(pinned.current) ? shown : [pinned.current, ...shown];
      },
      [heads, filled],
    ),
    // A row not laid out (no height yet) keeps its estimate rather than collapsing to nothing.
    measureElement: (element, entry) => measuredRowHeight(element, entry, estimate(Number(element.getAttribute("data-index")))),
  });

  useEffect(() => {
    const index = selected === null ? undefined : rowOf.get(selected);
    if (index !== undefined) virtualizer.scrollToIndex(index, { align: "auto" });
  }, [selected, rowOf, virtualizer]);

  if (loading) return <div className="chronology-timeline empty">Loading…</div>;
  if (sorted.length === 0) {
    if (typeof empty !== "string") return <div className="chronology-timeline empty">{empty}</div>;
    return (
      <div className="chronology-timeline empty">
        <Clock className="i" aria-hidden />
        <span>{empty}</span>
      </div>
    );
  }

  const onKeyDown = (event: KeyboardEvent) => {
    const index = sorted.findIndex((entry) => entry.id === selected);
    if (event.key === "Escape") {
      if (selected === null) return;
      event.preventDefault();
      onSelect(null);
      return;
    }
    if (event.key === "Enter") {
      if (index >= 0) {
        event.preventDefault();
        onOpen(sorted[index]);
      }
      return;
    }
    const target = listKeyTarget(event.key, index, sorted.length);
    if (target === undefined) return;
    event.preventDefault();
    onSelect(sorted[target].id);
  };

  return (
    <div
      ref={listRef}
      className="chronology-timeline"
      role="listbox"
      aria-label="Timeline"
      tabIndex={0}
      aria-activedescendant={selected ? `tl-${selected}` : undefined}
      onKeyDown={onKeyDown}
      onMouseDown={() => onSelect(null)}
    >
      <div style={{ height: virtualizer.getTotalSize(), position: "relative" }}>
        {virtualizer.getVirtualItems().map((item) => {
          const row = rows[item.index];
          // The pinned head stays in the flow at the top, where sticky keeps it in view.
          const place: CSSProperties =
            item.index === pinned.current && row.kind === "head"
              ? { position: "sticky", top: 0, zIndex: 2 }
              : { position: "absolute", top: 0, left: 0, right: 0, transform: `translateY(${item.start}px)` };
          return (
            <div key={item.key} data-index={item.index} ref={virtualizer.measureElement} style={place}>
              <TimelineRowView ctx={ctx} row={row} selected={row.kind === "entry" && row.entry.id === selected} actions={rowActions} />
            </div>
          );
        })}
      </div>
      {menuAt ? <ContextMenu x={menuAt.x} y={menuAt.y} items={menu([menuAt.entry])} onClose={() => setMenuAt(null)} /> : null}
    </div>
  );
}

const knownToOptions: { value: DateKnownTo; label: string }[] = [
  { value: "DAY", label: "Day" },
  { value: "MONTH", label: "Month only" },
  { value: "YEAR", label: "Year only" },
  { value: "UNKNOWN", label: "Unknown" },
];

const monthNames = ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"];

export interface EventDialogProps {
  entry: TimelineEntry | null;
  people: readonly Ref[];
  onCancel: () => void;
  onSave: (form: EventForm) => Promise<boolean>;
}

export function EventDialog({ entry, people, onCancel, onSave }: EventDialogProps) {
  const [form, setForm] = useState<EventForm>(() => eventForm(entry));
  const [busy, setBusy] = useState(false);
  const set = <K extends keyof EventForm>(key: K, value: EventForm[K]) => setForm((before) => ({ ...before, [key]: value }));
  return (
    <SheetDialog
      title={entry ? "Edit Event" : "Add Event"}
      submitLabel={entry ? "Save" : "Add"}
      width={620}
      busy={busy}
      canSubmit={canSubmitEvent(form)}
      onCancel={onCancel}
      onSubmit={() => {
        setBusy(true);
        void onSave(form).finally(() => setBusy(false));
      }}
    >
      <FormGrid>
        <FormField label="Title" wide>
          <TextInput value={form.title} onChange={(value) => set("title", value)} />
        </FormField>
        <FormField label="Date known to">
          <SelectInput value={form.knownTo} onChange={(value) => set("knownTo", value as DateKnownTo)} options={knownToOptions} />
        </FormField>
        {form.knownTo === "DAY" ? (
          <FormField label="Date">
            <DateInput value={form.day} onChange={(value) => set("day", value)} />
          </FormField>
        ) : null}
        {form.knownTo === "MONTH" ? (
          <FormField label="Month">
            <span className="chronology-month-year">
              <SelectInput
                value={String(form.month)}
                onChange={(value) => set("month", Number(value))}
                options={monthNames.map((name, index) => ({ value: String(index + 1), label: name }))}
              />
              <span className="chronology-year">
                <TextInput value={form.year} onChange={(value) => set("year", value)} placeholder="Year" />
              </span>
            </span>
          </FormField>
        ) : null}
        {form.knownTo === "YEAR" ? (
          <FormField label="Year">
            <TextInput value={form.year} onChange={(value) => set("year", value)} placeholder="2024" />
          </FormField>
        ) : null}
        {form.knownTo === "UNKNOWN" ? <div /> : null}
        <FormField label="Status">
          <Checkbox checked={form.confirmed} onChange={(value) => set("confirmed", value)} label="Confirmed" />
        </FormField>
        <FormField label="Description" wide>
          <TextArea value={form.description} onChange={(value) => set("description", value)} rows={3} />
        </FormField>
        <FormField label="Sources" hint="Evidence codes, separated by commas." wide>
          <TextInput mono value={form.sources} onChange={(value) => set("sources", value)} placeholder="HFS-0001, HFS-0002" />
        </FormField>
        {people.length > 0 ? (
          <div className="form-field wide">
            <span className="form-label">People</span>
            <div className="chronology-checklist">
              {people.map((person) => (
                <Checkbox
                  key={person.id}
                  checked={form.peopleIds.includes(person.id)}
                  onChange={(on) => set("peopleIds", on ? [...form.peopleIds, person.id] : form.peopleIds.filter((id) => id !== person.id))}
                  label={person.label}
                />
              ))}
            </div>
          </div>
        ) : null}
        <FormField label="Source note" wide>
          <TextInput value={form.sourceNote} onChange={(value) => set("sourceNote", value)} />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

export function DeleteEventsDialog({ entries, onCancel, onConfirm }: { entries: TimelineEntry[]; onCancel: () => void; onConfirm: () => void }) {
  const links = entries.reduce((sum, entry) => sum + entryLinks(entry), 0);
  return (
    <ConfirmSheet
      title={entries.length === 1 ? `Delete “${entries[0].title}”?` : `Delete ${entries.length} events?`}
      confirmLabel="Delete"
      onCancel={onCancel}
      onConfirm={onConfirm}
    >
      <p className="muted">{linksRemovedText(links)}</p>
    </ConfirmSheet>
  );
}

type TimelineSheet = { kind: "add" } | { kind: "edit"; entry: TimelineEntry } | { kind: "delete"; entries: TimelineEntry[] } | null;

export function TimelineArea({ ctx }: ListViewProps) {
  const timeline = useTimeline(ctx.matterId);
  const reading = useViewState(timeline);
  const people = useChronologyPeople(ctx.matterId);
  const actions = useTimelineActions(ctx.matterId);
  const [mode, setMode] = useState<TimelineMode>(getTimelineMode);
  const [filter, setFilter] = useState("");
  const [disputedOnly, setDisputedOnly] = useState(false);
  const [sheet, setSheet] = useState<TimelineSheet>(null);
  const canEdit = ctx.can("timeline.edit") && !ctx.readOnly;
  const canAsk = ctx.can("assistant.panel");

  const all = useMemo(() => timeline.data?.items ?? [], [timeline.data]);
  const rows = useMemo(() => filterEntries(all, filter, disputedOnly), [all, filter, disputedOnly]);
  const [selection, setSelection] = useSelectionKept(rows);
  const selectedRows = rows.filter((row) => selection.includes(row.id));
  const single = selectedRows.length === 1 ? selectedRows[0] : null;

  useEffect(() => {
    if (!timeline.data && !timeline.isError) return;
    ctx.setStatus(selection.length > 0 ? `${formatNumber(selection.length)} selected` : countText(rows.length, "event"));
  }, [ctx, rows.length, selection.length, timeline.data, timeline.isError]);

  const switchMode = (next: TimelineMode) => {
    setMode(next);
    setTimelineMode(next);
  };
  const open = (entry: TimelineEntry) => {
    if (canEdit) setSheet({ kind: "edit", entry });
  };
  const menu = (chosen: TimelineEntry[]) =>
    timelineMenu(
      {
        canEdit,
        canAsk,
        edit: (entry) => setSheet({ kind: "edit", entry }),
        ask: (entry) => {
          const { question, focus } = askAboutEvent(entry);
          ctx.askAi(question, focus);
        },
        copy: copyText,
        remove: (entries) => setSheet({ kind: "delete", entries }),
      },
      chosen,
    );
  const empty = filter.trim() !== "" || disputedOnly ? "No matches" : "No events yet";
  const columns = useMemo(timelineColumns, []);

  return (
    <div className="main chronology-area">
      <AreaToolbar
        title="Timeline"
        count={timeline.data ? timeline.data.total : undefined}
        filter={filter}
        onFilter={setFilter}
        inspector={ctx.inspector}
        onToggleInspector={ctx.toggleInspector}
      >
        {canEdit ? (
          <button type="button" className="btn" onClick={() => setSheet({ kind: "add" })}>
            <Plus className="i" aria-hidden />
            Add Event
          </button>
        ) : null}
        <div className="chronology-seg" role="group" aria-label="View">
          <button
            type="button"
            className={mode === "timeline" ? "icon-btn on" : "icon-btn"}
            aria-label="Timeline view"
            aria-pressed={mode === "timeline"}
            title="Timeline"
            onClick={() => switchMode("timeline")}
          >
            <LayoutList className="i" aria-hidden />
          </button>
          <button
            type="button"
            className={mode === "table" ? "icon-btn on" : "icon-btn"}
            aria-label="Table view"
            aria-pressed={mode === "table"}
            title="Table"
            onClick={() => switchMode("table")}
          >
            <Table2 className="i" aria-hidden />
          </button>
        </div>
        <button
          type="button"
          className={disputedOnly ? "icon-btn on" : "icon-btn"}
          aria-label="Disputed only"
          aria-pressed={disputedOnly}
          title="Disputed only"
          onClick={() => setDisputedOnly((on) => !on)}
        >
          <TriangleAlert className="i" aria-hidden />
        </button>
      </AreaToolbar>
      <RefreshNotice state={reading.state} onRetry={reading.retry} />
      <div className="split">
        {mode === "table" ? (
          <DataGrid<TimelineEntry>
            rows={rows}
            getId={(entry) => entry.id}
            columns={columns}
            selection={selection}
            onSelection={setSelection}
            defaultSort={{ key: "date", dir: 1 }}
            label="Timeline"
            minWidth={820}
            {...gridReading(reading.state, empty, reading.retry)}
            onOpen={open}
            menu={menu}
          />
        ) : (
          <TimelineView
            ctx={ctx}
            entries={rows}
            {...gridReading(reading.state, empty, reading.retry)}
            selected={selection[0] ?? null}
            onSelect={(id) => setSelection(id ? [id] : [])}
            onOpen={open}
            menu={menu}
          />
        )}
        {ctx.inspector && single ? <EventDetails ctx={ctx} entry={single} canEdit={canEdit} onEdit={() => open(single)} /> : <EmptyInspector />}
      </div>
      {sheet?.kind === "add" || sheet?.kind === "edit" ? (
        <EventDialog
          entry={sheet.kind === "edit" ? sheet.entry : null}
          people={peopleChoices(people.data ?? [], all)}
          onCancel={() => setSheet(null)}
          onSave={async (form) => {
            const fields = eventFields(form, parseCodeList);
            const done = sheet.kind === "edit" ? await actions.update(sheet.entry, fields) : await actions.add(fields);
            if (done) setSheet(null);
            return done;
          }}
        />
      ) : null}
      {sheet?.kind === "delete" ? (
        <DeleteEventsDialog
          entries={sheet.entries}
          onCancel={() => setSheet(null)}
          onConfirm={() => {
            const chosen = sheet.entries;
            setSheet(null);
            void actions.remove(chosen);
          }}
        />
      ) : null}
    </div>
  );
}
