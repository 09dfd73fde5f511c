// The dialogs of the Requests area and the set item: a set added or
// edited, requests added to a set, one request's response, and deleting one.

import { useMemo, useState } from "react";
import { ConfirmSheet, DateInput, FormField, FormGrid, SelectInput, SheetDialog, TextArea, TextInput } from "../../shell/kit";
import {
  admissionOrder,
  admissionTable,
  requestKindOrder,
  requestKindTable,
  serviceMethodChoices,
  splitPastedRequests,
  type AdmissionAnswer,
  type RequestActions,
  type RequestDirection,
  type RequestItem,
  type RequestKind,
  type RequestSetDetail,
  type RequestSetRow,
  type ServiceMethod,
} from "./requests";
import { orNull, useBusy } from "./pieces";
import { localToday } from "./shared";


/** Adding when `set` is null; editing starts every field from the set, a missing date empty and a missing method "Not recorded". */
export function RequestSetDialog({ set, actions, onClose }: { set: RequestSetRow | RequestSetDetail | null; actions: RequestActions; onClose: () => void }) {
  const [direction, setDirection] = useState<RequestDirection>("SERVED");
  const [kind, setKind] = useState<RequestKind>(set?.kind ?? "PRODUCTION");
  const [title, setTitle] = useState(set?.title ?? "");
  const [otherParty, setOtherParty] = useState(set?.otherParty ?? "");
  const [servedAt, setServedAt] = useState(set ? (set.servedAt ?? "") : localToday());
  const [servedBy, setServedBy] = useState<string>(set ? (set.servedBy ?? "") : "EMAIL");
  const [dueAt, setDueAt] = useState(set?.dueAt ?? "");
  const [respondedAt, setRespondedAt] = useState(set?.respondedAt ?? "");
  const hasNotes = set !== null && "notes" in set;
  const [notes, setNotes] = useState(hasNotes ? ((set as RequestSetDetail).notes ?? "") : "");
  const [pasted, setPasted] = useState("");
  const { busy, run } = useBusy();
  const shownDirection = set?.direction ?? direction;

  const submit = () => {
    const common = {
      title: title.trim(),
      otherParty: orNull(otherParty),
      servedAt: servedAt === "" ? null : servedAt,
      servedBy: servedBy === "" ? null : (servedBy as ServiceMethod),
      dueAt: dueAt === "" ? null : dueAt,
    };
    void run(
      () =>
        set
          ? actions.updateSet(set, { ...common, respondedAt: respondedAt === "" ? null : respondedAt, ...(hasNotes ? { notes: orNull(notes) } : {}) })
          : actions.createSet({
              ...common,
              direction,
              kind,
              requests: splitPastedRequests(pasted).map((text, index) => ({ number: index + 1, text })),
            }),
      onClose,
    );
  };

  return (
    <SheetDialog
      title={set ? "Edit set" : "Add discovery set"}
      submitLabel={set ? "Save" : "Add"}
      width={620}
      busy={busy}
      canSubmit={title.trim() !== ""}
      onCancel={onClose}
      onSubmit={submit}
    >
      <FormGrid>
        {set ? null : (
          <>
            <FormField label="Direction">
              <SelectInput
                value={direction}
                onChange={(value) => setDirection(value as RequestDirection)}
                options={[
                  { value: "SERVED", label: "Served by us" },
                  { value: "RECEIVED", label: "Served on us" },
                ]}
              />
            </FormField>
            <FormField label="Kind">
              <SelectInput
                value={kind}
                onChange={(value) => setKind(value as RequestKind)}
                options={requestKindOrder.map((value) => ({ value, label: requestKindTable[value].short }))}
              />
            </FormField>
          </>
        )}
        <FormField label="Title" wide>
          <TextInput value={title} onChange={setTitle} placeholder={requestKindTable[kind].placeholder} />
        </FormField>
        <FormField label={shownDirection === "SERVED" ? "Served on" : "Served by"} wide>
          <TextInput value={otherParty} onChange={setOtherParty} />
        </FormField>
        <FormField label="Served">
          <DateInput value={servedAt} onChange={setServedAt} />
        </FormField>
        <FormField label="Method">
          <SelectInput value={servedBy} onChange={setServedBy} options={serviceMethodChoices.map(([value, label]) => ({ value, label }))} />
        </FormField>
        <FormField label="Due">
          <DateInput value={dueAt} onChange={setDueAt} />
        </FormField>
        {set ? (
          <FormField label="Response">
            <DateInput value={respondedAt} onChange={setRespondedAt} />
          </FormField>
        ) : null}
        {hasNotes ? (
          <FormField label="Notes" wide>
            <TextArea value={notes} onChange={setNotes} rows={2} />
          </FormField>
        ) : null}
        {set ? null : (
          <FormField label="Requests" hint="Paste the requests. Numbered ones keep their order; otherwise one per paragraph." wide>
            <TextArea value={pasted} onChange={setPasted} rows={6} />
          </FormField>
        )}
      </FormGrid>
    </SheetDialog>
  );
}

export function AddRequestsDialog({ set, actions, onClose }: { set: RequestSetDetail; actions: RequestActions; onClose: () => void }) {
  const [pasted, setPasted] = useState("");
  const texts = useMemo(() => splitPastedRequests(pasted), [pasted]);
  const { busy, run } = useBusy();
  return (
    <SheetDialog
      title={`Add to ${set.title}`}
      submitLabel={texts.length > 1 ? `Add ${texts.length}` : "Add"}
      width={600}
      busy={busy}
      canSubmit={texts.length > 0}
      onCancel={onClose}
      onSubmit={() => void run(() => actions.addRequests(set, texts), onClose)}
    >
      <FormGrid>
        <FormField label={requestKindTable[set.kind].noun} hint="Numbered after the last request. Paste several, one per paragraph." wide>
          <TextArea value={pasted} onChange={setPasted} rows={6} />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

export function RequestItemDialog({ set, item, actions, onClose }: { set: RequestSetRow; item: RequestItem; actions: RequestActions; onClose: () => void }) {
  const [text, setText] = useState(item.text);
  const [admission, setAdmission] = useState<string>(item.admission ?? "");
  const [objections, setObjections] = useState(item.objections ?? "");
  const [response, setResponse] = useState(item.response ?? "");
  const { busy, run } = useBusy();
  const submit = () =>
    void run(
      () =>
        actions.updateItem(set, item, {
          text: text.trim() === "" ? item.text : text.trim(),
          objections: orNull(objections),
          response: orNull(response),
          admission: set.kind === "ADMISSION" ? (admission === "" ? null : (admission as AdmissionAnswer)) : item.admission,
        }),
      onClose,
    );
  return (
    <SheetDialog title={`${requestKindTable[set.kind].noun} No. ${item.number}`} submitLabel="Save" width={640} busy={busy} onCancel={onClose} onSubmit={submit}>
      <FormGrid>
        <FormField label="Request" wide>
          <TextArea value={text} onChange={setText} rows={3} />
        </FormField>
        {set.kind === "ADMISSION" ? (
          <FormField label="Answer" wide>
            <SelectInput
              value={admission}
              onChange={setAdmission}
              options={[{ value: "", label: "No answer" }, ...admissionOrder.map((value) => ({ value, label: admissionTable[value].label }))]}
            />
          </FormField>
        ) : null}
        <FormField label="Objections" wide>
          <TextArea value={objections} onChange={setObjections} rows={3} />
        </FormField>
        <FormField label="Response" wide>
          <TextArea value={response} onChange={setResponse} rows={3} />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

export function DeleteRequestDialog({ set, item, actions, onClose }: { set: RequestSetRow; item: RequestItem; actions: RequestActions; onClose: () => void }) {
  return (
    <ConfirmSheet
      title={`Delete ${requestKindTable[set.kind].noun} No. ${item.number}?`}
      confirmLabel="Delete"
      onCancel={onClose}
      onConfirm={() => void actions.deleteItem(set, item).then((ok) => ok && onClose())}
    >
      <div className="muted discovery-clip">{item.text}</div>
    </ConfirmSheet>
  );
}
