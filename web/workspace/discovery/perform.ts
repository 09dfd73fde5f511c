// The discovery areas' way of changing the case: the kit's undoable and
// one-off actions, each call wrapped by the conflict rule, and a refresh of
// every discovery query after each success.

import type { UndoableAction } from "../../shell/kit";
import { performOnce as kitPerformOnce, performUndoable } from "../../shell/kit";
import { withConflictRule } from "./shared";

export interface DiscoveryPerformer {
  refresh: () => void;
  perform: (action: UndoableAction) => Promise<boolean>;
  performOnce: (label: string, change: () => Promise<unknown>, after?: () => unknown) => Promise<boolean>;
}

export function makeDiscoveryPerformer(refresh: () => void): DiscoveryPerformer {
  return {
    refresh,
    perform: (action) =>
      performUndoable({
        ...action,
        run: withConflictRule(action.run, refresh),
        undo: withConflictRule(action.undo, refresh),
        refresh: action.refresh ?? refresh,
      }),
    performOnce: (label, change, after = refresh) => kitPerformOnce(label, withConflictRule(change, refresh), after),
  };
}
