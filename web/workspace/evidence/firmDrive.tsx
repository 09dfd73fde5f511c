// The status bar's firm-drive button: the case folder's state on this computer.

import { useQuery } from "@tanstack/react-query";
import { HardDrive } from "lucide-react";
import { useStore } from "../../shell";
import { viewState } from "../../shell/kit";
import { caseFolderVersion, filesSettingsQuery, getCaseFolder, getDriveStatus, openPreferences } from "../caseFolder";

export const driveStatusRefetchMs = 60_000;

export function FirmDriveStatusButton({ matterId }: { matterId: string }) {
  useStore(caseFolderVersion);
  const settings = useQuery(filesSettingsQuery(matterId)).data;
  const folder = getCaseFolder(matterId);
  const status = useQuery({
    queryKey: ["drive-status", folder],
    queryFn: () => getDriveStatus(folder!),
    enabled: folder !== null,
    refetchInterval: driveStatusRefetchMs,
  });
  if (!settings?.allowFirmDrive) return null;
  let label = "Set up firm drive";
  let offline = false;
  let tip = folder ?? undefined;
  if (folder !== null) {
    const state = viewState(status);
    if (state.kind === "failed") {
      // A status that can't be read is not a drive that is fine.
      offline = true;
      label = "Firm drive can’t be checked";
      tip = `${folder} · ${state.message}`;
    } else if (!status.data) label = "Firm drive";
    else {
      offline = !status.data.online;
      label = offline ? "Firm drive offline" : "Firm drive online";
    }
  }
  return (
    <button type="button" className="status-btn" title={tip} onClick={() => void openPreferences("files", matterId).catch(() => {})}>
      <HardDrive size={13} aria-hidden className={offline ? "evidence-alert" : undefined} />
      {label}
    </button>
  );
}
