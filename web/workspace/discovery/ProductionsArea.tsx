// The Productions area: the firm's production sets with their Bates ranges,
// the head of one set, and the dialog that opens a new one.

import { Package, Plus } from "lucide-react";
import { useMemo, useState } from "react";
import { formatDate, formatNumber, type ListViewProps } from "../../shell";
import { AreaToolbar, DataGrid, FormField, FormGrid, gridReading, Inspector, InspectorHead, KeyValueList, matchesFilter, RefreshNotice, SheetDialog, TextArea, TextInput, useViewState, type GridColumn } from "../../shell/kit";
import { useProductionActions, useProductions } from "./hooks";
import { DiscoveryPill, orNull, useAreaStatus, useBusy } from "./pieces";
import { batesRangeText, type ProductionActions, type ProductionRow } from "./productions";
import { canEdit } from "./shared";

const columns: GridColumn<ProductionRow>[] = [
  { key: "name", label: "Volume", width: "120px", render: (set) => <strong>{set.name}</strong>, sort: (set) => set.name },
  { key: "producedBy", label: "Produced by", width: "minmax(140px,1fr)", render: (set) => set.producedBy ?? "—", sort: (set) => set.producedBy },
  { key: "direction", label: "Direction", width: "104px", render: () => <DiscoveryPill label="Produced" tone="brand" />, sort: (set) => set.direction },
  {
    key: "bates",
    label: "Bates range",
    width: "210px",
    className: "mono",
    render: (set) => (set.batesBegin ? batesRangeText(set) : <span className="muted">Not stamped</span>),
    sort: (set) => set.batesBegin,
  },
  {
    key: "date",
    label: "Date",
    width: "108px",
    className: "num",
    render: (set) => (set.producedAt ? formatDate(set.producedAt) : <DiscoveryPill label="Open" tone="amber" />),
    // Open sets after every produced one.
    sort: (set) => set.producedAt ?? "\uffff",
  },
  { key: "documents", label: "Documents", width: "92px", className: "num", align: "right", render: (set) => formatNumber(set.documents), sort: (set) => set.documents },
  { key: "pages", label: "Pages", width: "72px", className: "num", align: "right", render: (set) => formatNumber(set.pages), sort: (set) => set.pages },
  {
    key: "withheld",
    label: "Withheld",
    width: "84px",
    render: (set) => (set.withheld > 0 ? <DiscoveryPill label={formatNumber(set.withheld)} tone="red" /> : <span className="muted">0</span>),
    sort: (set) => set.withheld,
  },
];

export function ProductionHead({ set }: { set: ProductionRow }) {
  return (
    <>
      <InspectorHead icon={<Package className="i" />} title={set.name} sub={batesRangeText(set)} />
      <KeyValueList
        rows={[
          ["Produced by", set.producedBy ?? "—"],
          ["To", set.recipient ?? "—"],
          ["Produced", set.producedAt ? formatDate(set.producedAt) : "Open"],
          ["Documents", formatNumber(set.documents)],
          ["Pages", formatNumber(set.pages)],
          ["Withheld", `${formatNumber(set.withheld)} on privilege log`],
        ]}
      />
    </>
  );
}

export function NewProductionDialog({ actions, onClose }: { actions: ProductionActions; onClose: () => void }) {
  const [name, setName] = useState("");
  const [recipient, setRecipient] = useState("");
  const [notes, setNotes] = useState("");
  const { busy, run } = useBusy();
  return (
    <SheetDialog
      title="New production"
      submitLabel="Create"
      busy={busy}
      canSubmit={name.trim() !== ""}
      onCancel={onClose}
      onSubmit={() => void run(() => actions.create({ name: name.trim(), recipient: orNull(recipient), notes: orNull(notes) }), onClose)}
    >
      <FormGrid>
        <FormField label="Name" wide>
          <TextInput value={name} onChange={setName} />
        </FormField>
        <FormField label="To" wide>
          <TextInput value={recipient} onChange={setRecipient} />
        </FormField>
        <FormField label="Notes" wide>
          <TextArea value={notes} onChange={setNotes} rows={2} />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

export function ProductionsArea({ ctx }: ListViewProps) {
  const query = useProductions(ctx.matterId);
  const reading = useViewState(query);
  const actions = useProductionActions(ctx.matterId);
  const [filter, setFilter] = useState("");
  const [selection, setSelection] = useState<string[]>([]);
  const [creating, setCreating] = useState(false);
  const sets = useMemo(() => query.data?.items ?? [], [query.data]);
  const rows = useMemo(() => sets.filter((set) => matchesFilter(filter, set.name, set.producedBy, set.batesBegin, set.batesEnd, set.recipient)), [sets, filter]);
  useAreaStatus(ctx, selection.length, query.data?.total, "production");
  const single = selection.length === 1 ? (sets.find((set) => set.id === selection[0]) ?? null) : null;

  return (
    <div className="main discovery-area">
      <AreaToolbar title="Productions" count={query.data?.total} filter={filter} onFilter={setFilter} inspector={ctx.inspector} onToggleInspector={ctx.toggleInspector}>
        {canEdit(ctx, "evidence.edit") ? (
          <button type="button" className="btn" onClick={() => setCreating(true)}>
            <Plus className="i" aria-hidden />
            New production
          </button>
        ) : null}
      </AreaToolbar>
      <RefreshNotice state={reading.state} onRetry={reading.retry} />
      <div className="split">
        <DataGrid<ProductionRow>
          rows={rows}
          getId={(set) => set.id}
          columns={columns}
          selection={selection}
          onSelection={setSelection}
          defaultSort={{ key: "date", dir: 1 }}
          label="Productions"
          minWidth={900}
          {...gridReading(reading.state, filter.trim() !== "" ? "No matches" : "No productions", reading.retry)}
          onOpen={(set) => ctx.openItem("production", set.id, set.name)}
          onOpenWindow={(set) => ctx.openWindow("production", set.id, set.name)}
          onQuickLook={(set) => ctx.quickLook("production", set.id, set.name)}
        />
        {ctx.inspector && single ? (
          <Inspector>
            <ProductionHead set={single} />
          </Inspector>
        ) : null}
      </div>
      {creating ? <NewProductionDialog actions={actions} onClose={() => setCreating(false)} /> : null}
    </div>
  );
}

export default ProductionsArea;
