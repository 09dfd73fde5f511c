// The sheets that edit a count and assess an element, and the loaders that
// read what they edit first.

import { useState } from "react";
import { FormField, FormGrid, SelectInput, SheetDialog, TextArea, TextInput } from "../../../shell/kit";
import type { AreaContext } from "../../../shell";
import { useClaimsActions } from "../actions";
import { elementLabel, elementStatusOptions, trimmedOrNull } from "../labels";
import type { CountView, ElementRow, ElementView } from "../mappers";
import { useCount } from "../queries";


export function EditCountDialog({ matterId, count, onClose }: { matterId: string; count: CountView; onClose: () => void }) {
  const actions = useClaimsActions(matterId);
  const [title, setTitle] = useState(count.title);
  const [claim, setClaim] = useState(count.claimText);
  const [theory, setTheory] = useState(count.theory ?? "");
  const [notes, setNotes] = useState(count.notes ?? "");
  const [busy, setBusy] = useState(false);
  const submit = async () => {
    setBusy(true);
    const done = await actions.updateCount(count, {
      title: title.trim(),
      claimText: claim.trim(),
      theory: trimmedOrNull(theory),
      notes: trimmedOrNull(notes),
    });
    setBusy(false);
    if (done) onClose();
  };
  return (
    <SheetDialog
      title={`Edit Count ${count.number}`}
      width={620}
      onCancel={onClose}
      onSubmit={() => void submit()}
      busy={busy}
      canSubmit={title.trim() !== "" && claim.trim() !== ""}
    >
      <FormGrid>
        <FormField label="Title" wide>
          <TextInput value={title} onChange={setTitle} />
        </FormField>
        <FormField label="Claim" wide>
          <TextArea value={claim} onChange={setClaim} rows={3} />
        </FormField>
        <FormField label="Theory" wide>
          <TextArea value={theory} onChange={setTheory} rows={3} />
        </FormField>
        <FormField label="Notes" hint="Work product." wide>
          <TextArea value={notes} onChange={setNotes} rows={2} />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

export function AssessElementDialog({ matterId, el, onClose }: { matterId: string; el: ElementView; onClose: () => void }) {
  const actions = useClaimsActions(matterId);
  const [status, setStatus] = useState(el.status);
  const [assessment, setAssessment] = useState(el.attorneyAssessment ?? "");
  const [busy, setBusy] = useState(false);
  const label = elementLabel(el.countNumber, el.ordinal);
  const submit = async () => {
    setBusy(true);
    const done = await actions.updateElement(el, { status, attorneyAssessment: trimmedOrNull(assessment) }, `Assessed element ${label}`);
    setBusy(false);
    if (done) onClose();
  };
  return (
    <SheetDialog title={`Assess ${label} ${el.title}`} width={560} onCancel={onClose} onSubmit={() => void submit()} busy={busy}>
      <FormGrid>
        <FormField label="Assessment" wide>
          <SelectInput value={status} onChange={setStatus} options={elementStatusOptions} />
        </FormField>
        <FormField label="Attorney assessment" wide>
          <TextArea value={assessment} onChange={setAssessment} rows={4} />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

export function EditCountLoader({ ctx, number, onClose }: { ctx: AreaContext; number: number; onClose: () => void }) {
  const { data } = useCount(ctx.matterId, String(number));
  if (!data || data.number !== number) return null;
  return <EditCountDialog matterId={ctx.matterId} count={data} onClose={onClose} />;
}

export function AssessElementLoader({ ctx, row, onClose }: { ctx: AreaContext; row: Pick<ElementRow, "id" | "countNumber">; onClose: () => void }) {
  const { data } = useCount(ctx.matterId, String(row.countNumber));
  const el = data && data.number === row.countNumber ? data.elements.find((e) => e.id === row.id) : undefined;
  if (!el) return null;
  return <AssessElementDialog matterId={ctx.matterId} el={el} onClose={onClose} />;
}
