// CONTEXT: web/composer/caption draws the court caption and the signature
// block on the paper and edits them through their dialogs: the two node
// extensions (the editor's schema with these views), `CaptionView` (boxed or
// stacked, as the court format says), `SignatureView` (full or short), their
// dialogs, the `NodeDialog` frame the footnote dialog shares, and
// `OverrideNote`. Every value comes from web/composer/cite; a dialog's
// result goes into its node in one change that is never tracked.
// Imports: the toolkit (@tiptap/react), React, ../cite, ../editor (schema
// and context), web/shell/kit. Styles: web/styles/composer-caption.css.
// Tests: *.test.tsx beside the modules (`npx vitest run composer/caption`).

export { captionNode, signatureNode } from "./nodes";
export { applyNodeAttributes } from "./apply";
export { CaptionDialog, CaptionPaper, CaptionView, type CaptionDialogProps } from "./CaptionView";
export { SignatureDialog, SignaturePaper, SignatureView, type SignatureDialogProps, type SignatureResult } from "./SignatureView";
export { ApplyFoot, NodeDialog, OverrideField, OverrideNote, type NodeDialogProps, type OverrideFieldProps, type OverrideNoteProps } from "./NodeDialog";
