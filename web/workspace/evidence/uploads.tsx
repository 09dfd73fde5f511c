// The status bar's upload button and the popover of the window's queue.

import { Check, CircleAlert, RotateCw, Upload } from "lucide-react";
import { useEffect, useRef, useState } from "react";
import { formatBytes, useStore } from "../../shell";
import { clearFinishedUploads, isUploadActive, retryUpload, uploadQueue, type UploadItem } from "./uploadQueue";

export interface UploadSummary {
  label: string;
  /** Nothing active and something failed or is to be checked. */
  alert: boolean;
  /** Percent of the bar while anything is active, else null. */
  progress: number | null;
}

export function uploadSummary(items: readonly UploadItem[]): UploadSummary {
  const active = items.filter(isUploadActive).length;
  const failed = items.filter((item) => item.state === "failed").length;
  const unknown = items.filter((item) => item.state === "unknown").length;
  const all = items.length;
  let label: string;
  if (active > 0) label = `Uploading ${all - active + 1} of ${all}`;
  else if (failed > 0) label = failed === 1 ? "1 upload failed" : `${failed} uploads failed`;
  else if (unknown > 0) label = unknown === 1 ? "1 upload to check" : `${unknown} uploads to check`;
  else label = `${all} added`;
  let progress: number | null = null;
  if (active > 0) {
    const finished = (item: UploadItem) => item.state === "done" || item.state === "duplicate";
    const done = items.reduce((sum, item) => sum + (finished(item) ? item.total : item.sent), 0);
    const total = items.reduce((sum, item) => sum + item.total, 0);
    progress = total === 0 ? 5 : Math.round((done / total) * 100);
  }
  return { label, alert: active === 0 && failed + unknown > 0, progress };
}

export function UploadStatusButton() {
  const items = useStore(uploadQueue);
  const [open, setOpen] = useState(false);
  if (items.length === 0) return null;
  const summary = uploadSummary(items);
  return (
    <span className="evidence-upload-status">
      <button type="button" className="status-btn" aria-expanded={open} onClick={() => setOpen((was) => !was)}>
        {summary.alert ? <CircleAlert size={13} className="evidence-alert" aria-hidden /> : <Upload size={13} aria-hidden />}
        {summary.label}
        {summary.progress !== null ? (
          <span className="evidence-upload-bar" role="progressbar" aria-valuenow={summary.progress} aria-valuemin={0} aria-valuemax={100}>
            <span style={{ width: `${summary.progress}%` }} />
          </span>
        ) : null}
      </button>
      {open ? <UploadsPopover onClose={() => setOpen(false)} /> : null}
    </span>
  );
}

function statusLine(item: UploadItem) {
  switch (item.state) {
    case "done":
      return (
        <span className="evidence-up-done">
          <Check size={12} aria-hidden /> {item.code ?? ""}
        </span>
      );
    case "duplicate":
      return <span className="muted"> {item.code ? `Already in evidence as ${item.code}` : "Already in evidence"}</span>;
    case "failed":
    case "unknown":
      return <span className="evidence-up-error">{item.error}</span>;
    case "queued":
      return <span className="muted">Waiting</span>;
    case "hashing":
      return <span className="muted">Fingerprinting</span>;
    case "waiting":
      return <span className="muted">Connection dropped · retrying</span>;
    case "sending":
    case "finishing":
      return (
        <span className="muted">
          {formatBytes(item.sent)} of {formatBytes(item.total)}
        </span>
      );
  }
}

export function UploadsPopover({ onClose }: { onClose: () => void }) {
  const items = useStore(uploadQueue);
  const box = useRef<HTMLDivElement>(null);
  const close = useRef(onClose);
  close.current = onClose;

  useEffect(() => {
    const outside = (event: MouseEvent) => {
      const target = event.target as Node | null;
      if (box.current && target && box.current.contains(target)) return;
      // The button that opened the popover toggles it itself.
      if (target instanceof Element && target.closest(".evidence-upload-status")) return;
      close.current();
    };
    document.addEventListener("mousedown", outside, true);
    return () => document.removeEventListener("mousedown", outside, true);
  }, []);

  return (
    <div className="popover up" ref={box} role="dialog" aria-label="Uploads">
      <div className="popover-head">
        <span className="evidence-grow">Uploads</span>
        <button type="button" className="btn secondary" onClick={clearFinishedUploads}>
          Clear finished
        </button>
      </div>
      {items.map((item) => (
        <div className="up-row" key={item.id} data-state={item.state}>
          <div className="evidence-up-name">
            <span className="evidence-up-file" title={item.name}>
              {item.name}
            </span>
            {item.state === "failed" ? (
              <button type="button" className="icon-btn" aria-label="Retry" title="Retry" onClick={() => retryUpload(item.id)}>
                <RotateCw size={13} aria-hidden />
              </button>
            ) : null}
            {item.state === "unknown" ? (
              <button type="button" className="icon-btn" aria-label="Check again" title="Check again" onClick={() => retryUpload(item.id)}>
                <RotateCw size={13} aria-hidden />
              </button>
            ) : null}
          </div>
          <div className="evidence-up-status">{statusLine(item)}</div>
        </div>
      ))}
    </div>
  );
}
