// The timeline's writes. Timeline entries carry no version, so nothing is
// reworded on a conflict; every action refreshes the chronology queries.

import { useQueryClient } from "@tanstack/react-query";
import { matterPath } from "../../bridge";
import { createWithReadBack, onceEach, performOnce, performUndoable } from "../../shell/kit";
import {
  chronologyKeys,
  chronologyLiveReader,
  chronologyMutate,
  fieldChanges,
  pickDefined,
  timelineEntryView,
  truncateLabel,
  useChronologyRefresh,
  type TimelineEntry,
} from "./data";
import { addedLabel, entryFields, eventFieldKeys, type EventFields } from "./timelineModel";

const enc = encodeURIComponent;

export function useTimelineActions(matterId: string) {
  const refresh = useChronologyRefresh();
  const client = useQueryClient();
  const path = (id?: string) => matterPath(matterId, id === undefined ? "/timeline" : `/timeline/${enc(id)}`);

  const add = (fields: EventFields) => {
    const body = pickDefined(fields, eventFieldKeys);
    let createdId: string | null = null;
    return performUndoable({
      label: addedLabel(fields.title ?? ""),
      run: async () => {
        const known = client.getQueryData<{ items: TimelineEntry[] }>(chronologyKeys.timeline(matterId))?.items.map((entry) => entry.id) ?? null;
        const created = await createWithReadBack(() => chronologyMutate("POST", path(), body, timelineEntryView), {
          key: `timeline:${matterId}`,
          sent: body,
          known,
          list: async () => (await chronologyLiveReader.timeline(matterId)).items,
          idOf: (entry) => entry.id,
          fieldsOf: (entry) => ({ ...entryFields(entry) }),
          found: (entry) => entry,
          what: "the event",
        });
        createdId = created.id;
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
