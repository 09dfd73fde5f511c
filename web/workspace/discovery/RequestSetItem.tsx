// One discovery set as an item: its requests, each with its objections and
// response, and the set's details.

import { Inbox, MessageSquareReply, Plus, Trash2 } from "lucide-react";
import { useMemo, useState } from "react";
import { countText, type ItemViewProps } from "../../shell";
import { Inspector, InspectorSection, Prose, matchesFilter, QueryNotice } from "../../shell/kit";
import { useRequestActions, useRequestSet } from "./hooks";
import { DiscoveryPill, ItemFilter, ItemState, ItemToolbar } from "./pieces";
import { AddRequestsDialog, DeleteRequestDialog, RequestItemDialog, RequestSetDialog } from "./requestDialogs";
import { RequestSetInspector } from "./RequestsArea";
import { admissionTable, requestKindTable, requestStatusTable, type RequestItem, type RequestSetDetail } from "./requests";
import { canEdit } from "./shared";

type Dialog = { kind: "add" } | { kind: "edit" } | { kind: "item"; item: RequestItem } | { kind: "delete"; item: RequestItem } | null;

export function RequestRow({ set, item, editing, onRecord, onDelete }: { set: RequestSetDetail; item: RequestItem; editing: boolean; onRecord: () => void; onDelete: () => void }) {
  const none = item.response === null && item.objections === null && item.admission === null;
  return (
    <section className="panel discovery-request" onDoubleClick={editing ? onRecord : undefined}>
      <div className="ph">
        <span className="grow">
          {requestKindTable[set.kind].noun} No. {item.number}
        </span>
        {item.objections !== null ? <DiscoveryPill label="Objection" tone="red" /> : null}
        {item.admission !== null ? <DiscoveryPill label={admissionTable[item.admission].label} tone={admissionTable[item.admission].tone} /> : null}
        {none ? <DiscoveryPill label="No response" tone="slate" /> : null}
        {editing ? (
          <>
            <button type="button" className="icon-btn" title="Record Response" aria-label="Record response" onClick={onRecord}>
              <MessageSquareReply className="i" aria-hidden />
            </button>
            <button type="button" className="icon-btn" title="Delete Request" aria-label="Delete request" onClick={onDelete}>
              <Trash2 className="i" aria-hidden />
            </button>
          </>
        ) : null}
      </div>
      <div className="pr selectable">
        <p>{item.text}</p>
        {item.objections !== null ? (
          <div className="discovery-block">
            <div className="discovery-block-title">Objections</div>
            <p>{item.objections}</p>
          </div>
        ) : null}
        {item.response !== null ? (
          <div className="discovery-block">
            <div className="discovery-block-title">Response</div>
            <p>{item.response}</p>
          </div>
        ) : null}
      </div>
    </section>
  );
}

export function RequestSetItem({ ctx, id, mode }: ItemViewProps) {
  const query = useRequestSet(ctx.matterId, id);
  const actions = useRequestActions(ctx.matterId);
  const [filter, setFilter] = useState("");
  const [dialog, setDialog] = useState<Dialog>(null);
  // The query keeps the previous set while the next loads: show only this one.
  const set = query.data && query.data.id === id ? query.data : null;
  const compact = mode === "compact";
  const editing = !compact && canEdit(ctx, "composer.edit");
  const items = useMemo(
    () =>
      (set?.items ?? []).filter((item) => compact || matchesFilter(filter, String(item.number), item.text, item.objections, item.response)),
    [set, filter, compact],
  );
  if (!set) return <ItemState query={query} icon={<Inbox className="i" aria-hidden />} failure="Can’t open this set" />;

  return (
    <div className="main discovery-area">
      <QueryNotice query={query} />
      <ItemToolbar ctx={ctx} mode={mode} kind="request" id={set.id} title={set.title}>
        {editing ? (
          <button type="button" className="btn" onClick={() => setDialog({ kind: "add" })}>
            <Plus className="i" aria-hidden />
            Add request
          </button>
        ) : null}
        {compact ? null : <ItemFilter value={filter} onChange={setFilter} />}
      </ItemToolbar>
      <div className="split">
        <div className="item-body">
          {compact ? (
            <div className="discovery-line">
              <DiscoveryPill label={requestStatusTable[set.status].label} tone={requestStatusTable[set.status].tone} />
              <span className="muted">
                {countText(set.itemCount, "request")} · {countText(set.objectedCount, "objection")}
              </span>
            </div>
          ) : null}
          {items.length === 0 ? (
            <div className="empty-row">{filter.trim() !== "" ? "No matches" : "No requests"}</div>
          ) : (
            items.map((item) => (
              <RequestRow
                key={item.id}
                set={set}
                item={item}
                editing={editing}
                onRecord={() => setDialog({ kind: "item", item })}
                onDelete={() => setDialog({ kind: "delete", item })}
              />
            ))
          )}
        </div>
        {compact || !ctx.inspector ? null : (
          <Inspector label="Details">
            <RequestSetInspector ctx={ctx} set={set} actions={actions} onEdit={() => setDialog({ kind: "edit" })} />
            {set.notes ? (
              <InspectorSection title="Notes">
                <Prose>{set.notes}</Prose>
              </InspectorSection>
            ) : null}
          </Inspector>
        )}
      </div>
      {dialog?.kind === "add" ? <AddRequestsDialog set={set} actions={actions} onClose={() => setDialog(null)} /> : null}
      {dialog?.kind === "edit" ? <RequestSetDialog set={set} actions={actions} onClose={() => setDialog(null)} /> : null}
      {dialog?.kind === "item" ? <RequestItemDialog set={set} item={dialog.item} actions={actions} onClose={() => setDialog(null)} /> : null}
      {dialog?.kind === "delete" ? <DeleteRequestDialog set={set} item={dialog.item} actions={actions} onClose={() => setDialog(null)} /> : null}
    </div>
  );
}

export default RequestSetItem;
