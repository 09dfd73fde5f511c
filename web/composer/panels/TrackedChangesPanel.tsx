// "Tracked changes": one card per run of the paper's recorded revisions,
// redrawn after every editor transaction, each accepted or rejected alone or
// all at once. Every action hands the focus back to the paper.

import type { Editor } from "@tiptap/core";
import { memo, useRef, type RefObject } from "react";
import { trackedChangeList, type TrackedChange } from "../editor";
import { PanelEmpty, PanelSection, clipped, revealBlock, shortDateTime, useEditorTransactions } from "./shared";

function resolve(editor: Editor, changes: readonly TrackedChange[], accept: boolean) {
  const chain = editor.chain().focus();
  void (accept ? chain.acceptChanges(changes) : chain.rejectChanges(changes)).run();
}

export function TrackedChangesPanel({ editor, canEdit }: { editor: Editor; canEdit: boolean }) {
  useEditorTransactions(editor);
  const changes = editor.isDestroyed ? [] : trackedChangeList(editor.state.doc);
  // The cards read the runs' present positions when pressed; drawn, they show
  // only what a run says, so typing that moves every later run redraws none.
  const latest = useRef(changes);
  latest.current = changes;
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
      {changes.map((change, index) => (
        <ChangeCard
          key={`${change.kind}-${index}`}
          editor={editor}
          runs={latest}
          index={index}
          kind={change.kind}
          text={change.text}
          author={change.author}
          at={change.at}
          origin={change.origin}
          blockId={change.blockId}
          canEdit={canEdit}
        />
      ))}
    </PanelSection>
  );
}

interface ChangeCardProps {
  editor: Editor;
  runs: RefObject<TrackedChange[]>;
  index: number;
  kind: TrackedChange["kind"];
  text: string;
  author: string;
  at: string | null;
  origin: string;
  blockId: string | null;
  canEdit: boolean;
}

const ChangeCard = memo(function ChangeCard({ editor, runs, index, kind, text, author, at, origin, blockId, canEdit }: ChangeCardProps) {
  const verb = kind === "insertion" ? "Added" : "Deleted";
  const press = (accept: boolean) => {
    const run = runs.current[index];
    if (run) resolve(editor, [run], accept);
  };
  return (
    <div className={"composer-pn-card composer-pn-change " + kind}>
      <button type="button" className="composer-pn-link composer-pn-change-text" onClick={() => revealBlock(editor, blockId)}>
        {`${verb} “${clipped(text, 90)}”`}
      </button>
      <div className="composer-pn-meta">
        <span>{author}</span>
        <span>{shortDateTime(at)}</span>
        {origin === "AI" ? <span className="pill violet">Quorva Jyx · Needs review</span> : null}
      </div>
      {canEdit ? (
        <div className="composer-pn-buttons">
          <button type="button" className="btn secondary composer-pn-small" onClick={() => press(true)}>
            Accept
          </button>
          <button type="button" className="btn secondary composer-pn-small" onClick={() => press(false)}>
            Reject
          </button>
        </div>
      ) : null}
    </div>
  );
});
