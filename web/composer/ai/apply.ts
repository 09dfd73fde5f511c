// Entering a proposal in the document. The passages go in as the assistant's
// tracked changes in one untracked transaction: every inserted piece carries
// an insertion of origin "AI" with one time for the whole proposal, and the
// passages' text carries the AI mark with the reply's action id, so that the
// suggestion can later be accepted, rejected and reported as one.

import type { Editor } from "@tiptap/core";
import type { Mark as ProseMirrorMark, Node as ProseMirrorNode, Schema } from "@tiptap/pm/model";
import { TextSelection } from "@tiptap/pm/state";
import { evidenceCiteText } from "../cite";
import { newBlockId, type DocNode } from "../document";
import { skipTracking } from "../editor";
import type { ComposerUser } from "../editor";
import type { AiCommandKey } from "./commands";
import { targetHolds, type AiTarget } from "./context";
import { citeMarker, type AiReply, type AiSegment } from "./reply";

export interface AiProposal {
  /** The command that was run. */
  command: AiCommandKey;
  reply: AiReply;
  target: AiTarget;
  /** The passages to enter (see `segmentsToInsert`). */
  segments: readonly AiSegment[];
  user: ComposerUser | null;
  now?: Date;
}

/** "stale": the selection no longer holds what was sent; "empty": no passage to enter. */
export type ApplyOutcome = "applied" | "stale" | "empty";

interface Pieces {
  schema: Schema;
  insertion: ProseMirrorMark;
  actionId: string | null;
  reply: AiReply;
}

function aiMark(pieces: Pieces, segment: AiSegment): ProseMirrorMark {
  return pieces.schema.marks.aiOrigin.create({ actionId: pieces.actionId, kind: segment.inference ? "inference" : "draft" });
}

function textPiece(pieces: Pieces, text: string, segment: AiSegment | null): ProseMirrorNode[] {
  if (text === "") return [];
  const marks = segment ? [pieces.insertion, aiMark(pieces, segment)] : [pieces.insertion];
  return [pieces.schema.text(text, marks)];
}

/** The segment's citations as they follow its text: record citations the reply has a snapshot for, pleadings by label. */
function citationPieces(pieces: Pieces, segment: AiSegment): ProseMirrorNode[] {
  const nodes: ProseMirrorNode[] = [];
  for (const citation of segment.citations) {
    if (citation.kind === "EVIDENCE") {
      const snapshot = pieces.reply.evidence[citation.id];
      if (!snapshot) continue;
      nodes.push(...textPiece(pieces, " ", segment));
      const attrs = { id: newBlockId(), evidenceId: citation.id, page: citation.page, pinCite: null, quote: null, snapshot, origin: "AI" };
      nodes.push(pieces.schema.nodes.evidenceCite.create(attrs, null, [pieces.insertion]));
    } else if (citation.kind === "PLEADING" && citation.label !== "") {
      nodes.push(...textPiece(pieces, ` (${citation.label})`, segment));
    }
  }
  return nodes;
}

function draftParagraphs(pieces: Pieces, segments: readonly AiSegment[], numbered: boolean): ProseMirrorNode[] {
  const runs: AiSegment[][] = [];
  for (const segment of segments) {
    if (runs.length === 0 || segment.newParagraph) runs.push([segment]);
    else runs[runs.length - 1].push(segment);
  }
  return runs.map((run) => {
    const content = run.flatMap((segment, index) => [
      ...(index > 0 ? textPiece(pieces, " ", segment) : []),
      ...textPiece(pieces, segment.text, segment),
      ...citationPieces(pieces, segment),
    ]);
    return pieces.schema.nodes.paragraph.create({ blockId: newBlockId(), numbered }, content);
  });
}

/** Right after the target's block as it stands now; when it is gone, the last block boundary at or before the recorded place. */
function draftPosition(doc: ProseMirrorNode, target: AiTarget): number {
  let found: number | null = null;
  let boundary = 0;
  const limit = Math.min(Math.max(target.after, 0), doc.content.size);
  doc.forEach((child, offset) => {
    const end = offset + child.nodeSize;
    if (found === null && target.blockId !== null && child.attrs.blockId === target.blockId) found = end;
    if (end <= limit) boundary = end;
  });
  return found ?? boundary;
}

function footnoteText(reply: AiReply, segments: readonly AiSegment[]): string {
  return segments
    .map((segment) => {
      const cites = segment.citations
        .filter((citation) => citation.kind === "EVIDENCE" && reply.evidence[citation.id])
        .map((citation) => evidenceCiteText(reply.evidence[citation.id], citation.page, null).slice(1, -1));
      const text = segment.text.trim();
      if (cites.length === 0) return text;
      return `${text.replace(/\.$/, "")} (${cites.join("; ")}).`;
    })
    .filter((text) => text !== "")
    .join(" ");
}

/** The new text of a replacement: markers put back the selection's atoms, once each; unreferenced atoms follow at the end. */
function replacementPieces(pieces: Pieces, segments: readonly AiSegment[], atoms: readonly DocNode[]): ProseMirrorNode[] {
  const used = new Set<number>();
  const atomPiece = (index: number): ProseMirrorNode[] => {
    const atom = atoms[index - 1];
    if (!atom || used.has(index)) return [];
    used.add(index);
    const node = pieces.schema.nodeFromJSON({ ...atom, attrs: { ...atom.attrs, id: newBlockId() } });
    return [node.mark([pieces.insertion])];
  };
  const nodes: ProseMirrorNode[] = [];
  segments.forEach((segment, index) => {
    if (index > 0) nodes.push(...textPiece(pieces, " ", segment));
    // split with a capture group alternates text and atom numbers
    const parts = segment.text.split(citeMarker);
    parts.forEach((part, partIndex) => nodes.push(...(partIndex % 2 === 0 ? textPiece(pieces, part, segment) : atomPiece(Number(part)))));
    nodes.push(...citationPieces(pieces, segment));
  });
  for (let index = 1; index <= atoms.length; index += 1) {
    if (used.has(index)) continue;
    nodes.push(...textPiece(pieces, " ", null), ...atomPiece(index));
  }
  return nodes;
}

export function applyAiProposal(editor: Editor, proposal: AiProposal): ApplyOutcome {
  const { command, reply, target, segments } = proposal;
  const { doc, schema } = editor.state;
  if (command !== "draft" && !targetHolds(doc, target)) return "stale";
  if (segments.length === 0) return "empty";
  const changeAttrs = {
    authorId: proposal.user?.id || "u-me",
    author: proposal.user?.name || "Me",
    at: (proposal.now ?? new Date()).toISOString(),
    origin: "AI",
  };
  const pieces: Pieces = { schema, insertion: schema.marks.insertion.create(changeAttrs), actionId: reply.actionId || null, reply };
  return editor
    .chain()
    .focus()
    .command(({ tr }) => {
      tr.setMeta(skipTracking, true);
      let end: number;
      if (command === "draft") {
        const at = draftPosition(tr.doc, target);
        const paragraphs = draftParagraphs(pieces, segments, target.numbered);
        tr.insert(at, paragraphs);
        end = at + paragraphs.reduce((size, node) => size + node.nodeSize, 0) - 1;
      } else if (command === "footnote") {
        const kind = segments.some((segment) => segment.inference) ? "inference" : "draft";
        const note = schema.nodes.footnote.create({ id: newBlockId(), text: footnoteText(reply, segments), origin: "AI" }, null, [
          pieces.insertion,
          schema.marks.aiOrigin.create({ actionId: pieces.actionId, kind }),
        ]);
        tr.insert(target.to, note);
        end = target.to + note.nodeSize;
      } else {
        const deletion = schema.marks.deletion.create(changeAttrs);
        tr.doc.nodesBetween(target.from, target.to, (node, pos) => {
          if (!node.isInline || node.marks.some((mark) => mark.type.name === "deletion")) return true;
          tr.addMark(Math.max(pos, target.from), Math.min(pos + node.nodeSize, target.to), deletion);
          return false;
        });
        const content = replacementPieces(pieces, segments, target.atoms);
        tr.insert(target.to, content);
        end = target.to + content.reduce((size, node) => size + node.nodeSize, 0);
      }
      tr.setSelection(TextSelection.near(tr.doc.resolve(Math.min(end, tr.doc.content.size))));
      return true;
    })
    .run()
    ? "applied"
    : "empty";
}
