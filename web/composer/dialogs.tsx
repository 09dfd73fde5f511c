// The list's dialogs: changing a document's status, and making a new document
// from a template in the court's format, on the service or on the firm drive.

import { useQuery } from "@tanstack/react-query";
import { Info } from "lucide-react";
import { useMemo, useState } from "react";
import type { DocumentStatus } from "../model/composer";
import { errorMessage } from "../bridge";
import { matterQuery, showToast, useStore } from "../shell";
import { Checkbox, FormField, SelectInput, SheetDialog, TextInput } from "../shell/kit";
import { caseFolderVersion, chooseCaseFolder, filesSettingsQuery, setCaseFolder } from "../workspace/caseFolder";
import type { ComposerActions } from "./actions";
import { useCourtFormats, type DocumentMeta, type StorageLocation } from "./calls";
import { hasCaseFolder } from "./drafts";
import { allCourtsLabel, composerStatuses, courtFormatGroups, editableStatuses, proposeCourtFormat, statusHint } from "./formats";
import { templateChoices } from "./templates";

export function ChangeStatusDialog({ document, actions, onClose }: { document: DocumentMeta; actions: ComposerActions; onClose: () => void }) {
  const [status, setStatus] = useState<DocumentStatus>(document.status);
  const [busy, setBusy] = useState(false);
  const save = async () => {
    if (status !== document.status) {
      setBusy(true);
      const ok = await actions.status(document, status);
      setBusy(false);
      if (!ok) return;
    }
    onClose();
  };
  return (
    <SheetDialog title="Change Status" width={420} onCancel={onClose} onSubmit={() => void save()} busy={busy}>
      <FormField label="Status" hint={statusHint}>
        <SelectInput value={status} onChange={(value) => setStatus(value as DocumentStatus)} options={editableStatuses.map((value) => ({ value, label: composerStatuses[value].label }))} />
      </FormField>
    </SheetDialog>
  );
}

type Placement = "settled" | StorageLocation;

export interface NewDocumentDialogProps {
  matterId: string;
  actions: ComposerActions;
  /** Called with the new document once it exists. */
  onCreated: (document: DocumentMeta) => void;
  onClose: () => void;
}

export function NewDocumentDialog({ matterId, actions, onCreated, onClose }: NewDocumentDialogProps) {
  useStore(caseFolderVersion);
  const matter = useQuery(matterQuery(matterId));
  const formats = useCourtFormats(matterId);
  const settings = useQuery(filesSettingsQuery(matterId));
  const groups = templateChoices(matter.data?.practiceArea);
  const [templateKey, setTemplateKey] = useState<string | null>(null);
  const [title, setTitle] = useState("");
  const [chosenFormat, setChosenFormat] = useState<string | null>(null);
  const [allCourts, setAllCourts] = useState(false);
  const [askChoice, setAskChoice] = useState<StorageLocation | null>(null);
  const [busy, setBusy] = useState(false);

  const rows = useMemo(() => formats.data?.items ?? [], [formats.data]);
  const proposal = useMemo(() => proposeCourtFormat(matter.data?.court ?? null, rows), [matter.data?.court, rows]);
  const formatKey = chosenFormat ?? proposal.key;
  const formatGroups = courtFormatGroups(rows, proposal.state, allCourts);
  const selectedFormat = rows.find((row) => row.key === formatKey);

  const folder = hasCaseFolder(matterId);
  const setting = settings.data && settings.data.allowFirmDrive ? settings.data.composerDraftLocation : "TAMBERON";
  const location: Placement = setting === "ASK" ? (askChoice ?? (folder ? "FIRM_DRIVE" : "TAMBERON")) : setting === "FIRM_DRIVE" ? "FIRM_DRIVE" : "settled";
  const needsFolder = location === "FIRM_DRIVE" && !folder;
  const template = groups.flatMap((group) => group.templates).find((candidate) => candidate.key === templateKey) ?? null;

  const chooseFolder = async () => {
    try {
      const path = await chooseCaseFolder();
      if (path !== null) setCaseFolder(matterId, path);
    } catch (failure) {
      showToast(errorMessage(failure, "The folder couldn’t be used."), { tone: "error" });
    }
  };

  const create = async () => {
    if (!template || needsFolder) return;
    setBusy(true);
    const created = await actions.create({
      templateKey: template.key,
      title: title.trim(),
      formatKey,
      ...(location === "FIRM_DRIVE" ? { location: "FIRM_DRIVE" as const } : location === "TAMBERON" ? { location: "TAMBERON" as const } : {}),
    });
    setBusy(false);
    if (created) onCreated(created);
  };

  return (
    <SheetDialog title="New Document" width={780} submitLabel="Create" busy={busy} canSubmit={template !== null && !needsFolder} onCancel={onClose} onSubmit={() => void create()}>
      <div className="composer-templates">
        {groups.map((group) => (
          <fieldset key={group.group} className="composer-template-group">
            <legend>{group.group}</legend>
            {group.templates.map((candidate) => (
              <label key={candidate.key} className={"radio composer-template" + (candidate.key === templateKey ? " on" : "")}>
                <input type="radio" name="template" value={candidate.key} checked={candidate.key === templateKey} onChange={() => setTemplateKey(candidate.key)} />
                <span className="ellipsis">{candidate.label}</span>
                <span className="composer-template-info" title={candidate.description} aria-label={candidate.description} role="img">
                  <Info className="i" aria-hidden />
                </span>
              </label>
            ))}
          </fieldset>
        ))}
      </div>
      <FormField label="Title" hint="Each type suggests one; leave it empty to use it.">
        <TextInput value={title} onChange={setTitle} placeholder={template?.label ?? ""} />
      </FormField>
      <FormField label="Court format" hint={selectedFormat?.sourceNote ?? undefined}>
        <select className="input" value={formatKey} onChange={(event) => setChosenFormat(event.target.value)} aria-label="Court format">
          {formatGroups.map((group) => (
            <optgroup key={group.label} label={group.label}>
              {group.rows.map((row) => (
                <option key={row.key} value={row.key}>
                  {row.label}
                </option>
              ))}
            </optgroup>
          ))}
          {rows.some((row) => row.key === formatKey) ? null : <option value={formatKey}>{formatKey}</option>}
        </select>
      </FormField>
      {proposal.state !== null ? <Checkbox checked={allCourts} onChange={setAllCourts} label={allCourtsLabel} /> : null}
      {setting === "ASK" || needsFolder ? (
        <div className="form-field" role="group" aria-label="Save to">
          <span className="form-label">Save to</span>
          {setting === "ASK" ? (
            <div className="radios composer-save-to">
              {(
                [
                  ["FIRM_DRIVE", "Firm drive"],
                  ["TAMBERON", "Quorva Jyx"],
                ] as const
              ).map(([value, label]) => (
                <label key={value} className="radio">
                  <input type="radio" name="save-to" value={value} checked={location === value} onChange={() => setAskChoice(value)} />
                  {label}
                </label>
              ))}
            </div>
          ) : null}
          {needsFolder ? (
            <button type="button" className="btn secondary composer-choose-folder" onClick={() => void chooseFolder()}>
              Choose case folder…
            </button>
          ) : null}
        </div>
      ) : null}
    </SheetDialog>
  );
}
