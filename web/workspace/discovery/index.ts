// CONTEXT: web/workspace/discovery holds the case window's discovery group:
// gaps (what the case still lacks), discovery requests (the sets served and
// received, with each request's objections and response) and the initial
// disclosures the web service drafts. Pure modules hold what the views
// show and send: gaps.ts, requests.ts (with the splitting of pasted
// requests), disclosures.ts (with its CSV file); reader.ts turns replies
// into rows, hooks.ts caches them under keys beginning "discovery", and
// perform.ts runs every change through the kit's undo history with the
// wording of a refused, stale write. The views draw with the kit and are
// loaded as their own chunk when first shown (registry.tsx).
// Imports: web/bridge, web/model (claims, discovery, facts), web/shell and
// its kit. Other areas see only what this file exports.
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
  useRequestActions,
  useRequestSet,
  useRequestSets,
  type CountOption,
} from "./hooks";
export { DiscoveryPill, ItemState, ItemToolbar, useAreaStatus } from "./pieces";
export { draftDisclosureId } from "./disclosures";
export { discoveryRegistry } from "./registry";
