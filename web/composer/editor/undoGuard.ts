// One undo per request. A press of Ctrl+Z can reach the document three ways:
// the key itself (where the page sees it), the browser's history input event
// (the kit's `undoLast` runs the native undo of an editable element), and the
// Edit menu's command (GTK takes the accelerator and sends "edit.undo"). Each
// road runs the editor's own undo, and together they act at most once per
// 150 ms, so one press never undoes two steps.
import { useEffect, useRef } from "react";
import type { Editor } from "@tiptap/core";
import { useMenuCommand } from "../../bridge";

export const undoRedoGuardWindow = 150;

export interface UndoRedoGuard {
  /** The Edit menu's command with this id, if it is undo or redo. */
  menu: (id: string) => void;
  dispose: () => void;
}

export function installUndoRedoGuard(editor: Editor, root: HTMLElement, now: () => number = () => performance.now()): UndoRedoGuard {
  let last = -Infinity;
  const allowed = () => {
    const time = now();
    if (time - last < undoRedoGuardWindow) return false;
    last = time;
    return true;
  };
  const focusInEditor = () => !editor.isDestroyed && editor.view.dom.contains(document.activeElement);
  const run = (redo: boolean) => {
    if (editor.isDestroyed || !editor.isEditable) return;
    if (redo) editor.commands.redo();
    else editor.commands.undo();
  };

  const onKey = (event: KeyboardEvent) => {
    if (!(event.ctrlKey || event.metaKey) || event.altKey || event.key.toLowerCase() !== "z" || !focusInEditor()) return;
    event.preventDefault();
    event.stopImmediatePropagation();
    if (allowed()) run(event.shiftKey);
  };
  const onBeforeInput = (event: InputEvent) => {
    if (event.inputType !== "historyUndo" && event.inputType !== "historyRedo") return;
    // Let through, it reaches the editor's history, which runs the one undo.
    if (!allowed()) {
      event.preventDefault();
      event.stopImmediatePropagation();
    }
  };
  const timers = new Set<ReturnType<typeof setTimeout>>();
  const menu = (id: string) => {
    if ((id !== "edit.undo" && id !== "edit.redo") || !focusInEditor()) return;
    const timer = setTimeout(() => {
      timers.delete(timer);
      if (allowed()) run(id === "edit.redo");
    }, 0);
    timers.add(timer);
  };

  window.addEventListener("keydown", onKey, true);
  root.addEventListener("beforeinput", onBeforeInput, true);
  return {
    menu,
    dispose: () => {
      window.removeEventListener("keydown", onKey, true);
      root.removeEventListener("beforeinput", onBeforeInput, true);
      for (const timer of timers) clearTimeout(timer);
    },
  };
}

/** Guards undo and redo of `editor` in the window whose root element is `root`. */
export function useUndoRedoGuard(editor: Editor | null, root: HTMLElement | null): void {
  const guard = useRef<UndoRedoGuard | null>(null);
  useEffect(() => {
    if (!editor || !root) return;
    const installed = installUndoRedoGuard(editor, root);
    guard.current = installed;
    return () => {
      installed.dispose();
      if (guard.current === installed) guard.current = null;
    };
  }, [editor, root, guard]);
  useMenuCommand((id) => guard.current?.menu(id));
}
