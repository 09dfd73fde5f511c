// The side panels the editor window offers, in their tab order; each is
// offered to users who hold its capability.

import type { PanelSlot } from "../window/slots";
import { ReviewPanel } from "./ReviewPanel";

export const composerPanels: readonly PanelSlot[] = [{ key: "review", label: "Review", capability: "composer.read", Panel: ReviewPanel }];
