// The grid's selection model: what a press or a key does to the owner's
// selection list. The grid keeps an anchor (where a range starts) and a
// cursor (where the keys move from); the selection itself belongs to the
// owner, so the cursor is trusted only while the selection is still the one
// the grid last reported.

export interface GridCursorState {
  anchor: string | null;
  cursor: string | null;
  /** The selection the grid reported last; another list means the owner set it. */
  reported: readonly string[] | null;
}

export const initialCursorState: GridCursorState = { anchor: null, cursor: null, reported: null };

export interface PressModifiers {
  button: number;
  shift: boolean;
  /** Ctrl, or Command on a Mac. */
  toggle: boolean;
}

export interface KeyModifiers {
  shift: boolean;
  /** Ctrl, or Command on a Mac. */
  command: boolean;
}

export interface GridHandlers {
  open: boolean;
  openWindow: boolean;
  quickLook: boolean;
}

export type Selected = { selection: string[]; state: GridCursorState };

export type KeyOutcome =
  ({ kind: "select" } & Selected) | { kind: "open"; id: string; newWindow: boolean } | { kind: "quickLook"; id: string };

function sameList(a: readonly string[] | null, b: readonly string[]): boolean {
  if (a === b) return true;
  if (!a || a.length !== b.length) return false;
  return a.every((id, index) => id === b[index]);
}

export function effectiveCursor(state: GridCursorState, selection: readonly string[]): string | null {
  if (state.cursor !== null && sameList(state.reported, selection)) return state.cursor;
  return selection.length > 0 ? selection[selection.length - 1] : null;
}

/** Every shown id from `from` to `to`, in the shown order. */
export function rangeBetween(ids: readonly string[], from: string, to: string): string[] {
  const start = ids.indexOf(from);
  const end = ids.indexOf(to);
  if (start < 0 || end < 0) return end >= 0 ? [to] : [];
  return ids.slice(Math.min(start, end), Math.max(start, end) + 1);
}

function selected(selection: string[], anchor: string | null, cursor: string | null): Selected {
  return { selection, state: { anchor, cursor, reported: selection } };
}

/** What a mouse press on the row `id` does; null when nothing changes. */
export function pressRow(
  ids: readonly string[],
  selection: readonly string[],
  state: GridCursorState,
  id: string,
  modifiers: PressModifiers,
): Selected | null {
  if (modifiers.button === 2) {
    return selection.includes(id) ? null : selected([id], id, id);
  }
  if (modifiers.shift && state.anchor !== null) {
    if (!ids.includes(state.anchor)) return selected([id], id, id);
    return selected(rangeBetween(ids, state.anchor, id), state.anchor, id);
  }
  if (modifiers.toggle) {
    if (selection.includes(id)) {
      return selected(
        selection.filter((other) => other !== id),
        id,
        null,
      );
    }
    return selected([...selection, id], id, id);
  }
  return selected([id], id, id);
}

/** What a key does in a focused grid; null when the key is not the grid's. */
export function pressKey(
  ids: readonly string[],
  selection: readonly string[],
  state: GridCursorState,
  key: string,
  modifiers: KeyModifiers,
  handlers: GridHandlers,
): KeyOutcome | null {
  if (ids.length === 0) return null;
  const cursor = effectiveCursor(state, selection);
  const cursorIndex = cursor === null ? -1 : ids.indexOf(cursor);

  const moveTo = (target: string): KeyOutcome => {
    if (modifiers.shift && state.anchor !== null && ids.includes(state.anchor)) {
      return { kind: "select", ...selected(rangeBetween(ids, state.anchor, target), state.anchor, target) };
    }
    return { kind: "select", ...selected([target], target, target) };
  };

  switch (key) {
    case "ArrowDown":
      return moveTo(ids[cursorIndex < 0 ? 0 : Math.min(cursorIndex + 1, ids.length - 1)]);
    case "ArrowUp":
      return moveTo(ids[cursorIndex < 0 ? 0 : Math.max(cursorIndex - 1, 0)]);
    case "Home":
      return moveTo(ids[0]);
    case "End":
      return moveTo(ids[ids.length - 1]);
    case "Escape":
      return { kind: "select", selection: [], state: { ...state, reported: [] } };
    case "Enter":
      if (cursorIndex < 0) return null;
      if (modifiers.command && handlers.openWindow) return { kind: "open", id: ids[cursorIndex], newWindow: true };
      if (handlers.open) return { kind: "open", id: ids[cursorIndex], newWindow: false };
      return null;
    case " ":
      if (cursorIndex < 0 || !handlers.quickLook) return null;
      return { kind: "quickLook", id: ids[cursorIndex] };
    default:
      if (modifiers.command && (key === "a" || key === "A")) {
        const all = [...ids];
        return { kind: "select", selection: all, state: { ...state, reported: all } };
      }
      return null;
  }
}
