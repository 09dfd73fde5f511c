// The React parts of the paper's node views: the footnote dialog and the
// brief tables (one or two a paper). Each reads the editor window through
// `useComposer`. The citations and footnote numbers are plain DOM
// (atomViews.tsx).
import { NodeViewWrapper, useEditorState, type NodeViewProps } from "@tiptap/react";
import { useState, type ReactNode } from "react";
import { authorityGroups } from "../cite";
import { NodeDialog } from "../caption/NodeDialog";
import { useComposer } from "./context";
import { briefTables } from "./numbering";

export interface FootnoteDialogProps {
  number: number;
  text: string;
  editable: boolean;
  onClose: () => void;
  onSave: (text: string) => void;
  onRemove: () => void;
}

/** The footnote dialog of a footnote view, editable while the document is. */
export function FootnoteDialogHost(props: Omit<FootnoteDialogProps, "editable">) {
  const { editable } = useComposer();
  return <FootnoteDialog {...props} editable={editable} />;
}

export function FootnoteDialog({ number, text, editable, onClose, onSave, onRemove }: FootnoteDialogProps) {
  const [draft, setDraft] = useState(text);
  return (
    <NodeDialog title={`Footnote ${number}`} info="The note printed at the foot of the page, numbered in document order." onClose={onClose}>
      <div className="composer-node-body">
        <div className="composer-node-field">
          <textarea
            aria-label={`Footnote ${number}`}
            rows={5}
            placeholder="Footnote text"
            readOnly={!editable}
            value={draft}
            onChange={(event) => setDraft(event.target.value)}
          />
        </div>
      </div>
      <div className="composer-node-foot">
        {editable && (
          <button type="button" className="btn secondary danger" onClick={onRemove}>
            Remove footnote
          </button>
        )}
        <button type="button" className="btn secondary" onClick={onClose}>
          Close
        </button>
        {editable && (
          <button type="button" className="btn" onClick={() => onSave(draft.trim())}>
            Save footnote
          </button>
        )}
      </div>
    </NodeDialog>
  );
}

function BriefTable({ title, selected, marker, children }: { title: string; selected: boolean; marker: string; children: ReactNode }) {
  return (
    <NodeViewWrapper className={selected ? "composer-brief-table sel" : "composer-brief-table"} {...{ [marker]: "" }} contentEditable={false}>
      <div className="composer-brief-title">{title}</div>
      {children}
    </NodeViewWrapper>
  );
}

function Nothing() {
  return <div className="composer-brief-empty">Nothing to list yet</div>;
}

function Row({ indent, page, children }: { indent?: number; page: string; children: ReactNode }) {
  return (
    <div className="composer-brief-row" style={indent ? { paddingLeft: `${indent * 1.5}em` } : undefined}>
      <span className="composer-brief-text">{children}</span>
      <span className="composer-brief-leader" aria-hidden />
      <span className="composer-brief-page">{page}</span>
    </div>
  );
}

export function TableOfContentsView({ editor, selected }: NodeViewProps) {
  const entries = useEditorState({ editor, selector: ({ editor: current }) => briefTables(current.state.doc).contents });
  return (
    <BriefTable title="TABLE OF CONTENTS" selected={selected} marker="data-toc">
      {entries.length === 0 ? (
        <Nothing />
      ) : (
        entries.map((entry) => (
          <Row key={entry.blockId} indent={entry.level - 1} page="—">
            {entry.text}
          </Row>
        ))
      )}
    </BriefTable>
  );
}

export function TableOfAuthoritiesView({ editor, selected }: NodeViewProps) {
  const entries = useEditorState({ editor, selector: ({ editor: current }) => briefTables(current.state.doc).authorities });
  const groups = authorityGroups
    .map((group) => ({ ...group, entries: entries.filter((entry) => entry.group === group.key) }))
    .filter((group) => group.entries.length > 0);
  return (
    <BriefTable title="TABLE OF AUTHORITIES" selected={selected} marker="data-toa">
      {groups.length === 0 ? (
        <Nothing />
      ) : (
        groups.map((group) => (
          <div key={group.key} className="composer-brief-group">
            <div className="composer-brief-group-label">{group.label}</div>
            {group.entries.map((entry) => (
              <Row key={entry.key} page={entry.citeIds.length === 1 ? "1 cite" : `${entry.citeIds.length} cites`}>
                <em>{entry.label.slice(0, entry.nameEnd)}</em>
                {entry.label.slice(entry.nameEnd)}
              </Row>
            ))}
          </div>
        ))
      )}
    </BriefTable>
  );
}
