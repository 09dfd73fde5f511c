// CONTEXT: web/workspace/caseFolder is the pages' side of a matter's case
// folder on the firm's drive: the folder this computer keeps for the matter
// (local storage "tb.drive.<matterId>", with the change counter
// `caseFolderVersion` that views subscribe to), the matter's files settings
// (query key ["files-settings", matterId]), choosing and allowing a folder,
// its status, adding a file and registering it as evidence, the fingerprint
// check before a firm-drive file is shown, and thin wrappers over the shell's
// drive_* commands that pass the shell's rejections on unchanged. The
// evidence area, the composer, the preferences window and the new-case window
// import it from here.
// Imports: web/bridge, web/model, the shell's stores. Draws nothing.
// Tests: caseFolder.test.ts on the fake bridge.

export {
  addToCaseFolder,
  copyToCaseFolder,
  registerInCaseFolder,
  type Registration,
  caseFolderKey,
  caseFolderVersion,
  chooseCaseFolder,
  driveFingerprint,
  drivePath,
  filesSettingsQuery,
  getCaseFolder,
  getDriveStatus,
  getFilesSettings,
  hasDesktopBridge,
  mimeTypeForFilename,
  noCaseFolderToAdd,
  noCaseFolderToWrite,
  openDriveFile,
  openPreferences,
  readDriveFile,
  readDriveText,
  requestUpload,
  revealInCaseFolder,
  screenedDuplicate,
  setCaseFolder,
  textCutNotice,
  updateFilesSettings,
  writeDriveFile,
  type AddResult,
  type DriveEvidence,
  type DriveOpenState,
  type DriveStatus,
  type DriveText,
  type EvidenceFields,
} from "./caseFolder";
