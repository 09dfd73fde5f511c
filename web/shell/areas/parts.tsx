// What the entry hands the windows: the area table and the case window's
// parts that other modules build (the Ask AI panel, the sheets, the status
// line's buttons, file drops, the read-in dialog). A part that is not there
// leaves its place empty; nothing else changes.

import { createContext, useContext, type ComponentType, type ReactNode } from "react";
import { emptyAreaRegistry, type AreaContext, type AreaRegistry, type AssistantFocus } from "./registry";

export interface AskAiPanelProps {
  ctx: AreaContext;
  /** None: the whole case. */
  focus: AssistantFocus | null;
  /** A question to send at once, handed over by `askAi`. */
  pendingQuestion: string | null;
  onPendingUsed: () => void;
  onClose: () => void;
}

export interface SheetPartProps {
  ctx: AreaContext;
  onClose: () => void;
}

/** The pleading the read-in starts with, or none (the user chooses). */
export interface ReadInDocument {
  evidenceId: string;
  title: string;
}

export interface ReadInDialogProps {
  ctx: AreaContext;
  document: ReadInDocument | null;
  /** The matter's evidence rows, as the window holds them. */
  evidence: readonly unknown[];
  canUpload: boolean;
  onClose: () => void;
}

export interface CaseWindowParts {
  AskAiPanel?: ComponentType<AskAiPanelProps>;
  ReportsDialog?: ComponentType<SheetPartProps>;
  ExportCaseDialog?: ComponentType<SheetPartProps>;
  ReadInDialog?: ComponentType<ReadInDialogProps>;
  UploadStatusButton?: ComponentType;
  RunningTimerBadge?: ComponentType<{ matterId: string }>;
  FirmDriveStatusButton?: ComponentType<{ matterId: string }>;
  /** Follows files dragged over the window while enabled and draws the drop overlay. */
  FileDrop?: ComponentType<{ enabled: boolean; onDrop: (paths: string[]) => void }>;
  AddEvidenceDialog?: ComponentType<{ matterId: string; paths: string[]; onClose: () => void }>;
  /** Reports the user's activity to the time area; draws nothing. */
  ActivityPing?: ComponentType<{ matterId: string; title: string | null }>;
  /** Sends this window's pending saves (at most a few seconds) before the session ends. */
  flushPendingSaves?: () => Promise<void>;
}

export interface WindowParts {
  areas: AreaRegistry;
  caseWindow: CaseWindowParts;
  /** The root of the preferences window; without it the window names itself and shows nothing more. */
  PreferencesWindow?: ComponentType;
  /** The new-case window's whole page. */
  NewCaseWindow?: ComponentType;
  /** Runs once per page at start-up, after the theme is applied. */
  start?: () => void;
}

export const noWindowParts: WindowParts = { areas: emptyAreaRegistry, caseWindow: {} };

const WindowPartsContext = createContext<WindowParts>(noWindowParts);

export function WindowPartsProvider({ parts, children }: { parts: WindowParts; children: ReactNode }) {
  return <WindowPartsContext.Provider value={parts}>{children}</WindowPartsContext.Provider>;
}

export function useWindowParts(): WindowParts {
  return useContext(WindowPartsContext);
}
