// The Files pane: where each open case's folder lies on this computer and
// whether the firm drive answers, and the firm's file settings of one case.
// A settings change is sent at once, one field at a time, and has no Undo.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { errorMessage } from "../../bridge";
import type { FilesSettings, FilesSettingsPatch } from "../../model/firm";
import { formatBytes, mattersQuery, showToast, useStore } from "../../shell";
import { runOnce, SelectInput, useWriteRunning } from "../../shell/kit";
import { caseFolderVersion, chooseCaseFolder, filesSettingsQuery, getCaseFolder, getDriveStatus, setCaseFolder, updateFilesSettings } from "../../workspace/caseFolder";
import { PrefRow, Radios, SectionBar, SwitchButton } from "./controls";
import type { PaneProps } from "./panes";
import { useFocusMatter } from "./useFocusMatter";

/** A folder's status is read again this often while it is set. */
export const driveStatusMs = 30_000;

export interface CaseFolderRowProps {
  matterId: string;
  name: string;
  highlight: boolean;
}

export function CaseFolderRow({ matterId, name, highlight }: CaseFolderRowProps) {
  // One folder dialog per case at a time: a second press while it is open does nothing.
  const choosingKey = `case-folder:${matterId}`;
  const choosing = useWriteRunning(choosingKey);
  // Subscribed so that the path is read again whenever any view of this window sets or clears a folder.
  useStore(caseFolderVersion);
  const path = getCaseFolder(matterId);
  const status = useQuery({
    queryKey: ["drive-status", path],
    queryFn: () => getDriveStatus(path!),
    enabled: path !== null,
    refetchInterval: driveStatusMs,
    retry: false,
  });
  const choose = async () => {
    let chosen: string | null;
    try {
      chosen = await chooseCaseFolder();
    } catch {
      // The shell refused the folder: nothing is kept, and it has said why itself.
      return;
    }
    if (chosen !== null) setCaseFolder(matterId, chosen);
  };
  const shown = path !== null ? status.data : undefined;
  return (
    <div className={highlight ? "prefs-case hl" : "prefs-case"} data-testid="case-folder" data-matter-id={matterId}>
      <div className="prefs-device">
        <b>{name}</b>
        {path !== null ? (
          <div className="mono ellipsis prefs-path" title={path}>
            {path}
          </div>
        ) : (
          <div className="muted">Not set on this computer</div>
        )}
      </div>
      {shown ? <span className={shown.online ? "pill green" : "pill red"}>{shown.online ? `Online · ${formatBytes(shown.bytes)}` : "Offline"}</span> : null}
      <button type="button" className="btn secondary" disabled={choosing} onClick={() => void runOnce(choosingKey, choose)}>
        Choose…
      </button>
      {path !== null ? (
        <button type="button" className="btn secondary" disabled={choosing} onClick={() => setCaseFolder(matterId, null)}>
          Clear
        </button>
      ) : null}
    </div>
  );
}

const locationChoices = [
  { value: "FIRM_DRIVE", label: "Firm drive" },
  { value: "TAMBERON", label: "Quorva Jyx" },
  { value: "ASK", label: "Ask each time" },
] as const;

const fingerprintChoices = [
  { value: "OPEN", label: "Every time a file opens" },
  { value: "DAILY", label: "Once a day" },
];

type Location = (typeof locationChoices)[number]["value"];

/**
 * Which firm settings can't be changed now: all without "firm.manage" or while
 * a change is being saved, the firm-drive ones while it is off.
 */
export function filesRowsDisabled(settings: Pick<FilesSettings, "allowFirmDrive">, canManage: boolean, saving = false) {
  const firm = !canManage || saving;
  const drive = firm || !settings.allowFirmDrive;
  return { allowFirmDrive: firm, defaultFileLocation: drive, composerDraftLocation: drive, aiOnLocalFiles: drive };
}

function FirmFilesSettings({ matterId, settings, canManage }: { matterId: string; settings: FilesSettings; canManage: boolean }) {
  const client = useQueryClient();
  // One change of the firm's settings at a time: each is sent from the stored values, and a
  // second press while one is saved would send a switch's old value again.
  const writeKey = `files-settings:${matterId}`;
  const saving = useWriteRunning(writeKey);
  const disabled = filesRowsDisabled(settings, canManage, saving);
  const change = (patch: FilesSettingsPatch) =>
    runOnce(writeKey, async () => {
      if (!canManage) return;
      try {
        const kept = await updateFilesSettings(matterId, patch);
        client.setQueryData(filesSettingsQuery(matterId).queryKey, kept);
        void client.invalidateQueries({ queryKey: ["files-settings"] });
        showToast("Saved for the firm");
      } catch (failure) {
        showToast(errorMessage(failure), { tone: "error" });
      }
    });
  const switchRow = (key: "allowFirmDrive" | "aiOnLocalFiles", label: string, hint: string) => (
    <PrefRow label={label} hint={hint}>
      <SwitchButton label={label} on={settings[key]} disabled={disabled[key]} onChange={(on) => void change({ [key]: on })} />
    </PrefRow>
  );
  const locationRow = (key: "defaultFileLocation" | "composerDraftLocation", label: string) => (
    <PrefRow label={label}>
      <Radios<Location> name={label} choices={locationChoices} value={settings[key]} disabled={disabled[key]} onChange={(value) => void change({ [key]: value })} />
    </PrefRow>
  );
  return (
    <>
      <SectionBar title="For the firm" managed={canManage} />
      {switchRow("allowFirmDrive", "Keep files on the firm drive", "Off: every file is uploaded to Quorva Jyx.")}
      {locationRow("defaultFileLocation", "New files go to")}
      {locationRow("composerDraftLocation", "Composer drafts save to")}
      {switchRow(
        "aiOnLocalFiles",
        "AI can read firm-drive files",
        "When someone asks AI about a file on the firm drive, its text goes to Quorva Jyx's servers with that one question and is not stored.",
      )}
      <PrefRow label="Check fingerprints">
        {/* Never drawn disabled; without "firm.manage", or while another change is saved, a choice sends nothing and the stored value shows again. */}
        <div className="prefs-narrow" role="group" aria-label="Check fingerprints">
          <SelectInput
            value={settings.fingerprintCheck}
            options={fingerprintChoices}
            onChange={(value) => {
              if (value !== settings.fingerprintCheck) void change({ fingerprintCheck: value as FilesSettings["fingerprintCheck"] });
            }}
          />
        </div>
      </PrefRow>
    </>
  );
}

export function FilesPane({ focusMatter }: PaneProps) {
  const matters = useQuery(mattersQuery);
  const focus = useFocusMatter(focusMatter);
  const settings = useQuery({ ...filesSettingsQuery(focus.id ?? ""), enabled: focus.id !== null });
  const open = (matters.data ?? []).filter((matter) => !matter.closedAt);
  return (
    <div className="prefs-form" data-testid="files-pane">
      <div className="prefs-section">Case folders on this computer</div>
      {open.map((matter) => (
        <CaseFolderRow key={matter.id} matterId={matter.id} name={matter.name} highlight={matter.id === focusMatter} />
      ))}
      {matters.isSuccess && open.length === 0 ? <div className="muted">No open cases</div> : null}
      {focus.id !== null && settings.data ? <FirmFilesSettings matterId={focus.id} settings={settings.data} canManage={focus.can("firm.manage")} /> : null}
    </div>
  );
}
