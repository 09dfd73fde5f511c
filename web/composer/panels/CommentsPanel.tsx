// "Comments": the paper's comment threads, open or resolved, with their
// anchors sent to the editor, a new comment on the selection, replies, and
// resolving and reopening. Every write is an undoable action, so the Edit
// menu takes it back; a failed one leaves what the user typed in place.
// Bodies and quotes from the service are shown as text.

import type { Editor } from "@tiptap/core";
import { useQueryClient } from "@tanstack/react-query";
import { useCallback, useEffect, useState, type KeyboardEvent } from "react";
import { performUndoable } from "../../shell/kit";
import { addComment, composerPanelKeys, deleteComment, setCommentResolved, useComposerComments, type CommentThreadRecord } from "../calls";
import type { PanelHost } from "../window/slots";
import { PanelEmpty, PanelSection, clipped, revealBlock, shortDateTime } from "./shared";

type Which = "open" | "resolved";

interface NewComment {
  blockId: string | null;
  quote: string | null;
}

/** The block where the selection begins and the selected text, as a new comment anchors to them. */
export function commentAnchor(editor: Editor): NewComment {
  const { doc, selection } = editor.state;
  const $from = doc.resolve(selection.from);
  const block = $from.depth >= 1 ? $from.node(1) : doc.nodeAt(selection.from);
  const blockId = typeof block?.attrs.blockId === "string" && block.attrs.blockId !== "" ? block.attrs.blockId : null;
  const selected = selection.empty ? "" : doc.textBetween(selection.from, selection.to, " ", " ").trim().slice(0, 500);
  return { blockId, quote: selected === "" ? null : selected };
}

interface MessageBoxProps {
  label: string;
  rows: number;
  autoFocus?: boolean;
  value: string;
  onChange: (value: string) => void;
  /** Ctrl or Cmd with Enter. */
  onSend: () => void;
  onEscape?: () => void;
}

/** A text area for a comment or a reply, sent with Ctrl or Cmd and Enter. */
function MessageBox({ label, rows, autoFocus, value, onChange, onSend, onEscape }: MessageBoxProps) {
  const keyDown = (event: KeyboardEvent) => {
    if (event.key === "Enter" && (event.ctrlKey || event.metaKey)) {
      event.preventDefault();
      onSend();
    } else if (event.key === "Escape" && onEscape) {
      event.preventDefault();
      event.stopPropagation();
      onEscape();
    }
  };
  return (
    <textarea aria-label={label} placeholder={label} rows={rows} autoFocus={autoFocus} value={value} onChange={(event) => onChange(event.target.value)} onKeyDown={keyDown} />
  );
}

export function mayComment(host: PanelHost): boolean {
  return (host.ctx.can("composer.comment") || host.ctx.can("composer.review")) && !host.ctx.readOnly;
}

export function CommentsPanel({ host }: { host: PanelHost }) {
  const { editor, documentId } = host;
  const matterId = host.ctx.matterId;
  const allowed = mayComment(host);
  const client = useQueryClient();
  const threads = useComposerComments(matterId, documentId).data?.items;
  const [which, setWhich] = useState<Which>("open");
  const [focused, setFocused] = useState<string | null>(null);
  const [draft, setDraft] = useState<NewComment | null>(null);
  const refresh = useCallback(() => client.invalidateQueries({ queryKey: composerPanelKeys.comments(matterId, documentId) }), [client, matterId, documentId]);

  const open = (threads ?? []).filter((thread) => thread.resolvedAt === null);
  // One text for what the anchors depend on, so they are sent only when it changes.
  const anchors = JSON.stringify([focused, open.map((thread) => [thread.id, thread.blockId, thread.quote])]);
  useEffect(() => {
    if (editor.isDestroyed) return;
    const [focusedId, rows] = JSON.parse(anchors) as [string | null, [string, string | null, string | null][]];
    editor.commands.setCommentMarkers(rows.map(([id, blockId, quote]) => ({ id, blockId, quote, focused: id === focusedId })));
  }, [editor, anchors]);

  const opened = host.openedComment;
  useEffect(() => {
    if (!opened) return;
    setWhich("open");
    setFocused(opened.id);
  }, [opened]);

  const shown = (threads ?? []).filter((thread) => (which === "open") === (thread.resolvedAt === null));
  shown.sort((a, b) => Number(b.id === focused) - Number(a.id === focused));

  const added = (id: string) => {
    setDraft(null);
    setWhich("open");
    setFocused(id);
  };

  const actions =
    allowed && draft === null ? (
      <button type="button" className="btn secondary composer-pn-small" onClick={() => setDraft(commentAnchor(editor))}>
        Comment
      </button>
    ) : null;
  return (
    <PanelSection title="Comments" count={open.length} actions={actions}>
      {draft !== null ? (
        <NewCommentCard
          draft={draft}
          onCancel={() => setDraft(null)}
          onAdd={async (body) => {
            let createdId = "";
            const ok = await performUndoable({
              label: "Added a comment",
              run: async () => {
                createdId = (await addComment(matterId, documentId, { body, blockId: draft.blockId, quote: draft.quote })).id;
              },
              undo: () => deleteComment(matterId, documentId, createdId),
              refresh,
            });
            if (ok) added(createdId);
          }}
        />
      ) : null}
      <div className="composer-pn-choice" role="group" aria-label="Which comments">
        {(["open", "resolved"] as const).map((choice) => (
          <button type="button" key={choice} className={"btn secondary composer-pn-small" + (which === choice ? " on" : "")} aria-pressed={which === choice} onClick={() => setWhich(choice)}>
            {choice === "open" ? "Open" : "Resolved"}
          </button>
        ))}
      </div>
      {threads !== undefined && shown.length === 0 ? <PanelEmpty>{which === "open" ? "No open comments" : "None resolved"}</PanelEmpty> : null}
      {shown.map((thread) => (
        <CommentThread
          key={thread.id}
          thread={thread}
          focused={thread.id === focused}
          allowed={allowed}
          onFocus={() => setFocused(thread.id)}
          onReveal={() => revealBlock(editor, thread.blockId)}
          onReply={async (body) => {
            let replyId = "";
            return performUndoable({
              label: "Replied to a comment",
              run: async () => {
                replyId = (await addComment(matterId, documentId, { body, parentId: thread.id })).id;
              },
              undo: () => deleteComment(matterId, documentId, replyId),
              refresh,
            });
          }}
          onResolve={(resolved) =>
            void performUndoable({
              label: resolved ? "Resolved a comment" : "Reopened a comment",
              run: () => setCommentResolved(matterId, documentId, thread.id, resolved),
              undo: () => setCommentResolved(matterId, documentId, thread.id, !resolved),
              refresh,
            })
          }
        />
      ))}
    </PanelSection>
  );
}

function NewCommentCard({ draft, onAdd, onCancel }: { draft: NewComment; onAdd: (body: string) => Promise<void>; onCancel: () => void }) {
  const [body, setBody] = useState("");
  const [busy, setBusy] = useState(false);
  const ready = body.trim() !== "" && !busy;
  const add = async () => {
    if (!ready) return;
    setBusy(true);
    try {
      await onAdd(body.trim());
    } finally {
      setBusy(false);
    }
  };
  return (
    <div className="composer-pn-card composer-pn-compose">
      <div className="composer-pn-quote">{draft.quote ? `“${clipped(draft.quote, 90)}”` : "Paragraph at the cursor"}</div>
      <MessageBox label="Comment" rows={3} autoFocus value={body} onChange={setBody} onSend={() => void add()} onEscape={onCancel} />
      <div className="composer-pn-buttons">
        <button type="button" className="btn composer-pn-small" disabled={!ready} onClick={() => void add()}>
          Add Comment
        </button>
        <button type="button" className="btn secondary composer-pn-small" onClick={onCancel}>
          Cancel
        </button>
      </div>
    </div>
  );
}

export interface CommentThreadProps {
  thread: CommentThreadRecord;
  focused: boolean;
  allowed: boolean;
  onFocus: () => void;
  onReveal: () => void;
  /** Sends a reply; true when it was saved. */
  onReply: (body: string) => Promise<boolean>;
  onResolve: (resolved: boolean) => void;
}

function Message({ author, at, body }: { author: string; at: string; body: string }) {
  return (
    <div className="composer-pn-message">
      <div className="composer-pn-meta">
        <strong>{author}</strong>
        <span>{shortDateTime(at)}</span>
      </div>
      <div className="composer-pn-message-body">{body}</div>
    </div>
  );
}

export function CommentThread({ thread, focused, allowed, onFocus, onReveal, onReply, onResolve }: CommentThreadProps) {
  const [reply, setReply] = useState("");
  const resolved = thread.resolvedAt !== null;
  const send = async () => {
    const body = reply.trim();
    if (body === "") return;
    if (await onReply(body)) setReply("");
  };
  const anchor = thread.quote ? `“${clipped(thread.quote, 120)}”` : thread.blockId ? "Paragraph" : null;
  return (
    <div className={"composer-pn-card composer-pn-thread" + (focused ? " focused" : "")} data-thread={thread.id} onClick={onFocus}>
      {anchor ? (
        <button type="button" className="composer-pn-link composer-pn-quote" onClick={onReveal}>
          {anchor}
        </button>
      ) : null}
      <Message author={thread.author.name} at={thread.createdAt} body={thread.body} />
      {thread.replies.map((answer) => (
        <div className="composer-pn-reply" key={answer.id}>
          <Message author={answer.author.name} at={answer.createdAt} body={answer.body} />
        </div>
      ))}
      {resolved ? <div className="composer-pn-meta">{`Resolved by ${thread.resolvedBy || "someone"} · ${shortDateTime(thread.resolvedAt)}`}</div> : null}
      {allowed && !resolved ? (
        <MessageBox label="Reply" rows={1} value={reply} onChange={setReply} onSend={() => void send()} />
      ) : null}
      {allowed ? (
        <div className="composer-pn-buttons">
          {!resolved && reply.trim() !== "" ? (
            <button type="button" className="btn composer-pn-small" onClick={() => void send()}>
              Reply
            </button>
          ) : null}
          <button type="button" className="btn secondary composer-pn-small" onClick={() => onResolve(!resolved)}>
            {resolved ? "Reopen" : "Resolve"}
          </button>
        </div>
      ) : null}
    </div>
  );
}
