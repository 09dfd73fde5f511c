// The sheet that names a version of the text as it stands, lists the saved
// versions (autosaves among them) and restores one. The window saves and
// restores; a failed save leaves the sheet open with the name in place.

import { useState } from "react";
import { formatDateTime } from "../../shell";
import { FormField, SheetDialog } from "../../shell/kit";
import type { VersionRecord } from "../calls";

export interface VersionsDialogProps {
  versions: readonly VersionRecord[];
  canEdit: boolean;
  onCancel: () => void;
  onSave: (name: string) => Promise<unknown>;
  onRestore: (version: VersionRecord) => void;
}

export function VersionsDialog({ versions, canEdit, onCancel, onSave, onRestore }: VersionsDialogProps) {
  const [name, setName] = useState("");
  const [busy, setBusy] = useState(false);
  const save = async () => {
    setBusy(true);
    try {
      await onSave(name.trim());
    } finally {
      setBusy(false);
    }
  };
  return (
    <SheetDialog
      title="Versions"
      width={560}
      submitLabel="Save Version"
      canSubmit={canEdit && name.trim() !== ""}
      busy={busy}
      onCancel={onCancel}
      onSubmit={() => void save()}
    >
      {canEdit ? (
        <FormField label="Version name" hint="Saves the text as it stands now. Autosaves are kept too; named versions are easy to find again.">
          <input className="input" placeholder="Sent to client" value={name} maxLength={120} onChange={(event) => setName(event.target.value)} />
        </FormField>
      ) : null}
      <div className="composer-version-list" role="list" aria-label="Versions">
        {versions.length === 0 ? <div className="composer-version-empty">No versions yet</div> : null}
        {versions.map((version) => (
          <div key={version.id} className="composer-version-row" role="listitem">
            <div className="composer-version-text">
              <div className="composer-version-label">{version.label || "Autosave"}</div>
              <div className="composer-version-meta">{`${formatDateTime(version.createdAt)} · ${version.createdBy}`}</div>
            </div>
            {canEdit ? (
              <button
                type="button"
                className="btn secondary"
                onClick={() => {
                  onCancel();
                  onRestore(version);
                }}
              >
                Restore
              </button>
            ) : null}
          </div>
        ))}
      </div>
    </SheetDialog>
  );
}
