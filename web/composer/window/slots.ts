// The places of the editor window that the composer's review and export
// build fills: the formatting bar, the find bar, the page ruler, the side
// panels, the versions sheet, the evidence picker and the Word file made on
// this computer for firm-drive documents. Each is optional; the window draws
// nothing where a slot is empty (and offers no firm-drive "Word (.docx)").

import type { Editor } from "@tiptap/core";
import type { ComponentType } from "react";
import type { AreaContext } from "../../shell";
import type { DocumentMeta, ExhibitRef, Listing, VersionRecord } from "../calls";
import type { ComposerDoc } from "../document";
import type { CourtFormatRecord } from "../formats";

export interface ToolbarSlotProps {
  editor: Editor;
  format: CourtFormatRecord;
  tracking: boolean;
  editable: boolean;
  toggleTracking: () => void;
  /** Present only while the document is editable. */
  insertCitation?: () => void;
  insertExhibit?: () => void;
  openFind: () => void;
  /** Present when the user has the comments or review panel. */
  openComments?: () => void;
}

export interface FindBarSlotProps {
  editor: Editor;
  editable: boolean;
  onClose: () => void;
}

export interface RulerSlotProps {
  format: CourtFormatRecord;
  zoom: number;
}

/** What a side panel is given of the window. */
export interface PanelHost {
  ctx: AreaContext;
  documentId: string;
  meta: DocumentMeta;
  editor: Editor;
  doc: ComposerDoc;
  format: CourtFormatRecord;
  caseData: unknown;
  canEdit: boolean;
  save: () => Promise<void>;
  versions: Listing<VersionRecord> | undefined;
  restore: (version: VersionRecord) => Promise<boolean>;
  /** The thread whose anchor in the paper was pressed last; `press` grows with every press. */
  openedComment?: OpenedComment | null;
}

export interface OpenedComment {
  id: string;
  press: number;
}

export interface PanelSlot {
  key: string;
  label: string;
  /** The capability the user needs for the panel. */
  capability: string;
  Panel: ComponentType<{ host: PanelHost }>;
}

export interface VersionsSlotProps {
  matterId: string;
  documentId: string;
  editable: boolean;
  versions: Listing<VersionRecord> | undefined;
  /** Saves a version with the label; true when it was made (the sheet then closes). */
  saveVersion: (label: string | null) => Promise<boolean>;
  restore: (version: VersionRecord) => Promise<boolean>;
  onClose: () => void;
}

/** What the picker hands back: the evidence row, its snapshot, a page and a pin cite. */
export interface EvidencePick {
  evidence: { id: string; code: string; title?: string | null };
  snapshot: unknown;
  page: number | null;
  pinCite: string | null;
}

export interface PickerSlotProps {
  matterId: string;
  mode: "cite" | "exhibit";
  /** Inserts the pick; false when it failed and the picker should stay open. */
  onPick: (pick: EvidencePick) => Promise<boolean>;
  onClose: () => void;
}

export interface LocalDocxRequest {
  content: ComposerDoc;
  format: CourtFormatRecord;
  caseData: unknown;
  title: string;
  /** Evidence id to exhibit label. */
  exhibits: Record<string, string>;
}

export interface ComposerWindowSlots {
  Toolbar?: ComponentType<ToolbarSlotProps>;
  FindBar?: ComponentType<FindBarSlotProps>;
  Ruler?: ComponentType<RulerSlotProps>;
  panels?: readonly PanelSlot[];
  VersionsSheet?: ComponentType<VersionsSlotProps>;
  Picker?: ComponentType<PickerSlotProps>;
  /** Makes the Word file of a firm-drive document on this computer. */
  exportDocxLocally?: (request: LocalDocxRequest) => Promise<Uint8Array>;
}

const filled: ComposerWindowSlots = {};

/** Fills slots of every editor window opened after the call. */
export function fillComposerWindowSlots(slots: ComposerWindowSlots): void {
  Object.assign(filled, slots);
}

export function composerWindowSlots(): Readonly<ComposerWindowSlots> {
  return filled;
}

export function exhibitLabels(exhibits: readonly ExhibitRef[]): Record<string, string> {
  return Object.fromEntries(exhibits.map((exhibit) => [exhibit.evidenceId, exhibit.label]));
}
