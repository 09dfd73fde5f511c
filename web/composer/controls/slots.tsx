// The controls as the editor window's slots take them: the window's names for
// its actions mapped onto the controls' own.

import { memo } from "react";
import type { ComposerWindowSlots, FindBarSlotProps, PickerSlotProps, ToolbarSlotProps, VersionsSlotProps } from "../window/slots";
import { ComposerToolbar } from "./ComposerToolbar";
import { EvidencePicker } from "./EvidencePicker";
import { FindBar } from "./FindBar";
import { PageRuler } from "./PageRuler";
import { VersionsDialog } from "./VersionsDialog";

// Drawn again only when what it is given changes: the bar reads the editor's
// state itself, so the window's own redraws (a page count, a paste's
// progress) leave it alone.
const ToolbarSlot = memo(function ToolbarSlot(props: ToolbarSlotProps) {
  return (
    <ComposerToolbar
      editor={props.editor}
      format={props.format}
      tracking={props.tracking}
      editable={props.editable}
      onTracking={props.editable ? props.toggleTracking : undefined}
      onFind={props.openFind}
      onCite={props.insertCitation}
      onExhibit={props.insertExhibit}
      onComment={props.openComments}
    />
  );
});

function FindBarSlot(props: FindBarSlotProps) {
  return <FindBar editor={props.editor} editable={props.editable} onClose={props.onClose} />;
}

function PickerSlot(props: PickerSlotProps) {
  return <EvidencePicker matterId={props.matterId} exhibit={props.mode === "exhibit"} onCancel={props.onClose} onPick={props.onPick} />;
}

function VersionsSlot(props: VersionsSlotProps) {
  return (
    <VersionsDialog
      versions={props.versions?.items ?? []}
      canEdit={props.editable}
      onCancel={props.onClose}
      onSave={(name) => props.saveVersion(name)}
      onRestore={(version) => void props.restore(version)}
    />
  );
}

export const controlSlots: ComposerWindowSlots = {
  Toolbar: ToolbarSlot,
  FindBar: FindBarSlot,
  Ruler: PageRuler,
  Picker: PickerSlot,
  VersionsSheet: VersionsSlot,
};
