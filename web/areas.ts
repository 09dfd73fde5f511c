// The case and item windows' plug-in table, put together at the entry because
// the shell never imports an area: `areaRegistry` merges the areas' entries in
// this order: overview and evidence, the claims areas, the people areas, the
// proof areas, the discovery areas, authority, review, time, composer,
// reports. Each area adds its entry here as it lands, and the parts of the
// case window that it builds (the Ask AI panel, the sheets, the status-line
// buttons, file drops, the read-in dialog) to `caseWindowParts`. An area that
// is not here yet shows a placeholder naming it.

import { mergeAreaRegistries, type AreaRegistry } from "./shell/areas/registry";
import { overviewRegistry } from "./workspace/overview";
import { claimsRegistry } from "./workspace/claims";
import { peopleRegistry } from "./workspace/people";
import { proofRegistry } from "./workspace/chronology";
import { AskAiPanel, reviewRegistry } from "./work/assistant";
import { discoveryRegistry } from "./workspace/discovery";
import type { CaseWindowParts, WindowParts } from "./shell/areas/parts";
import { AddEvidenceDialog, evidenceRegistry, FileDrop, FirmDriveStatusButton, UploadStatusButton } from "./workspace/evidence";
import { ActivityPing, RunningTimerBadge, timeRegistry } from "./work/time";
import { ExportCaseDialog, ReportsDialog, reportsRegistry } from "./work/reports";
import { composerRegistry, installCloseGuard, runPendingFlushes } from "./composer";
import { authorityRegistry } from "./work/authority";
import { PreferencesWindow } from "./setup/prefs";
import { NewCaseWindow, ReadInDialog } from "./setup/newCase";

export const areaRegistry: AreaRegistry = mergeAreaRegistries(
  overviewRegistry,
  evidenceRegistry,
  claimsRegistry,
  peopleRegistry,
  proofRegistry,
  discoveryRegistry,
  authorityRegistry,
  reviewRegistry,
  timeRegistry,
  composerRegistry,
  reportsRegistry,
);

export const caseWindowParts: CaseWindowParts = {
  AskAiPanel,
  ReportsDialog,
  ExportCaseDialog,
  ReadInDialog,
  UploadStatusButton,
  FirmDriveStatusButton,
  FileDrop,
  AddEvidenceDialog,
  ActivityPing,
  RunningTimerBadge,
  flushPendingSaves: () => runPendingFlushes(),
};

export const windowParts: WindowParts = { areas: areaRegistry, caseWindow: caseWindowParts, start: installCloseGuard, PreferencesWindow, NewCaseWindow };
