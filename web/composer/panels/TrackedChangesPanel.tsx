// "Tracked changes": one card per run of the paper's recorded revisions,
// redrawn after every editor transaction, each accepted or rejected alone or
// all at once. Every action hands the focus back to the paper.

import type { Editor } from "@tiptap/core";
import { trackedChangeList, type TrackedChange } from "../editor";
import { PanelEmpty, PanelSection, clipped, revealBlock, shortDateTime, useEditorTransactions } from "./shared";

function resolve(editor: Editor, changes: readonly TrackedChange[], accept: boolean) {
  const chain = editor.chain().focus();
  void (accept ? chain.acceptChanges(changes) : chain.rejectChanges(changes)).run();
}

export function TrackedChangesPanel({ editor, canEdit }: { editor: Editor; canEdit: boolean }) {
  useEditorTransactions(editor);
  const changes = editor.isDestroyed ? [] : trackedChangeList(editor.state.doc);
  const actions =
    canEdit && changes.length >= 2 ? (
      <>
        <button type="button" className="btn secondary composer-pn-small" onClick={() => resolve(editor, changes, true)}>
          Accept All
        </button>
        <button type="button" className="btn secondary composer-pn-small" onClick={() => resolve(editor, changes, false)}>
          Reject All
        </button>
      </>
    ) : null;
  return (
    <PanelSection title="Tracked changes" count={changes.length} actions={actions}>
      {changes.length === 0 ? <PanelEmpty>None</PanelEmpty> : null}
      {changes.map((change) => (
        <ChangeCard key={`${change.kind}-${change.ranges[0]?.from ?? 0}`} editor={editor} change={change} canEdit={canEdit} />
      ))}
    </PanelSection>
  );
}

function ChangeCard({ editor, change, canEdit }: { editor: Editor; change: TrackedChange; canEdit: boolean }) {
  const verb = change.kind === "insertion" ? "Added" : "Deleted";
  return (
    <div className={"composer-pn-card composer-pn-change " + change.kind}>
      <button type="button" className="composer-pn-link composer-pn-change-text" onClick={() => revealBlock(editor, change.blockId)}>
        {`${verb} “${clipped(change.text, 90)}”`}
      </button>
      <div className="composer-pn-meta">
        <span>{change.author}</span>
        <span>{shortDateTime(change.at)}</span>
        {change.origin === "AI" ? <span className="pill violet">Quorva Jyx · Needs review</span> : null}
      </div>
      {canEdit ? (
        <div className="composer-pn-buttons">
          <button type="button" className="btn secondary composer-pn-small" onClick={() => resolve(editor, [change], true)}>
            Accept
          </button>
          <button type="button" className="btn secondary composer-pn-small" onClick={() => resolve(editor, [change], false)}>
            Reject
          </button>
        </div>
      ) : null}
    </div>
  );
}
