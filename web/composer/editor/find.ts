// Find and replace, and the highlighting of drafting prompts. Both decorate
// text nodes one at a time: a match never spans two nodes, so a word whose
// letters carry different marks is not found.
import { Extension } from "@tiptap/core";
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { Plugin, PluginKey, TextSelection, type EditorState, type Transaction } from "@tiptap/pm/state";
import { Decoration, DecorationSet } from "@tiptap/pm/view";
import { placeholderPattern } from "../document";

export interface Match {
  from: number;
  to: number;
}

export interface FindState {
  term: string;
  matches: Match[];
  current: number;
  decorations: DecorationSet;
}

declare module "@tiptap/core" {
  interface Commands<ReturnType> {
    findReplace: {
      setSearch: (term: string) => ReturnType;
      findNext: (backwards?: boolean) => ReturnType;
      replaceCurrent: (replacement: string) => ReturnType;
      replaceAll: (replacement: string) => ReturnType;
    };
  }
}

/** Every match of `term` in document order, compared without case inside each text node. */
export function findMatches(doc: ProseMirrorNode, term: string): Match[] {
  if (term === "") return [];
  const needle = term.toLowerCase();
  const matches: Match[] = [];
  doc.descendants((node, pos) => {
    if (!node.isText) return true;
    const haystack = (node.text ?? "").toLowerCase();
    for (let index = haystack.indexOf(needle); index !== -1; index = haystack.indexOf(needle, index + needle.length)) {
      matches.push({ from: pos + index, to: pos + index + needle.length });
    }
    return false;
  });
  return matches;
}

export const findReplaceKey = new PluginKey<FindState>("findReplace");

interface FindMeta {
  term?: string;
  current?: number;
}

function findDecorations(doc: ProseMirrorNode, matches: readonly Match[], current: number): DecorationSet {
  if (matches.length === 0) return DecorationSet.empty;
  return DecorationSet.create(
    doc,
    matches.map((match, index) =>
      Decoration.inline(match.from, match.to, { class: index === current ? "composer-match composer-match-current" : "composer-match" }),
    ),
  );
}

export function findState(state: EditorState): FindState {
  return findReplaceKey.getState(state) ?? { term: "", matches: [], current: -1, decorations: DecorationSet.empty };
}

export const findReplace = Extension.create({
  name: "findReplace",

  addCommands() {
    const withMeta = (tr: Transaction, meta: FindMeta) => tr.setMeta(findReplaceKey, meta);
    return {
      setSearch:
        (term) =>
        ({ tr, dispatch }) => {
          if (dispatch) withMeta(tr, { term, current: -1 });
          return true;
        },
      findNext:
        (backwards = false) =>
        ({ state, tr, dispatch }) => {
          const { matches, current } = findState(state);
          if (matches.length === 0) return false;
          const next = backwards ? (current <= 0 ? matches.length - 1 : current - 1) : (current + 1) % matches.length;
          if (dispatch) {
            const match = matches[next];
            withMeta(tr, { current: next }).setSelection(TextSelection.create(tr.doc, match.from, match.to)).scrollIntoView();
          }
          return true;
        },
      replaceCurrent:
        (replacement) =>
        ({ state, tr, dispatch }) => {
          const { matches, current } = findState(state);
          const match = matches[current];
          if (current < 0 || !match) return false;
          if (dispatch) {
            if (replacement === "") tr.delete(match.from, match.to);
            else tr.insertText(replacement, match.from, match.to);
            withMeta(tr, { current: current - 1 });
          }
          return true;
        },
      replaceAll:
        (replacement) =>
        ({ state, tr, dispatch }) => {
          const { matches } = findState(state);
          if (matches.length === 0) return false;
          if (dispatch) {
            for (const match of [...matches].reverse()) {
              if (replacement === "") tr.delete(match.from, match.to);
              else tr.insertText(replacement, match.from, match.to);
            }
            withMeta(tr, { current: -1 });
          }
          return true;
        },
    };
  },

  addProseMirrorPlugins() {
    return [
      new Plugin<FindState>({
        key: findReplaceKey,
        state: {
          init: () => ({ term: "", matches: [], current: -1, decorations: DecorationSet.empty }),
          apply: (tr, old) => {
            const meta = tr.getMeta(findReplaceKey) as FindMeta | undefined;
            if (!meta && !tr.docChanged) return old;
            const term = meta?.term ?? old.term;
            if (term === "" && old.term === "") return old;
            const matches = findMatches(tr.doc, term);
            const current = Math.max(-1, Math.min(meta?.current ?? old.current, matches.length - 1));
            return { term, matches, current, decorations: findDecorations(tr.doc, matches, current) };
          },
        },
        props: {
          decorations: (state) => findReplaceKey.getState(state)?.decorations,
        },
      }),
    ];
  },
});

function promptsIn(node: ProseMirrorNode, pos: number, into: Decoration[]): void {
  for (const match of (node.text ?? "").matchAll(placeholderPattern)) {
    const from = pos + (match.index ?? 0);
    into.push(Decoration.inline(from, from + match[0].length, { class: "composer-prompt" }));
  }
}

function promptDecorations(doc: ProseMirrorNode): DecorationSet {
  const decorations: Decoration[] = [];
  doc.descendants((node, pos) => {
    if (node.isText) promptsIn(node, pos, decorations);
    return true;
  });
  return DecorationSet.create(doc, decorations);
}

/**
 * The prompt highlights after a change: the old ones mapped, and the text
 * blocks the change touched read again (a prompt never leaves its text node,
 * so no other block can gain or lose one).
 */
function updatedPrompts(tr: Transaction, old: DecorationSet): DecorationSet {
  let set = old.map(tr.mapping, tr.doc);
  const doc = tr.doc;
  tr.mapping.maps.forEach((map, index) => {
    const later = tr.mapping.slice(index + 1);
    map.forEach((_oldStart, _oldEnd, newStart, newEnd) => {
      const from = Math.max(0, later.map(newStart, -1) - 1);
      const to = Math.min(doc.content.size, later.map(newEnd, 1) + 1);
      doc.nodesBetween(from, to, (node, pos) => {
        if (!node.isTextblock) return true;
        set = set.remove(set.find(pos, pos + node.nodeSize));
        const found: Decoration[] = [];
        node.forEach((child, offset) => {
          if (child.isText) promptsIn(child, pos + 1 + offset, found);
        });
        set = set.add(doc, found);
        return false;
      });
    });
  });
  return set;
}

export const promptHighlightKey = new PluginKey<DecorationSet>("promptHighlight");

/** Marks the bracketed prompts that templates leave, such as "[date]". */
export const promptHighlight = Extension.create({
  name: "promptHighlight",

  addProseMirrorPlugins() {
    return [
      new Plugin<DecorationSet>({
        key: promptHighlightKey,
        state: {
          init: (_config, state) => promptDecorations(state.doc),
          apply: (tr, old) => (tr.docChanged ? updatedPrompts(tr, old) : old),
        },
        props: {
          decorations: (state) => promptHighlightKey.getState(state),
        },
      }),
    ];
  },
});
