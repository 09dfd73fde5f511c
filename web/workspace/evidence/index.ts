// CONTEXT: web/workspace/evidence is the evidence area of the case window:
// the window's upload queue and the file drop, the status-bar buttons for
// uploads and the firm drive, the dialog that asks where new files go, the
// evidence list with its row menu, saves and undo, the details pane, and the
// item view with its preview. The case folder itself is
// web/workspace/caseFolder. The case window plugs the parts in through
// web/areas.ts; the new-case window imports the drop and the read-in helpers
// from here.
// Imports: web/bridge, web/model, web/shell and its kit, the caseFolder module.
// Tests: *.test.ts(x) beside the modules, on the fake bridge.

import { createElement, lazy, Suspense, type ComponentType } from "react";
import type { AreaEntry, ItemViewProps, ListViewProps } from "../../shell";

// The list and the item view load as their own chunk on first use.
function deferred<P extends object>(load: () => Promise<ComponentType<P>>): ComponentType<P> {
  const Lazy = lazy(async () => ({ default: await load() }));
  return function Deferred(props: P) {
    return createElement(Suspense, { fallback: null }, createElement(Lazy as ComponentType<P>, props));
  };
}

export const evidenceRegistry: Readonly<Record<string, AreaEntry>> = {
  evidence: {
    List: deferred<ListViewProps>(async () => (await import("./EvidenceArea")).EvidenceArea),
    items: { evidence: deferred<ItemViewProps>(async () => (await import("./EvidenceItem")).EvidenceItem) },
  },
};

export { useEvidenceItem, useEvidenceList } from "./queries";
export { evidenceEdit, useEvidenceActions, type EvidenceActions } from "./actions";
export { DropOverlay, FileDrop, useFileDrop, type DragDropEvent } from "./fileDrop";
export { chooseReadIn, isPleadingFileType, requestReadIn } from "./readIn";
export { AddEvidenceDialog, canAdd, initialLocation, type AddLocation } from "./addEvidence";
export { FirmDriveStatusButton } from "./firmDrive";
export { UploadStatusButton, UploadsPopover, uploadSummary } from "./uploads";
export {
  clearFinishedUploads,
  enqueueUploadLater,
  enqueueUploads,
  isUploadActive,
  maxParallelUploads,
  patchUpload,
  pumpUploads,
  retryUpload,
  runUpload,
  sendLaterUpload,
  sendUpload,
  listenUploadProgress,
  uploadQueue,
  type UploadItem,
  type UploadMode,
  type UploadState,
} from "./uploadQueue";
export { pdfFragmentUrl, previewElement, previewKind, type PreviewElement, type PreviewKind } from "./preview";
export { conflictMessage, patchEvidenceLive, refreshEvidence, type EvidenceChanges, type VersionRef } from "./saves";
