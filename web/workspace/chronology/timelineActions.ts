// The timeline's writes. Timeline entries carry no version, so nothing is
// reworded on a conflict; every action refreshes the chronology queries.

import { matterPath } from "../../bridge";
import { onceEach, performOnce, performUndoable } from "../../shell/kit";
import { chronologyMutate, fieldChanges, pickDefined, timelineEntryView, truncateLabel, useChronologyRefresh, type TimelineEntry } from "./data";
import { addedLabel, entryFields, eventFieldKeys, type EventFields } from "./timelineModel";

const enc = encodeURIComponent;

export function useTimelineActions(matterId: string) {
  const refresh = useChronologyRefresh();
  const path = (id?: string) => matterPath(matterId, id === undefined ? "/timeline" : `/timeline/${enc(id)}`);

  const add = (fields: EventFields) => {
    const body = pickDefined(fields, eventFieldKeys);
    let createdId: string | null = null;
    return performUndoable({
      label: addedLabel(fields.title ?? ""),
      run: async () => {
        createdId = (await chronologyMutate("POST", path(), body, timelineEntryView)).id;
      },
      undo: () => chronologyMutate("DELETE", path(createdId ?? ""), {}, () => undefined),
      refresh,
    });
  };

  const update = (entry: TimelineEntry, fields: EventFields, label = `Edited “${truncateLabel(entry.title)}”`) => {
    const changes = fieldChanges(entryFields(entry), pickDefined(fields, eventFieldKeys));
    if (!changes) return Promise.resolve(true);
    return performUndoable({
      label,
      run: () => chronologyMutate("PATCH", path(entry.id), changes.after, timelineEntryView),
      undo: () => chronologyMutate("PATCH", path(entry.id), changes.old, timelineEntryView),
      refresh,
    });
  };

  const remove = (entries: readonly TimelineEntry[]) => {
    const label = entries.length === 1 ? `Deleted “${truncateLabel(entries[0].title)}”` : `Deleted ${entries.length} events`;
    return performOnce(label, () => Promise.all(entries.map((entry) => chronologyMutate("DELETE", path(entry.id), {}, () => undefined))), refresh);
  };

  // One timeline write at a time: a second press while one runs does nothing.
  return onceEach(`timeline:${matterId}`, { add, update, remove });
}
