// The read-in's rules, apart from its views: which evidence rows can be read
// as a pleading, the proposal the review offers, what the counsel has
// selected in it, the picks and the number of items that makes, and the
// order in which the review draws its entries.

import { read } from "../../model";
import { ReadingDone, ReadingProposal, type IngestionPicks } from "../../model/newMatter";
import { isPleadingFileType } from "../../workspace/evidence";
import { proposalFromParts, type Proposal } from "./reading";

export interface PleadingRow {
  id: string;
  code: string;
  title: string;
  mimeType: string;
  dateCreated: string | null;
}

/** The case's evidence rows that can be read as a pleading (PDF and Word). */
export function pleadingRows(evidence: readonly unknown[]): PleadingRow[] {
  return evidence.flatMap((row) => {
    const value = (typeof row === "object" && row !== null ? row : {}) as Record<string, unknown>;
    if (typeof value.id !== "string" || typeof value.mimeType !== "string" || !isPleadingFileType(value.mimeType)) return [];
    const text = (field: unknown) => (typeof field === "string" ? field : "");
    return [{ id: value.id, code: text(value.code), title: text(value.title), mimeType: value.mimeType, dateCreated: typeof value.dateCreated === "string" ? value.dateCreated : null }];
  });
}

export function filterPleadingRows(rows: readonly PleadingRow[], filter: string): PleadingRow[] {
  const wanted = filter.trim().toLowerCase();
  return wanted === "" ? [...rows] : rows.filter((row) => `${row.code} ${row.title}`.toLowerCase().includes(wanted));
}

/** What a finished review reading offers: the service's proposal, else one made from the findings. */
export interface ReviewOffer {
  ingestionId: string;
  proposal: Proposal;
  /** How many documents the pleading refers to. */
  referenced: number;
}

export function reviewOffer(payload: unknown, parts: readonly unknown[]): ReviewOffer {
  const done = read(ReadingDone, payload);
  const raw = typeof payload === "object" && payload !== null ? (payload as Record<string, unknown>) : {};
  const sent = typeof raw.proposal === "object" && raw.proposal !== null;
  return {
    ingestionId: done.ingestionId,
    proposal: sent ? (read(ReadingProposal, raw.proposal) as Proposal) : proposalFromParts(parts),
    referenced: Array.isArray(raw.referenced) ? raw.referenced.length : 0,
  };
}

/** The review's check boxes: counts by number, parties by name, people by full name, the rest by position. */
export interface ReviewSelection {
  caseDetails: boolean;
  pleading: boolean;
  referenced: boolean;
  counts: ReadonlySet<number>;
  facts: ReadonlySet<number>;
  parties: ReadonlySet<string>;
  people: ReadonlySet<string>;
  dates: ReadonlySet<number>;
}

export type ReviewList = "counts" | "facts" | "parties" | "people" | "dates";

const positions = (items: readonly unknown[]) => new Set(items.map((_item, index) => index));

/** Every key of one list, as the selection tells its entries apart. */
export function reviewKeys(proposal: Proposal, list: ReviewList): (number | string)[] {
  switch (list) {
    case "counts":
      return proposal.counts.map((count) => count.number);
    case "parties":
      return proposal.parties.map((party) => party.name);
    case "people":
      return proposal.people.map((person) => person.fullName);
    case "facts":
      return [...positions(proposal.facts)];
    case "dates":
      return [...positions(proposal.dates)];
  }
}

/** Everything is selected at first; the filed text only when paragraphs were read. */
export function initialSelection(proposal: Proposal, paragraphs: number): ReviewSelection {
  return {
    caseDetails: true,
    pleading: paragraphs > 0,
    referenced: true,
    counts: new Set(proposal.counts.map((count) => count.number)),
    facts: positions(proposal.facts),
    parties: new Set(proposal.parties.map((party) => party.name)),
    people: new Set(proposal.people.map((person) => person.fullName)),
    dates: positions(proposal.dates),
  };
}

/** How many entries of the list are selected. */
export function selectedIn(selection: ReviewSelection, proposal: Proposal, list: ReviewList): number {
  const chosen = selection[list] as ReadonlySet<number | string>;
  return reviewKeys(proposal, list).filter((key) => chosen.has(key)).length;
}

/** The referenced documents count only while the filed text is kept too. */
export function referencedKept(selection: ReviewSelection): boolean {
  return selection.pleading && selection.referenced;
}

export function selectedCount(selection: ReviewSelection, proposal: Proposal, referenced: number): number {
  const lists: ReviewList[] = ["counts", "facts", "parties", "people", "dates"];
  return (
    (selection.caseDetails ? 1 : 0) +
    (selection.pleading ? 1 : 0) +
    (referencedKept(selection) ? referenced : 0) +
    lists.reduce((sum, list) => sum + selectedIn(selection, proposal, list), 0)
  );
}

export function picksFrom(selection: ReviewSelection, proposal: Proposal): IngestionPicks {
  const kept = <K extends number | string>(list: ReviewList): K[] => {
    const chosen = selection[list] as ReadonlySet<K>;
    return [...new Set(reviewKeys(proposal, list) as K[])].filter((key) => chosen.has(key));
  };
  return {
    caseDetails: selection.caseDetails,
    pleading: selection.pleading,
    referenced: referencedKept(selection),
    parties: kept<string>("parties"),
    counts: kept<number>("counts"),
    people: kept<string>("people"),
    facts: kept<number>("facts"),
    dates: kept<number>("dates"),
  };
}

export function addedLabel(count: number, title: string | null): string {
  return `Added ${count} ${count === 1 ? "item" : "items"} from ${title && title.trim() !== "" ? title : "the pleading"}`;
}

/** The state of a section's "All" box. */
export function allState(selected: number, total: number): "on" | "off" | "mixed" {
  if (total > 0 && selected === total) return "on";
  return selected === 0 ? "off" : "mixed";
}

/** The review's lists by column, each in the order it is shown. */
const reviewColumns: readonly (readonly ReviewList[])[] = [
  ["counts", "facts"],
  ["parties", "people", "dates"],
];

/** Lines of a column above its first list: the pleading's section on the left. */
const columnHeads = [5, 0];
/** Lines of a section's header. */
const sectionHead = 2;

/** About how many lines an entry takes: a claim its number, title, parties and each element; the rest one. */
function entryLines(proposal: Proposal, list: ReviewList, index: number): number {
  if (list !== "counts") return 1;
  const claim = proposal.counts[index];
  return 2 + (claim.against.length > 0 ? 1 : 0) + claim.elements.length;
}

/**
 * The order in which the review draws its entries over frames: both columns
 * from the top at once, by about where each entry starts in its column (in
 * lines), so the first frame fills what is in view and the rest follows.
 */
export interface ReviewDrawOrder {
  /** Where each entry starts in its column, in lines, ascending. */
  starts: number[];
  /** The list of each entry; within a list the entries come in order. */
  lists: ReviewList[];
}

export function reviewDrawOrder(proposal: Proposal): ReviewDrawOrder {
  const entries: { start: number; list: ReviewList }[] = [];
  reviewColumns.forEach((column, at) => {
    let line = columnHeads[at];
    for (const list of column) {
      line += sectionHead;
      const length = proposal[list].length;
      for (let index = 0; index < length; index++) {
        entries.push({ start: line, list });
        line += entryLines(proposal, list, index);
      }
    }
  });
  entries.sort((a, b) => a.start - b.start);
  return { starts: entries.map((entry) => entry.start), lists: entries.map((entry) => entry.list) };
}

/** How many entries of each list the first `drawn` of the order hold. */
export function drawnPerList(order: ReviewDrawOrder, drawn: number): Record<ReviewList, number> {
  const shown: Record<ReviewList, number> = { counts: 0, facts: 0, parties: 0, people: 0, dates: 0 };
  for (let at = 0; at < drawn; at++) shown[order.lists[at]]++;
  return shown;
}
