// The sheets that add, edit, link and delete facts.

import { useMemo, useState } from "react";
import { ConfirmSheet, filterRows, FormField, FormGrid, lengthLimit, SelectInput, serviceFieldError, SheetDialog, TextArea, TextInput, useFilteredRows } from "../../../shell/kit";
import type { AreaContext } from "../../../shell";
import { read } from "../../../model";
import { factStatementMax } from "../../../model/facts";
import { PersonList } from "../../../model/people";
import type { EvidenceSummary } from "../../../model/evidence";
import { useClaimsActions } from "../actions";
import { elementLabel, factStatusOptions, factTitle, knowledgeOptions, relationOptions, trimmedOrNull } from "../labels";
import type { FactView } from "../mappers";
import { useElements, useEvidencePick, useFact, usePeoplePick } from "../queries";
import type { FactDialogRequest } from "./factsModel";

const dayOf = (value: string | null | undefined) => (value ? value.slice(0, 10) : "");

export function FactDialog({
  matterId,
  fact,
  onClose,
  onCreated,
}: {
  matterId: string;
  fact?: FactView;
  onClose: () => void;
  onCreated?: (id: string) => void;
}) {
  const actions = useClaimsActions(matterId);
  const elements = useElements(matterId);
  const [statement, setStatement] = useState(fact?.statement ?? "");
  const [date, setDate] = useState(dayOf(fact?.occurredAt));
  const [status, setStatus] = useState(fact?.status ?? "ALLEGED");
  const [elementId, setElementId] = useState("");
  const [notes, setNotes] = useState(fact?.attorneyNotes ?? "");
  const [busy, setBusy] = useState(false);
  // The service's refusal of the statement, until it is typed again.
  const [refused, setRefused] = useState<string | null>(null);
  const limit = lengthLimit(statement, factStatementMax, "statement");
  const shownElsewhere = (failure: unknown) => {
    const found = serviceFieldError(failure, { statement: "statement" });
    if (found) setRefused(found.message);
    return found !== null;
  };

  const submit = async () => {
    setBusy(true);
    // An untouched date is sent as stored, so that it is no change.
    const occurredAt = fact && date === dayOf(fact.occurredAt) ? fact.occurredAt : date === "" ? null : `${date}T00:00:00Z`;
    const values = { statement: statement.trim(), status, occurredAt, attorneyNotes: trimmedOrNull(notes) };
    if (fact) {
      const done = await actions.updateFact(fact, values, { shownElsewhere });
      setBusy(false);
      if (done) onClose();
    } else {
      const created = await actions.addFact({ ...values, elementId: elementId === "" ? null : elementId }, { shownElsewhere });
      setBusy(false);
      if (created) {
        onCreated?.(created.id);
        onClose();
      }
    }
  };
  const elementOptions = [
    { value: "", label: "None" },
    ...(elements.data?.items ?? []).map((e) => ({ value: e.id, label: `${elementLabel(e.countNumber, e.ordinal)} ${e.title}` })),
  ];
  return (
    <SheetDialog
      title={fact ? `Edit ${factTitle(fact.number)}` : "Add fact"}
      submitLabel={fact ? "Save" : "Add"}
      width={600}
      onCancel={onClose}
      onSubmit={() => void submit()}
      busy={busy}
      canSubmit={statement.trim() !== "" && limit.error === undefined}
    >
      <FormGrid>
        <FormField
          label="Statement"
          hint="One proposition that must be established. Support comes from linked evidence and testimony, never from a pleading."
          wide
          error={limit.error ?? refused ?? undefined}
          note={limit.note}
        >
          <TextArea
            value={statement}
            onChange={(text) => {
              setStatement(text);
              setRefused(null);
            }}
            rows={3}
          />
        </FormField>
        <FormField label="Date">
          <input className="input" type="date" value={date} onChange={(event) => setDate(event.target.value)} />
        </FormField>
        <FormField label="Status" hint="The posture of the record, not whether it is true.">
          <SelectInput value={status} onChange={setStatus} options={factStatusOptions} />
        </FormField>
        {!fact ? (
          <FormField label="Element" wide>
            <SelectInput value={elementId} onChange={setElementId} options={elementOptions} />
          </FormField>
        ) : null}
        <FormField label="Notes" hint="Work product." wide>
          <TextArea value={notes} onChange={setNotes} rows={2} />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

// What the evidence picker's search looks in.
const pickFields = (row: EvidenceSummary) => [row.code, row.title, row.custodian];
const pickLimit = 200;
const noEvidence: EvidenceSummary[] = [];

/** The documents a search shows: those whose code, title or custodian hold the text, at most the first 200. */
export function pickEvidence(rows: readonly EvidenceSummary[], search: string): EvidenceSummary[] {
  return filterRows(rows, search, pickFields).shown.slice(0, pickLimit);
}

export function LinkEvidenceDialog({ matterId, fact, onClose }: { matterId: string; fact: FactView; onClose: () => void }) {
  const actions = useClaimsActions(matterId);
  const evidence = useEvidencePick(matterId);
  const [search, setSearch] = useState("");
  const [chosenId, setChosenId] = useState<string | null>(null);
  const [relation, setRelation] = useState("SUPPORTS");
  const [pinCite, setPinCite] = useState("");
  const [busy, setBusy] = useState(false);
  // Each document's texts are lower-cased once and typing on searches only the last matches.
  const matches = useFilteredRows(evidence.data ?? noEvidence, search, pickFields);
  const shown = useMemo(() => matches.slice(0, pickLimit), [matches]);
  const linked = (code: string) => fact.evidenceLinks.some((l) => l.code === code && l.relation === relation);
  const chosen = shown.length === 1 ? shown[0] : shown.find((row) => row.id === chosenId);
  const canLink = chosen !== undefined && !linked(chosen.code);

  const submit = async () => {
    if (!chosen) return;
    setBusy(true);
    const done = await actions.linkEvidence(fact, {
      evidenceId: chosen.id,
      code: chosen.code,
      title: chosen.title,
      date: chosen.dateCreated ? chosen.dateCreated.slice(0, 10) : null,
      relation,
      pinCite: trimmedOrNull(pinCite),
    });
    setBusy(false);
    if (done) onClose();
  };

  return (
    <SheetDialog
      title={`Link evidence to ${factTitle(fact.number)}`}
      submitLabel="Link"
      width={620}
      onCancel={onClose}
      onSubmit={() => void submit()}
      busy={busy}
      canSubmit={canLink}
    >
      <FormGrid>
        <FormField label="Document" wide>
          <input
            className="input"
            type="text"
            placeholder="Code or title"
            spellCheck={false}
            autoComplete="off"
            value={search}
            onChange={(event) => {
              setSearch(event.target.value);
              setChosenId(null);
            }}
          />
        </FormField>
        <div className="form-field wide">
          <div className="claims-picker" role="listbox" aria-label="Documents">
            {evidence.isPending ? (
              <div className="none">Loading…</div>
            ) : shown.length === 0 ? (
              <div className="none">No matches</div>
            ) : (
              shown.map((row, at) => {
                const already = linked(row.code);
                const selected = chosen?.id === row.id;
                // Keyed by place: a key that changes which documents match
                // rewrites the texts of the rows already drawn rather than
                // taking down up to 200 rows and building them again.
                return (
                  <div
                    key={at}
                    role="option"
                    aria-selected={selected}
                    aria-disabled={already}
                    className={`opt${selected ? " sel" : ""}${already ? " linked" : ""}`}
                    onMouseDown={(event) => {
                      // Choosing keeps the focus in the search field.
                      event.preventDefault();
                      if (!already) setChosenId(row.id);
                    }}
                  >
                    <span className="mono">{row.code}</span>
                    <span className="ellipsis">{row.title}</span>
                    <span className="muted">{already ? "Linked" : row.dateCreated ? row.dateCreated.slice(0, 10) : ""}</span>
                  </div>
                );
              })
            )}
          </div>
        </div>
        <FormField label="Relation">
          <SelectInput value={relation} onChange={setRelation} options={relationOptions} />
        </FormField>
        <FormField label="Pin cite">
          <TextInput value={pinCite} onChange={setPinCite} placeholder="p. 3" />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

export function LinkWitnessDialog({ matterId, fact, onClose }: { matterId: string; fact: FactView; onClose: () => void }) {
  const actions = useClaimsActions(matterId);
  const people = usePeoplePick(matterId);
  const [personId, setPersonId] = useState("");
  const [relation, setRelation] = useState("SUPPORTS");
  const [basis, setBasis] = useState("DIRECT");
  const [busy, setBusy] = useState(false);
  const everyone = useMemo(() => (people.data === undefined ? [] : read(PersonList, people.data).items), [people.data]);
  const offered = everyone.filter((p) => !fact.witnesses.some((w) => w.id === p.id && w.relation === relation));
  const chosen = offered.find((p) => p.id === personId);
  const submit = async () => {
    if (!chosen) return;
    setBusy(true);
    const done = await actions.linkWitness(fact, { personId: chosen.id, name: chosen.fullName, relation, basis });
    setBusy(false);
    if (done) onClose();
  };
  return (
    <SheetDialog
      title={`Link witness to ${factTitle(fact.number)}`}
      submitLabel="Link"
      onCancel={onClose}
      onSubmit={() => void submit()}
      busy={busy}
      canSubmit={chosen !== undefined}
    >
      <FormGrid>
        <FormField label="Person" wide>
          <SelectInput
            value={chosen ? personId : ""}
            onChange={setPersonId}
            options={[
              { value: "", label: "Choose…" },
              ...offered.map((p) => ({ value: p.id, label: p.role ? `${p.fullName} · ${p.role}` : p.fullName })),
            ]}
          />
        </FormField>
        <FormField label="Relation">
          <SelectInput value={relation} onChange={setRelation} options={relationOptions} />
        </FormField>
        <FormField label="Knowledge" hint="How the witness knows it.">
          <SelectInput value={basis} onChange={setBasis} options={knowledgeOptions} />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

export function DeleteFactDialog({
  matterId,
  fact,
  onClose,
  onDeleted,
}: {
  matterId: string;
  fact: FactView;
  onClose: () => void;
  onDeleted?: () => void;
}) {
  const actions = useClaimsActions(matterId);
  return (
    <ConfirmSheet
      title={`Delete ${factTitle(fact.number)}?`}
      confirmLabel="Delete"
      onCancel={onClose}
      onConfirm={() => {
        onClose();
        void actions.deleteFact(fact).then((done) => done && onDeleted?.());
      }}
    >
      <dl className="kv">
        {[
          ["Documents", `${fact.evidenceLinks.length} unlinked`],
          ["Witnesses", `${fact.witnesses.length} unlinked`],
          ["Elements", `${fact.elements.length} unlinked`],
          ["Gaps", `${fact.gaps.length} deleted`],
        ].map(([label, value]) => (
          <div key={label} className="kv-row">
            <dt>{label}</dt>
            <dd>{value}</dd>
          </div>
        ))}
      </dl>
    </ConfirmSheet>
  );
}

export function FactDialogs({
  ctx,
  edit,
  onClose,
  onCreated,
  onDeleted,
}: {
  ctx: AreaContext;
  edit: FactDialogRequest | null;
  onClose: () => void;
  onCreated?: (id: string) => void;
  onDeleted?: () => void;
}) {
  const id = edit && edit.kind !== "add" ? edit.id : "";
  const { data } = useFact(ctx.matterId, id);
  if (!edit) return null;
  if (edit.kind === "add") return <FactDialog matterId={ctx.matterId} onClose={onClose} onCreated={onCreated} />;
  if (!data || data.id !== edit.id) return null;
  switch (edit.kind) {
    case "edit":
      return <FactDialog matterId={ctx.matterId} fact={data} onClose={onClose} />;
    case "evidence":
      return <LinkEvidenceDialog matterId={ctx.matterId} fact={data} onClose={onClose} />;
    case "witness":
      return <LinkWitnessDialog matterId={ctx.matterId} fact={data} onClose={onClose} />;
    case "delete":
      return <DeleteFactDialog matterId={ctx.matterId} fact={data} onClose={onClose} onDeleted={onDeleted} />;
  }
}
