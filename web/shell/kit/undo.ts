// The window's own undo history. Every change a view makes on the web
// service goes through `performUndoable` (revertible, joins the history that
// the Edit menu's Undo and Redo walk) or `performOnce` (not revertible).
// Both toast the outcome and answer true or false; callers act only on true,
// so a failed save keeps the user's input. The history lives and dies with
// the window's page; the case and item windows route the menu items
// "edit.undo" and "edit.redo" to `undoLast` and `redoLast`.

import { errorMessage } from "../../bridge";
import { createStore } from "../store";
import { dismissToast, showToast } from "../toasts";
import { createUndoHistory, type UndoableAction } from "./undoHistory";

export { isTextFieldFocused, UNDO_LIMIT, type PerformOptions, type UndoableAction } from "./undoHistory";

/** Performed actions, oldest first; at most 50. */
export const undoStack = createStore<UndoableAction[]>([]);
/** Undone actions, the most recently undone last. */
export const redoStack = createStore<UndoableAction[]>([]);

const history = createUndoHistory({ undoStack, redoStack, showToast, dismissToast, errorMessage });

export const { performUndoable, performOnce, undoLast, redoLast } = history;
