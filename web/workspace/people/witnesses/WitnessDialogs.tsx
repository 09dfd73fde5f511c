// The sheets of the witnesses area. Each keeps its input until its action
// succeeded; a refused save leaves it open with the input in place.

import { useState } from "react";
import { Checkbox, ConfirmSheet, FormField, FormGrid, SelectInput, SheetDialog, TextArea, TextInput, useSheetSubmit } from "../../../shell/kit";
import type { AreaContext } from "../../../shell";
import { disclosureStatusLabels, isLiveStance, liveStances, questionCategoryLabels, stanceLabels } from "../labels";
import { addressField, emailField, nameFields, PersonSheet, phoneField, type PersonSheetField } from "../PersonSheet";
import type { ExpectedItem, QuestionRow, WitnessView } from "../mappers";
import { recordFor, useWitness } from "../queries";
import { useWitnessActions } from "./useWitnessActions";
import { designationOptions, disclosureOptions, findTestimonyPhrase } from "./witnessModel";

const stanceOptions = liveStances.map((stance) => ({ value: stance, label: stanceLabels[stance].label }));
const categoryOptions = Object.entries(questionCategoryLabels).map(([value, label]) => ({ value, label }));

export function AddWitnessDialog({ ctx, onClose, onAdded }: { ctx: AreaContext; onClose: () => void; onAdded: (id: string) => void }) {
  const actions = useWitnessActions(ctx.matterId);
  return (
    <PersonSheet
      title="Add Witness"
      submitLabel="Add"
      fields={[...nameFields, { key: "stance", label: "Stance", options: stanceOptions }]}
      initial={{ fullName: "", role: "", organization: "", stance: "NEUTRAL" }}
      onClose={onClose}
      onSave={async (fields) => {
        const id = await actions.create(fields);
        if (typeof id === "string") onAdded(id);
        return id;
      }}
    />
  );
}

const witnessFields = [
  ...nameFields,
  { key: "relationship", label: "Relationship", hint: "Relationship to the client, e.g. client employee, counterparty, neutral third party." },
  { key: "contactSource", label: "Contact source", hint: "Where the contact details came from." },
  addressField,
  emailField,
  phoneField,
] as const satisfies readonly PersonSheetField<string>[];

export function EditWitnessDialog({ ctx, witness, onClose }: { ctx: AreaContext; witness: WitnessView; onClose: () => void }) {
  const actions = useWitnessActions(ctx.matterId);
  return (
    <PersonSheet
      title={`Edit ${witness.fullName}`}
      width={600}
      fields={witnessFields}
      initial={{
        fullName: witness.fullName,
        role: witness.role ?? "",
        organization: witness.organization ?? "",
        relationship: witness.relationship ?? "",
        contactSource: witness.contactSource ?? "",
        address: witness.address ?? "",
        email: witness.email ?? "",
        phone: witness.phone ?? "",
      }}
      onClose={onClose}
      onSave={(fields) => actions.update(witness, fields)}
    />
  );
}

export function DesignateWitnessDialog({ ctx, witness, onClose }: { ctx: AreaContext; witness: WitnessView; onClose: () => void }) {
  const actions = useWitnessActions(ctx.matterId);
  const options = designationOptions(witness.designations);
  const [stance, setStance] = useState(isLiveStance(witness.stance) ? witness.stance : "NEUTRAL");
  const [stanceTouched, setStanceTouched] = useState(false);
  const [disclosure, setDisclosure] = useState(witness.disclosureStatus);
  const [chosen, setChosen] = useState<ReadonlySet<string>>(new Set(witness.designations));
  const [approved, setApproved] = useState(witness.attorneyApproved);
  const { busy, submit } = useSheetSubmit(onClose);
  const disclosures = disclosureOptions(witness.disclosureStatus, ctx.can("trial-witness.designate")).map((value) => ({
    value,
    label: disclosureStatusLabels[value].label,
  }));
  const toggle = (designation: string, on: boolean) =>
    setChosen((before) => {
      const next = new Set(before);
      if (on) next.add(designation);
      else next.delete(designation);
      return next;
    });
  return (
    <SheetDialog
      title={`Designate ${witness.fullName}`}
      busy={busy}
      onCancel={onClose}
      onSubmit={() =>
        void submit(() =>
          actions.designate(witness, {
            // An untouched select keeps a stance no one may choose (such as Favorable) as it is.
            stance: stanceTouched || isLiveStance(witness.stance) ? stance : witness.stance,
            disclosureStatus: disclosure,
            designations: options.filter((designation) => chosen.has(designation)),
            attorneyApproved: approved,
          }),
        )
      }
    >
      <FormGrid>
        <FormField label="Stance">
          <SelectInput
            value={stance}
            onChange={(value) => {
              setStanceTouched(true);
              setStance(value as typeof stance);
            }}
            options={stanceOptions}
          />
        </FormField>
        <FormField label="Disclosure" hint="An attorney determination, recorded in the audit trail.">
          <SelectInput value={disclosure} onChange={(value) => setDisclosure(value as typeof disclosure)} options={disclosures} />
        </FormField>
        <FormField label="Designations" wide>
          <div className="people-checks">
            {options.map((designation) => (
              <Checkbox key={designation} checked={chosen.has(designation)} onChange={(on) => toggle(designation, on)} label={designation} />
            ))}
          </div>
        </FormField>
        <FormField label="Approval" wide>
          <Checkbox checked={approved} onChange={setApproved} label="Attorney approved" />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

export function AddQuestionDialog({ ctx, witness, onClose }: { ctx: AreaContext; witness: WitnessView; onClose: () => void }) {
  const actions = useWitnessActions(ctx.matterId);
  const [question, setQuestion] = useState("");
  const [category, setCategory] = useState(witness.stance === "ADVERSE" ? "CROSS_EXAMINATION" : "PERSONAL_KNOWLEDGE");
  const [leading, setLeading] = useState(false);
  const [rationale, setRationale] = useState("");
  const { busy, submit } = useSheetSubmit(onClose);
  return (
    <SheetDialog
      title="Add Question"
      submitLabel="Add"
      width={560}
      busy={busy}
      canSubmit={question.trim() !== ""}
      onCancel={onClose}
      onSubmit={() => void submit(() => actions.addQuestion(witness, { category, question, rationale, leading }))}
    >
      <FormGrid>
        <FormField label="Question" wide>
          <TextArea value={question} onChange={setQuestion} rows={3} />
        </FormField>
        <FormField label="Category">
          <SelectInput value={category} onChange={setCategory} options={categoryOptions} />
        </FormField>
        <FormField label="Form" hint="Leading questions belong in cross-examination only. Interview questions stay open-ended.">
          {category === "CROSS_EXAMINATION" ? (
            <Checkbox checked={leading} onChange={setLeading} label="Leading" />
          ) : (
            <span className="muted">Open-ended</span>
          )}
        </FormField>
        <FormField label="Why ask it" wide>
          <TextInput value={rationale} onChange={setRationale} />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

export function RemoveAnsweredQuestionDialog({
  ctx,
  witness,
  question,
  onClose,
}: {
  ctx: AreaContext;
  witness: WitnessView;
  question: QuestionRow;
  onClose: () => void;
}) {
  const actions = useWitnessActions(ctx.matterId);
  return (
    <ConfirmSheet
      title="Remove Answered Question"
      confirmLabel="Remove"
      onCancel={onClose}
      onConfirm={() => {
        onClose();
        void actions.removeAnsweredQuestion(witness, question);
      }}
    >
      <dl className="people-confirm">
        <dt>Question</dt>
        <dd>{question.question}</dd>
        <dt>Answer</dt>
        <dd>“{question.answer}”</dd>
      </dl>
    </ConfirmSheet>
  );
}

export function AddExpectedTestimonyDialog({ ctx, witness, onClose }: { ctx: AreaContext; witness: WitnessView; onClose: () => void }) {
  const actions = useWitnessActions(ctx.matterId);
  const [subject, setSubject] = useState("");
  const [summary, setSummary] = useState("");
  const [source, setSource] = useState("");
  const { busy, submit } = useSheetSubmit(onClose);
  const phrase = findTestimonyPhrase(summary);
  const firstWord = witness.fullName.trim().split(/\s+/)[0] ?? "";
  return (
    <SheetDialog
      title="Add Expected Testimony"
      submitLabel="Add"
      width={580}
      busy={busy}
      canSubmit={subject.trim() !== "" && summary.trim() !== "" && source.trim() !== "" && phrase === null}
      onCancel={onClose}
      onSubmit={() => void submit(() => actions.addExpected(witness, { subject, summary, source }))}
    >
      <FormGrid>
        <FormField label="Subject" wide>
          <TextInput value={subject} onChange={setSubject} />
        </FormField>
        <FormField
          label="Summary"
          wide
          hint="Unconfirmed until the witness confirms it and counsel approves it. Write “may have information concerning…”, not “will testify”."
        >
          <TextArea value={summary} onChange={setSummary} rows={4} placeholder={`${firstWord} may have information concerning…`} />
          {phrase !== null ? <span className="people-warning" role="alert">Unconfirmed: “{phrase}”</span> : null}
        </FormField>
        <FormField label="Source" wide hint="Pin cite for where this comes from: an interview, a document code, a transcript page.">
          <TextInput value={source} onChange={setSource} mono />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

export type WitnessDialog = { kind: "edit" | "designate"; id: string } | null;

/** The edit or designation sheet of a witness, once its full record has arrived. */
export function WitnessDialogs({ ctx, dialog, onClose }: { ctx: AreaContext; dialog: WitnessDialog; onClose: () => void }) {
  const query = useWitness(ctx.matterId, dialog?.id);
  const witness = recordFor(query.data, dialog?.id);
  if (!dialog || !witness) return null;
  return dialog.kind === "edit" ? (
    <EditWitnessDialog ctx={ctx} witness={witness} onClose={onClose} />
  ) : (
    <DesignateWitnessDialog ctx={ctx} witness={witness} onClose={onClose} />
  );
}

export type { ExpectedItem };
