// CONTEXT: web/composer/panels holds the side panels beside the paper in the
// editor window (`composerPanels`, each offered by capability, drawn with
// the window's `PanelHost`) and the pieces they share (shared.tsx). The
// Review panel: "Ready to file" (the filing checklist of ../filing), the
// tracked changes and the comment threads. The Evidence panel (record
// support for the paragraph at the cursor, and the exhibits) is in evidence/.
// Imports: ../editor, ../filing, ../calls, ../window (its slots and reveal),
// web/shell and its kit.
// Tests: *.test.tsx beside the modules (`npx vitest run composer/panels`).

export { composerPanels } from "./panels";
export { ReviewPanel } from "./ReviewPanel";
export { AuthorityCasePanel, AuthorityHitCard, AuthorityPanel, composerWeightTones, MatterResearchList, TableOfAuthoritiesPanel } from "./authority";
export { EvidenceHitCard, EvidencePanel, ExhibitsPanel, hitReasonLabels, readEvidenceReply, type EvidenceHit, type EvidenceReply } from "./evidence";
export { ComparePanel, versionChoiceLabel } from "./compare";
export { ReadyToFilePanel, readyToFileHint } from "./ReadyToFilePanel";
export { TrackedChangesPanel } from "./TrackedChangesPanel";
export { CommentThread, CommentsPanel, commentAnchor, type CommentThreadProps } from "./CommentsPanel";
export {
  PanelEmpty,
  PanelHint,
  PanelSearch,
  PanelSection,
  paragraphAtCursor,
  revealBlock,
  shortDateTime,
  useCurrentUser,
  useEditorTransactions,
  type CursorParagraph,
  type PanelSectionProps,
} from "./shared";
