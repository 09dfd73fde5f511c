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

import { deferredView, evidenceListQuery, type AreaEntry, type ItemViewProps, type ListViewProps } from "../../shell";

// The list and the item view load as their own chunk on first use; the
// list's read starts beside the chunk rather than after it.
export const evidenceRegistry: Readonly<Record<string, AreaEntry>> = {
  evidence: {
    List: deferredView<ListViewProps>(async () => (await import("./EvidenceArea")).EvidenceArea, { readAhead: ({ ctx }) => evidenceListQuery(ctx.matterId) }),
    items: { evidence: deferredView<ItemViewProps>(async () => (await import("./EvidenceItem")).EvidenceItem) },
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
