// The outline beside the paper: the headings, caption and signature block of
// the document, then its exhibits and the items it cites, each once.

import { documentBlocks, evidenceCiteList, type DocNode } from "../document";
import type { ExhibitRef } from "../calls";

export interface OutlineRow {
  blockId: string;
  text: string;
  /** Pixels from the left. */
  indent: number;
  /** Caption and signature rows are drawn apart from headings. */
  special: boolean;
}

export function outlineRows(doc: DocNode): OutlineRow[] {
  const rows: OutlineRow[] = [];
  for (const block of documentBlocks(doc)) {
    if (block.kind === "heading") {
      rows.push({ blockId: block.blockId, text: block.text === "" ? "Untitled section" : block.text, indent: ((block.level ?? 1) - 1) * 12 + 12, special: false });
    } else if (block.kind === "caption") {
      rows.push({ blockId: block.blockId, text: "Caption", indent: 12, special: true });
    } else if (block.kind === "signatureBlock") {
      rows.push({ blockId: block.blockId, text: "Signature", indent: 12, special: true });
    }
  }
  return rows;
}

export interface ExhibitRow {
  evidenceId: string;
  text: string;
}

function codeOf(value: unknown): string | null {
  if (typeof value !== "object" || value === null) return null;
  const code = (value as { code?: unknown }).code;
  return typeof code === "string" && code !== "" ? code : null;
}

/**
 * Exhibits in exhibit order, then items cited in the text in order of first
 * citation, each once. A cited item shows the code its first citation
 * remembers; an exhibit that is not cited, its present code.
 */
export function exhibitRows(doc: DocNode, exhibits: readonly ExhibitRef[], evidenceNow: Readonly<Record<string, unknown>>): ExhibitRow[] {
  const firstCite = new Map<string, string>();
  const citedOrder: string[] = [];
  for (const link of evidenceCiteList(doc)) {
    if (link.evidenceId === null || firstCite.has(link.evidenceId)) continue;
    firstCite.set(link.evidenceId, codeOf(link.snapshot) ?? link.evidenceId);
    citedOrder.push(link.evidenceId);
  }
  const labels = new Map(exhibits.map((exhibit) => [exhibit.evidenceId, exhibit.label]));
  const codeFor = (id: string) => firstCite.get(id) ?? codeOf(evidenceNow[id]) ?? id.toUpperCase();
  const seen = new Set<string>();
  const rows: ExhibitRow[] = [];
  for (const id of [...exhibits.map((exhibit) => exhibit.evidenceId), ...citedOrder]) {
    if (seen.has(id)) continue;
    seen.add(id);
    const label = labels.get(id);
    rows.push({ evidenceId: id, text: label === undefined ? codeFor(id) : `Ex. ${label} · ${codeFor(id)}` });
  }
  return rows;
}
