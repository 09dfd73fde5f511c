// The preview of one evidence file: fetched from the service into the
// program's temporary folder, or checked on the firm drive and shown from the
// case folder. Every failure ends in a notice here; nothing is thrown.

import { useQuery } from "@tanstack/react-query";
import { AlertTriangle, FileText, HardDrive, Info } from "lucide-react";
import { useState, type ReactNode } from "react";
import { errorMessage, fetchFileUrl, matterPath } from "../../bridge";
import type { EvidenceDetail } from "../../model/evidence";
import { formatDate, showToast, useStore } from "../../shell";
import { caseFolderVersion, chooseCaseFolder, getCaseFolder, openDriveFile, readDriveText, requestUpload, setCaseFolder, textCutNotice } from "../caseFolder";
import { pdfFragmentUrl, previewElement, previewKind, type PreviewKind } from "./preview";

export interface PreviewProps {
  d: EvidenceDetail;
  matterId: string;
  zoom: number;
  page: number;
}

/** How long a firm-drive check is reused, so switching items does not hash a file again at once. */
export const driveCheckFreshMs = 60_000;

function Message({ children }: { children: ReactNode }) {
  return <div className="empty evidence-message">{children}</div>;
}

/**
 * A PDF or an office rendition in the browser engine's viewer. The viewer takes
 * a while to start, and its frame sends no load event once it has: "Loading…"
 * stands beneath the frame, which is clear until the viewer paints over it, so
 * the document shows as soon as it is drawn. Only a new file reloads the
 * frame: a new page or zoom changes the address's fragment alone.
 */
function DocumentFrame({ url, page, zoom }: { url: string; page: number; zoom: number }) {
  const [loaded, setLoaded] = useState<string | null>(null);
  return (
    <div className="evidence-frame-box">
      {loaded !== url ? (
        <div className="empty evidence-message evidence-frame-wait" role="status">
          Loading…
        </div>
      ) : null}
      <iframe className="evidence-frame" title="Document" src={pdfFragmentUrl(url, page, zoom)} onLoad={() => setLoaded(url)} />
    </div>
  );
}

/** A local file shown in the one element its kind may use. */
export function FileView({ kind, url, zoom, page }: { kind: PreviewKind; url: string; zoom: number; page: number }) {
  switch (previewElement(kind, url)) {
    case "frame":
      return <DocumentFrame url={url} page={page} zoom={zoom} />;
    case "image":
      return <img className="evidence-image" src={url} alt="" style={{ maxWidth: `${zoom}%` }} />;
    case "audio":
      return <audio className="evidence-audio" src={url} controls />;
    case "video":
      return <video className="evidence-video" src={url} controls />;
    case "none":
      return <Message>Can’t show this file</Message>;
  }
}

export function EvidencePreview({ d, matterId, zoom, page }: PreviewProps) {
  const kind = previewKind(d.mimeType, d.previewable);
  const fetchable = d.location !== "FIRM_DRIVE" && d.downloadable && kind !== "other";
  const base = `/evidence/${encodeURIComponent(d.id)}`;
  const file = useQuery({
    queryKey: ["evidence-file", matterId, d.id, kind],
    queryFn: () => fetchFileUrl(matterPath(matterId, kind === "office" ? `${base}/preview` : `${base}/download?inline=1`)),
    enabled: fetchable,
    // The file sits in the temporary folder for the window's life: fetched once.
    staleTime: Infinity,
    gcTime: Infinity,
    retry: false,
  });
  if (d.location === "FIRM_DRIVE") return <DriveFilePreview d={d} matterId={matterId} zoom={zoom} page={page} />;
  if (!d.downloadable) {
    return (
      <Message>
        <FileText className="i" aria-hidden />
        <div className="t">Your role can’t open the original</div>
      </Message>
    );
  }
  if (kind === "other") return <Message>No preview</Message>;
  if (file.isError) return <Message>Can’t show this file</Message>;
  if (!file.data) return <Message>Loading…</Message>;
  return <FileView kind={kind} url={file.data} zoom={zoom} page={page} />;
}

function DriveNotice({ title, path, children }: { title: string; path: string | null; children?: ReactNode }) {
  return (
    <div className="empty evidence-message">
      <HardDrive className="i" aria-hidden />
      <div className="t">{title}</div>
      {path ? <div className="mono muted">{path}</div> : null}
      <div className="evidence-notice-buttons">{children}</div>
    </div>
  );
}

function RequestUploadButton({ matterId, evidenceId, notified, onNotified }: { matterId: string; evidenceId: string; notified: number | null; onNotified: (n: number) => void }) {
  const [busy, setBusy] = useState(false);
  const request = async () => {
    setBusy(true);
    try {
      const { notified: count } = await requestUpload(matterId, evidenceId);
      showToast(`${count} notified`);
      onNotified(count);
    } catch (failure) {
      showToast(errorMessage(failure, "The upload couldn’t be requested."), { tone: "error" });
    } finally {
      setBusy(false);
    }
  };
  return (
    <button type="button" className="btn secondary" disabled={busy || notified !== null} onClick={() => void request()}>
      {notified !== null ? `Upload requested · ${notified} notified` : "Request upload"}
    </button>
  );
}

export function DriveFilePreview({ d, matterId, zoom, page }: PreviewProps) {
  useStore(caseFolderVersion);
  const folder = getCaseFolder(matterId);
  const kind = previewKind(d.mimeType, d.previewable);
  const [notified, setNotified] = useState<number | null>(null);
  const check = useQuery({
    queryKey: ["drive-open", matterId, d.id, folder],
    queryFn: () => openDriveFile(matterId, { id: d.id, path: d.path, sha256: d.sha256 }),
    staleTime: driveCheckFreshMs,
    retry: false,
  });
  const shown = check.data?.state === "ok" || check.data?.state === "changed";
  const asText = kind === "office" || kind === "other";
  const text = useQuery({
    queryKey: ["drive-text", matterId, d.id, folder],
    queryFn: () => readDriveText(matterId, d.path ?? ""),
    enabled: shown && asText,
    retry: false,
  });

  const requestButton = <RequestUploadButton matterId={matterId} evidenceId={d.id} notified={notified} onNotified={setNotified} />;
  const notice = (title: string, extra?: ReactNode) => (
    <DriveNotice title={title} path={d.path}>
      {extra}
      {requestButton}
    </DriveNotice>
  );
  const pickFolder = async () => {
    try {
      const chosen = await chooseCaseFolder();
      if (chosen) setCaseFolder(matterId, chosen);
    } catch (failure) {
      showToast(errorMessage(failure, "The folder couldn’t be used."), { tone: "error" });
    }
  };

  if (check.isError) return notice("Can’t read the firm drive");
  if (!check.data) return <Message>Checking the firm drive…</Message>;
  const { state, url } = check.data;
  if (state === "no-folder") {
    return notice(
      "On the firm drive",
      <button type="button" className="btn" onClick={() => void pickFolder()}>
        Choose case folder…
      </button>,
    );
  }
  if (state === "offline") return notice("Firm drive offline");
  if (state === "missing" || !url) return notice("Not in the case folder");

  return (
    <div className="evidence-drive-file">
      {state === "changed" ? (
        <div className="evidence-warning" role="alert">
          <AlertTriangle size={14} aria-hidden />
          Fingerprint doesn’t match the original added on {formatDate(d.uploadedAt)}
        </div>
      ) : null}
      {asText && text.data?.truncated ? (
        <div className="evidence-cut-notice" role="note">
          <Info size={14} aria-hidden />
          {textCutNotice}
        </div>
      ) : null}
      {asText ? (
        <div className="paper evidence-paper" style={{ transform: `scale(${zoom / 100})` }}>
          {text.isError ? "Can’t show this file" : text.data === undefined ? "Reading…" : text.data.text === "" ? "No text in this file." : text.data.text}
        </div>
      ) : (
        <FileView kind={kind} url={url} zoom={zoom} page={page} />
      )}
    </div>
  );
}
