// CONTEXT: web/composer/controls holds the controls around the paper in the
// editor window: the formatting bar, the find-and-replace bar, the page ruler,
// the evidence picker and the versions sheet. The window (web/composer/window)
// places them through its slots (`controlSlots`) and supplies the callbacks;
// the commands they run are the editor's (web/composer/editor).
// Imports: the toolkit (@tiptap/*), React, web/composer's model, editor and
// cite indexes, web/shell and its kit, web/bridge. No service writes: the
// window saves, restores and inserts.
// Tests: controls.test.tsx (`npx vitest run composer/controls`).

export { ComposerToolbar, ToolButton, type ComposerToolbarProps, type ToolButtonProps } from "./ComposerToolbar";
export { FindBar, findCounterText, type FindBarProps } from "./FindBar";
export { paragraphStyle, paragraphStyleChoices, setParagraphStyle, toolbarState, type ParagraphStyle, type ToolbarState } from "./toolbarState";
export { EvidencePicker, pickedPage, pickerRowLimit, pickerRows, pickResult, vaultQuery, type EvidencePickerProps, type PickResult } from "./EvidencePicker";
export { PageRuler, rulerMarks, type PageRulerProps, type RulerMarks } from "./PageRuler";
export { VersionsDialog, type VersionsDialogProps } from "./VersionsDialog";
export { controlSlots } from "./slots";
