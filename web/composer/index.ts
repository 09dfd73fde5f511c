// CONTEXT: web/composer is the composer's core: the document model with its
// pure readers and the check of stored JSON (document.ts), the template
// catalogue (templates.ts), statuses and court formats with the proposal of
// a format from a court name (formats.ts), every call to the web service
// with its cache keys and readers (calls.ts), firm-drive drafts (drafts.ts),
// the list of a case's documents with its dialogs and actions, the edit lock
// an editor holds and the close guard that flushes pending saves before a
// window goes. The editor itself builds on this and is not here.
// Imports: web/bridge, web/model (composer, firm), web/shell and its kit,
// and web/workspace/caseFolder (the one module of another area it uses).
// Tests: *.test.ts(x) beside the modules (`npx vitest run composer`).

export * from "./document";
export * from "./templates";
export * from "./formats";
export * from "./calls";
export {
  draftPath,
  draftVersionPath,
  hasCaseFolder,
  readDraftFile,
  rememberDraftPath,
  rememberedDraftPath,
  sha256Hex,
  writeDraftFile,
} from "./drafts";
export { makeComposerActions, useComposerActions, type ComposerActions } from "./actions";
export { composerRegistry } from "./registry";
export { StatusPill, canEditComposer, documentKind, documentMenu } from "./ComposerList";
export { closeGuardTimeout, installCloseGuard, pendingFlushes, registerFlush, runPendingFlushes, type Flush } from "./closeGuard";
export { lockRecheckInterval, useEditLock, type EditLock, type EditLockOptions, type EditLockState } from "./editLock";
