// What the filing checks and the checklist read of one top-level block,
// worked out once per block object. The editor window's copy of the paper
// keeps the objects of the blocks an edit did not touch, so after typing in
// one paragraph only that paragraph is read again; the checks that depend on
// a block's place (argument sections, footnote numbers, the first caption)
// put these facts together in document order on every pass.
//
// Only the block itself is read here, never its neighbours or the inputs of
// the window, and nothing returned may be changed by a caller: the same
// object answers for the block until it is collected.

import { formatCaseCitation, readAuthoritySnapshot, readEvidenceSnapshot, type AuthoritySnapshot, type EvidenceSnapshot } from "../cite";
import {
  authorityCiteList,
  bracketPlaceholders,
  evidenceCiteList,
  nodeText,
  trackedChangeCount,
  type AuthorityLink,
  type DocNode,
  type EvidenceLink,
  type Placeholder,
} from "../document";

export interface BlockFacts {
  /** `nodeText` of the block. */
  text: string;
  /** Authority citations with their snapshot and, when there is one, what its full form with the pin lacks. */
  authorities: readonly { link: AuthorityLink; snapshot: AuthoritySnapshot | null; missing: readonly string[] }[];
  /** Record citations and evidence footnotes with their snapshot. */
  records: readonly { link: EvidenceLink; snapshot: EvidenceSnapshot | null }[];
  trackedChanges: number;
  prompts: readonly Placeholder[];
  /** Footnotes in the block. */
  footnotes: number;
  /** The positions (from 1, within the block) of its footnotes with a blank text of their own. */
  emptyFootnotes: readonly number[];
  /** Whether it holds, at any depth, an authority or record citation or a footnote. */
  cites: boolean;
  /** Whether it holds text the assistant drafted as inference. */
  inference: boolean;
}

const known = new WeakMap<DocNode, BlockFacts>();

/** The facts of a top-level block, read once per block object. */
export function blockFacts(block: DocNode): BlockFacts {
  let facts = known.get(block);
  if (!facts) {
    facts = readBlock(block);
    known.set(block, facts);
  }
  return facts;
}

const citationTypes: ReadonlySet<string> = new Set(["authorityCite", "evidenceCite", "footnote"]);

function isInference(node: DocNode): boolean {
  return (node.marks ?? []).some((mark) => mark.type === "aiOrigin" && (mark.attrs as { kind?: unknown } | undefined)?.kind === "inference");
}

/**
 * An evidence footnote prints its citation whatever its own text, so it is
 * never empty.
 */
function isEmptyFootnote(node: DocNode): boolean {
  const evidenceId = node.attrs?.evidenceId;
  const text = node.attrs?.text;
  const isEvidence = typeof evidenceId === "string" && evidenceId !== "";
  return !isEvidence && (typeof text !== "string" || text.trim() === "");
}

function readBlock(block: DocNode): BlockFacts {
  // The document readers take a whole paper; a paper of this one block reads
  // the same as the block's share of the whole.
  const alone: DocNode = { type: "doc", content: [block] };
  const authorities = authorityCiteList(alone).map((link) => {
    const snapshot = readAuthoritySnapshot(link.snapshot);
    return { link, snapshot, missing: snapshot ? formatCaseCitation(snapshot, { form: "full", pin: link.pin }).missing : [] };
  });
  const records = evidenceCiteList(alone).map((link) => ({ link, snapshot: readEvidenceSnapshot(link.snapshot) }));
  let footnotes = 0;
  const emptyFootnotes: number[] = [];
  let cites = false;
  let inference = false;
  const walk = (node: DocNode) => {
    if (citationTypes.has(node.type)) cites = true;
    if (isInference(node)) inference = true;
    if (node.type === "footnote") {
      footnotes += 1;
      if (isEmptyFootnote(node)) emptyFootnotes.push(footnotes);
    }
    if (Array.isArray(node.content)) node.content.forEach(walk);
  };
  walk(block);
  return {
    text: nodeText(block),
    authorities,
    records,
    trackedChanges: trackedChangeCount(alone),
    prompts: bracketPlaceholders(alone),
    footnotes,
    emptyFootnotes,
    cites,
    inference,
  };
}
