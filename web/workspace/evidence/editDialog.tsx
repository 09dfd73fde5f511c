// The sheet that edits one evidence item's fields, its significance and its
// privilege call.

import { useState } from "react";
import type { EvidenceDetail } from "../../model/evidence";
import { privilegeLabels } from "../../shell";
import { DateInput, FormField, FormGrid, SelectInput, SheetDialog, TextArea, TextInput } from "../../shell/kit";
import { useEvidenceActions } from "./actions";
import { useEvidenceItem } from "./queries";
import type { EvidenceChanges } from "./saves";

const significanceOptions = [
  { value: "", label: "Not set" },
  { value: "CRITICAL", label: "Critical" },
  { value: "IMPORTANT", label: "Important" },
  { value: "SUPPORTING", label: "Supporting" },
];

const privilegeOptions = Object.entries(privilegeLabels).map(([value, label]) => ({ value, label }));

const trimmedOrNull = (text: string) => (text.trim() === "" ? null : text.trim());

/** A critical flag needs its reason before it can be saved. */
export function canSaveEvidence(significance: string, why: string): boolean {
  return significance !== "CRITICAL" || why.trim() !== "";
}

export interface EditEvidenceDialogProps {
  d: EvidenceDetail;
  matterId: string;
  canPrivilege: boolean;
  canFlag?: boolean;
  onClose: () => void;
}

export function EditEvidenceDialog({ d, matterId, canPrivilege, canFlag = true, onClose }: EditEvidenceDialogProps) {
  const actions = useEvidenceActions(matterId);
  const [title, setTitle] = useState(d.title);
  const [custodian, setCustodian] = useState(d.custodian ?? "");
  const [date, setDate] = useState(d.dateCreated ? d.dateCreated.slice(0, 10) : "");
  const [significance, setSignificance] = useState<string>(d.significance ?? "");
  const [why, setWhy] = useState(d.significanceNote ?? "");
  const [privilege, setPrivilege] = useState<string>(d.privilege);
  const [description, setDescription] = useState(d.description ?? "");
  const [authentication, setAuthentication] = useState(d.authenticationNote ?? "");
  const [busy, setBusy] = useState(false);

  const submit = async () => {
    const changes: EvidenceChanges = {
      title: title.trim() || d.title,
      custodian: trimmedOrNull(custodian),
      dateCreated: date === "" ? null : `${date}T00:00:00Z`,
      description: trimmedOrNull(description),
      authenticationNote: trimmedOrNull(authentication),
    };
    if (canFlag) {
      changes.significance = significance === "" ? null : significance;
      changes.significanceNote = significance === "" ? null : why.trim();
    }
    if (canPrivilege) changes.privilege = privilege;
    setBusy(true);
    const done = await actions.update(d, changes);
    setBusy(false);
    if (done) onClose();
  };

  return (
    <SheetDialog
      title={`Edit ${d.code}`}
      width={600}
      busy={busy}
      canSubmit={!canFlag || canSaveEvidence(significance, why)}
      onCancel={onClose}
      onSubmit={() => void submit()}
    >
      <FormGrid>
        <FormField label="Title" wide>
          <TextInput value={title} onChange={setTitle} />
        </FormField>
        <FormField label="Custodian">
          <TextInput value={custodian} onChange={setCustodian} />
        </FormField>
        <FormField label="Date">
          <DateInput value={date} onChange={setDate} />
        </FormField>
        {canFlag ? (
          <FormField label="Significance">
            <SelectInput value={significance} onChange={setSignificance} options={significanceOptions} />
          </FormField>
        ) : null}
        {canPrivilege ? (
          <FormField label="Privilege" hint="Privilege is an attorney's determination; it is recorded in the audit trail.">
            <SelectInput value={privilege} onChange={setPrivilege} options={privilegeOptions} />
          </FormField>
        ) : null}
        {canFlag && significance !== "" ? (
          <FormField label="Why it matters" wide hint={significance === "CRITICAL" ? "A critical flag needs its reason." : undefined}>
            <TextArea value={why} onChange={setWhy} rows={2} />
          </FormField>
        ) : null}
        <FormField label="Description" wide>
          <TextArea value={description} onChange={setDescription} rows={3} />
        </FormField>
        <FormField label="Authentication" wide>
          <TextArea value={authentication} onChange={setAuthentication} rows={2} />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

export interface EditEvidenceLoaderProps {
  matterId: string;
  id: string;
  canPrivilege: boolean;
  canFlag: boolean;
  onClose: () => void;
}

/** Opens the sheet once the item asked for has loaded (never on a previous item's detail). */
export function EditEvidenceLoader({ matterId, id, canPrivilege, canFlag, onClose }: EditEvidenceLoaderProps) {
  const { data } = useEvidenceItem(matterId, id);
  if (!data || data.id !== id) return null;
  return <EditEvidenceDialog d={data} matterId={matterId} canPrivilege={canPrivilege} canFlag={canFlag} onClose={onClose} />;
}
