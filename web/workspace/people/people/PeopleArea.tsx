import { FileText, Users } from "lucide-react";
import { useEffect, useMemo, useState } from "react";
import { AreaToolbar, DataGrid, EmptyInspector, type GridColumn, gridReading, Inspector, InspectorHead, InspectorSection, KeyValueList, LinkRow, RefreshNotice, useFilteredRows, useViewState } from "../../../shell/kit";
import { countText, emptyValue, type AreaContext, type ListViewProps } from "../../../shell";
import { identityLabels, labelOf, partyRoleLabels, personCategoryLabels, pillOf } from "../labels";
import type { PersonRow, PersonView } from "../mappers";
import { canEditPeople, EmptyState, joinDot, listStatus, StatusPill } from "../parts";
import { useKeptSelection } from "../hooks";
import { recordFor, usePeople, usePerson } from "../queries";
import { AddPersonDialog, PersonDialogs, type PersonDialog } from "./PersonDialogs";
import { mayResolve, mentionCount, peopleListMenu, personIcon, toResolveCount } from "./peopleModel";

function partyText(row: PersonRow): string {
  return row.partyRole && row.partyRole !== "NON_PARTY" ? labelOf(partyRoleLabels, row.partyRole) : emptyValue;
}

const columns: GridColumn<PersonRow>[] = [
  {
    key: "name",
    label: "Name",
    width: "minmax(200px, 1.4fr)",
    render: (row) => (
      <span className="people-name">
        <span className="muted">{personIcon(row)}</span>
        <span className="ellipsis">{row.fullName}</span>
      </span>
    ),
    sort: (row) => row.fullName,
  },
  { key: "type", label: "Type", width: "96px", render: (row) => (row.category ? labelOf(personCategoryLabels, row.category) : emptyValue), sort: (row) => row.category },
  { key: "role", label: "Role", width: "minmax(160px, 1fr)", className: "muted", render: (row) => row.role || emptyValue, sort: (row) => row.role },
  { key: "organization", label: "Organization", width: "minmax(140px, 0.9fr)", className: "muted", render: (row) => row.organization || emptyValue, sort: (row) => row.organization },
  { key: "party", label: "Party", width: "100px", className: "muted", render: partyText, sort: (row) => row.partyRole },
  { key: "identity", label: "Identity", width: "140px", render: (row) => (row.identity ? <StatusPill pill={pillOf(identityLabels, row.identity)} /> : emptyValue), sort: (row) => row.identity },
];

/** What the filter looks in: the fields the list shows. */
export function personFilterFields(row: PersonRow): unknown[] {
  return [
    row.fullName,
    row.role,
    row.organization,
    row.category ? labelOf(personCategoryLabels, row.category) : null,
    row.identity ? pillOf(identityLabels, row.identity).label : null,
  ];
}

export function PeopleArea({ ctx }: ListViewProps) {
  const query = usePeople(ctx.matterId);
  const reading = useViewState(query);
  const [filter, setFilter] = useState("");
  const [dialog, setDialog] = useState<PersonDialog>(null);
  const [adding, setAdding] = useState(false);
  const rows = useMemo(() => query.data?.items ?? [], [query.data]);
  const [selection, setSelection] = useKeptSelection(rows);
  const shown = useFilteredRows(rows, filter, personFilterFields);
  const toResolve = useMemo(() => toResolveCount(rows), [rows]);


  useEffect(() => {
    if (query.data) ctx.setStatus(listStatus(selection.length, query.data.total, "person", "people"));
  }, [ctx, query.data, selection.length]);

  const single = selection.length === 1 ? rows.find((row) => row.id === selection[0]) : undefined;
  const openWitness = (row: PersonRow) => row.witnessId && ctx.openItem("witness", row.witnessId, row.fullName);

  return (
    <div className="main people-area">
      <AreaToolbar title="People" count={rows.length} filter={filter} onFilter={setFilter} inspector={ctx.inspector} onToggleInspector={ctx.toggleInspector}>
        {canEditPeople(ctx) ? (
          <button type="button" className="btn" onClick={() => setAdding(true)}>
            Add Person
          </button>
        ) : null}
        {toResolve > 0 ? <span className="pill amber">{`${toResolve} to resolve`}</span> : null}
      </AreaToolbar>
      <RefreshNotice state={reading.state} onRetry={reading.retry} />
      <div className="split">
        <DataGrid<PersonRow>
          rows={shown}
          getId={(row) => row.id}
          columns={columns}
          selection={selection}
          onSelection={setSelection}
          defaultSort={{ key: "name", dir: 1 }}
          label="People"
          minWidth={820}
          {...gridReading(reading.state, <EmptyState icon={<Users className="i" aria-hidden />} text={filter.trim() !== "" ? "No matches" : "No people yet"} />, reading.retry)}
          onOpen={(row) => ctx.openItem("person", row.id, row.fullName)}
          onOpenWindow={(row) => ctx.openWindow("person", row.id, row.fullName)}
          onQuickLook={(row) => ctx.quickLook("person", row.id, row.fullName)}
          menu={(selected) =>
            peopleListMenu(ctx, selected, {
              openWitness,
              edit: (id) => setDialog({ kind: "edit", id }),
              resolve: (id) => setDialog({ kind: "resolve", id }),
              merge: (id) => setDialog({ kind: "merge", id }),
            })
          }
        />
        {ctx.inspector && single ? <PersonInspector ctx={ctx} id={single.id} onDialog={setDialog} /> : <EmptyInspector />}
      </div>
      {adding ? <AddPersonDialog ctx={ctx} onClose={() => setAdding(false)} onAdded={(id) => setSelection([id])} /> : null}
      <PersonDialogs ctx={ctx} dialog={dialog} onClose={() => setDialog(null)} />
    </div>
  );
}

export function PersonInspector({ ctx, id, onDialog }: { ctx: AreaContext; id: string; onDialog: (dialog: PersonDialog) => void }) {
  const query = usePerson(ctx.matterId, id);
  const person = recordFor(query.data, id);
  if (!person) return <EmptyInspector />;
  return (
    <Inspector>
      <InspectorHead
        icon={personIcon(person)}
        title={person.fullName}
        sub={joinDot(person.category ? labelOf(personCategoryLabels, person.category) : null, person.role)}
      />
      {canEditPeople(ctx) ? <PersonActions ctx={ctx} person={person} onDialog={onDialog} /> : null}
      <PersonDetails ctx={ctx} person={person} />
    </Inspector>
  );
}

/** Merge, Resolve and Edit; nothing for a party without a record, without "person.edit" or on a closed case. */
export function PersonActions({ ctx, person, onDialog }: { ctx: AreaContext; person: PersonView; onDialog: (dialog: PersonDialog) => void }) {
  if (person.partyOnly || !canEditPeople(ctx)) return null;
  return (
    <div className="people-actions">
      {/* The service sends no possible duplicates today, so this button stays hidden until it does. */}
      {person.identity === "POSSIBLE_DUPLICATE" ? (
        <button type="button" className="btn secondary" onClick={() => onDialog({ kind: "merge", id: person.id })}>
          Merge
        </button>
      ) : null}
      {mayResolve(person) ? (
        <button type="button" className="btn secondary" onClick={() => onDialog({ kind: "resolve", id: person.id })}>
          Resolve
        </button>
      ) : null}
      <button type="button" className="btn secondary" onClick={() => onDialog({ kind: "edit", id: person.id })}>
        Edit
      </button>
    </div>
  );
}

export function MentionRows({ ctx, person }: { ctx: AreaContext; person: PersonView }) {
  if (person.mentionedIn.length === 0) return <div className="muted">{person.evidence > 0 ? countText(person.evidence, "item") : "None"}</div>;
  return (
    <>
      {person.mentionedIn.map((document) => (
        <LinkRow
          key={document.id}
          icon={<FileText className="i" aria-hidden />}
          label={`${document.code} · ${document.title}`}
          onClick={() => ctx.openItem("evidence", document.id, document.code)}
        />
      ))}
    </>
  );
}

export function WitnessProfileLink({ ctx, person }: { ctx: AreaContext; person: PersonView }) {
  if (!person.witnessId) return null;
  const witnessId = person.witnessId;
  return <LinkRow icon={<Users className="i" aria-hidden />} label={person.fullName} detail="Open" onClick={() => ctx.openItem("witness", witnessId, person.fullName)} />;
}

export function PersonDetails({ ctx, person }: { ctx: AreaContext; person: PersonView }) {
  return (
    <>
      <KeyValueList
        rows={[
          ["Identity", person.identity ? <StatusPill pill={pillOf(identityLabels, person.identity)} /> : null],
          ["Kind", person.kind === "ENTITY" ? "Entity" : "Individual"],
          ["Party", person.partyRole ? labelOf(partyRoleLabels, person.partyRole) : null],
          ["Organization", person.organization],
          ["Aliases", person.aliases.join(", ")],
          ["Address", person.address ? <span title={person.address}>{person.address}</span> : null],
          ["Email", person.email],
          ["Telephone", person.phone],
          ["Verified by", person.verificationSource],
          ["Notes", person.notes ? <span title={person.notes}>{person.notes}</span> : null],
        ]}
      />
      {person.witnessId ? (
        <InspectorSection title="Witness profile">
          <WitnessProfileLink ctx={ctx} person={person} />
        </InspectorSection>
      ) : null}
      {!person.partyOnly ? (
        <InspectorSection title="Mentioned in" count={mentionCount(person)}>
          <MentionRows ctx={ctx} person={person} />
        </InspectorSection>
      ) : null}
    </>
  );
}
