import { Extension, isAndroid, isiOS, isSafari, isTextSelection, resolveFocusPosition } from "@tiptap/core";

/** Whether the element takes typed text: a field or an editable region. */
function takesText(element: Element | null): boolean {
  return element instanceof HTMLElement && (element.matches("input, textarea, select") || element.isContentEditable);
}

/**
 * The toolkit's focus command, except that its second focus a frame later
 * gives way to a field the user moved to meanwhile. In WebKit the paper is
 * focused at once and again on the next frame; without this, the first keys
 * typed into a side panel's search field right after a tool or a citation
 * was used went into the paper.
 */
export const focusKeeper = Extension.create({
  name: "focusKeeper",

  addCommands() {
    return {
      focus:
        (position = null, options = {}) =>
        ({ editor, view, tr, dispatch }) => {
          const scrollIntoView = options?.scrollIntoView ?? true;
          const delayedFocus = () => {
            const before = document.activeElement;
            if (isiOS() || isAndroid()) view.dom.focus();
            if (isSafari() && !isiOS() && !isAndroid()) view.dom.focus({ preventScroll: true });
            requestAnimationFrame(() => {
              if (editor.isDestroyed) return;
              const now = document.activeElement;
              if (now !== before && now !== null && !view.dom.contains(now) && takesText(now)) return;
              view.focus();
              if (scrollIntoView) editor.commands.scrollIntoView();
            });
          };
          try {
            if ((view.hasFocus() && position === null) || position === false) return true;
          } catch {
            return false;
          }
          if (dispatch && position === null && !isTextSelection(editor.state.selection)) {
            delayedFocus();
            return true;
          }
          const selection = resolveFocusPosition(tr.doc, position) || editor.state.selection;
          const sameSelection = editor.state.selection.eq(selection);
          if (dispatch) {
            if (!sameSelection) tr.setSelection(selection);
            if (sameSelection && tr.storedMarks) tr.setStoredMarks(tr.storedMarks);
            delayedFocus();
          }
          return true;
        },
    };
  },
});
