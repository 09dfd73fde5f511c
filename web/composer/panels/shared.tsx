// What every side panel is drawn with: the titled section and its muted
// empty line, the hint icon, the search field, bringing a block into view, the paragraph at
// the cursor, a redraw after every editor transaction, the signed-in user and
// the short time panels show.

import type { Editor } from "@tiptap/core";
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import type { Transaction } from "@tiptap/pm/state";
import { useQuery } from "@tanstack/react-query";
import { Info } from "lucide-react";
import { useEffect, useReducer, type ReactNode } from "react";
import { meQuery } from "../../shell";
import { nodeText, type DocNode } from "../document";
import { pasteInProgress } from "../editor";
import { revealOutlineBlock } from "../window/reveal";

export function PanelHint({ text }: { text: string }) {
  return (
    <span className="composer-pn-hint" title={text} aria-label={text} role="img">
      <Info className="i" aria-hidden />
    </span>
  );
}

export interface PanelSectionProps {
  title: string;
  count?: number;
  hint?: string;
  actions?: ReactNode;
  children?: ReactNode;
}

export function PanelSection({ title, count, hint, actions, children }: PanelSectionProps) {
  return (
    <section className="composer-pn-section" aria-label={title}>
      <div className="composer-pn-head">
        <h3 className="composer-pn-title">{title}</h3>
        {count !== undefined ? <span className="composer-pn-count">{count}</span> : null}
        {hint ? <PanelHint text={hint} /> : null}
        {actions ? <div className="composer-pn-actions">{actions}</div> : null}
      </div>
      <div className="composer-pn-section-body">{children}</div>
    </section>
  );
}

/** A panel's search field, spell checking off, with a "Clear" button while it holds text. */
export function PanelSearch({ label, value, onChange }: { label: string; value: string; onChange: (value: string) => void }) {
  return (
    <div className="composer-pn-search">
      <input
        className="input"
        type="search"
        aria-label={label}
        placeholder={label}
        spellCheck={false}
        autoComplete="off"
        value={value}
        onChange={(event) => onChange(event.target.value)}
      />
      {value !== "" ? (
        <button type="button" className="btn secondary composer-pn-small" onClick={() => onChange("")}>
          Clear
        </button>
      ) : null}
    </div>
  );
}

export function PanelEmpty({ children }: { children: ReactNode }) {
  return <div className="composer-pn-empty">{children}</div>;
}

/**
 * Scrolls the first top-level block with the id to the middle of the view and,
 * for a text block of an editable paper, puts the caret at its start.
 * Unknown ids do nothing.
 */
export function revealBlock(editor: Editor | null | undefined, blockId: string | null | undefined): void {
  if (editor) revealOutlineBlock(editor, blockId);
}

export interface CursorParagraph {
  text: string;
  blockId: string | null;
  /** Every record citation and evidence footnote in the block, in order. */
  cited: { evidenceId: string; snapshot: unknown }[];
}

const noParagraph: CursorParagraph = { text: "", blockId: null, cited: [] };

function topBlockAtSelection(doc: ProseMirrorNode, from: number): ProseMirrorNode | null {
  const $from = doc.resolve(from);
  if ($from.depth >= 1) return $from.node(1);
  return doc.nodeAt(from);
}

/** The top-level block where the selection begins; empty without an editor or block. */
export function paragraphAtCursor(editor: Editor | null | undefined): CursorParagraph {
  if (!editor || editor.isDestroyed) return noParagraph;
  const block = topBlockAtSelection(editor.state.doc, editor.state.selection.from);
  if (!block) return noParagraph;
  const cited: CursorParagraph["cited"] = [];
  block.descendants((node) => {
    const evidenceId = node.attrs.evidenceId;
    if ((node.type.name === "evidenceCite" || node.type.name === "footnote") && typeof evidenceId === "string" && evidenceId !== "") {
      cited.push({ evidenceId, snapshot: node.attrs.snapshot ?? null });
    }
    return true;
  });
  const blockId = block.attrs.blockId;
  return { text: nodeText(block.toJSON() as DocNode), blockId: typeof blockId === "string" && blockId !== "" ? blockId : null, cited };
}

/**
 * Redraws the calling panel after every transaction of the editor (with
 * `documentOnly`, after those that change the document); the number grows
 * with each redraw. With `afterFrame`, the redraw waits until the paper has
 * drawn the change and comes at most once a frame, so a keystroke's frame
 * never waits for the panel: for panels whose actions read the paper when
 * pressed, not what was drawn. A paste going in in parts redraws it once,
 * when it is all in.
 */
export function useEditorTransactions(
  editor: Editor | null | undefined,
  { documentOnly = false, afterFrame = false }: { documentOnly?: boolean; afterFrame?: boolean } = {},
): number {
  const [seen, bump] = useReducer((n: number) => n + 1, 0);
  useEffect(() => {
    if (!editor) return;
    let missed = false;
    let frame: number | null = null;
    let timer: ReturnType<typeof setTimeout> | null = null;
    const redraw = () => {
      timer = null;
      bump();
    };
    const onTransaction = ({ transaction, appendedTransactions }: { transaction: Transaction; appendedTransactions: readonly Transaction[] }) => {
      if (pasteInProgress(editor.state)) {
        missed = true;
        return;
      }
      if (documentOnly && !missed && !transaction.docChanged && !appendedTransactions.some((tr) => tr.docChanged)) return;
      missed = false;
      if (!afterFrame) {
        bump();
        return;
      }
      if (frame !== null || timer !== null) return;
      // After the frame that shows the change: a task queued from the frame's callback.
      frame = requestAnimationFrame(() => {
        frame = null;
        timer = setTimeout(redraw, 0);
      });
    };
    editor.on("transaction", onTransaction);
    return () => {
      editor.off("transaction", onTransaction);
      if (frame !== null) cancelAnimationFrame(frame);
      if (timer !== null) clearTimeout(timer);
    };
  }, [editor, documentOnly, afterFrame]);
  return seen;
}

/** The signed-in user; empty texts until the "me" query has answered. */
export function useCurrentUser(): { id: string; name: string } {
  const me = useQuery(meQuery).data;
  return { id: me?.id ?? "", name: me?.name ?? "" };
}

const shortFormat = new Intl.DateTimeFormat(undefined, { month: "short", day: "numeric", hour: "numeric", minute: "2-digit" });

/** Short month, day, hour and two-digit minute in local time; empty for none. */
export function shortDateTime(text: string | null | undefined): string {
  if (!text) return "";
  const at = new Date(text);
  return Number.isNaN(at.getTime()) ? "" : shortFormat.format(at);
}

/** A text cut to `length` characters, with "…" when it was longer. */
export function clipped(text: string, length: number): string {
  return text.length > length ? text.slice(0, length) + "…" : text;
}
