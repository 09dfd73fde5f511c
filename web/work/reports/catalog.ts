// The case reports the service assembles: the catalogue, the file names they
// are saved under, and the widths their table columns take on a page.

import { matterPath } from "../../bridge";
import type { ReportTable } from "../../model/reports";

export interface CatalogEntry {
  slug: string;
  title: string;
  capability: string;
  workProduct: boolean;
  litigationOnly: boolean;
}

const entry = (slug: string, title: string, capability: string, group: "Producible" | "Work product", litigationOnly: boolean): CatalogEntry => ({
  slug,
  title,
  capability,
  workProduct: group === "Work product",
  litigationOnly,
});

export const reportCatalog: readonly CatalogEntry[] = [
  entry("disclosure-people", "Initial disclosure — people", "disclosure.export", "Producible", true),
  entry("disclosure-documents", "Initial disclosure — case-in-chief documents", "disclosure.export", "Producible", true),
  entry("damages-computation", "Damages computation", "disclosure.export", "Producible", true),
  entry("documents-referred-to", "Documents referred to in the pleadings", "fact.edit", "Producible", true),
  entry("witness-directory", "Witness directory", "fact.edit", "Work product", true),
  entry("expected-testimony", "Expected testimony report", "fact.edit", "Work product", true),
  entry("count-evidence", "Count-by-count evidence report", "fact.edit", "Work product", true),
  entry("pleading-to-proof", "Pleading-to-proof matrix", "fact.edit", "Work product", true),
  entry("missing-evidence", "Missing evidence report", "fact.edit", "Work product", false),
  entry("transactions", "Transaction report", "transaction.edit", "Work product", true),
  entry("blockchain-transactions", "Blockchain transaction report", "transaction.edit", "Work product", true),
  entry("publication-matrix", "Defamation publication matrix", "fact.edit", "Work product", true),
  entry("chronology", "Master chronology", "fact.edit", "Work product", false),
  entry("collection-status", "Discovery collection status", "fact.edit", "Work product", false),
  entry("privilege-log", "Privilege log", "evidence.edit", "Work product", false),
  entry("production-log", "Production log", "evidence.edit", "Producible", true),
];

export const reportGroups: readonly { label: string; workProduct: boolean }[] = [
  { label: "Producible", workProduct: false },
  { label: "Work product", workProduct: true },
];

/** The offered reports by group, in the order the sheet shows them; groups without a report are left out. */
export function groupedReports(offered: readonly CatalogEntry[]): { label: string; members: CatalogEntry[] }[] {
  return reportGroups
    .map((group) => ({ label: group.label, members: offered.filter((report) => report.workProduct === group.workProduct) }))
    .filter((group) => group.members.length > 0);
}

export function reportBySlug(slug: string): CatalogEntry | undefined {
  return reportCatalog.find((report) => report.slug === slug);
}

/** The reports a user may run on a matter; litigation-only ones apply while the matter loads. */
export function offeredReports(can: (capability: string) => boolean, practiceArea: string | undefined): CatalogEntry[] {
  const litigation = practiceArea === undefined || practiceArea === "LITIGATION";
  return reportCatalog.filter((report) => can(report.capability) && (!report.litigationOnly || litigation));
}

export type ReportFileFormat = "docx" | "xlsx" | "csv";

export function reportFilePath(matterId: string, slug: string, format: ReportFileFormat): string {
  return matterPath(matterId, `/reports/${encodeURIComponent(slug)}?format=${format}`);
}

/**
 * "Alpha, Inc. v. Beta" and the privilege log in Word: "alpha-inc.-v.-beta-privilege-log.docx".
 * A name with nothing left (all of it outside ASCII) gives the report's name alone.
 */
export function reportFileName(matterName: string, slug: string, format: ReportFileFormat): string {
  const stem = matterName
    .replace(/[^A-Za-z0-9_ .-]/g, "")
    .trim()
    .replace(/ +/g, "-")
    .toLowerCase();
  return stem === "" ? `${slug}.${format}` : `${stem}-${slug}.${format}`;
}

/** The last part of a path, after its last "/" or "\". */
export function fileNameOf(path: string): string {
  return path.slice(Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\")) + 1);
}

export function isWideReport(report: { tables: readonly Pick<ReportTable, "columns">[] }): boolean {
  return report.tables.some((table) => table.columns.length > 7);
}

const cellText = (cell: string | number | null | undefined): string => (cell == null ? "" : String(cell));
const lengthOf = (text: string) => [...text].length;
const longestWord = (text: string) => text.split(/\s+/).reduce((longest, word) => Math.max(longest, lengthOf(word)), 0);

/** Report text is 12 px; a character is taken as this wide when a line's room is counted. */
export const reportCharPx = 7;

/**
 * Each column's share of the table's width, in per cent with two decimals.
 * With the line's room in characters, no column gets less than its longest
 * word (up to 14 characters) and its header's, so words and amounts are not
 * broken inside; the others give up what that takes, in proportion.
 */
export function reportColumnWidths(table: Pick<ReportTable, "columns" | "rows">, lineChars?: number): string[] {
  const leasts: number[] = [];
  const widths = table.columns.map((header, column) => {
    const cells = table.rows.map((row) => cellText(row[column]));
    const longest = Math.max(lengthOf(header), ...cells.map(lengthOf));
    const word = Math.max(0, ...cells.map(longestWord));
    const least = Math.max(longestWord(header), Math.min(word, 14)) + 2;
    leasts.push(least);
    return Math.max(least, 5, Math.min(longest, 46));
  });
  const total = widths.reduce((sum, width) => sum + width, 0);
  let shares = widths.map((width) => width / total);
  if (lineChars !== undefined && lineChars > 0) shares = keepLeastShares(shares, leasts.map((least) => least / lineChars));
  return shares.map((share) => `${(share * 100).toFixed(2)}%`);
}

// Raises every share below its least to that least, taking the room from the
// columns still above theirs, in proportion to their shares, until none is
// below; when the leasts alone fill the line, the shares follow the leasts.
function keepLeastShares(shares: number[], leasts: number[]): number[] {
  const leastTotal = leasts.reduce((sum, least) => sum + least, 0);
  if (leastTotal >= 1) return leasts.map((least) => least / leastTotal);
  const pinned = new Set<number>();
  let result = shares;
  for (;;) {
    const low = result.findIndex((share, index) => !pinned.has(index) && share < leasts[index] - 1e-9);
    if (low < 0) return result;
    for (const [index, share] of result.entries()) if (share < leasts[index] - 1e-9) pinned.add(index);
    const pinnedTotal = [...pinned].reduce((sum, index) => sum + leasts[index], 0);
    const freeTotal = shares.reduce((sum, share, index) => (pinned.has(index) ? sum : sum + share), 0);
    result = shares.map((share, index) => (pinned.has(index) ? leasts[index] : (share / freeTotal) * (1 - pinnedTotal)));
  }
}
