// The Requests area: the discovery sets served by us and on us, and the
// inspector of one set.

import { Inbox, Plus } from "lucide-react";
import { useMemo, useState } from "react";
import { formatDate, formatNumber, type AreaContext, type ListViewProps } from "../../shell";
import { AreaToolbar, DataGrid, gridReading, Inspector, InspectorHead, KeyValueList, matchesFilter, RefreshNotice, SubTabs, useViewState, type GridColumn } from "../../shell/kit";
import { useRequestActions, useRequestSets } from "./hooks";
import { requestSetMenu } from "./menus";
import { DiscoveryPill, useAreaStatus } from "./pieces";
import { RequestSetDialog } from "./requestDialogs";
import { requestKindTable, requestStatusTable, serviceMethodText, type RequestActions, type RequestSetDetail, type RequestSetRow } from "./requests";
import { canEdit } from "./shared";

const columns: GridColumn<RequestSetRow>[] = [
  { key: "title", label: "Set", width: "minmax(200px,1fr)", render: (set) => set.title, sort: (set) => set.title },
  { key: "kind", label: "Kind", width: "112px", className: "muted", render: (set) => requestKindTable[set.kind].short, sort: (set) => set.kind },
  { key: "direction", label: "Direction", width: "88px", render: (set) => (set.direction === "SERVED" ? "Served" : "Received"), sort: (set) => set.direction },
  { key: "items", label: "Requests", width: "76px", className: "num", align: "right", render: (set) => formatNumber(set.itemCount), sort: (set) => set.itemCount },
  { key: "served", label: "Served", width: "100px", className: "num", render: (set) => formatDate(set.servedAt), sort: (set) => set.servedAt },
  { key: "due", label: "Due", width: "100px", className: "num", render: (set) => formatDate(set.dueAt), sort: (set) => set.dueAt },
  { key: "response", label: "Response", width: "100px", className: "num", render: (set) => formatDate(set.respondedAt), sort: (set) => set.respondedAt },
  {
    key: "status",
    label: "Status",
    width: "164px",
    render: (set) => <DiscoveryPill label={requestStatusTable[set.status].label} tone={requestStatusTable[set.status].tone} />,
    sort: (set) => set.status,
  },
];

export function directionText(set: Pick<RequestSetRow, "direction">): string {
  return set.direction === "SERVED" ? "Served by us" : "Served on us";
}

export function RequestSetButtons({ ctx, set, actions, onEdit }: { ctx: AreaContext; set: RequestSetRow; actions: RequestActions; onEdit: () => void }) {
  if (!canEdit(ctx, "composer.edit")) return null;
  return (
    <div className="discovery-buttons end">
      {set.respondedAt === null ? (
        <button type="button" className="btn secondary" onClick={() => void actions.markComplete(set)}>
          Mark answered
        </button>
      ) : null}
      <button type="button" className="btn secondary" onClick={onEdit}>
        Edit
      </button>
    </div>
  );
}

export function RequestSetFacts({ set }: { set: RequestSetRow }) {
  const method = serviceMethodText(set.servedBy);
  const served = set.servedAt ? (method ? `${formatDate(set.servedAt)} · ${method}` : formatDate(set.servedAt)) : "—";
  return (
    <KeyValueList
      rows={[
        ["Status", <DiscoveryPill key="s" label={requestStatusTable[set.status].label} tone={requestStatusTable[set.status].tone} />],
        ["Kind", requestKindTable[set.kind].short],
        [set.direction === "SERVED" ? "Served on" : "Served by", set.otherParty ?? "—"],
        ["Served", served],
        ["Due", formatDate(set.dueAt)],
        ["Response", formatDate(set.respondedAt)],
        ["Requests", formatNumber(set.itemCount)],
        ["Answered", formatNumber(set.answeredCount)],
        ["Objections", formatNumber(set.objectedCount)],
      ]}
    />
  );
}

export function RequestSetInspector({ ctx, set, actions, onEdit }: { ctx: AreaContext; set: RequestSetRow | RequestSetDetail; actions: RequestActions; onEdit: () => void }) {
  return (
    <>
      <InspectorHead icon={<Inbox className="i" />} title={set.title} sub={directionText(set)} />
      <RequestSetButtons ctx={ctx} set={set} actions={actions} onEdit={onEdit} />
      <RequestSetFacts set={set} />
    </>
  );
}

export function RequestsArea({ ctx }: ListViewProps) {
  const query = useRequestSets(ctx.matterId);
  const reading = useViewState(query);
  const actions = useRequestActions(ctx.matterId);
  const [tab, setTab] = useState("all");
  const [filter, setFilter] = useState("");
  const [selection, setSelection] = useState<string[]>([]);
  const [dialog, setDialog] = useState<{ set: RequestSetRow | null } | null>(null);
  const sets = useMemo(() => query.data?.items ?? [], [query.data]);
  const rows = useMemo(
    () =>
      sets.filter(
        (set) =>
          (tab === "all" || (tab === "served" ? set.direction === "SERVED" : set.direction === "RECEIVED")) &&
          matchesFilter(filter, set.title, set.otherParty, requestKindTable[set.kind].short, requestStatusTable[set.status].label),
      ),
    [sets, tab, filter],
  );
  const selected = useMemo(() => sets.filter((set) => selection.includes(set.id)), [sets, selection]);
  useAreaStatus(ctx, selection.length, query.data?.total, "set");
  const single = selected.length === 1 ? selected[0] : null;

  return (
    <div className="main discovery-area">
      <AreaToolbar title="Requests" count={query.data?.total} filter={filter} onFilter={setFilter} inspector={ctx.inspector} onToggleInspector={ctx.toggleInspector}>
        {canEdit(ctx, "composer.edit") ? (
          <button type="button" className="btn" onClick={() => setDialog({ set: null })}>
            <Plus className="i" aria-hidden />
            Add set
          </button>
        ) : null}
      </AreaToolbar>
      <RefreshNotice state={reading.state} onRetry={reading.retry} />
      <SubTabs
        tabs={[
          { key: "all", label: "All", count: sets.length },
          { key: "served", label: "Served by us", count: sets.filter((set) => set.direction === "SERVED").length },
          { key: "received", label: "Served on us", count: sets.filter((set) => set.direction === "RECEIVED").length },
        ]}
        active={tab}
        onChange={setTab}
      />
      <div className="split">
        <DataGrid<RequestSetRow>
          rows={rows}
          getId={(set) => set.id}
          columns={columns}
          selection={selection}
          onSelection={setSelection}
          defaultSort={{ key: "served", dir: 1 }}
          label="Discovery requests"
          minWidth={880}
          {...gridReading(reading.state, filter.trim() !== "" ? "No matches" : "No requests", reading.retry)}
          onOpen={(set) => ctx.openItem("request", set.id, set.title)}
          onOpenWindow={(set) => ctx.openWindow("request", set.id, set.title)}
          onQuickLook={(set) => ctx.quickLook("request", set.id, set.title)}
          menu={(chosen) =>
            requestSetMenu(ctx, chosen, { markAnswered: (set) => void actions.markComplete(set), edit: (set) => setDialog({ set }) })
          }
        />
        {ctx.inspector && single ? (
          <Inspector>
            <RequestSetInspector ctx={ctx} set={single} actions={actions} onEdit={() => setDialog({ set: single })} />
          </Inspector>
        ) : null}
      </div>
      {dialog ? <RequestSetDialog set={dialog.set} actions={actions} onClose={() => setDialog(null)} /> : null}
    </div>
  );
}

export default RequestsArea;
