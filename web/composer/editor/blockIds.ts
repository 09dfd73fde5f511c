// Stable identity of top-level blocks, footnotes and citations. Comments,
// checks, the outline and the export's bookmarks point at blocks by id, and
// citation forms and footnote numbers go by atom id, so a split or a paste
// that repeats an id must not keep it: the first occurrence keeps its id,
// every later one (and every block without one) gets a fresh id.
import { Extension } from "@tiptap/core";
import type { Node as ProseMirrorNode } from "@tiptap/pm/model";
import { Plugin, PluginKey, type Transaction } from "@tiptap/pm/state";
import { blockIdTypes, newBlockId } from "../document";
import { preventAutolink } from "./tracking";

const blockTypes: ReadonlySet<string> = new Set(blockIdTypes);
const atomTypes: ReadonlySet<string> = new Set(["footnote", "evidenceCite", "authorityCite"]);

export const blockIdsKey = new PluginKey("blockIds");

function isId(value: unknown): value is string {
  return typeof value === "string" && value !== "";
}

interface AtomAt {
  /** Position inside the block's content. */
  pos: number;
  id: unknown;
}

// Blocks are persistent nodes: a block an edit did not touch is the same
// object, so its atoms are found once, not on every key.
const atomsByBlock = new WeakMap<ProseMirrorNode, readonly AtomAt[]>();

function atomsIn(block: ProseMirrorNode): readonly AtomAt[] {
  const known = atomsByBlock.get(block);
  if (known) return known;
  const atoms: AtomAt[] = [];
  block.descendants((node, pos) => {
    if (!atomTypes.has(node.type.name)) return !node.isText;
    atoms.push({ pos, id: node.attrs.id });
    return false;
  });
  atomsByBlock.set(block, atoms);
  return atoms;
}

/** The transaction that repairs missing and repeated ids in `doc`, or null when every id is sound. */
export function repairIds(doc: ProseMirrorNode, tr: Transaction): Transaction | null {
  const blockIds = new Set<string>();
  const atomIds = new Set<string>();
  let repaired = false;
  doc.forEach((block, offset) => {
    if (blockTypes.has(block.type.name)) {
      const id = block.attrs.blockId;
      if (isId(id) && !blockIds.has(id)) blockIds.add(id);
      else {
        const fresh = newBlockId();
        blockIds.add(fresh);
        tr.setNodeAttribute(offset, "blockId", fresh);
        repaired = true;
      }
    }
    for (const { pos, id } of atomsIn(block)) {
      if (isId(id) && !atomIds.has(id)) atomIds.add(id);
      else {
        const fresh = newBlockId();
        atomIds.add(fresh);
        tr.setNodeAttribute(offset + 1 + pos, "id", fresh);
        repaired = true;
      }
    }
  });
  return repaired ? tr : null;
}

// Documents known to hold every id once: the ones the repair left as they
// were. A change whose blocks are all the same objects but for a few, each
// of the same type with the same id and the same atom ids as before (typing
// in a paragraph, the usual change), leaves such a document sound, and the
// walk through every block of a long paper after each key is spared.
const soundDocs = new WeakSet<ProseMirrorNode>();

function sameAtomIds(a: readonly AtomAt[], b: readonly AtomAt[]): boolean {
  return a.length === b.length && a.every((atom, index) => atom.id === b[index].id);
}

/** Whether `after` is as sound as `before` by the rule above, without reading the unchanged blocks. */
function keepsIds(before: ProseMirrorNode, after: ProseMirrorNode): boolean {
  if (!soundDocs.has(before) || before.childCount !== after.childCount) return false;
  for (let index = 0; index < after.childCount; index++) {
    const was = before.child(index);
    const now = after.child(index);
    if (was === now) continue;
    if (was.type !== now.type || was.attrs.blockId !== now.attrs.blockId || !sameAtomIds(atomsIn(was), atomsIn(now))) return false;
  }
  return true;
}

export const blockIds = Extension.create({
  name: "blockIds",

  addGlobalAttributes() {
    return [
      {
        types: [...blockIdTypes],
        attributes: {
          blockId: {
            default: null,
            keepOnSplit: false,
            parseHTML: (element) => element.getAttribute("data-block-id"),
            renderHTML: (attributes) => (isId(attributes.blockId) ? { "data-block-id": attributes.blockId } : {}),
          },
        },
      },
    ];
  },

  addProseMirrorPlugins() {
    return [
      new Plugin({
        key: blockIdsKey,
        appendTransaction: (transactions, oldState, newState) => {
          if (!transactions.some((tr) => tr.docChanged)) return null;
          if (keepsIds(oldState.doc, newState.doc)) {
            soundDocs.add(newState.doc);
            return null;
          }
          const tr = newState.tr.setMeta("trackChanges$skip", true);
          if (transactions.some((candidate) => candidate.getMeta(preventAutolink))) tr.setMeta(preventAutolink, true);
          const repair = repairIds(newState.doc, tr);
          if (repair === null) soundDocs.add(newState.doc);
          return repair;
        },
      }),
    ];
  },
});
