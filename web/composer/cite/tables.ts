// The tables of a brief and the citations they gather: the entries of the
// table of contents and of authorities (both list only what follows the last
// such table), the group of an authority, the page list of a table entry and
// the citations a writer typed as plain text.

import { nodeText, topBlocks, type DocNode } from "../document";
import { formatCaseCitation } from "./law";
import { readAuthoritySnapshot, type AuthoritySnapshot } from "./read";

function nonEmptyText(value: unknown): string | null {
  return typeof value === "string" && value !== "" ? value : null;
}

const collapse = (text: string): string => text.replace(/\s+/g, " ").trim();

/** The index of the last top-level table of contents or of authorities, −1 without one. */
export function lastTableBlockIndex(doc: DocNode): number {
  const all = topBlocks(doc);
  for (let index = all.length - 1; index >= 0; index--) {
    if (all[index].type === "tableOfContents" || all[index].type === "tableOfAuthorities") return index;
  }
  return -1;
}

function blocksAfterTables(doc: DocNode): DocNode[] {
  return topBlocks(doc).slice(lastTableBlockIndex(doc) + 1);
}

export interface ContentsEntry {
  blockId: string;
  level: 1 | 2 | 3;
  text: string;
}

export function tableOfContentsEntries(doc: DocNode): ContentsEntry[] {
  const entries: ContentsEntry[] = [];
  for (const block of blocksAfterTables(doc)) {
    if (block.type !== "heading") continue;
    const blockId = nonEmptyText(block.attrs?.blockId);
    const text = collapse(nodeText(block));
    if (blockId === null || text === "") continue;
    const level = block.attrs?.level;
    entries.push({ blockId, level: level === 2 || level === 3 ? level : 1, text });
  }
  return entries;
}

export type AuthorityGroup = "cases" | "constitution" | "statutes" | "rules";

export const authorityGroups: readonly { key: AuthorityGroup; label: string }[] = [
  { key: "cases", label: "Cases" },
  { key: "constitution", label: "Constitutional provisions" },
  { key: "statutes", label: "Statutes" },
  { key: "rules", label: "Rules" },
];

/** Cases, constitutional provisions, rules ("Fed. R. Civ. P. 12"), and statutes for any other code. */
export function authorityGroupOf(snapshot: AuthoritySnapshot): AuthorityGroup {
  if (!snapshot.code) return "cases";
  const cite = snapshot.code.cite;
  if (/\bconst\b|constitution/i.test(cite)) return "constitution";
  // "R." begins a word only after a space: "C.R.S." is a statute.
  if (/(?:^|\s)R\./.test(cite) || /\bRules?\b/.test(cite)) return "rules";
  return "statutes";
}

export interface AuthoritiesEntry {
  key: string;
  group: AuthorityGroup;
  /** The full citation. */
  label: string;
  /** Length of the italic case name at the start of the label; 0 for code provisions. */
  nameEnd: number;
  citeIds: string[];
}

const englishOrder = new Intl.Collator("en", { sensitivity: "base" });

function walk(node: DocNode, visit: (node: DocNode) => void): void {
  visit(node);
  if (Array.isArray(node.content)) for (const child of node.content) walk(child, visit);
}

/** One entry per authority cited after the last table, by group and then alphabetically. */
export function tableOfAuthoritiesEntries(doc: DocNode): AuthoritiesEntry[] {
  const entries = new Map<string, AuthoritiesEntry>();
  for (const block of blocksAfterTables(doc)) {
    walk(block, (node) => {
      if (node.type !== "authorityCite") return;
      const id = nonEmptyText(node.attrs?.id);
      const snapshot = readAuthoritySnapshot(node.attrs?.snapshot);
      if (id === null || snapshot === null) return;
      const key = nonEmptyText(node.attrs?.authorityId) ?? "cite:" + (snapshot.code?.cite ?? snapshot.title);
      let entry = entries.get(key);
      if (!entry) {
        const full = formatCaseCitation(snapshot, { form: "full" });
        entry = { key, group: authorityGroupOf(snapshot), label: full.text, nameEnd: snapshot.code ? 0 : (full.name?.end ?? 0), citeIds: [] };
        entries.set(key, entry);
      }
      entry.citeIds.push(id);
    });
  }
  const groupRank = (group: AuthorityGroup) => authorityGroups.findIndex((candidate) => candidate.key === group);
  return [...entries.values()].sort((a, b) => groupRank(a.group) - groupRank(b.group) || englishOrder.compare(a.label, b.label));
}

/** "3, 7, 12", or "passim" for five or more distinct pages. */
export function pageListText(pages: readonly number[]): string {
  const distinct = [...new Set(pages)].sort((a, b) => a - b);
  return distinct.length >= 5 ? "passim" : distinct.join(", ");
}

export type TypedGroup = "cases" | "statutes" | "rules";

export const typedCitationPatterns: readonly { group: TypedGroup; pattern: RegExp }[] = [
  {
    group: "cases",
    pattern:
      /\b\d{1,4}\s+(?:U\.S\.|S\.\s?Ct\.|L\.\s?Ed\.(?:\s?2d)?|F\.(?:\s?(?:2d|3d|4th))?|F\.\s?Supp\.(?:\s?(?:2d|3d))?|F\.\s?App(?:’|')x|P\.(?:\s?(?:2d|3d))?|Colo\.(?:\s?App\.)?)\s+\d{1,5}(?:,\s?\d{1,5})?(?:\s\([^)]{2,40}\d{4}\))?/g,
  },
  { group: "statutes", pattern: /\b(?:C\.R\.S\.|\d+\s+U\.S\.C\.)\s*§{1,2}\s*\d+(?:[.-]\d+)*(?:\(\w+\))*/g },
  {
    group: "rules",
    pattern:
      /\b(?:C\.R\.C\.P\.|C\.R\.E\.|C\.A\.R\.|Fed\.\s?R\.\s?(?:Civ\.\s?P|Evid|App\.\s?P)\.|D\.C\.COLO\.LCivR)\s+\d+(?:\.\d+)*(?:\([\w]+\))*(?:\s§\s[\d-]+(?:\(\w+\))*)?/g,
  },
];

export interface TypedCitation {
  key: string;
  group: TypedGroup;
  text: string;
  /** The distinct blocks where it occurs. */
  blockIds: string[];
}

const typedOrder = new Intl.Collator("en", { numeric: true });
const typedGroups: readonly TypedGroup[] = ["cases", "statutes", "rules"];

// The citations typed in one top-level block, in the order the patterns find
// them, kept per block object: a paper whose unchanged blocks keep their
// objects is scanned again only where it changed.
const typedInBlock = new WeakMap<DocNode, readonly { group: TypedGroup; text: string }[]>();

function typedIn(block: DocNode): readonly { group: TypedGroup; text: string }[] {
  let found = typedInBlock.get(block);
  if (found) return found;
  const text = nodeText(block);
  const matches: { group: TypedGroup; text: string }[] = [];
  for (const { group, pattern } of typedCitationPatterns) {
    // The patterns are shared and global: every scan starts at 0 and runs to the end.
    pattern.lastIndex = 0;
    for (let match = pattern.exec(text); match !== null; match = pattern.exec(text)) matches.push({ group, text: collapse(match[0]) });
  }
  found = matches;
  typedInBlock.set(block, found);
  return found;
}

/** Citations typed as plain text in the body (not the caption or signature), by group and text. */
export function typedCitations(doc: DocNode): TypedCitation[] {
  const found = new Map<string, TypedCitation>();
  for (const block of topBlocks(doc)) {
    if (block.type === "caption" || block.type === "signatureBlock") continue;
    const blockId = nonEmptyText(block.attrs?.blockId);
    for (const { group, text } of typedIn(block)) {
      const key = `${group}:${text}`;
      let entry = found.get(key);
      if (!entry) {
        entry = { key, group, text, blockIds: [] };
        found.set(key, entry);
      }
      if (blockId !== null && !entry.blockIds.includes(blockId)) entry.blockIds.push(blockId);
    }
  }
  return [...found.values()].sort((a, b) => typedGroups.indexOf(a.group) - typedGroups.indexOf(b.group) || typedOrder.compare(a.text, b.text));
}
