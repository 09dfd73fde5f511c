// Anchors of open comment threads in the text: the quoted words highlighted
// where they first occur in their block, or a pin at the block's start when
// there is no quote or it was edited away. A press on either opens the thread.
import { Extension } from "@tiptap/core";
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { Plugin, PluginKey } from "@tiptap/pm/state";
import { Decoration, DecorationSet } from "@tiptap/pm/view";

export interface CommentMarker {
  id: string;
  blockId: string | null;
  quote: string | null;
  focused: boolean;
}

interface CommentMarksState {
  markers: readonly CommentMarker[];
  decorations: DecorationSet;
}

declare module "@tiptap/core" {
  interface Commands<ReturnType> {
    commentMarks: { setCommentMarkers: (markers: readonly CommentMarker[]) => ReturnType };
  }
}

export const commentMarksKey = new PluginKey<CommentMarksState>("commentMarks");

function pin(id: string): HTMLElement {
  const element = document.createElement("span");
  element.className = "composer-comment-pin";
  element.dataset.comment = id;
  element.title = "Comment on this paragraph";
  return element;
}

/** Where in a block each character of its text nodes lies. */
function blockText(block: ProseMirrorNode, offset: number): { text: string; positions: number[] } {
  let text = "";
  const positions: number[] = [];
  block.descendants((node, pos) => {
    if (!node.isText) return true;
    const value = node.text ?? "";
    for (let index = 0; index < value.length; index += 1) positions.push(offset + 1 + pos + index);
    text += value;
    return false;
  });
  return { text, positions };
}

export function commentDecorations(doc: ProseMirrorNode, markers: readonly CommentMarker[]): DecorationSet {
  if (markers.length === 0) return DecorationSet.empty;
  const byBlock = new Map<string, CommentMarker[]>();
  for (const marker of markers) {
    if (marker.blockId === null) continue;
    byBlock.set(marker.blockId, [...(byBlock.get(marker.blockId) ?? []), marker]);
  }
  const decorations: Decoration[] = [];
  doc.forEach((block, offset) => {
    const blockId = block.attrs.blockId;
    const anchored = typeof blockId === "string" ? byBlock.get(blockId) : undefined;
    if (!anchored) return;
    const { text, positions } = blockText(block, offset);
    for (const marker of anchored) {
      const at = marker.quote ? text.indexOf(marker.quote) : -1;
      if (marker.quote && at !== -1) {
        const from = positions[at];
        const to = positions[at + marker.quote.length - 1] + 1;
        decorations.push(
          Decoration.inline(from, to, { class: marker.focused ? "composer-comment-hl is-focused" : "composer-comment-hl", "data-comment": marker.id }),
        );
      } else {
        const start = block.isLeaf ? offset : offset + 1;
        decorations.push(Decoration.widget(start, () => pin(marker.id), { side: -1, key: `pin-${marker.id}`, ignoreSelection: true }));
      }
    }
  });
  return DecorationSet.create(doc, decorations);
}

export interface CommentMarksOptions {
  onOpen: (commentId: string) => void;
}

export const commentMarks = Extension.create<CommentMarksOptions>({
  name: "commentMarks",

  addOptions() {
    return { onOpen: () => {} };
  },

  addCommands() {
    return {
      setCommentMarkers:
        (markers) =>
        ({ tr, dispatch }) => {
          if (dispatch) tr.setMeta(commentMarksKey, markers).setMeta("addToHistory", false);
          return true;
        },
    };
  },

  addProseMirrorPlugins() {
    const { onOpen } = this.options;
    return [
      new Plugin<CommentMarksState>({
        key: commentMarksKey,
        state: {
          init: () => ({ markers: [], decorations: DecorationSet.empty }),
          apply: (tr, old) => {
            const markers = tr.getMeta(commentMarksKey) as readonly CommentMarker[] | undefined;
            if (markers === undefined && (!tr.docChanged || old.markers.length === 0)) return old;
            const next = markers ?? old.markers;
            return { markers: next, decorations: commentDecorations(tr.doc, next) };
          },
        },
        props: {
          decorations: (state) => commentMarksKey.getState(state)?.decorations,
          handleDOMEvents: {
            mousedown: (_view, event) => {
              const anchor = event.target instanceof Element ? event.target.closest("[data-comment]") : null;
              const id = anchor?.getAttribute("data-comment");
              if (id) onOpen(id);
              return false;
            },
          },
        },
      }),
    ];
  },
});
