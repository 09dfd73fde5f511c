// CONTEXT: web/workspace/discovery holds the case window's discovery group:
// gaps (what the case still lacks), discovery requests (the sets served and
// received, with each request's objections and response), the initial
// disclosures the web service drafts, the productions (Bates numbers and the
// privilege log) and the pleadings (the allegation matrix and the answer's
// responses). Pure modules hold what the views show and send: gaps.ts,
// requests.ts (with the splitting of pasted requests), disclosures.ts (with
// its CSV file), productions.ts (numbering, the log's blocker and CSV file),
// pleadings.ts (matrix, responses, paragraph keys); reader.ts turns replies
// into rows, hooks.ts caches them under keys beginning "discovery", and
// perform.ts runs every change through the kit's undo history with the
// wording of a refused, stale write. The views draw with the kit and are
// loaded as their own chunk when first shown (registry.tsx).
// Imports: web/bridge, web/model (claims, discovery, evidence, facts,
// productions), web/shell and its kit. Other areas see only what this file
// exports.
// Tests: *.test.ts(x) beside the modules (`npx vitest run workspace/discovery`).

export { canEdit, discoveryFileStem, discoveryMutate, findFact, localToday, reloadedSentence, toCsv, withConflictRule } from "./shared";
export { discoveryLiveReader, type DiscoveryReader, type Rows } from "./reader";
export { makeDiscoveryPerformer, type DiscoveryPerformer } from "./perform";
export {
  discoveryKeys,
  useCountOptions,
  useDisclosure,
  useDisclosureDetails,
  useDisclosures,
  useDiscoveryPerform,
  useDiscoveryRefresh,
  useGapActions,
  useGaps,
  usePleading,
  usePleadingActions,
  usePleadingMatrix,
  usePleadingResponses,
  usePleadings,
  useProduction,
  useProductionActions,
  useProductions,
  useVault,
  useRequestActions,
  useRequestSet,
  useRequestSets,
  type CountOption,
} from "./hooks";
export { DiscoveryPill, ItemState, ItemToolbar, useAreaStatus } from "./pieces";
export { draftDisclosureId } from "./disclosures";
export { discoveryRegistry } from "./registry";
