// CONTEXT: web/composer/editor is the composer's editor toolkit set-up: the
// extension list with the document's schema, its commands and keys, the
// node views that draw citations, footnotes and the brief tables on the
// paper, the context those views read, and the undo guard. The editor window
// that mounts it lives in web/composer/window.
// Imports: the toolkit (@tiptap/*), React, web/composer's model, web/shell/kit.
// Tests: *.test.ts(x) beside the modules (`npx vitest run composer/editor`).

export { composerExtensions, type ComposerExtensionOptions, type ComposerUser } from "./extensions";
export {
  ComposerContext,
  missingComposerContext,
  useComposer,
  type ComposerContextValue,
  type NodeEdits,
  type OpenAuthorityRequest,
  type OpenEvidenceRequest,
} from "./context";
export { checkedContent } from "./content";
export { ComposerEditorContent } from "./viewHost";
export { isSafeHref } from "./links";
export { booleanAttribute, choiceAttribute, isTextRecord, numberAttribute, objectAttribute, textAttribute } from "./attributes";
export { blockIds, repairIds } from "./blockIds";
export { pasteInProgress } from "./paste";
export {
  authorityCite,
  captionSchema,
  evidenceCite,
  footnote,
  legalParagraph,
  maxIndent,
  pageBreak,
  signatureSchema,
  tableOfAuthorities,
  tableOfContents,
} from "./nodes";
export {
  aiOrigin,
  authorHue,
  deletion,
  insertion,
  isSameAtomReplacement,
  markAsDeleted,
  resolveChanges,
  skipTracking,
  trackChanges,
  trackChangesKey,
  trackedChangeList,
  trackedChangeRuns,
  type ChangeKind,
  type TrackChangesOptions,
  type TrackedChange,
} from "./tracking";
export { findMatches, findReplace, findReplaceKey, findState, promptHighlight, type FindState, type Match } from "./find";
export { commentMarks, commentMarksKey, type CommentMarker } from "./comments";
export { installUndoRedoGuard, undoRedoGuardWindow, useUndoRedoGuard, type UndoRedoGuard } from "./undoGuard";
export { AuthorityCiteView, EvidenceCiteView, FootnoteView } from "./atomViews";
export { FootnoteDialog, TableOfAuthoritiesView, TableOfContentsView } from "./views";
export { authorityCiteDisplay, evidenceCiteDisplay, footnoteDisplay, type Drift } from "./display";
export { briefTables, footnoteNumber, footnoteNumbersKey, type BriefTables } from "./numbering";
