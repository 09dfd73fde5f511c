// The discovery areas' way of changing the case: the kit's undoable and
// one-off actions, one at a time, each call wrapped by the conflict rule, and
// a refresh of every discovery query after each success.

import type { UndoableAction } from "../../shell/kit";
import { performOnce as kitPerformOnce, performUndoable, runOnce } from "../../shell/kit";
import { withConflictRule } from "./shared";

export interface DiscoveryPerformer {
  refresh: () => void;
  perform: (action: UndoableAction) => Promise<boolean>;
  performOnce: (label: string, change: () => Promise<unknown>, after?: () => unknown) => Promise<boolean>;
}

/** The discovery areas' writes run one at a time: a second press while one runs does nothing. */
const discoveryWriteKey = "discovery";

export function makeDiscoveryPerformer(refresh: () => void): DiscoveryPerformer {
  return {
    refresh,
    perform: (action) =>
      runOnce(discoveryWriteKey, () =>
        performUndoable({
          ...action,
          run: withConflictRule(action.run, refresh),
          undo: withConflictRule(action.undo, refresh),
          refresh: action.refresh ?? refresh,
        }),
      ),
    performOnce: (label, change, after = refresh) => runOnce(discoveryWriteKey, () => kitPerformOnce(label, withConflictRule(change, refresh), after)),
  };
}
