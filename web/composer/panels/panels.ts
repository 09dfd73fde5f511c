// The side panels the editor window offers, in their tab order; each is
// offered to users who hold its capability.

import { ComposerAiPanel } from "../ai";
import type { PanelSlot } from "../window/slots";
import { AuthorityPanel } from "./authority";
import { ComparePanel } from "./compare";
import { EvidencePanel } from "./evidence";
import { ReviewPanel } from "./ReviewPanel";

export const composerPanels: readonly PanelSlot[] = [
  { key: "review", label: "Review", capability: "composer.read", Panel: ReviewPanel },
  { key: "evidence", label: "Evidence", capability: "composer.read", Panel: EvidencePanel },
  { key: "authority", label: "Authority", capability: "authority.read", Panel: AuthorityPanel },
  { key: "ai", label: "Ask AI", capability: "assistant.panel", Panel: ComposerAiPanel },
  { key: "compare", label: "Compare", capability: "composer.read", Panel: ComparePanel },
];
