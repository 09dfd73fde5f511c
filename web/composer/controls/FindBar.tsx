// The find-and-replace bar under the formatting bar. It drives the editor's
// search (matches are marked in the paper); replacing is offered only while
// the paper takes input. Escape anywhere in the bar closes it and hands the
// focus back to the paper.

import type { Editor } from "@tiptap/core";
import { useEditorState } from "@tiptap/react";
import { ChevronDown, ChevronUp, X } from "lucide-react";
import { useEffect, useRef, useState, type KeyboardEvent } from "react";
import { findState } from "../editor";

export interface FindBarProps {
  editor: Editor;
  editable: boolean;
  onClose: () => void;
}

/** The counter beside the field: nothing while the field is empty. */
export function findCounterText(term: string, current: number, count: number): string {
  if (term === "") return "";
  if (count === 0) return "None";
  return `${current + 1} of ${count}`;
}

export function FindBar({ editor, editable, onClose }: FindBarProps) {
  const [term, setTerm] = useState("");
  const [replacement, setReplacement] = useState("");
  const findRef = useRef<HTMLInputElement>(null);
  const found = useEditorState({
    editor,
    selector: ({ editor: current }) => {
      const state = findState(current.state);
      return { count: state.matches.length, current: state.current };
    },
  });

  useEffect(() => {
    findRef.current?.focus();
    findRef.current?.select();
    return () => {
      if (!editor.isDestroyed) editor.commands.setSearch("");
    };
  }, [editor]);

  const search = (value: string) => {
    setTerm(value);
    editor.commands.setSearch(value);
  };
  const next = (backwards = false) => editor.commands.findNext(backwards);
  const replace = () => {
    if (editor.commands.replaceCurrent(replacement)) next();
  };
  const close = () => {
    onClose();
    if (!editor.isDestroyed) editor.commands.focus();
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key !== "Escape") return;
    event.preventDefault();
    event.stopPropagation();
    close();
  };
  const enter = (action: (event: KeyboardEvent<HTMLInputElement>) => void) => (event: KeyboardEvent<HTMLInputElement>) => {
    if (event.key !== "Enter") return;
    event.preventDefault();
    action(event);
  };

  const none = found.count === 0;
  return (
    <div className="composer-findbar" role="search" aria-label="Find and replace" onKeyDown={onKeyDown}>
      <input
        ref={findRef}
        className="input composer-find-field"
        aria-label="Find"
        placeholder="Find"
        spellCheck={false}
        value={term}
        onChange={(event) => search(event.target.value)}
        onKeyDown={enter((event) => next(event.shiftKey))}
      />
      <span className="composer-find-count" aria-live="polite" data-testid="composer-find-count">
        {findCounterText(term, found.current, found.count)}
      </span>
      <button type="button" className="icon-btn" aria-label="Previous match" title="Previous match" disabled={none} onClick={() => next(true)}>
        <ChevronUp className="i" aria-hidden />
      </button>
      <button type="button" className="icon-btn" aria-label="Next match" title="Next match" disabled={none} onClick={() => next()}>
        <ChevronDown className="i" aria-hidden />
      </button>
      {editable ? (
        <>
          <input
            className="input composer-replace-field"
            aria-label="Replace with"
            placeholder="Replace with"
            value={replacement}
            onChange={(event) => setReplacement(event.target.value)}
            onKeyDown={enter(() => replace())}
          />
          <button type="button" className="btn secondary" disabled={found.current < 0} onClick={replace}>
            Replace
          </button>
          <button type="button" className="btn secondary" disabled={none} onClick={() => editor.commands.replaceAll(replacement)}>
            Replace All
          </button>
        </>
      ) : null}
      <span className="composer-find-spacer" />
      <button type="button" className="icon-btn" aria-label="Close find" title="Close find" onClick={close}>
        <X className="i" aria-hidden />
      </button>
    </div>
  );
}
