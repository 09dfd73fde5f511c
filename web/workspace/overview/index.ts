// CONTEXT: web/workspace/overview is the case's first tab: the dashboard the
// web service serves, or a partial one built from the matter's other reads,
// drawn as head facts, a strip of figures and panels. Pure rules in
// dashboard.ts (tested without rendering), the page in OverviewArea.tsx.
// Imports: web/bridge, web/model, web/shell and its kit. Other areas use
// nothing of it but the registry entry.

import type { AreaEntry } from "../../shell";
import { OverviewArea } from "./OverviewArea";

export const overviewRegistry: Readonly<Record<string, AreaEntry>> = { overview: { List: OverviewArea } };
