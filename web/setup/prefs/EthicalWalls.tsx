// The case's ethical walls: who is kept from which document or confidentiality
// level, setting a wall (undoable: Undo lifts the wall just set) and lifting
// one.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { ShieldOff } from "lucide-react";
import { useState } from "react";
import { emptyValue, formatDate, formatDateTime } from "../../shell";
import { ConfirmSheet, DataGrid, FormField, FormGrid, performUndoable, SelectInput, SheetDialog, TextInput, useSheetSubmit, useWriteRunning, type GridColumn, type MenuItem } from "../../shell/kit";
import { firmPeopleQuery, firmWrites, screenDocsQuery, screensQuery, type ScreenReading } from "./calls";
import { GridBox, PrefRow, SectionBar } from "./controls";
import { confidentialityLabel, confidentialityLabels, roleLabel, screenBody, screenedFrom, type ScreenFields } from "./firmModel";
import { performOnceAtATime } from "./finalChange";

function From({ screen }: { screen: ScreenReading }) {
  if (screen.documentCode) {
    return (
      <span className="ellipsis">
        <span className="mono prefs-from-code">{screen.documentCode}</span>
        <span className="muted">{screen.documentTitle ?? ""}</span>
      </span>
    );
  }
  const label = confidentialityLabel(screen.confidentiality);
  return label === emptyValue ? <span>{emptyValue}</span> : <span className="pill amber">{label}</span>;
}

const columns: GridColumn<ScreenReading>[] = [
  { key: "screened", label: "Screened", width: "minmax(110px,1fr)", sort: (screen) => screen.userName, render: (screen) => screen.userName },
  { key: "from", label: "From", width: "minmax(150px,1.4fr)", sort: (screen) => screen.documentCode ?? screen.confidentiality, render: (screen) => <From screen={screen} /> },
  {
    key: "reason",
    label: "Reason",
    width: "minmax(120px,1.2fr)",
    render: (screen) => (
      <span className="ellipsis" title={screen.reason}>
        {screen.reason}
      </span>
    ),
  },
  {
    key: "set",
    label: "Set",
    width: "110px",
    sort: (screen) => screen.setOn,
    render: (screen) => (
      <span className="muted" title={screen.setBy ? `${screen.setBy}, ${formatDateTime(screen.setOn)}` : formatDateTime(screen.setOn)}>
        {formatDate(screen.setOn)}
      </span>
    ),
  },
];

const levelOptions = [{ value: "", label: "Choose a level…" }, ...Object.entries(confidentialityLabels).map(([value, label]) => ({ value, label }))];

export function ScreenDialog({ matterId, onClose }: { matterId: string; onClose: () => void }) {
  const client = useQueryClient();
  const people = useQuery(firmPeopleQuery(matterId));
  const docs = useQuery(screenDocsQuery(matterId));
  const [fields, setFields] = useState<ScreenFields>({ userId: "", kind: "document", evidenceId: "", level: "", reason: "" });
  const { busy, submit } = useSheetSubmit(onClose);
  const set = <K extends keyof ScreenFields>(key: K) => (value: ScreenFields[K]) => setFields((now) => ({ ...now, [key]: value }));
  const body = screenBody(fields);

  const setWall = () => {
    if (!body) return;
    // Each run sets a new wall; Undo lifts the one the latest run set.
    let kept: string | null = null;
    void submit(() =>
      performUndoable({
        label: "Set an ethical wall",
        run: async () => {
          kept = (await firmWrites.addScreen(matterId, body)).id;
        },
        undo: async () => {
          if (kept !== null) await firmWrites.liftScreen(matterId, kept);
        },
        refresh: () => void client.invalidateQueries({ queryKey: ["firm", "screens"] }),
      }),
    );
  };

  const personOptions = [
    { value: "", label: "Choose a person…" },
    ...(people.data ?? []).map((person) => ({ value: person.id, label: `${person.name} · ${roleLabel(person.role)}` })),
  ];
  const docOptions = [{ value: "", label: "Choose a document…" }, ...(docs.data ?? []).map((doc) => ({ value: doc.id, label: `${doc.code} · ${doc.title}` }))];
  return (
    <SheetDialog title="Screen someone" submitLabel="Set the screen" onCancel={onClose} onSubmit={setWall} busy={busy} canSubmit={body !== null}>
      <FormGrid>
        <FormField label="Who is screened" wide>
          <SelectInput value={fields.userId} onChange={set("userId")} options={personOptions} />
        </FormField>
        <FormField label="Screen from" hint="A screened document is left out of the vault, search, reports, exports and AI for that person." wide>
          <SelectInput
            value={fields.kind}
            onChange={(kind) => set("kind")(kind as ScreenFields["kind"])}
            options={[
              { value: "document", label: "One document" },
              { value: "level", label: "A confidentiality level" },
            ]}
          />
        </FormField>
        {fields.kind === "document" ? (
          <FormField label="Document" wide>
            <SelectInput value={fields.evidenceId} onChange={set("evidenceId")} options={docOptions} />
          </FormField>
        ) : (
          <FormField label="Level" wide>
            <SelectInput value={fields.level} onChange={set("level")} options={levelOptions} />
          </FormField>
        )}
        <FormField label="Reason" hint="Hidden from the screened person." wide>
          <TextInput value={fields.reason} onChange={set("reason")} />
        </FormField>
      </FormGrid>
    </SheetDialog>
  );
}

export function EthicalWalls({ matterId, caseName, manageable }: { matterId: string; caseName: string; manageable: boolean }) {
  const client = useQueryClient();
  const screens = useQuery(screensQuery(matterId));
  const [selection, setSelection] = useState<string[]>([]);
  const [adding, setAdding] = useState(false);
  const [lifting, setLifting] = useState<ScreenReading | null>(null);
  const liftKey = `screens:${matterId}`;
  const liftRunning = useWriteRunning(liftKey);
  const rows = screens.data ?? [];
  const selected = rows.find((screen) => screen.id === selection[0]);

  const menu = (chosen: ScreenReading[]): MenuItem[] =>
    chosen.length === 1 ? [{ label: "Lift Screen…", danger: true, disabled: liftRunning, onSelect: () => setLifting(chosen[0]) }] : [];
  const lift = (screen: ScreenReading) => {
    setLifting(null);
    setSelection([]);
    void performOnceAtATime(
      liftKey,
      "Lifted an ethical wall",
      () => firmWrites.liftScreen(matterId, screen.id),
      () => client.invalidateQueries({ queryKey: ["firm", "screens"] }),
    );
  };

  return (
    <>
      <SectionBar title={`Ethical walls · ${caseName}`} managed={manageable}>
        {manageable ? (
          <>
            {selected ? (
              <button type="button" className="btn danger" disabled={liftRunning} onClick={() => setLifting(selected)}>
                <ShieldOff size={13} aria-hidden />
                Lift…
              </button>
            ) : null}
            <button type="button" className="btn" onClick={() => setAdding(true)}>
              Screen someone…
            </button>
          </>
        ) : null}
      </SectionBar>
      <GridBox maxHeight={240}>
        <DataGrid<ScreenReading>
          label="Ethical walls"
          rows={rows}
          getId={(screen) => screen.id}
          columns={columns}
          selection={selection}
          onSelection={setSelection}
          minWidth={490}
          empty="No walls"
          menu={manageable ? menu : undefined}
        />
      </GridBox>
      {adding ? <ScreenDialog matterId={matterId} onClose={() => setAdding(false)} /> : null}
      {lifting ? (
        <ConfirmSheet title={`Lift the wall on ${lifting.userName}?`} confirmLabel="Lift" onCancel={() => setLifting(null)} onConfirm={() => lift(lifting)}>
          <PrefRow label="From">{screenedFrom(lifting)}</PrefRow>
        </ConfirmSheet>
      ) : null}
    </>
  );
}
