// One report in a tab, its own window or the quick look: the toolbar with
// zoom, print and the service's Word, Excel and CSV files, above the pages.

import { ItemReading, viewState } from "../../shell/kit";
import { useQuery } from "@tanstack/react-query";
import { FileDown, Minus, Plus, Printer } from "lucide-react";
import { useState } from "react";
import { errorMessage, isAppError, printWindow, saveServerFile } from "../../bridge";
import { matterQuery, NewWindowButton, showToast, type ItemViewProps } from "../../shell";
import { fileNameOf, reportBySlug, reportFileName, reportFilePath, type ReportFileFormat } from "./catalog";
import { useReport } from "./data";
import { ReportPages } from "./ReportPages";

export const zoomSteps = { min: 50, max: 200, step: 10 };

export const stepZoom = (zoom: number, direction: 1 | -1) => Math.min(zoomSteps.max, Math.max(zoomSteps.min, zoom + direction * zoomSteps.step));

const formats: { format: ReportFileFormat; label: string }[] = [
  { format: "docx", label: "Word" },
  { format: "xlsx", label: "Excel" },
  { format: "csv", label: "CSV" },
];

export function ReportItem({ ctx, id, mode }: ItemViewProps) {
  const entry = reportBySlug(id);
  const matter = useQuery(matterQuery(ctx.matterId));
  const report = useReport(ctx.matterId, id, entry !== undefined);
  const compact = mode === "compact";
  const [zoom, setZoom] = useState(compact ? 70 : 100);
  const [saving, setSaving] = useState<ReportFileFormat | null>(null);

  if (!entry) return <div className="empty">No such report</div>;
  if (matter.data && !matter.data.capabilities.includes(entry.capability)) return <div className="empty">Your role can’t run this report</div>;
  if (!report.data && isAppError(report.error) && report.error.status === 404 && !report.isFetching) return <div className="empty">Not available for this case</div>;
  if (!report.data || !matter.data) {
    return <ItemReading state={viewState(report)} onRetry={() => void report.refetch()} failure="Can’t open this report" loading={<div className="empty muted">Assembling…</div>} />;
  }

  const save = async (format: ReportFileFormat) => {
    setSaving(format);
    try {
      const path = await saveServerFile(reportFilePath(ctx.matterId, id, format), reportFileName(matter.data.name, id, format));
      if (path !== null) showToast(`Saved ${fileNameOf(path)}`);
    } catch (failure) {
      showToast(errorMessage(failure, "Couldn’t save the report."), { tone: "error" });
    } finally {
      setSaving(null);
    }
  };

  return (
    <div className="reports-item">
      {!compact && (
        <div className="reports-toolbar">
          <span className="reports-toolbar-title">{report.data.title}</span>
          <span className={`pill ${entry.workProduct ? "violet" : "green"}`}>{entry.workProduct ? "Work product" : "Producible"}</span>
          <span className="grow" />
          <button type="button" className="icon-btn" aria-label="Zoom out" disabled={zoom <= zoomSteps.min} onClick={() => setZoom((z) => stepZoom(z, -1))}>
            <Minus className="i" aria-hidden />
          </button>
          <span className="reports-zoom" aria-label="Zoom">
            {zoom} %
          </span>
          <button type="button" className="icon-btn" aria-label="Zoom in" disabled={zoom >= zoomSteps.max} onClick={() => setZoom((z) => stepZoom(z, 1))}>
            <Plus className="i" aria-hidden />
          </button>
          <button
            type="button"
            className="btn secondary"
            onClick={() => void printWindow().catch((failure: unknown) => showToast(errorMessage(failure, "Printing didn’t start."), { tone: "error" }))}
          >
            <Printer className="i" aria-hidden /> Print
          </button>
          {formats.map(({ format, label }) => (
            <button key={format} type="button" className="btn secondary" disabled={saving !== null} onClick={() => void save(format)}>
              <FileDown className="i" aria-hidden /> {saving === format ? "Saving…" : label}
            </button>
          ))}
          {mode === "tab" && <NewWindowButton ctx={ctx} kind="report" id={id} title={entry.title} />}
        </div>
      )}
      <ReportPages report={report.data} caption={matter.data.caption} zoom={zoom} print={!compact} />
    </div>
  );
}
