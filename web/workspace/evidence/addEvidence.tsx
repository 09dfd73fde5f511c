// Where new files go: into the service, or into the case folder on the firm
// drive with only their record sent. Opened by a drop and by "Add files".

import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { FormField, FormGrid, SheetDialog, TextInput } from "../../shell/kit";
import { showToast, useStore } from "../../shell";
import { errorMessage } from "../../bridge";
import type { FilesSettings } from "../../model/firm";
import { caseFolderVersion, chooseCaseFolder, filesSettingsQuery, getCaseFolder, setCaseFolder } from "../caseFolder";
import { enqueueUploads, fileName } from "./uploadQueue";

export type AddLocation = "FIRM_DRIVE" | "TAMBERON";

/** The location before the user picks one; null when the user must pick. */
export function initialLocation(settings: FilesSettings | undefined): AddLocation | null {
  if (!settings?.allowFirmDrive) return "TAMBERON";
  if (settings.defaultFileLocation === "FIRM_DRIVE") return "FIRM_DRIVE";
  if (settings.defaultFileLocation === "ASK") return null;
  return "TAMBERON";
}

export function canAdd(location: AddLocation | null, folder: string | null): boolean {
  return location === "TAMBERON" || (location === "FIRM_DRIVE" && folder !== null);
}

const shownNames = 8;

export function AddEvidenceDialog({ matterId, paths, onClose }: { matterId: string; paths: string[]; onClose: () => void }) {
  const settings = useQuery(filesSettingsQuery(matterId)).data;
  useStore(caseFolderVersion);
  const folder = getCaseFolder(matterId);
  const [chosen, setChosen] = useState<AddLocation | null | undefined>(undefined);
  const [custodian, setCustodian] = useState("");
  const [source, setSource] = useState("");
  const offered = settings?.allowFirmDrive === true;
  const location = chosen !== undefined ? chosen : initialLocation(settings);
  const title = paths.length === 1 ? "Add 1 file to evidence" : `Add ${paths.length} files to evidence`;

  const pickFolder = async () => {
    try {
      const picked = await chooseCaseFolder();
      if (picked !== null) setCaseFolder(matterId, picked);
    } catch (failure) {
      showToast(errorMessage(failure, "The folder couldn’t be used."), { tone: "error" });
    }
  };

  return (
    <SheetDialog
      title={title}
      submitLabel="Add"
      canSubmit={canAdd(location, folder)}
      onCancel={onClose}
      onSubmit={() => {
        enqueueUploads(matterId, paths, { custodian, source }, location === "FIRM_DRIVE" ? "drive" : "upload");
        onClose();
      }}
    >
      <div className="file-list evidence-file-list">
        {paths.slice(0, shownNames).map((path, index) => (
          <div className="mono" key={`${index}-${path}`}>
            {fileName(path)}
          </div>
        ))}
        {paths.length > shownNames ? <div className="muted">and {paths.length - shownNames} more</div> : null}
      </div>
      <FormGrid>
        <FormField label="Custodian" hint="Whose files these were when collected.">
          <TextInput value={custodian} onChange={setCustodian} />
        </FormField>
        <FormField label="Source" hint="Where they came from: a production, a client's laptop, an email account.">
          <TextInput value={source} onChange={setSource} />
        </FormField>
        {offered ? (
          <div className="form-field wide" role="radiogroup" aria-label="Keep on">
            <span className="form-label">Keep on</span>
            <div className="evidence-choice">
              <label className="radio">
                <input type="radio" name="location" checked={location === "FIRM_DRIVE"} onChange={() => setChosen("FIRM_DRIVE")} />
                Firm drive
              </label>
              <label className="radio">
                <input type="radio" name="location" checked={location === "TAMBERON"} onChange={() => setChosen("TAMBERON")} />
                Upload to Quorva Jyx
              </label>
            </div>
            <span className="muted evidence-hint">
              Firm drive: the files stay on the firm's own drive and only their record goes to Quorva Jyx. They can be uploaded later.
            </span>
          </div>
        ) : null}
        {offered && location === "FIRM_DRIVE" && folder === null ? (
          <div className="form-field wide">
            <span className="form-label">Case folder</span>
            <div className="evidence-choice">
              <span className="muted">Not set on this computer</span>
              <button type="button" className="btn secondary" onClick={() => void pickFolder()}>
                Choose…
              </button>
            </div>
          </div>
        ) : null}
      </FormGrid>
    </SheetDialog>
  );
}
