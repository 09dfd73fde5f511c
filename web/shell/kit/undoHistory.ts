// The undo history of one window, written against what it needs (two stores
// and the toasts) so that tests can run it on fresh stores and a recording
// toast. undo.ts binds the window's own instance.

export interface UndoableAction {
  /** Past tense, capital first letter: "Saved signature details". */
  label: string;
  /** Performs the change; called again for Redo. */
  run: () => Promise<unknown>;
  /** Reverts the most recent run. */
  undo: () => Promise<unknown>;
  /** Called after every successful run, undo and redo; as a rule it invalidates queries. */
  refresh?: () => unknown;
}

interface ValueStore<T> {
  get(): T;
  set(next: T): void;
}

export interface ToastOptions {
  tone?: "info" | "error";
  action?: { label: string; run: () => void };
}

export interface UndoHistoryDeps {
  undoStack: ValueStore<UndoableAction[]>;
  redoStack: ValueStore<UndoableAction[]>;
  /** Shows a toast and answers its id. */
  showToast: (text: string, options?: ToastOptions) => number;
  dismissToast: (id: number) => void;
  errorMessage: (failure: unknown, fallback?: string) => string;
}

export interface PerformOptions {
  /**
   * Shown elsewhere: answers true for a failure the caller shows itself (a
   * refusal of one field, under that field), which then raises no toast.
   */
  shownElsewhere?: (failure: unknown) => boolean;
}

export const UNDO_LIMIT = 50;
const SAVE_FAILED = "That didn’t save.";
const UNDO_FAILED = "Couldn’t undo that.";

export function isTextFieldFocused(): boolean {
  const focused = document.activeElement;
  if (!focused) return false;
  return (
    focused instanceof HTMLInputElement || focused instanceof HTMLTextAreaElement || (focused as HTMLElement).isContentEditable === true
  );
}

function lowerFirst(label: string): string {
  return label.charAt(0).toLowerCase() + label.slice(1);
}

function browserEdit(command: "undo" | "redo") {
  if (typeof document.execCommand === "function") document.execCommand(command);
}

/**
 * Runs a refresh or follow-up after the change has already succeeded. It only
 * invalidates cached queries, so a failure there must not turn a saved change
 * into a reported failure; the next fetch corrects what is shown.
 */
function afterSuccess(follow: (() => unknown) | undefined) {
  if (!follow) return;
  try {
    const result = follow();
    if (result instanceof Promise) result.catch(() => undefined);
  } catch {
    // See above: the change is saved either way.
  }
}

export function createUndoHistory({ undoStack, redoStack, showToast, dismissToast, errorMessage }: UndoHistoryDeps) {
  // An Undo or Redo waiting for the server. Another one asked for meanwhile is
  // ignored, so no action is ever reverted (or redone) twice.
  let walking = false;
  // The failure toast still up for each action label. A later success of the
  // same action takes it down, so "Couldn’t tell whether…" never stands
  // beside the outcome that settled it.
  const failureToasts = new Map<string, number>();
  const settled = (label: string) => {
    const id = failureToasts.get(label);
    if (id === undefined) return;
    failureToasts.delete(label);
    dismissToast(id);
  };

  const pushUndo = (action: UndoableAction) => {
    undoStack.set([...undoStack.get(), action].slice(-UNDO_LIMIT));
  };

  async function undoLast(): Promise<void> {
    if (isTextFieldFocused()) {
      browserEdit("undo");
      return;
    }
    const stack = undoStack.get();
    const action = stack[stack.length - 1];
    if (!action || walking) return;
    walking = true;
    try {
      await action.undo();
    } catch (failure) {
      showToast(errorMessage(failure, UNDO_FAILED), { tone: "error" });
      return;
    } finally {
      walking = false;
    }
    undoStack.set(undoStack.get().filter((entry) => entry !== action));
    redoStack.set([...redoStack.get(), action]);
    afterSuccess(action.refresh);
    showToast(`Undid ${lowerFirst(action.label)}`);
  }

  async function redoLast(): Promise<void> {
    if (isTextFieldFocused()) {
      browserEdit("redo");
      return;
    }
    const stack = redoStack.get();
    const action = stack[stack.length - 1];
    if (!action || walking) return;
    walking = true;
    try {
      await action.run();
    } catch (failure) {
      showToast(errorMessage(failure, SAVE_FAILED), { tone: "error" });
      return;
    } finally {
      walking = false;
    }
    redoStack.set(redoStack.get().filter((entry) => entry !== action));
    pushUndo(action);
    afterSuccess(action.refresh);
    showToast(`Redid ${lowerFirst(action.label)}`);
  }

  const reportFailure = (label: string, failure: unknown, options: PerformOptions | undefined) => {
    if (options?.shownElsewhere?.(failure)) return;
    settled(label);
    failureToasts.set(label, showToast(errorMessage(failure, SAVE_FAILED), { tone: "error" }));
  };

  async function performUndoable(action: UndoableAction, options?: PerformOptions): Promise<boolean> {
    try {
      await action.run();
    } catch (failure) {
      reportFailure(action.label, failure, options);
      return false;
    }
    afterSuccess(action.refresh);
    pushUndo(action);
    redoStack.set([]);
    settled(action.label);
    showToast(action.label, { action: { label: "Undo", run: () => void undoLast() } });
    return true;
  }

  async function performOnce(label: string, change: () => Promise<unknown>, after?: () => unknown, options?: PerformOptions): Promise<boolean> {
    try {
      await change();
    } catch (failure) {
      reportFailure(label, failure, options);
      return false;
    }
    afterSuccess(after);
    settled(label);
    showToast(label);
    return true;
  }

  return { performUndoable, performOnce, undoLast, redoLast };
}
