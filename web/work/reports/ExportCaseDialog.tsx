// The "Export Case" sheet: what the export holds, in which parts, and the
// folder the parts are saved into, one after the other.

import { useQuery } from "@tanstack/react-query";
import { useRef, useState } from "react";
import { chooseFolder, errorMessage } from "../../bridge";
import { createStore, formatBytes, formatNumber, matterQuery, showToast, useStore, type SheetPartProps } from "../../shell";
import { SheetDialog } from "../../shell/kit";
import { useExportManifest } from "./data";
import { cancelExportRun, exportParts, isCancelled, newExportRun } from "./exportCase";


// The folders this window is exporting into, until each run has ended: a
// second export into one of them would write the same part files.
const exportingInto = createStore<ReadonlySet<string>>(new Set());

function markExporting(folder: string, on: boolean) {
  exportingInto.set((folders) => {
    const next = new Set(folders);
    if (on) next.add(folder);
    else next.delete(folder);
    return next;
  });
}

export const folderBusyText = "An export into this folder is still running or stopping.";

export function ExportCaseDialog({ ctx, onClose }: SheetPartProps) {
  const allowed = ctx.can("evidence.download");
  const matter = useQuery(matterQuery(ctx.matterId));
  const plan = useExportManifest(ctx.matterId, allowed);
  const [folder, setFolder] = useState<string | null>(null);
  const [progress, setProgress] = useState<{ part: number; total: number } | null>(null);
  const [cancelling, setCancelling] = useState(false);
  const running = useRef<string | null>(null);
  const busyFolders = useStore(exportingInto);
  const parts = plan.data?.parts ?? [];
  const folderBusy = folder !== null && busyFolders.has(folder) && progress === null;
  const canExport = allowed && folder !== null && parts.length > 0 && progress === null && !folderBusy;

  const run = async () => {
    if (!canExport || folder === null) return;
    const runId = newExportRun(ctx.matterId);
    running.current = runId;
    markExporting(folder, true);
    try {
      const total = await exportParts(ctx.matterId, matter.data?.name ?? ctx.matterId, folder, parts, (part, count) => setProgress({ part, total: count }), runId);
      showToast(total === 1 ? "Exported 1 part" : `Exported ${total} parts`);
      onClose();
    } catch (failure) {
      // A cancelled export has already said so and closed the sheet.
      if (isCancelled(failure)) return;
      // The parts saved so far stay in the folder; the sheet stays for another try.
      showToast(errorMessage(failure, "The export stopped."), { tone: "error" });
      setProgress(null);
    } finally {
      running.current = null;
      markExporting(folder, false);
    }
  };

  // Cancel, Escape, the close button and the backdrop stop a running export:
  // the part on its way and the parts already saved are removed.
  const cancel = () => {
    const runId = running.current;
    if (runId === null) return onClose();
    if (cancelling) return;
    setCancelling(true);
    void cancelExportRun(runId).then(
      () => showToast("Export cancelled"),
      (failure: unknown) => showToast(errorMessage(failure, "The export couldn’t be cancelled."), { tone: "error" }),
    ).finally(onClose);
  };

  let body;
  if (!allowed) body = <div className="empty muted">Your role can’t export originals</div>;
  else if (plan.isError) body = <div className="empty red">{errorMessage(plan.error, "Can’t size the export")}</div>;
  else if (!plan.data) body = <div className="empty muted">Sizing the export…</div>;
  else {
    const data = plan.data;
    const total = data.parts.length;
    body = (
      <>
        <dl className="reports-terms">
          <dt>Originals</dt>
          <dd>
            {formatNumber(data.documents)} · {formatBytes(data.bytes)}
          </dd>
          <dt>Parts</dt>
          <dd>
            {total} ZIP {total === 1 ? "file" : "files"} · up to 250 MB each
          </dd>
          <dt>Index</dt>
          <dd>index.csv in part 1 · code, part, SHA-256</dd>
          <dt>Left out</dt>
          <dd>{data.firmDrive.count > 0 ? `${data.firmDrive.count} on the firm drive, not uploaded` : "None"}</dd>
          <dt>Reports</dt>
          <dd>Not included</dd>
        </dl>
        {total > 0 && (
          <table className="reports-parts">
            <thead>
              <tr>
                <th>Part</th>
                <th>Documents</th>
                <th className="num">Size</th>
              </tr>
            </thead>
            <tbody>
              {data.parts.map((part) => (
                <tr key={part.part}>
                  <td>
                    {part.part} of {total}
                  </td>
                  <td>
                    {part.first}
                    {part.documents > 1 ? ` – ${part.last}` : ""} · {part.documents}
                  </td>
                  <td className="num">{formatBytes(part.bytes)}</td>
                </tr>
              ))}
            </tbody>
          </table>
        )}
      </>
    );
  }

  return (
    <SheetDialog
      title="Export Case"
      width={560}
      submitLabel="Export"
      busy={progress !== null}
      busyLabel={cancelling ? "Cancelling…" : progress ? `Part ${progress.part} of ${progress.total}…` : undefined}
      canSubmit={canExport}
      onCancel={cancel}
      onSubmit={() => void run()}
    >
      {body}
      <div className="reports-folder">
        <input className="field" readOnly aria-label="Export folder" value={folder ?? ""} placeholder="No folder chosen" />
        <button
          type="button"
          className="btn secondary"
          disabled={progress !== null}
          onClick={() =>
            void chooseFolder().then(
              (path) => path !== null && setFolder(path),
              (failure: unknown) => showToast(errorMessage(failure, "The folder dialog didn’t open."), { tone: "error" }),
            )
          }
        >
          Choose Folder…
        </button>
      </div>
      {folderBusy ? <div className="muted reports-folder-note">{folderBusyText}</div> : null}
    </SheetDialog>
  );
}
