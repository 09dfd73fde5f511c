// The controls as the editor window's slots take them: the window's names for
// its actions mapped onto the controls' own.

import type { ComposerWindowSlots, FindBarSlotProps, ToolbarSlotProps } from "../window/slots";
import { ComposerToolbar } from "./ComposerToolbar";
import { FindBar } from "./FindBar";

function ToolbarSlot(props: ToolbarSlotProps) {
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
}

function FindBarSlot(props: FindBarSlotProps) {
  return <FindBar editor={props.editor} editable={props.editable} onClose={props.onClose} />;
}

export const controlSlots: ComposerWindowSlots = {
  Toolbar: ToolbarSlot,
  FindBar: FindBarSlot,
};
