// The Firm pane: for the firm of one case, its details, its people with their
// roles, and the case's ethical walls. The service answers for the firm that
// owns the case and checks the user's capabilities on it; a section the user
// may not manage shows so and offers no actions.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Pencil } from "lucide-react";
import { useState } from "react";
import { emptyValue } from "../../shell";
import { FormField, FormGrid, performUndoable, SheetDialog, TextArea, TextInput, useSheetSubmit } from "../../shell/kit";
import { firmDetailsQuery, firmWrites, type FirmDetailsReading } from "./calls";
import { PrefRow, SectionBar } from "./controls";
import { EthicalWalls } from "./EthicalWalls";
import { firmChange, type FirmFields } from "./firmModel";
import type { PaneProps } from "./panes";
import { PeopleAndRoles } from "./PeopleAndRoles";
import { useFocusMatter } from "./useFocusMatter";

/** What a pane working on one case shows while it has none. */
export function NoCase({ loading }: { loading: boolean }) {
  return <div className="prefs-form muted">{loading ? "Loading…" : "No open cases"}</div>;
}

function FirmDetailsSheet({ matterId, details, onClose }: { matterId: string; details: FirmDetailsReading; onClose: () => void }) {
  const client = useQueryClient();
  const [fields, setFields] = useState<FirmFields>({ name: details.name, address: details.address ?? "", phone: details.phone ?? "" });
  const { busy, submit } = useSheetSubmit(onClose);
  const set = (key: keyof FirmFields) => (value: string) => setFields((now) => ({ ...now, [key]: value }));
  const save = () =>
    void submit(async () => {
      const pending = firmChange(details, fields);
      if (!pending) return true;
      return performUndoable({
        label: "Changed firm details",
        run: () => firmWrites.saveFirm(matterId, pending.change),
        undo: () => firmWrites.saveFirm(matterId, pending.inverse),
        refresh: () => void client.invalidateQueries({ queryKey: ["firm", "details"] }),
      });
    });
  return (
    <SheetDialog title="Firm details" onCancel={onClose} onSubmit={save} busy={busy} canSubmit={fields.name.trim() !== ""}>
      <FormGrid>
        <FormField label="Name" wide>
          <TextInput value={fields.name} onChange={set("name")} />
        </FormField>
        <FormField label="Address" hint="Used in court captions and signature blocks." wide>
          <TextArea value={fields.address} onChange={set("address")} rows={3} />
        </FormField>
        <FormField label="Telephone">
          <TextInput value={fields.phone} onChange={set("phone")} />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

export function FirmDetails({ matterId, editable }: { matterId: string; editable: boolean }) {
  const details = useQuery(firmDetailsQuery(matterId));
  const [editing, setEditing] = useState(false);
  const data = details.data;
  return (
    <>
      <SectionBar title="Firm details" managed={editable}>
        {editable && data ? (
          <button type="button" className="btn secondary" onClick={() => setEditing(true)}>
            <Pencil size={13} aria-hidden />
            Edit…
          </button>
        ) : null}
      </SectionBar>
      <PrefRow label="Name">{data?.name ?? emptyValue}</PrefRow>
      <PrefRow label="Address">
        <span className="prefs-lines">{data?.address || emptyValue}</span>
      </PrefRow>
      <PrefRow label="Telephone">{data?.phone || emptyValue}</PrefRow>
      {editing && data ? <FirmDetailsSheet matterId={matterId} details={data} onClose={() => setEditing(false)} /> : null}
    </>
  );
}

export function FirmPane({ focusMatter }: PaneProps) {
  const focus = useFocusMatter(focusMatter);
  if (focus.id === null) return <NoCase loading={focus.loading} />;
  return (
    <div className="prefs-form" data-testid="firm-pane">
      <FirmDetails matterId={focus.id} editable={focus.can("firm.manage")} />
      <PeopleAndRoles matterId={focus.id} manageable={focus.can("user.manage")} />
      <EthicalWalls matterId={focus.id} caseName={focus.matter?.name ?? ""} manageable={focus.can("matter.manage")} />
    </div>
  );
}
