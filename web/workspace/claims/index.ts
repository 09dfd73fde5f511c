// CONTEXT: web/workspace/claims holds the claims areas of the case window:
// counts with their elements (counts/), facts (facts/), issues and
// contradictions (issues/), over one data layer: the reading client with its
// paging and merging (api.ts), the mappers to the views' shapes
// (mappers.ts), the cached queries under "claims" with the matter id third
// (queries.ts), and every change as an undoable action (actions.ts). The
// label tables and the small pieces the areas share are labels.ts and
// pieces.tsx; the rules they draw with are web/styles/claims.css. Each area's
// views load as their own chunk on first use.
// Imports: web/bridge, web/model, web/shell and its kit. Other areas see only
// this file: the registry entries and `useCounts`.
// Tests: *.test.ts(x) beside the modules, on the fake bridge.

import type { ComponentType } from "react";
import { deferredView, type AreaEntry, type ItemViewProps, type ListViewProps, type ReadAheadOptions } from "../../shell";
import { factsQuery } from "./queries";

export { useCounts } from "./queries";

// A list's read starts beside its chunk rather than after it.
const list = (load: () => Promise<ComponentType<ListViewProps>>, readAhead?: (props: ListViewProps) => ReadAheadOptions | null) => deferredView(load, { readAhead });
const item = (load: () => Promise<ComponentType<ItemViewProps>>) => deferredView(load);

export const claimsRegistry: Readonly<Record<string, AreaEntry>> = {
  counts: {
    List: list(async () => (await import("./counts/CountsArea")).CountsArea),
    items: { count: item(async () => (await import("./counts/CountItem")).CountItem) },
  },
  facts: {
    List: list(async () => (await import("./facts/FactsArea")).FactsArea, ({ ctx }) => factsQuery(ctx.matterId)),
    items: { fact: item(async () => (await import("./facts/FactsArea")).FactItem) },
  },
  issues: {
    List: list(async () => (await import("./issues/IssuesArea")).IssuesArea),
    items: { issue: item(async () => (await import("./issues/IssuesArea")).IssueItem) },
  },
  contradictions: {
    List: list(async () => (await import("./issues/IssuesArea")).ContradictionsArea),
    items: { contradiction: item(async () => (await import("./issues/IssuesArea")).ContradictionItem) },
  },
};
