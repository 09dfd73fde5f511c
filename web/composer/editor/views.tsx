// The node views that draw citations, footnotes and the brief tables on the
// paper. Each reads the editor window through `useComposer`.
import { NodeViewWrapper, useEditorState, type NodeViewProps } from "@tiptap/react";
import { useState, type KeyboardEvent, type MouseEvent, type ReactNode, type SyntheticEvent } from "react";
import { authorityGroups } from "../cite";
import { NodeDialog } from "../caption/NodeDialog";
import { applyNodeAttributes } from "../caption/apply";
import { useComposer, type NodeEdits } from "./context";
import { authorityCiteDisplay, evidenceCiteDisplay, footnoteDisplay } from "./display";
import { briefTables, footnoteNumber } from "./numbering";

/**
 * Events from the view's own element only: a dialog drawn in a portal still
 * passes its clicks and keys up through the view in React's tree, and they
 * must neither reopen it nor swallow a typed space.
 */
function fromView(event: SyntheticEvent): boolean {
  return event.target instanceof Node && (event.currentTarget as Node).contains(event.target);
}

function onPress(run: () => void) {
  return (event: MouseEvent) => {
    if (fromView(event)) run();
  };
}

function onActivate(run: () => void, keys: readonly string[] = ["Enter"]) {
  return (event: KeyboardEvent) => {
    if (!keys.includes(event.key) || !fromView(event)) return;
    event.preventDefault();
    run();
  };
}

/** The edits a window may hand back to a citation: only while the document is editable. */
function useNodeEdits({ editor, getPos, deleteNode }: NodeViewProps, editable: boolean): NodeEdits {
  if (!editable) return {};
  return {
    update: (attrs) => applyNodeAttributes(editor, getPos(), attrs),
    remove: () => deleteNode(),
  };
}

export function EvidenceCiteView(props: NodeViewProps) {
  const context = useComposer();
  const attrs = props.node.attrs;
  const display = evidenceCiteDisplay(attrs, context);
  const edits = useNodeEdits(props, context.editable);
  const open = () => {
    if (display.opens !== null) context.openEvidence({ evidenceId: display.opens, attrs, kind: "cite", ...edits });
  };
  return (
    <NodeViewWrapper
      as="span"
      className="composer-cite"
      role="button"
      tabIndex={0}
      data-drift={display.drift ?? undefined}
      data-origin={attrs.origin === "AI" ? "ai" : undefined}
      title={display.tooltip}
      onClick={onPress(open)}
      onKeyDown={onActivate(open)}
    >
      {display.text}
    </NodeViewWrapper>
  );
}

export function FootnoteView(props: NodeViewProps) {
  const { node, editor, getPos } = props;
  const context = useComposer();
  const number = useEditorState({ editor, selector: ({ editor: current }) => footnoteNumber(current.state, getPos()) });
  const display = footnoteDisplay(node.attrs, context);
  const edits = useNodeEdits(props, context.editable);
  // A note just inserted has nothing in it yet: ask for its text at once.
  const [dialog, setDialog] = useState(() => display.missing && context.editable);
  const open = () => {
    if (display.opens !== null) context.openEvidence({ evidenceId: display.opens, attrs: node.attrs, kind: "footnote", ...edits });
    else if (typeof node.attrs.evidenceId !== "string" || node.attrs.evidenceId === "") setDialog(true);
  };
  return (
    <NodeViewWrapper
      as="sup"
      className={display.missing ? "composer-footnote composer-missing" : "composer-footnote"}
      role="button"
      tabIndex={0}
      data-drift={display.drift ?? undefined}
      title={display.tooltip}
      onClick={onPress(open)}
      onKeyDown={onActivate(open, ["Enter", " "])}
    >
      {number}
      {dialog && (
        <FootnoteDialog
          number={number}
          text={typeof node.attrs.text === "string" ? node.attrs.text : ""}
          editable={context.editable}
          onClose={() => setDialog(false)}
          onSave={(text) => {
            setDialog(false);
            applyNodeAttributes(editor, getPos(), { text });
          }}
          onRemove={() => {
            setDialog(false);
            props.deleteNode();
          }}
        />
      )}
    </NodeViewWrapper>
  );
}

export interface FootnoteDialogProps {
  number: number;
  text: string;
  editable: boolean;
  onClose: () => void;
  onSave: (text: string) => void;
  onRemove: () => void;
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

export function AuthorityCiteView({ node }: NodeViewProps) {
  const context = useComposer();
  const display = authorityCiteDisplay(node.attrs, context);
  const open = () => context.openAuthority({ attrs: node.attrs });
  return (
    <NodeViewWrapper
      as="span"
      className="composer-authority"
      role="button"
      tabIndex={0}
      data-missing={display.missing.length > 0 ? "" : undefined}
      title={display.tooltip ?? undefined}
      onClick={onPress(open)}
      onKeyDown={onActivate(open)}
    >
      {display.runs.map((run, index) => (run.italic ? <em key={index}>{run.text}</em> : <span key={index}>{run.text}</span>))}
    </NodeViewWrapper>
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
