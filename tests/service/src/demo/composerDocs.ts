// The demo's court papers with every element the composer draws: a caption, both brief tables,
// headings, numbered paragraphs, record citations (one re-stamped since it was made, one of a
// deleted item, one of a screened item), an evidence footnote and a text footnote, case and
// statute citations, changes tracked for two authors, and a signature block. The matter's data
// for papers (attorneys with bar numbers, the firm, the jury demand) sits beside them.

type Node = Record<string, unknown>;

/** A block id of the editor's form: "b" and 14 base-36 characters. */
export function paperBlockId(doc: number, n: number): string {
  return "b" + `d${doc}`.padEnd(4, "0") + String(n).padStart(10, "0");
}

const text = (value: string, marks?: Node[]): Node => (marks ? { type: "text", text: value, marks } : { type: "text", text: value });

/** A snapshot of an evidence row as a citation keeps it. */
export function evidenceSnapshotOf(row: { code: string; title: string; batesBegin: string | null; batesEnd: string | null; privilege: string; confidentiality: string; dateCreated: string | null }) {
  return {
    code: row.code,
    title: row.title,
    batesBegin: row.batesBegin,
    batesEnd: row.batesEnd,
    privilege: row.privilege,
    confidentiality: row.confidentiality,
    date: row.dateCreated === null ? null : row.dateCreated.slice(0, 10),
  };
}

export interface CitedItem {
  id: string;
  snapshot: ReturnType<typeof evidenceSnapshotOf>;
}

const brenner = {
  title: "Brenner Logistics, LLC v. Arkwright Bearing Corp.",
  shortTitle: "Brenner Logistics",
  courtId: "ca6",
  decidedAt: "2021-03-09",
  docketNumber: "20-3318",
  precedential: "Published",
  courtCitation: "6th Cir.",
  dateApproximate: false,
  citations: [{ volume: "991", reporter: "F.3d", page: "402", type: 1 }],
  code: null,
};

const marlow = {
  title: "Marlow Conveyor Co. v. Tessaly Steel, Inc.",
  shortTitle: "Marlow Conveyor",
  courtId: "ohsd",
  decidedAt: "2019-06-14",
  docketNumber: "2:18-cv-00977",
  precedential: "Published",
  courtCitation: "S.D. Ohio",
  dateApproximate: false,
  citations: [{ volume: "412", reporter: "F. Supp. 3d", page: "118", type: 1 }],
  code: null,
};

const warrantyStatute = {
  title: "Ohio Rev. Code § 1302.26 (express warranties)",
  shortTitle: null,
  courtId: null,
  decidedAt: null,
  docketNumber: null,
  precedential: null,
  courtCitation: null,
  dateApproximate: false,
  citations: [],
  code: { cite: "Ohio Rev. Code Ann. § 1302.26 (West 2023)", short: "§ 1302.26" },
};

export interface PaperParts {
  doc: number;
  title: string;
  /** Cited items: a quality report, an exhibit email, the certificate, one re-stamped, one deleted, one screened. */
  items: { report: CitedItem; email: CitedItem; certificate: CitedItem; restamped: CitedItem; deleted: CitedItem; screened: CitedItem };
  /** The two authors whose changes are tracked. */
  authors: [{ id: string; name: string }, { id: string; name: string }];
  at: (daysAgo: number) => string;
}

/** A motion with every element of a court paper, its top-level blocks numbered from 1. */
export function paperWithEveryElement({ doc, title, items, authors, at }: PaperParts) {
  const id = (n: number) => paperBlockId(doc, n);
  let atoms = 0;
  const atomId = () => paperBlockId(doc, 500 + ++atoms);
  const cite = (item: CitedItem, page: number | null, pinCite: string | null = null): Node => ({
    type: "evidenceCite",
    attrs: { id: atomId(), evidenceId: item.id, page, pinCite, quote: null, snapshot: item.snapshot, origin: "HUMAN" },
  });
  const law = (authorityId: string, snapshot: unknown, pin: string | null, signal: string | null = null, parenthetical: string | null = null): Node => ({
    type: "authorityCite",
    attrs: { id: atomId(), authorityId, opinionId: null, paragraph: null, pin, quote: null, parenthetical, signal, name: null, snapshot, form: "auto", origin: "HUMAN" },
  });
  const inserted = (author: { id: string; name: string }, days: number) => ({ type: "insertion", attrs: { authorId: author.id, author: author.name, at: at(days), origin: "HUMAN" } });
  const deleted = (author: { id: string; name: string }, days: number) => ({ type: "deletion", attrs: { authorId: author.id, author: author.name, at: at(days), origin: "HUMAN" } });
  const [dana, jordan] = authors;
  const numbered = (n: number, content: Node[]): Node => ({ type: "paragraph", attrs: { blockId: id(n), numbered: true }, content });
  return {
    type: "doc",
    content: [
      { type: "caption", attrs: { blockId: id(1), overrides: {} } },
      { type: "heading", attrs: { blockId: id(2), level: 1, textAlign: "center" }, content: [text(title.toUpperCase())] },
      { type: "tableOfContents", attrs: { blockId: id(3) } },
      { type: "tableOfAuthorities", attrs: { blockId: id(4) } },
      { type: "heading", attrs: { blockId: id(5), level: 2 }, content: [text("Statement of Facts")] },
      numbered(6, [
        text("Harrow moves for summary judgment on Count II, breach of express warranty"),
        text(", as pleaded in the complaint", [inserted(jordan, 2)]),
        text("."),
      ]),
      numbered(7, [
        text("Calder’s own quality report shows that lot BR-7-2209 failed its hardness test twice "),
        cite(items.report, 3),
        text(", and its quality manager recommended release on a deviation "),
        cite(items.email, null),
        text("."),
        { type: "footnote", attrs: { id: atomId(), text: "", evidenceId: items.restamped.id, page: 2, pinCite: null, quote: null, snapshot: items.restamped.snapshot, origin: "HUMAN" } },
      ]),
      numbered(8, [
        text("Calder nonetheless certified full conformance with Schedule A "),
        cite(items.certificate, null, "¶ 4"),
        text(", and its shipping log "),
        cite(items.deleted, 1),
        text(" gives the same dates."),
        { type: "footnote", attrs: { id: atomId(), text: "The certificate bears no signature of the quality manager.", evidenceId: null, page: null, pinCite: null, quote: null, snapshot: null, origin: "HUMAN" } },
      ]),
      { type: "heading", attrs: { blockId: id(9), level: 2 }, content: [text("Argument")] },
      { type: "heading", attrs: { blockId: id(10), level: 3 }, content: [text("The certificate of conformance is an express warranty")] },
      numbered(11, [
        text("A seller’s affirmation of fact that becomes part of the basis of the bargain creates an express warranty. "),
        law("auth_hfs_04", warrantyStatute, null),
        text("; "),
        law("auth_hfs_01", brenner, "409"),
        text(". A certificate that travels with the goods is "),
        text("plainly ", [deleted(dana, 1)]),
        text("such an affirmation. "),
        law("auth_hfs_03", marlow, "121", "See also", "applying the rule to a mill certificate"),
        text("."),
      ]),
      numbered(12, [
        text("Calder’s internal settlement analysis "),
        cite(items.screened, null),
        text(" is not part of this motion."),
        text(" Calder cannot disclaim what it certified. ", [inserted(dana, 1)]),
        law("auth_hfs_01", brenner, "410"),
        text("."),
      ]),
      { type: "heading", attrs: { blockId: id(13), level: 2 }, content: [text("Conclusion")] },
      { type: "paragraph", attrs: { blockId: id(14) }, content: [text("For these reasons the Court should grant summary judgment to Harrow on Count II.")] },
      { type: "signatureBlock", attrs: { blockId: id(15), signerId: "att_dana", overrides: {}, variant: "full", dated: true } },
    ],
  };
}

/**
 * The paper as it stood when it was sent for review, so that comparing it with the paper shows
 * every kind of change: the first fact paragraph read otherwise and named an amount, the
 * screened item's paragraph (its citation with it) came later, and a reservation of Count III
 * went.
 */
export function paperSentForReview(paper: { content: Node[] }, doc: number): { type: "doc"; content: Node[] } {
  const id = (n: number) => paperBlockId(doc, n);
  const blocks = (structuredClone(paper.content) as Node[]).filter((block) => (block.attrs as Node).blockId !== id(12));
  const first = blocks.find((block) => (block.attrs as Node).blockId === id(6))!;
  first.content = [text("Harrow moves for summary judgment on Count II and for the $48,500 it spent replacing the bearings.")];
  const conclusion = blocks.findIndex((block) => (block.attrs as Node).blockId === id(14));
  blocks.splice(conclusion + 1, 0, { type: "paragraph", attrs: { blockId: id(16) }, content: [text("Harrow reserves its claim under Count III.")] });
  return { type: "doc", content: blocks };
}

/** The matter's data for papers that the document reply's case data carries beside the matter's own. */
export interface PaperData {
  attorneys: { id: string; name: string; barNumber: string; phone: string; email: string }[];
  defaultSignerId: string | null;
  firm: { name: string; address: string; phone: string };
  representing: string;
  juryDemand: boolean;
}

export const harrowPaperData: PaperData = {
  attorneys: [
    { id: "att_dana", name: "Dana Okafor", barNumber: "0081234", phone: "(614) 555-0140", email: "dana.okafor@ashdownpryce.example" },
    { id: "att_lee", name: "Jordan Lee", barNumber: "0094410", phone: "(614) 555-0147", email: "jordan.lee@ashdownpryce.example" },
  ],
  defaultSignerId: "att_dana",
  firm: { name: "Ashdown Pryce LLP", address: "250 West Broad Street, Suite 1900\nColumbus, Ohio 43215", phone: "(614) 555-0100" },
  representing: "Plaintiff Harrow Freight Systems, Inc.",
  juryDemand: true,
};

/** The item whose Bates numbers changed after the demo's motion cited it, and the numbers it had then. */
export const restampedSince = { evidenceId: "ev_hfs_0002", batesBegin: "HFS000101", batesEnd: "HFS000107" };
/** An item the motion cites that has since been deleted from the case. */
export const deletedItem: CitedItem = {
  id: "ev_hfs_0099",
  snapshot: { code: "HFS-0099", title: "Calder shipping log, August 2022", batesBegin: "HFS000090", batesEnd: "HFS000092", privilege: "NONE", confidentiality: "CONFIDENTIAL", date: "2022-08-31" },
};

interface SnapshotRow {
  id: string;
  code: string;
  title: string;
  batesBegin: string | null;
  batesEnd: string | null;
  privilege: string;
  confidentiality: string;
  dateCreated: string | null;
}

/**
 * Fills the snapshots the demo's papers leave empty from the evidence as it stands once the
 * seed has stamped it: every citation and evidence footnote without one, and every exhibit.
 * The re-stamped item is remembered with its earlier numbers.
 */
export function takePaperSnapshots(
  documents: { content: unknown; exhibits: { evidenceId: string; snapshot: unknown }[]; versions?: { content: unknown }[] }[],
  evidence: readonly SnapshotRow[],
): void {
  const snapshotFor = (id: string) => {
    const row = evidence.find((e) => e.id === id);
    if (!row) return null;
    const snapshot = evidenceSnapshotOf(row);
    return id === restampedSince.evidenceId ? { ...snapshot, batesBegin: restampedSince.batesBegin, batesEnd: restampedSince.batesEnd } : snapshot;
  };
  const walk = (node: unknown) => {
    if (typeof node !== "object" || node === null) return;
    const { type, attrs, content } = node as { type?: string; attrs?: Record<string, unknown>; content?: unknown[] };
    if ((type === "evidenceCite" || type === "footnote") && attrs && typeof attrs.evidenceId === "string" && attrs.snapshot == null) {
      attrs.snapshot = snapshotFor(attrs.evidenceId);
    }
    if (Array.isArray(content)) content.forEach(walk);
  };
  for (const doc of documents) {
    walk(doc.content);
    for (const version of doc.versions ?? []) walk(version.content);
    for (const exhibit of doc.exhibits) exhibit.snapshot = snapshotFor(exhibit.evidenceId) ?? exhibit.snapshot;
  }
}

/** A cited item whose snapshot the seed takes from the record. */
export const recordItem = (id: string): CitedItem => ({ id, snapshot: null as unknown as CitedItem["snapshot"] });
