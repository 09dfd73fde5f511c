// The Gaps area: every gap of the case, open ones and closed ones, with the
// dialogs that add, edit and remove one and the inspector of a single gap.

import { Plus, Search } from "lucide-react";
import { useMemo, useState } from "react";
import { errorMessage } from "../../bridge";
import { formatDate, itemTarget, openTarget, showToast, type AreaContext, type ListViewProps } from "../../shell";
import {
  AreaToolbar,
  ConfirmSheet,
  DataGrid,
  FormField,
  FormGrid,
  gridReading,
  Inspector,
  InspectorHead,
  InspectorSection,
  KeyValueList,
  LinkRow,
  Prose,
  RefreshNotice,
  SelectInput,
  SheetDialog,
  TextArea,
  TextInput,
  matchesFilter,
  useViewState,
  type GridColumn,
} from "../../shell/kit";
import {
  countShortLabel,
  gapKindLabel,
  gapKindLabels,
  gapStatusOrder,
  gapStatusTable,
  severityOrder,
  severityTable,
  type GapActions,
  type GapFields,
  type GapRef,
  type GapView,
} from "./gaps";
import { useCountOptions, useGapActions, useGaps, type CountOption } from "./hooks";
import { gapMenu } from "./menus";
import { DiscoveryPill, useAreaStatus } from "./pieces";
import { canEdit, findFact, labelNumber } from "./shared";

const columns: GridColumn<GapView>[] = [
  {
    key: "severity",
    label: "Severity",
    width: "88px",
    render: (gap) => <DiscoveryPill label={severityTable[gap.severity].label} tone={severityTable[gap.severity].tone} />,
    sort: (gap) => severityTable[gap.severity].rank,
  },
  { key: "title", label: "Gap", width: "minmax(200px,1fr)", render: (gap) => gap.title, sort: (gap) => gap.title },
  { key: "kind", label: "Kind", width: "160px", className: "muted", render: (gap) => gapKindLabel(gap.kind), sort: (gap) => gapKindLabel(gap.kind) },
  {
    key: "count",
    label: "Count",
    width: "84px",
    render: (gap) => <span title={gap.count?.label}>{countShortLabel(gap.count)}</span>,
    sort: (gap) => gap.count?.id,
  },
  { key: "element", label: "Element", width: "170px", className: "muted", render: (gap) => gap.element?.label ?? "—", sort: (gap) => gap.element?.label },
  { key: "fact", label: "Fact", width: "72px", render: (gap) => gap.fact?.label ?? "—", sort: (gap) => labelNumber(gap.fact?.label) },
  {
    key: "status",
    label: "Status",
    width: "100px",
    render: (gap) => <DiscoveryPill label={gapStatusTable[gap.status].label} tone={gapStatusTable[gap.status].tone} />,
    sort: (gap) => gap.status,
  },
];

function gapMatches(filter: string, gap: GapView): boolean {
  return matchesFilter(filter, gap.title, gap.description, gapKindLabel(gap.kind), gap.count?.label, gap.element?.label, gap.fact?.label, gap.person?.label);
}

type Dialog = { kind: "add" } | { kind: "edit"; gap: GapView } | { kind: "remove"; gap: GapView } | null;

export function GapsArea({ ctx }: ListViewProps) {
  const query = useGaps(ctx.matterId);
  const reading = useViewState(query);
  const actions = useGapActions(ctx.matterId);
  const [filter, setFilter] = useState("");
  const [selection, setSelection] = useState<string[]>([]);
  const [dialog, setDialog] = useState<Dialog>(null);
  const gaps = useMemo(() => query.data?.items ?? [], [query.data]);
  const rows = useMemo(() => gaps.filter((gap) => gapMatches(filter, gap)), [gaps, filter]);
  const selected = useMemo(() => gaps.filter((gap) => selection.includes(gap.id)), [gaps, selection]);
  const editing = canEdit(ctx, "gap.edit");
  useAreaStatus(ctx, selection.length, query.data?.total, "gap");

  const menu = (chosen: GapView[]) =>
    gapMenu(ctx, chosen, {
      setStatus: (list, status) => void actions.setStatus(list, status),
      edit: (gap) => setDialog({ kind: "edit", gap }),
      remove: (gap) => setDialog({ kind: "remove", gap }),
      askAi: (gap) =>
        ctx.askAi(`How could we close this gap: ${gap.title}?`, {
          label: gap.title,
          ...(gap.fact ? { factId: gap.fact.id } : {}),
          ...(gap.count ? { countId: gap.count.id } : {}),
        }),
      copy: (list) => void navigator.clipboard?.writeText(list.map((gap) => gap.title).join("\n")).catch(() => undefined),
    });

  const single = selected.length === 1 ? selected[0] : null;
  return (
    <div className="main discovery-area">
      <AreaToolbar
        title="Gaps"
        count={query.data?.total}
        filter={filter}
        onFilter={setFilter}
        inspector={ctx.inspector}
        onToggleInspector={ctx.toggleInspector}
      >
        {editing ? (
          <button type="button" className="btn" onClick={() => setDialog({ kind: "add" })}>
            <Plus className="i" aria-hidden />
            Add gap
          </button>
        ) : null}
      </AreaToolbar>
      <RefreshNotice state={reading.state} onRetry={reading.retry} />
      <div className="split">
        <DataGrid<GapView>
          rows={rows}
          getId={(gap) => gap.id}
          columns={columns}
          selection={selection}
          onSelection={setSelection}
          defaultSort={{ key: "severity", dir: 1 }}
          label="Gaps"
          minWidth={860}
          {...gridReading(
            reading.state,
            <div className="empty">
              <Search className="i" aria-hidden />
              {filter.trim() !== "" ? "No matches" : "No gaps"}
            </div>,
            reading.retry,
          )}
          menu={menu}
        />
        {ctx.inspector && single ? (
          <GapInspector
            ctx={ctx}
            gap={single}
            actions={actions}
            onEdit={() => setDialog({ kind: "edit", gap: single })}
          />
        ) : null}
      </div>
      {dialog?.kind === "add" || dialog?.kind === "edit" ? (
        <GapDialog ctx={ctx} gap={dialog.kind === "edit" ? dialog.gap : null} actions={actions} onClose={() => setDialog(null)} />
      ) : null}
      {dialog?.kind === "remove" ? (
        <RemoveGapDialog
          gap={dialog.gap}
          actions={actions}
          onClose={(removed) => {
            setDialog(null);
            if (removed) setSelection([]);
          }}
        />
      ) : null}
    </div>
  );
}

export function GapInspector({ ctx, gap, actions, onEdit }: { ctx: AreaContext; gap: GapView; actions: GapActions; onEdit: () => void }) {
  const editing = canEdit(ctx, "gap.edit");
  // A count's view reads its number, which the gap names only in its label: without one there is no link.
  const countNumber = gap.count ? labelNumber(gap.count.label) : null;
  const count = gap.count && countNumber !== null ? { target: itemTarget("count", { number: countNumber }), label: gap.count.label } : null;
  const links: { key: string; label: string; detail: string; open: () => void }[] = [];
  if (count) links.push({ key: "count", label: count.label, detail: "Count", open: () => openTarget(ctx, count.target, count.label) });
  if (gap.element && count) links.push({ key: "element", label: gap.element.label, detail: "Element", open: () => openTarget(ctx, count.target, count.label) });
  if (gap.fact) links.push({ key: "fact", label: gap.fact.label, detail: "Fact", open: () => openTarget(ctx, itemTarget("fact", gap.fact!), gap.fact!.label) });
  if (gap.person) links.push({ key: "person", label: gap.person.label, detail: "Witness", open: () => openTarget(ctx, itemTarget("witness", gap.person!), gap.person!.label) });
  return (
    <Inspector>
      <InspectorHead icon={<Search className="i" />} title={gap.title} sub={gapKindLabel(gap.kind)} />
      {editing ? (
        <div className="discovery-buttons">
          <div style={{ width: 150 }}>
            <SelectInput
              value={gap.status}
              onChange={(status) => void actions.setStatus([gap], status as GapView["status"])}
              options={gapStatusOrder.map((status) => ({ value: status, label: gapStatusTable[status].label }))}
            />
          </div>
          <button type="button" className="btn secondary" onClick={onEdit}>
            Edit
          </button>
        </div>
      ) : null}
      <KeyValueList
        rows={[
          ["Severity", <DiscoveryPill key="s" label={severityTable[gap.severity].label} tone={severityTable[gap.severity].tone} />],
          ["Status", editing ? null : <DiscoveryPill key="t" label={gapStatusTable[gap.status].label} tone={gapStatusTable[gap.status].tone} />],
          ["Source", gap.aiGenerated ? <DiscoveryPill key="a" label="AI suggestion" tone="violet" /> : "Counsel"],
          ["Assignee", gap.assignee ?? "—"],
          ["Opened", formatDate(gap.createdAt)],
        ]}
      />
      <InspectorSection title="Description">
        <Prose>{gap.description}</Prose>
      </InspectorSection>
      {gap.suggestedAction ? (
        <InspectorSection title="Next step">
          <Prose>{gap.suggestedAction}</Prose>
        </InspectorSection>
      ) : null}
      <InspectorSection title="Linked to" count={links.length}>
        {links.length === 0 ? (
          <div className="muted">Not linked</div>
        ) : (
          links.map((link) => <LinkRow key={link.key} icon={<Search className="i" />} label={link.label} detail={link.detail} onClick={link.open} />)
        )}
      </InspectorSection>
    </Inspector>
  );
}

function countChoices(options: readonly CountOption[], own: GapRef | null): { value: string; label: string }[] {
  const choices = [{ value: "", label: "None" }, ...options.map((option) => ({ value: option.id, label: option.label }))];
  const ownNumber = own ? labelNumber(own.label) : null;
  if (own && ownNumber !== null && !options.some((option) => option.id === String(ownNumber))) choices.push({ value: String(ownNumber), label: own.label });
  return choices;
}

export function GapDialog({ ctx, gap, actions, onClose }: { ctx: AreaContext; gap: GapView | null; actions: GapActions; onClose: () => void }) {
  const options = useCountOptions(ctx.matterId);
  const [title, setTitle] = useState(gap?.title ?? "");
  const [kind, setKind] = useState<string>(gap?.kind ?? "MISSING_EVIDENCE");
  const [severity, setSeverity] = useState<string>(gap?.severity ?? "MEDIUM");
  const [description, setDescription] = useState(gap?.description ?? "");
  const [nextStep, setNextStep] = useState(gap?.suggestedAction ?? "");
  const gapCountNumber = gap?.count ? labelNumber(gap.count.label) : null;
  const [count, setCount] = useState(gapCountNumber === null ? "" : String(gapCountNumber));
  const gapFactNumber = gap?.fact ? labelNumber(gap.fact.label) : null;
  const [factNumber, setFactNumber] = useState(gapFactNumber === null ? "" : String(gapFactNumber));
  const [busy, setBusy] = useState(false);

  const submit = async () => {
    setBusy(true);
    try {
      const digits = factNumber.replace(/\D/g, "");
      let fact: GapRef | null = null;
      if (digits !== "") {
        const number = Number(digits);
        if (gap?.fact && gapFactNumber === number) fact = gap.fact;
        else {
          try {
            fact = await findFact(ctx.matterId, number);
          } catch (failure) {
            showToast(errorMessage(failure), { tone: "error" });
            return;
          }
        }
      }
      let chosenCount: GapRef | null = null;
      if (count !== "") {
        if (gap?.count && String(gapCountNumber) === count) chosenCount = gap.count;
        else {
          const option = options.find((entry) => entry.id === count);
          chosenCount = option ? { id: option.id, label: option.label } : null;
        }
      }
      const fields: GapFields = {
        kind: kind as GapFields["kind"],
        title: title.trim(),
        description: description.trim(),
        suggestedAction: nextStep.trim() === "" ? null : nextStep.trim(),
        severity: severity as GapFields["severity"],
        count: chosenCount,
        fact,
      };
      const ok = gap ? await actions.update(gap, fields) : await actions.create(fields);
      if (ok) onClose();
    } finally {
      setBusy(false);
    }
  };

  return (
    <SheetDialog
      title={gap ? "Edit gap" : "Add gap"}
      submitLabel={gap ? "Save" : "Add"}
      width={600}
      busy={busy}
      canSubmit={title.trim() !== "" && description.trim() !== ""}
      onCancel={onClose}
      onSubmit={() => void submit()}
    >
      <FormGrid>
        <FormField label="Title" hint="What is missing." wide>
          <TextInput value={title} onChange={setTitle} />
        </FormField>
        <FormField label="Kind">
          <SelectInput value={kind} onChange={setKind} options={gapKindLabels.map(([value, label]) => ({ value, label }))} />
        </FormField>
        <FormField label="Severity">
          <SelectInput value={severity} onChange={setSeverity} options={severityOrder.map((value) => ({ value, label: severityTable[value].label }))} />
        </FormField>
        <FormField label="Description" hint="What is absent and what it bears on." wide>
          <TextArea value={description} onChange={setDescription} rows={3} />
        </FormField>
        <FormField label="Next step" wide>
          <TextArea value={nextStep} onChange={setNextStep} rows={2} />
        </FormField>
        <FormField label="Count">
          <SelectInput value={count} onChange={setCount} options={countChoices(options, gap?.count ?? null)} />
        </FormField>
        <FormField label="Fact number">
          <TextInput value={factNumber} onChange={setFactNumber} placeholder="46" />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

export function RemoveGapDialog({ gap, actions, onClose }: { gap: GapView; actions: GapActions; onClose: (removed: boolean) => void }) {
  return (
    <ConfirmSheet
      title={`Remove “${gap.title}”?`}
      confirmLabel="Remove"
      onCancel={() => onClose(false)}
      onConfirm={() => void actions.remove(gap).then((ok) => ok && onClose(true))}
    >
      <p className="muted">
        {gapStatusTable[gap.status].label} · {gapKindLabel(gap.kind)}
      </p>
    </ConfirmSheet>
  );
}

export default GapsArea;
