// The assistant's suggestions standing in the document: its tracked changes
// grouped by the time they were entered, one group per accepted proposal.

import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { trackedChangeList, type TrackedChange } from "../editor";

export interface AiSuggestionGroup {
  at: string;
  changes: TrackedChange[];
  /** The proposal's action id, from the first AI mark inside the group. */
  actionId: string | null;
  /** The inserted text, "" when the suggestion only deletes. */
  text: string;
  blockId: string | null;
}

function firstActionId(doc: ProseMirrorNode, changes: readonly TrackedChange[]): string | null {
  let found: string | null = null;
  for (const change of changes) {
    for (const range of change.ranges) {
      doc.nodesBetween(range.from, range.to, (node) => {
        if (found !== null) return false;
        const mark = node.marks.find((candidate) => candidate.type.name === "aiOrigin");
        if (typeof mark?.attrs.actionId === "string" && mark.attrs.actionId !== "") found = mark.attrs.actionId;
        return found === null;
      });
      if (found !== null) return found;
    }
  }
  return found;
}

export function aiSuggestionGroups(doc: ProseMirrorNode): AiSuggestionGroup[] {
  const groups = new Map<string, AiSuggestionGroup>();
  for (const change of trackedChangeList(doc)) {
    if (change.origin !== "AI" || change.at === null) continue;
    let group = groups.get(change.at);
    if (!group) {
      group = { at: change.at, changes: [], actionId: null, text: "", blockId: change.blockId };
      groups.set(change.at, group);
    }
    group.changes.push(change);
    if (change.kind === "insertion") group.text += change.text;
  }
  for (const group of groups.values()) group.actionId = firstActionId(doc, group.changes);
  return [...groups.values()];
}

/** A group's text as its card shows it. */
export function suggestionGroupLabel(group: AiSuggestionGroup): string {
  if (group.text === "") return "Deleted text";
  return group.text.length > 160 ? group.text.slice(0, 160) + "…" : group.text;
}
