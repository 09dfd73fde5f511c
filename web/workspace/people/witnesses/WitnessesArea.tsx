import { Briefcase, FileText, Link2, MessageSquare, Scale, Sparkles, Users } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { AreaToolbar, DataGrid, EmptyInspector, type GridColumn, gridReading, Inspector, InspectorHead, InspectorSection, KeyValueList, LinkRow, RefreshNotice, useFilteredRows, useViewState } from "../../../shell/kit";
import { type AreaContext, emptyValue, itemTarget, type ListViewProps, openTarget } from "../../../shell";
import { affidavitStatusLabels, disclosureStatusLabels, pillOf, stanceLabels } from "../labels";
import type { WitnessRow, WitnessView } from "../mappers";
import { countLinkLabel, dayText, StatusPill, Avatar, canEditPeople, EmptyState, joinDot, listStatus } from "../parts";
import { useKeptSelection } from "../hooks";
import { recordFor, useWitness, useWitnesses } from "../queries";
import { AddWitnessDialog, WitnessDialogs, type WitnessDialog } from "./WitnessDialogs";
import { askAboutWitness, witnessListMenu } from "./witnessMenus";

/** Surname first: the name up to its first comma, "<last word> <first word>". */
export function witnessNameKey(fullName: string): string {
  const words = fullName.split(",")[0].trim().split(/\s+/).filter(Boolean);
  if (words.length === 0) return "";
  return `${words[words.length - 1]} ${words[0]}`;
}

const columns: GridColumn<WitnessRow>[] = [
  {
    key: "name",
    label: "Name",
    width: "minmax(200px, 1fr)",
    render: (row) => (
      <span className="people-name">
        <Avatar initials={row.initials} tone={stanceLabels[row.stance]?.tone} size="small" />
        <span className="ellipsis">{row.fullName}</span>
      </span>
    ),
    sort: (row) => witnessNameKey(row.fullName),
  },
  { key: "role", label: "Role", width: "minmax(200px, 1.1fr)", className: "muted", render: (row) => joinDot(row.role, row.organization) || emptyValue, sort: (row) => row.role },
  { key: "stance", label: "Stance", width: "100px", render: (row) => (row.stance ? <StatusPill pill={pillOf(stanceLabels, row.stance)} /> : emptyValue), sort: (row) => row.stance },
  { key: "deposed", label: "Deposed", width: "112px", align: "right", render: (row) => dayText(row.deposedOn), sort: (row) => row.deposedOn },
  { key: "facts", label: "Facts", width: "64px", align: "right", render: (row) => row.facts, sort: (row) => row.facts },
  { key: "evidence", label: "Evidence", width: "76px", align: "right", render: (row) => row.evidence, sort: (row) => row.evidence },
  { key: "testimony", label: "Testimony", width: "84px", align: "right", render: (row) => (row.testimony > 0 ? row.testimony : emptyValue), sort: (row) => row.testimony },
];

/** What the filter looks in: the fields the list shows. */
export function witnessFilterFields(row: WitnessRow): unknown[] {
  return [row.fullName, row.role, row.organization, stanceLabels[row.stance]?.label];
}

export function WitnessesArea({ ctx }: ListViewProps) {
  const query = useWitnesses(ctx.matterId);
  const reading = useViewState(query);
  const [filter, setFilter] = useState("");
  const [dialog, setDialog] = useState<WitnessDialog>(null);
  const [adding, setAdding] = useState(false);
  const rows = useMemo(() => query.data?.items ?? [], [query.data]);
  const [selection, setSelection] = useKeptSelection(rows);
  const shown = useFilteredRows(rows, filter, witnessFilterFields);


  useEffect(() => {
    if (query.data) ctx.setStatus(listStatus(selection.length, query.data.total, "witness", "witnesses"));
  }, [ctx, query.data, selection.length]);

  const open = (row: WitnessRow) => openTarget(ctx, itemTarget("witness", row), row.fullName);
  const single = selection.length === 1 ? rows.find((row) => row.id === selection[0]) : undefined;

  return (
    <div className="main people-area">
      <AreaToolbar
        title="Witnesses"
        count={query.data?.total}
        filter={filter}
        onFilter={setFilter}
        inspector={ctx.inspector}
        onToggleInspector={ctx.toggleInspector}
      >
        {canEditPeople(ctx) ? (
          <button type="button" className="btn" onClick={() => setAdding(true)}>
            Add Witness
          </button>
        ) : null}
      </AreaToolbar>
      <RefreshNotice state={reading.state} onRetry={reading.retry} />
      <div className="split">
        <DataGrid<WitnessRow>
          rows={shown}
          getId={(row) => row.id}
          columns={columns}
          selection={selection}
          onSelection={setSelection}
          defaultSort={{ key: "name", dir: 1 }}
          label="Witnesses"
          minWidth={820}
          {...gridReading(reading.state, <EmptyState icon={<Users className="i" aria-hidden />} text={filter.trim() !== "" ? "No matches" : "No witnesses yet"} />, reading.retry)}
          onOpen={open}
          onOpenWindow={(row) => ctx.openWindow("witness", row.id, row.fullName)}
          onQuickLook={(row) => ctx.quickLook("witness", row.id, row.fullName)}
          menu={(selected) => witnessListMenu(ctx, selected, { edit: (id) => setDialog({ kind: "edit", id }), designate: (id) => setDialog({ kind: "designate", id }) })}
        />
        {ctx.inspector && single ? <WitnessInspector ctx={ctx} id={single.id} onDialog={setDialog} /> : <EmptyInspector />}
      </div>
      {adding ? <AddWitnessDialog ctx={ctx} onClose={() => setAdding(false)} onAdded={(id) => setSelection([id])} /> : null}
      <WitnessDialogs ctx={ctx} dialog={dialog} onClose={() => setDialog(null)} />
    </div>
  );
}

export function WitnessInspector({ ctx, id, onDialog }: { ctx: AreaContext; id: string; onDialog: (dialog: WitnessDialog) => void }) {
  const query = useWitness(ctx.matterId, id);
  const witness = recordFor(query.data, id);
  if (!witness) return <EmptyInspector />;
  return (
    <Inspector>
      <InspectorHead icon={<Users className="i" aria-hidden />} title={witness.fullName} sub={joinDot(witness.role, witness.organization)} />
      <WitnessButtons ctx={ctx} witness={witness} onDialog={onDialog} />
      <KeyValueList
        rows={[
          ["Stance", witness.stance ? <StatusPill pill={pillOf(stanceLabels, witness.stance)} /> : null],
          ["Disclosure", pillOf(disclosureStatusLabels, witness.disclosureStatus).label],
          ["Relationship", witness.relationship],
          ["Email", witness.email],
          ["Telephone", witness.phone],
          ["Designations", witness.designations.join(", ")],
        ]}
      />
      <InspectorSection title="Counts" count={witness.counts.length}>
        {witness.counts.length === 0 ? <div className="muted">None linked</div> : null}
        {witness.counts.map((count) => (
          <LinkRow
            key={count.id}
            icon={<Scale className="i" aria-hidden />}
            label={countLinkLabel(count.number, count.title)}
            onClick={() => openTarget(ctx, itemTarget("count", count), countLinkLabel(count.number, count.title))}
          />
        ))}
      </InspectorSection>
      <InspectorSection title="Facts" count={witness.factLinks.length}>
        {witness.factLinks.length === 0 ? <div className="muted">None linked</div> : null}
        {witness.factLinks.slice(0, 6).map((link) => (
          <LinkRow
            key={link.id}
            icon={<Link2 className="i" aria-hidden />}
            label={link.code}
            detail={link.relation === "CONTRADICTS" ? "Contradicts" : undefined}
            onClick={() => openTarget(ctx, itemTarget("fact", link), link.code)}
          />
        ))}
      </InspectorSection>
      <InspectorSection title="Evidence" count={witness.documents.length}>
        {witness.documents.length === 0 ? <div className="muted">None linked</div> : null}
        {witness.documents.slice(0, 6).map((document) => (
          <LinkRow
            key={document.id}
            icon={<FileText className="i" aria-hidden />}
            label={`${document.code} · ${document.title}`}
            onClick={() => openTarget(ctx, itemTarget("evidence", document), document.code)}
          />
        ))}
      </InspectorSection>
      {witness.contradictionRecords.length > 0 ? (
        <InspectorSection title="Contradictions" count={witness.contradictionRecords.length}>
          {witness.contradictionRecords.map((record) => (
            <LinkRow key={record.id} icon={<MessageSquare className="i" aria-hidden />} label={record.code} detail={record.a.source} onClick={() => ctx.openArea("contradictions")} />
          ))}
        </InspectorSection>
      ) : null}
      {witness.affidavits.length > 0 ? (
        <InspectorSection title="Statements" count={witness.affidavits.length}>
          {witness.affidavits.map((affidavit) => (
            <LinkRow
              key={affidavit.id}
              icon={<FileText className="i" aria-hidden />}
              label={affidavit.title}
              detail={pillOf(affidavitStatusLabels, affidavit.status).label}
              onClick={() => openTarget(ctx, itemTarget("affidavit", affidavit), affidavit.title)}
            />
          ))}
        </InspectorSection>
      ) : null}
      {witness.knowledge.length > 0 ? (
        <InspectorSection title="Knowledge" count={witness.knowledge.length}>
          {witness.knowledge.slice(0, 4).map((entry) => (
            <LinkRow key={entry.id} icon={<Briefcase className="i" aria-hidden />} label={entry.subject} />
          ))}
        </InspectorSection>
      ) : null}
    </Inspector>
  );
}

/** Ask AI, Designate and Edit, each under its capability. */
export function WitnessButtons({ ctx, witness, onDialog }: { ctx: AreaContext; witness: WitnessView; onDialog: (dialog: WitnessDialog) => void }) {
  const ask = ctx.can("assistant.panel");
  const designate = ctx.can("witness.designate") && !ctx.readOnly;
  const edit = canEditPeople(ctx);
  if (!ask && !designate && !edit) return null;
  return (
    <div className="people-actions">
      {ask ? (
        <button type="button" className="icon-btn" aria-label="Ask AI about this witness" title="Ask AI" onClick={() => askAboutWitness(ctx, witness)}>
          <Sparkles className="i" aria-hidden />
        </button>
      ) : null}
      {designate ? (
        <button type="button" className="btn secondary" onClick={() => onDialog({ kind: "designate", id: witness.id })}>
          Designate
        </button>
      ) : null}
      {edit ? (
        <button type="button" className="btn secondary" onClick={() => onDialog({ kind: "edit", id: witness.id })}>
          Edit
        </button>
      ) : null}
    </div>
  );
}
