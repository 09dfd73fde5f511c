// The firm's people with their roles: inviting someone to the case and the
// firm, changing a person's role on this case, deactivating an account.
// Every change reads the firm's lists again.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { UserPlus } from "lucide-react";
import { useMemo, useState } from "react";
import { formatDateTime, meQuery } from "../../shell";
import { ConfirmSheet, DataGrid, FormField, FormGrid, performOnce, SelectInput, SheetDialog, TextInput, useSheetSubmit, useWriteRunning, type GridColumn, type MenuItem } from "../../shell/kit";
import { firmKey, firmPeopleQuery, firmWrites, type FirmPersonReading } from "./calls";
import { GridBox, PrefRow, SectionBar } from "./controls";
import { changedRoleLabel, desktopRoles, isChangeableRole, isInvitableEmail, roleLabel } from "./firmModel";
import { performOnceAtATime } from "./finalChange";

const roleOptions = desktopRoles.map((role) => ({ value: role, label: roleLabel(role) }));

const columns: GridColumn<FirmPersonReading>[] = [
  {
    key: "name",
    label: "Name",
    width: "minmax(120px,1fr)",
    sort: (person) => person.name,
    render: (person) => (
      <span className="prefs-person">
        <span className="ellipsis">{person.name}</span>
        {person.status === "INVITED" ? <span className="pill amber">Invited</span> : null}
      </span>
    ),
  },
  { key: "email", label: "Email", width: "minmax(140px,1.2fr)", className: "muted", sort: (person) => person.email, render: (person) => person.email },
  { key: "role", label: "Firm role", width: "120px", sort: (person) => roleLabel(person.role), render: (person) => roleLabel(person.role) },
  {
    key: "lastActive",
    label: "Last active",
    width: "150px",
    className: "muted",
    sort: (person) => person.lastActiveAt,
    render: (person) => formatDateTime(person.lastActiveAt),
  },
];

export function InvitePersonDialog({ matterId, onClose }: { matterId: string; onClose: () => void }) {
  const client = useQueryClient();
  const [name, setName] = useState("");
  const [email, setEmail] = useState("");
  const [role, setRole] = useState("ATTORNEY");
  const { busy, submit } = useSheetSubmit(onClose);
  const invite = () => {
    const trimmed = name.trim();
    void submit(() =>
      performOnce(
        `Invited ${trimmed}`,
        () => firmWrites.invitePerson(matterId, { name: trimmed, email: email.trim().toLowerCase(), role: role as "ATTORNEY" }),
        () => client.invalidateQueries({ queryKey: firmKey }),
      ),
    );
  };
  return (
    <SheetDialog title="Invite a person" submitLabel="Send invitation" onCancel={onClose} onSubmit={invite} busy={busy} canSubmit={name.trim() !== "" && isInvitableEmail(email)}>
      <FormGrid>
        <FormField label="Name">
          <TextInput value={name} onChange={setName} />
        </FormField>
        <FormField label="Email">
          <TextInput type="email" value={email} onChange={setEmail} />
        </FormField>
        <FormField label="Role on this case" hint="They join this case and the firm. If the invitation email doesn’t go, resend it from the web’s Admin page." wide>
          <SelectInput value={role} onChange={setRole} options={roleOptions} />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

export function ChangeRoleDialog({ matterId, person, own, onClose }: { matterId: string; person: FirmPersonReading; own: boolean; onClose: () => void }) {
  const client = useQueryClient();
  const [role, setRole] = useState(isChangeableRole(person.role) ? person.role : "ATTORNEY");
  const { busy, submit } = useSheetSubmit(onClose);
  const hint = `Changes their role on this case only. Their other cases keep theirs. Can’t be undone here.${
    own ? " Your own role. The server refuses a change that would leave nobody able to manage people." : ""
  }`;
  // Sent even when the role stays the same: the service answers with the person as it keeps them.
  const change = () =>
    void submit(async () => {
      if (!isChangeableRole(person.role)) return true;
      return performOnce(
        changedRoleLabel(person.name, role),
        () => firmWrites.changeRole(matterId, person.id, role),
        () => client.invalidateQueries({ queryKey: firmKey }),
      );
    });
  return (
    <SheetDialog title={`${person.name}: role on this case`} width={440} onCancel={onClose} onSubmit={change} busy={busy}>
      <FormGrid>
        <FormField label="Role on this case" hint={hint} wide>
          <SelectInput value={role} onChange={setRole} options={roleOptions} />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

type Sheet = { kind: "invite" } | { kind: "role"; person: FirmPersonReading } | { kind: "deactivate"; person: FirmPersonReading };

export function PeopleAndRoles({ matterId, manageable }: { matterId: string; manageable: boolean }) {
  const client = useQueryClient();
  const people = useQuery(firmPeopleQuery(matterId));
  const me = useQuery(meQuery);
  const [selection, setSelection] = useState<string[]>([]);
  const [sheet, setSheet] = useState<Sheet | null>(null);
  const deactivateKey = `firm-people:${matterId}`;
  const deactivating = useWriteRunning(deactivateKey);
  const rows = useMemo(() => people.data ?? [], [people.data]);
  const selected = rows.find((person) => person.id === selection[0]);
  const ownId = me.data?.id;

  const openRole = (person: FirmPersonReading) => {
    if (isChangeableRole(person.role)) setSheet({ kind: "role", person });
  };
  const menu = (chosen: FirmPersonReading[]): MenuItem[] => {
    if (chosen.length !== 1) return [];
    const person = chosen[0];
    const items: MenuItem[] = [];
    if (isChangeableRole(person.role)) items.push({ label: "Change Role on This Case…", onSelect: () => openRole(person) });
    // Until the signed-in user is known any row may be their own: offer no deactivation yet.
    if (ownId !== undefined && person.id !== ownId) {
      if (items.length > 0) items.push("sep");
      items.push({ label: "Deactivate Account…", danger: true, disabled: deactivating, onSelect: () => setSheet({ kind: "deactivate", person }) });
    }
    return items;
  };
  const deactivate = (person: FirmPersonReading) => {
    setSheet(null);
    setSelection([]);
    void performOnceAtATime(
      deactivateKey,
      `Deactivated ${person.name}`,
      () => firmWrites.deactivatePerson(matterId, person.id),
      () => client.invalidateQueries({ queryKey: firmKey }),
    );
  };

  return (
    <>
      <SectionBar title="People and roles" managed={manageable}>
        {manageable ? (
          <>
            {selected && isChangeableRole(selected.role) ? (
              <button type="button" className="btn secondary" onClick={() => openRole(selected)}>
                Change role on this case…
              </button>
            ) : null}
            <button type="button" className="btn" onClick={() => setSheet({ kind: "invite" })}>
              <UserPlus size={13} aria-hidden />
              Invite person…
            </button>
          </>
        ) : null}
      </SectionBar>
      <GridBox maxHeight={240}>
        <DataGrid<FirmPersonReading>
          label="People"
          rows={rows}
          getId={(person) => person.id}
          columns={columns}
          selection={selection}
          onSelection={setSelection}
          defaultSort={{ key: "name", dir: 1 }}
          minWidth={540}
          onOpen={manageable ? openRole : undefined}
          menu={manageable ? menu : undefined}
        />
      </GridBox>
      {sheet?.kind === "invite" ? <InvitePersonDialog matterId={matterId} onClose={() => setSheet(null)} /> : null}
      {sheet?.kind === "role" ? <ChangeRoleDialog matterId={matterId} person={sheet.person} own={sheet.person.id === ownId} onClose={() => setSheet(null)} /> : null}
      {sheet?.kind === "deactivate" ? (
        <ConfirmSheet title={`Deactivate ${sheet.person.name}?`} confirmLabel="Deactivate" onCancel={() => setSheet(null)} onConfirm={() => deactivate(sheet.person)}>
          <PrefRow label="Devices" hint="Can’t be undone here. Turning the account back on is on the web’s Admin page.">
            Signed out everywhere
          </PrefRow>
        </ConfirmSheet>
      ) : null}
    </>
  );
}
