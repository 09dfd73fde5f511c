import { useState } from "react";
import { FormField, FormGrid, SelectInput, SheetDialog, TextInput, useSheetSubmit } from "../../../shell/kit";
import { countText, emptyValue, type AreaContext } from "../../../shell";
import { identityLabels, labelOf, partyRoleLabels, personCategoryLabels, pillOf } from "../labels";
import type { PersonRow, PersonView } from "../mappers";
import { useFields } from "../hooks";
import { joinDot, StatusPill } from "../parts";
import { addressField, emailField, nameFields, PersonSheet, phoneField, type PersonSheetField } from "../PersonSheet";
import { recordFor, usePeople, usePerson } from "../queries";
import { aliasesText, usePersonActions } from "./personActions";
import { mentionCount, mergeCandidates } from "./peopleModel";

export function AddPersonDialog({ ctx, onClose, onAdded }: { ctx: AreaContext; onClose: () => void; onAdded: (id: string) => void }) {
  const actions = usePersonActions(ctx.matterId);
  return (
    <PersonSheet
      title="Add Person"
      submitLabel="Add"
      width={560}
      fields={[...nameFields, emailField, phoneField]}
      initial={{ fullName: "", role: "", organization: "", email: "", phone: "" }}
      onClose={onClose}
      onSave={async (fields) => {
        const id = await actions.create(fields);
        if (typeof id === "string") onAdded(id);
        return id;
      }}
    />
  );
}

const personFields = [
  ...nameFields,
  { key: "aliases", label: "Aliases", wide: true, hint: "Separate with commas." },
  emailField,
  phoneField,
  addressField,
  { key: "notes", label: "Notes", wide: true, rows: 3 },
] as const satisfies readonly PersonSheetField<string>[];

export function EditPersonDialog({ ctx, person, onClose }: { ctx: AreaContext; person: PersonView; onClose: () => void }) {
  const actions = usePersonActions(ctx.matterId);
  return (
    <PersonSheet
      title={`Edit ${person.fullName}`}
      width={600}
      fields={personFields}
      initial={{
        fullName: person.fullName,
        role: person.role ?? "",
        organization: person.organization ?? "",
        aliases: aliasesText(person.aliases),
        email: person.email ?? "",
        phone: person.phone ?? "",
        address: person.address ?? "",
        notes: person.notes ?? "",
      }}
      onClose={onClose}
      onSave={(fields) => actions.update(person, fields)}
    />
  );
}

export function ResolvePersonDialog({ ctx, person, onClose }: { ctx: AreaContext; person: PersonView; onClose: () => void }) {
  const actions = usePersonActions(ctx.matterId);
  const [fields, set] = useFields({ name: person.fullName, source: person.verificationSource ?? "" });
  const { busy, submit } = useSheetSubmit(onClose);
  return (
    <SheetDialog
      title={`Resolve ${person.fullName}`}
      submitLabel="Mark Resolved"
      busy={busy}
      canSubmit={fields.name.trim() !== "" && fields.source.trim() !== ""}
      onCancel={onClose}
      onSubmit={() => void submit(() => actions.resolve(person, fields.name, fields.source))}
    >
      <FormGrid>
        <FormField label="Name" wide>
          <TextInput value={fields.name} onChange={set("name")} />
        </FormField>
        <FormField label="Verified by" wide hint="What establishes this identity: a document code, a registry, a deposition page. Required.">
          <TextInput value={fields.source} onChange={set("source")} />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

function PersonCard({ title, person }: { title: string; person: PersonView | undefined }) {
  return (
    <div className="people-card">
      <div className="people-side-title">{title}</div>
      {person ? (
        <>
          <strong>{person.fullName}</strong>
          <div className="muted">{joinDot(person.role, person.organization) || emptyValue}</div>
          {person.identity ? <StatusPill pill={pillOf(identityLabels, person.identity)} /> : null}
          <div className="muted">
            {`${person.partyRole ? labelOf(partyRoleLabels, person.partyRole) : person.category ? labelOf(personCategoryLabels, person.category) : emptyValue} · ${countText(mentionCount(person), "document")}`}
          </div>
          {person.aliases.length > 0 ? <div className="muted">{`Also: ${person.aliases.join(", ")}`}</div> : null}
        </>
      ) : null}
    </div>
  );
}

export function MergePeopleDialog({ ctx, person, rows, onClose }: { ctx: AreaContext; person: PersonView; rows: readonly PersonRow[]; onClose: () => void }) {
  const actions = usePersonActions(ctx.matterId);
  const candidates = mergeCandidates(person, rows);
  const [chosen, setChosen] = useState(candidates[0]?.id ?? "");
  const keptQuery = usePerson(ctx.matterId, chosen || null);
  const kept = recordFor(keptQuery.data, chosen);
  return (
    <SheetDialog
      title="Merge People"
      submitLabel="Merge"
      width={560}
      danger
      canSubmit={kept !== undefined}
      onCancel={onClose}
      onSubmit={() => {
        if (!kept) return;
        onClose();
        void actions.merge(person, kept);
      }}
    >
      <FormGrid>
        <FormField label="Same as" wide hint="Everything linked to the record merged away moves to the record kept. This can’t be undone.">
          <SelectInput value={chosen} onChange={setChosen} options={candidates.map((row) => ({ value: row.id, label: row.fullName }))} />
        </FormField>
      </FormGrid>
      <div className="people-cards">
        <PersonCard title="Merged away" person={person} />
        <PersonCard title="Kept" person={kept} />
      </div>
    </SheetDialog>
  );
}

export type PersonDialog = { kind: "edit" | "resolve" | "merge"; id: string } | null;

/** The requested sheet of a person, once its record has arrived. */
export function PersonDialogs({ ctx, dialog, onClose }: { ctx: AreaContext; dialog: PersonDialog; onClose: () => void }) {
  const query = usePerson(ctx.matterId, dialog?.id);
  const list = usePeople(ctx.matterId);
  const person = recordFor(query.data, dialog?.id);
  if (!dialog || !person || person.partyOnly) return null;
  switch (dialog.kind) {
    case "edit":
      return <EditPersonDialog ctx={ctx} person={person} onClose={onClose} />;
    case "resolve":
      return <ResolvePersonDialog ctx={ctx} person={person} onClose={onClose} />;
    case "merge":
      return <MergePeopleDialog ctx={ctx} person={person} rows={list.data?.items ?? []} onClose={onClose} />;
  }
}
