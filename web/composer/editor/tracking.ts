// Tracked changes. While a document tracks changes, every edit of the user
// is recorded as marks instead of taking effect: typed text carries an
// `insertion` mark, removed text is put back under a `deletion` mark so it
// stays visible struck through, and accepting or rejecting turns the marks
// into the edit or undoes it. The plugin reads the steps of each dispatch
// group after the fact and appends one transaction of its own.
import { Extension, Mark, mergeAttributes } from "@tiptap/core";
import { Fragment, Slice, type Mark as ProseMirrorMark, type MarkType, type Node as ProseMirrorNode } from "@tiptap/pm/model";
import { Plugin, PluginKey, TextSelection, type Transaction } from "@tiptap/pm/state";
import { Mapping, ReplaceStep } from "@tiptap/pm/transform";
import type { ComposerUser } from "./extensions";

/** A transaction carrying this meta is never tracked. */
export const skipTracking = "trackChanges$skip";

/** The history plugin's meta on its undo and redo transactions. */
const historyMeta = "history$";

export type ChangeKind = "insertion" | "deletion";

export interface TrackedChange {
  kind: ChangeKind;
  authorId: string;
  author: string;
  at: string | null;
  origin: string;
  text: string;
  ranges: { from: number; to: number }[];
  blockId: string | null;
}

declare module "@tiptap/core" {
  interface Commands<ReturnType> {
    trackChanges: {
      acceptChanges: (changes: readonly TrackedChange[]) => ReturnType;
      rejectChanges: (changes: readonly TrackedChange[]) => ReturnType;
    };
  }
}

/** One colour per author on every machine: a 31-multiplier hash of the id, as a hue. */
export function authorHue(authorId: string | null | undefined): number {
  let hash = 0;
  const id = authorId ?? "";
  for (let index = 0; index < id.length; index += 1) hash = (Math.imul(hash, 31) + id.charCodeAt(index)) >>> 0;
  return hash % 360;
}

function changeMark(kind: ChangeKind) {
  const tag = kind === "insertion" ? "ins" : "del";
  const className = kind === "insertion" ? "composer-ins" : "composer-del";
  const verb = kind === "insertion" ? "Inserted" : "Deleted";
  return Mark.create({
    name: kind,
    inclusive: false,

    addAttributes() {
      const data = (name: string, attribute: string, fallback: string | null) => ({
        default: fallback,
        parseHTML: (element: HTMLElement) => element.getAttribute(attribute) || fallback,
        renderHTML: (attributes: Record<string, unknown>) => ({ [attribute]: typeof attributes[name] === "string" ? attributes[name] : fallback ?? "" }),
      });
      return {
        authorId: data("authorId", "data-author-id", null),
        author: data("author", "data-author", null),
        at: data("at", "data-at", null),
        origin: data("origin", "data-origin", "HUMAN"),
      };
    },

    parseHTML() {
      // Above the standard strike and underline rules, which also read `del`
      // and `ins`: a pasted tracked change stays a tracked change.
      return [{ tag: `${tag}.${className}`, priority: 60 }];
    },

    renderHTML({ mark, HTMLAttributes }) {
      const author = typeof mark.attrs.author === "string" && mark.attrs.author !== "" ? mark.attrs.author : "someone";
      const drafted = mark.attrs.origin === "AI" ? " (drafted by Quorva Jyx)" : "";
      return [
        tag,
        mergeAttributes(HTMLAttributes, {
          class: className,
          style: `--track-hue: ${authorHue(mark.attrs.authorId)}`,
          title: `${verb} by ${author}${drafted}`,
        }),
        0,
      ];
    },
  });
}

export const insertion = changeMark("insertion");
export const deletion = changeMark("deletion");

/** Text the assistant placed; "inference" marks reasoning beyond the record. */
export const aiOrigin = Mark.create({
  name: "aiOrigin",
  inclusive: false,
  excludes: "",

  addAttributes() {
    return {
      actionId: {
        default: null,
        parseHTML: (element) => element.getAttribute("data-ai-action"),
        renderHTML: (attributes) => (typeof attributes.actionId === "string" && attributes.actionId !== "" ? { "data-ai-action": attributes.actionId } : {}),
      },
      kind: {
        default: "writing",
        parseHTML: (element) => element.getAttribute("data-ai-kind") || "writing",
        renderHTML: (attributes) => ({ "data-ai-kind": typeof attributes.kind === "string" ? attributes.kind : "writing" }),
      },
    };
  },

  parseHTML() {
    return [{ tag: "span[data-ai-kind]" }];
  },

  renderHTML({ HTMLAttributes }) {
    return ["span", mergeAttributes(HTMLAttributes, { class: "composer-ai-text" }), 0];
  },
});

function hasInline(fragment: Fragment): boolean {
  let found = false;
  fragment.descendants((node) => {
    if (node.isInline) found = true;
    return !found;
  });
  return found;
}

/**
 * Whether a replace step only swaps one atom for a new copy of itself with
 * other attributes (a caption's overrides, a footnote's text): an attribute
 * edit, never a tracked change.
 */
export function isSameAtomReplacement(step: ReplaceStep, doc: ProseMirrorNode): boolean {
  const removed = doc.slice(step.from, step.to).content;
  const inserted = step.slice.content;
  if (removed.childCount !== 1 || inserted.childCount !== 1) return false;
  const before = removed.firstChild!;
  const after = inserted.firstChild!;
  if (before.isText || !before.isLeaf || !before.isAtom) return false;
  return after.type === before.type && (before.attrs.id == null || before.attrs.id === after.attrs.id);
}

/**
 * Removed content as it is put back: one's own insertions go for good, text
 * already struck stays as it is, everything else inline is struck.
 */
export function markAsDeleted(fragment: Fragment, userId: string, deletionMark: ProseMirrorMark): Fragment {
  const nodes: ProseMirrorNode[] = [];
  fragment.forEach((node) => {
    if (!node.isInline) {
      nodes.push(node.copy(markAsDeleted(node.content, userId, deletionMark)));
      return;
    }
    if (node.marks.some((mark) => mark.type.name === "insertion" && mark.attrs.authorId === userId)) return;
    if (node.marks.some((mark) => mark.type.name === "deletion")) nodes.push(node);
    else nodes.push(node.mark(deletionMark.addToSet(node.marks)));
  });
  return Fragment.fromArray(nodes);
}

/**
 * The same user's change mark right beside a range, so that a run typed (or
 * struck) key by key stays one run of one mark instead of a text node per key.
 */
function adjoiningMark(doc: ProseMirrorNode, from: number, to: number, type: MarkType, userId: string, origin: string): ProseMirrorMark | null {
  const neighbours = [doc.resolve(from).nodeBefore, doc.resolve(to).nodeAfter];
  for (const node of neighbours) {
    const mark = node?.isInline ? type.isInSet(node.marks) : undefined;
    if (mark && mark.attrs.authorId === userId && mark.attrs.origin === origin) return mark;
  }
  return null;
}

interface Removal {
  pos: number;
  slice: Slice;
}

/** The appended transaction that records the tracked edits of one dispatch group, or null. */
function recordChanges(
  transactions: readonly Transaction[],
  before: { selection: { empty: boolean; from: number } },
  final: { doc: ProseMirrorNode; tr: Transaction; schema: ProseMirrorNode["type"]["schema"] },
  user: ComposerUser,
): Transaction | null {
  const at = new Date().toISOString();
  const insertions: { from: number; to: number }[] = [];
  const removals: Removal[] = [];
  let tracked = 0;
  let backspaceAt: number | null = null;

  transactions.forEach((tr, index) => {
    if (!tr.docChanged || tr.getMeta(skipTracking) || tr.getMeta(historyMeta)) return;
    tracked += 1;
    // Positions after this transaction reach the final document through the later ones.
    const later = new Mapping();
    for (const next of transactions.slice(index + 1)) later.appendMapping(next.mapping);
    tr.steps.forEach((step, stepIndex) => {
      if (!(step instanceof ReplaceStep)) return;
      const docBefore = tr.docs[stepIndex];
      if (isSameAtomReplacement(step, docBefore)) return;
      const rest = tr.mapping.slice(stepIndex + 1);
      const toFinal = (pos: number, assoc: number) => later.map(rest.map(pos, assoc), assoc);
      if (hasInline(step.slice.content)) {
        const from = toFinal(step.from, 1);
        const to = toFinal(step.from + step.slice.size, -1);
        if (from < to) insertions.push({ from, to });
      }
      const removed = docBefore.slice(step.from, step.to);
      if (hasInline(removed.content)) {
        removals.push({ pos: toFinal(step.from, -1), slice: removed });
        const isBackspace = index === 0 && stepIndex === 0 && step.slice.size === 0 && before.selection.empty && before.selection.from === step.to;
        if (isBackspace) backspaceAt = removals.length - 1;
      }
    });
  });
  if (insertions.length === 0 && removals.length === 0) return null;

  const { schema } = final;
  const tr = final.tr;
  const attrs = { authorId: user.id, author: user.name, at };
  for (const { from, to } of insertions) {
    const origin = final.doc.rangeHasMark(from, to, schema.marks.aiOrigin) ? "AI" : "HUMAN";
    tr.removeMark(from, to, schema.marks.deletion);
    const mark = adjoiningMark(tr.doc, from, to, schema.marks.insertion, user.id, origin) ?? schema.marks.insertion.create({ ...attrs, origin });
    tr.addMark(from, to, mark);
  }
  let caret: number | null = null;
  removals.forEach((removal, index) => {
    const pos = tr.mapping.map(removal.pos, -1);
    const struck = adjoiningMark(tr.doc, pos, pos, schema.marks.deletion, user.id, "HUMAN") ?? schema.marks.deletion.create({ ...attrs, origin: "HUMAN" });
    const content = markAsDeleted(removal.slice.content, user.id, struck);
    if (!hasInline(content)) return;
    tr.replace(pos, pos, new Slice(content, removal.slice.openStart, removal.slice.openEnd));
    if (index === backspaceAt && tracked === 1) caret = pos;
  });
  if (caret !== null) tr.setSelection(TextSelection.create(tr.doc, caret));
  // Typing inside one's own insertion leaves nothing to mark; an empty
  // transaction would still make every plugin read the change once more.
  if (!tr.docChanged && !tr.selectionSet) return null;
  return tr.setMeta(skipTracking, true);
}

export interface TrackChangesOptions {
  enabled: () => boolean;
  user: () => ComposerUser;
}

export const trackChangesKey = new PluginKey("trackChanges");
/** The link plugin's meta: a transaction that carries it is not read for typed addresses. */
export const preventAutolink = "preventAutolink";

export const trackChanges = Extension.create<TrackChangesOptions>({
  name: "trackChanges",

  addOptions() {
    return { enabled: () => false, user: () => ({ id: "", name: "" }) };
  },

  addCommands() {
    const resolve =
      (accept: boolean) =>
      (changes: readonly TrackedChange[]) =>
      ({ tr, dispatch }: { tr: Transaction; dispatch?: (tr: Transaction) => void }) => {
        if (changes.length === 0) return false;
        if (dispatch) resolveChanges(tr, changes, accept);
        return true;
      };
    return { acceptChanges: resolve(true), rejectChanges: resolve(false) };
  },

  addProseMirrorPlugins() {
    const { enabled, user } = this.options;
    return [
      new Plugin({
        key: trackChangesKey,
        appendTransaction: (transactions, oldState, newState) => {
          if (!enabled()) return null;
          const who = user();
          if (!who.id) return null;
          // Marking what was typed or struck adds no typed address: the link
          // plugin has read the edit itself already and need not read it again.
          return recordChanges(transactions, oldState, newState, who)?.setMeta(preventAutolink, true) ?? null;
        },
      }),
    ];
  },
});

const placeholderText: Record<string, string> = { evidenceCite: "[citation]", footnote: "[footnote]" };

/** The runs of tracked changes in document order: one per kind, author and unbroken stretch. */
export function trackedChangeList(doc: ProseMirrorNode): TrackedChange[] {
  const changes: TrackedChange[] = [];
  // Runs meet only within one text block; consecutive inline nodes at the top
  // level, which have no block between them, may still join.
  let last: RunEnds = {};
  doc.forEach((block, offset) => {
    if (block.isInline) {
      collectRuns(block, offset, blockIdOf(block), changes, last);
      return;
    }
    last = {};
    for (const change of blockRuns(block)) {
      changes.push({ ...change, ranges: change.ranges.map((range) => ({ from: range.from + offset, to: range.to + offset })) });
    }
  });
  return changes;
}

type RunEnds = Partial<Record<ChangeKind, TrackedChange>>;

const cardsOfDoc = new WeakMap<ProseMirrorNode, readonly TrackedChange[]>();

/**
 * The same runs as `trackedChangeList`, in the same order, but each with its
 * positions from the start of its own block: the runs of a block no edit
 * touched are the very objects of the last reading, so a list that only shows
 * what each run says is made after a keystroke without a new object per run.
 * Positions for acting on a run come from `trackedChangeList`.
 */
export function trackedChangeRuns(doc: ProseMirrorNode): readonly TrackedChange[] {
  let runs = cardsOfDoc.get(doc);
  if (runs) return runs;
  const found: TrackedChange[] = [];
  let inline = false;
  doc.forEach((block) => {
    if (block.isInline) inline = true;
    else for (const run of blockRuns(block)) found.push(run);
  });
  // Inline nodes at the top level join runs across blocks: read them as the whole list does.
  runs = inline ? trackedChangeList(doc) : found;
  cardsOfDoc.set(doc, runs);
  return runs;
}

// A block's runs with positions from its own start, kept for as long as the
// block itself: an edit makes a new node of the block it touches only, so the
// panel that lists the runs after every keystroke walks that block alone.
const runsOfBlock = new WeakMap<ProseMirrorNode, TrackedChange[]>();

function blockRuns(block: ProseMirrorNode): TrackedChange[] {
  let runs = runsOfBlock.get(block);
  if (!runs) {
    runs = [];
    const ends: RunEnds = {};
    const blockId = blockIdOf(block);
    block.descendants((node, pos) => {
      collectRuns(node, 1 + pos, blockId, runs!, ends);
    });
    runsOfBlock.set(block, runs);
  }
  return runs;
}

function blockIdOf(block: ProseMirrorNode): string | null {
  return typeof block.attrs.blockId === "string" && block.attrs.blockId !== "" ? block.attrs.blockId : null;
}

function collectRuns(node: ProseMirrorNode, pos: number, blockId: string | null, changes: TrackedChange[], last: RunEnds): void {
  if (!node.isInline) return;
  for (const kind of ["insertion", "deletion"] as const) {
    const mark = node.marks.find((candidate) => candidate.type.name === kind);
    if (!mark) continue;
    const text = node.isText ? (node.text ?? "") : (placeholderText[node.type.name] ?? " ");
    const authorId = typeof mark.attrs.authorId === "string" ? mark.attrs.authorId : "";
    const run = last[kind];
    const range = run?.ranges[run.ranges.length - 1];
    if (run && range && run.authorId === authorId && range.to === pos) {
      run.text += text;
      range.to = pos + node.nodeSize;
      continue;
    }
    const change: TrackedChange = {
      kind,
      authorId,
      author: typeof mark.attrs.author === "string" && mark.attrs.author !== "" ? mark.attrs.author : "Someone",
      at: typeof mark.attrs.at === "string" ? mark.attrs.at : null,
      origin: typeof mark.attrs.origin === "string" && mark.attrs.origin !== "" ? mark.attrs.origin : "HUMAN",
      text,
      ranges: [{ from: pos, to: pos + node.nodeSize }],
      blockId,
    };
    changes.push(change);
    last[kind] = change;
  }
}

/**
 * Accepts or rejects changes in `tr` (which must not be tracked): the kept
 * kind loses its mark, the other kind's text is removed, with its text block
 * when it filled one and the document keeps another block.
 */
export function resolveChanges(tr: Transaction, changes: readonly TrackedChange[], accept: boolean): Transaction {
  tr.setMeta(skipTracking, true);
  const kept: ChangeKind = accept ? "insertion" : "deletion";
  const markType = tr.doc.type.schema.marks[kept];
  const removed: { from: number; to: number }[] = [];
  for (const change of changes) {
    for (const range of change.ranges) {
      if (change.kind === kept) tr.removeMark(tr.mapping.map(range.from), tr.mapping.map(range.to), markType);
      else removed.push(range);
    }
  }
  removed.sort((a, b) => b.from - a.from);
  for (const range of removed) {
    const from = tr.mapping.map(range.from, 1);
    const to = tr.mapping.map(range.to, -1);
    if (from >= to) continue;
    const $from = tr.doc.resolve(from);
    const fillsBlock = $from.parent.isTextblock && $from.parentOffset === 0 && to === $from.end();
    if (fillsBlock && tr.doc.childCount > 1) tr.delete($from.before(), $from.after());
    else tr.delete(from, to);
  }
  return tr;
}
