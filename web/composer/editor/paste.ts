// Long pastes. The toolkit takes a paste in one transaction: a megabyte of
// text into a long paper held the window for many seconds with nothing on
// screen. A paste above `pastePartSize` goes in in parts instead, one part a
// frame, each sized to keep the frame short, so the paper keeps answering
// and the window can show how far it has got; one above `pasteLimit`
// characters is refused with a message before anything is read into the
// paper. The history keeps the parts as one step with the paste's first
// transaction (each is marked as appended to it, as the state marks a
// plugin's appended transactions), so one undo takes the whole paste back.
import { Extension } from "@tiptap/core";
import { Fragment, Slice, type Node as ProseMirrorNode, type Schema } from "@tiptap/pm/model";
import { Plugin, PluginKey, TextSelection, type EditorState, type Transaction } from "@tiptap/pm/state";
import type { EditorView } from "@tiptap/pm/view";
import { blockIdTypes, newBlockId } from "../document";
import { preventAutolink } from "./tracking";

/** A paste of more characters than this is refused. */
export const pasteLimit = 4_000_000;
/** A paste of more positions than this goes in in parts. */
export const pastePartSize = 100_000;
// The first part is small, so that the paste shows at once and the window
// says how far it has got; every later one is large. Each change of a long
// paper costs the window a share that does not shrink with the part (above
// all laying the paper out again around it), so a megabyte in parts of a
// few hundred blocks took several times as long in all as the whole paste
// in a bare editor; in parts of this size it takes a few frames of about
// half a second each, answering keys and showing its progress between them.
const firstPartSize = 20_000;
const partSize = 300_000;

export function refusedPasteMessage(characters: number): string {
  return `This paste holds ${characters.toLocaleString("en-US")} characters; the paper takes at most ${pasteLimit.toLocaleString("en-US")} at a time. Paste it in smaller parts.`;
}

export interface LargePasteOptions {
  /** How far a paste in parts has got, from 0 to 1; null once it is in. */
  progress: (share: number | null) => void;
  /** A paste was refused, with the reason to show. */
  refused: (message: string) => void;
}

/** Plain text as the toolkit takes it: one paragraph per line, blank lines dropped. */
export function textAsSlice(schema: Schema, text: string): Slice {
  const paragraphs = text
    .split(/(?:\r\n?|\n)+/)
    .map((line) => schema.nodes.paragraph.create(null, line === "" ? null : schema.text(line)));
  return new Slice(Fragment.from(paragraphs), 1, 1);
}

interface PendingPaste {
  /** Where the next part goes: the boundary before the paste's last block. */
  at: number;
  /** The paste's first transaction, which the parts join in the history. */
  first: Transaction;
  blocks: readonly ProseMirrorNode[];
  next: number;
}

const largePasteKey = new PluginKey<PendingPaste | null>("largePaste");

/** Whether a paste is going into the paper in parts: what follows the paper may wait for its end. */
export function pasteInProgress(state: EditorState): boolean {
  return (largePasteKey.getState(state) ?? null) !== null;
}

const blockTypes: ReadonlySet<string> = new Set(blockIdTypes);

/**
 * The blocks of one part, each that lacks a block id given a fresh one, so
 * that the id repair after the part has nothing to set (a step per block,
 * each copying the whole paper). Ids the blocks bring are left to it.
 */
function partBlocks(blocks: readonly ProseMirrorNode[], from: number, to: number): Fragment {
  const part: ProseMirrorNode[] = [];
  for (let index = from; index < to; index++) {
    const block = blocks[index];
    const id = block.attrs.blockId as unknown;
    const lacksId = blockTypes.has(block.type.name) && (typeof id !== "string" || id === "");
    part.push(lacksId ? block.type.create({ ...block.attrs, blockId: newBlockId() }, block.content, block.marks) : block);
  }
  return Fragment.from(part);
}

/** The index after the blocks of one part from `from`: about `size` positions, at least one block. */
function partEnd(blocks: readonly ProseMirrorNode[], from: number, last: number, size: number): number {
  let end = from;
  for (let taken = 0; end < last && (end === from || taken + blocks[end].nodeSize <= size); end++) taken += blocks[end].nodeSize;
  return end;
}

/**
 * Puts the first and the last block of `slice` in place of the selection, as
 * the whole paste would join them to the text around it, and leaves the
 * blocks between for the parts. Null when the slice's shape does not allow
 * it (one block, or ends open deeper than a paragraph): it goes in whole.
 */
function startPaste(state: EditorState, slice: Slice): { tr: Transaction; pending: PendingPaste } | null {
  const blocks: ProseMirrorNode[] = [];
  slice.content.forEach((block) => blocks.push(block));
  if (blocks.length < 3 || slice.openStart > 1 || slice.openEnd > 1) return null;
  if (!blocks.every((block) => block.isBlock)) return null;
  const ends = new Slice(Fragment.from([blocks[0], blocks[blocks.length - 1]]), slice.openStart, slice.openEnd);
  const { from, to } = state.selection;
  const tr = state.tr.replace(from, to, ends);
  const $end = tr.doc.resolve(tr.mapping.map(to, 1));
  if ($end.depth < 1) return null;
  const at = $end.before($end.depth);
  const $at = tr.doc.resolve(at);
  if (!$at.parent.canReplace($at.index(), $at.index(), Fragment.from(blocks.slice(1, -1)))) return null;
  tr.setSelection(TextSelection.create(tr.doc, tr.mapping.map(to, 1))).scrollIntoView();
  return { tr, pending: { at, first: tr, blocks, next: 1 } };
}

export const largePaste = Extension.create<LargePasteOptions>({
  name: "largePaste",

  addOptions() {
    return { progress: () => {}, refused: () => {} };
  },

  addProseMirrorPlugins() {
    const options = this.options;
    let scheduled = false;

    const total = (pending: PendingPaste) => pending.blocks.length - 2;
    const finish = (view: EditorView) => {
      if (largePasteKey.getState(view.state)) view.dispatch(view.state.tr.setMeta(largePasteKey, null));
      options.progress(null);
    };

    const runPart = (view: EditorView) => {
      scheduled = false;
      if (view.isDestroyed) return;
      const pending = largePasteKey.getState(view.state);
      if (!pending) return;
      const last = pending.blocks.length - 1;
      const end = partEnd(pending.blocks, pending.next, last, pending.next === 1 ? firstPartSize : partSize);
      const part = partBlocks(pending.blocks, pending.next, end);
      // Addresses are turned into links as they are typed, not as they are pasted.
      const tr = view.state.tr.insert(pending.at, part).setMeta("appendedTransaction", pending.first).setMeta(preventAutolink, true);
      const next: PendingPaste = { ...pending, at: pending.at + part.size, next: end };
      view.dispatch(tr.setMeta(largePasteKey, next));
      if (end >= pending.blocks.length - 1) finish(view);
      else {
        options.progress((end - 1) / total(pending));
        schedule(view);
      }
    };

    const schedule = (view: EditorView) => {
      if (scheduled) return;
      scheduled = true;
      // After the frame that shows the last part.
      requestAnimationFrame(() => setTimeout(() => runPart(view), 0));
    };

    const begin = (view: EditorView, slice: Slice): boolean => {
      if (largePasteKey.getState(view.state)) return true; // one paste at a time
      const started = startPaste(view.state, slice);
      if (!started) return false;
      view.dispatch(started.tr.setMeta(largePasteKey, started.pending).setMeta("uiEvent", "paste"));
      options.progress(0);
      schedule(view);
      return true;
    };

    return [
      new Plugin<PendingPaste | null>({
        key: largePasteKey,
        state: {
          init: () => null,
          apply: (tr, pending) => {
            const meta = tr.getMeta(largePasteKey) as PendingPaste | null | undefined;
            if (meta !== undefined) return meta;
            if (!pending || !tr.docChanged) return pending;
            // Other changes meanwhile (the tracking and id repairs of each
            // part, or a key) move the place where the next part goes.
            return { ...pending, at: tr.mapping.map(pending.at, -1) };
          },
        },
        props: {
          handleDOMEvents: {
            paste: (view, event) => {
              const data = event.clipboardData;
              if (!data || !view.editable) return false;
              const text = data.getData("text/plain");
              const html = text === "" ? data.getData("text/html") : "";
              const characters = text !== "" ? text.length : html.length;
              if (characters > pasteLimit) {
                event.preventDefault();
                options.refused(refusedPasteMessage(characters));
                return true;
              }
              // Long plain text is cut into paragraphs here, without the
              // page's HTML reader; formatted text is read by the toolkit and
              // comes back through `handlePaste`.
              if (data.getData("text/html") !== "" || text.length <= pastePartSize) return false;
              event.preventDefault();
              if (!begin(view, textAsSlice(view.state.schema, text))) {
                view.dispatch(view.state.tr.replaceSelection(textAsSlice(view.state.schema, text)).scrollIntoView().setMeta("uiEvent", "paste"));
              }
              return true;
            },
          },
          handlePaste: (view, _event, slice) => (slice.content.size > pastePartSize ? begin(view, slice) : false),
        },
      }),
    ];
  },
});
