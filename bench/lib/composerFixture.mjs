// The shared long court paper the composer benchmarks open, save and export,
// as the editor's JSON: a caption, the tables of contents and of authorities,
// 30 headed sections of 20 numbered paragraphs (600), 300 citations (200 of
// the record, 100 of cases, each with its snapshot), 160 footnotes (40 of
// them citing the record), formatting and about 1,260 tracked-change runs by
// two authors, and a signature block: about 1.9 MB as compact JSON. `scale`
// multiplies every count (0.5 makes a paper of 300 numbered paragraphs,
// about 300 pages in a double-spaced court format). Made the same on every call (no randomness), so
// every run and every benchmark measures the same document.

export const composerFixtureCounts = Object.freeze({
  sections: 30,
  numberedParagraphs: 600,
  evidenceCites: 200,
  authorityCites: 100,
  footnotes: 160,
  evidenceFootnotes: 40,
});

const words = (
  "the bearings delivered under the purchase order failed the hardness test of schedule a and the supplier certified " +
  "conformance nonetheless while its own quality manager recommended release on a deviation that the buyer never " +
  "accepted in writing as section seven of the master supply agreement requires before any nonconforming lot ships"
).split(" ");

const dana = { authorId: "usr_dana", author: "Dana Okafor", at: "2026-03-02T10:15:00Z", origin: "HUMAN" };
const lee = { authorId: "usr_lee", author: "Jordan Lee", at: "2026-03-03T16:40:00Z", origin: "HUMAN" };

// Block and citation ids in the editor's form ("b" and 14 characters of 0-9 and a-z).
function id(kind, n) {
  return `b${kind}${String(n).padStart(13, "0")}`;
}

// `count` words of the running text, starting at word `from`.
function sentence(from, count) {
  const picked = [];
  for (let i = 0; i < count; i++) picked.push(words[(from + i * 7) % words.length]);
  picked[0] = picked[0][0].toUpperCase() + picked[0].slice(1);
  return picked.join(" ") + ".";
}

function text(value, marks) {
  return marks ? { type: "text", text: value, marks } : { type: "text", text: value };
}

function evidenceSnapshot(n) {
  const bates = 1000 + n * 4;
  return {
    code: `HFS-${String(n).padStart(4, "0")}`,
    title: `Quality record ${n}: lot BR-7-${2200 + (n % 40)} hardness results`,
    batesBegin: `CALDER-${String(bates).padStart(6, "0")}`,
    batesEnd: `CALDER-${String(bates + 3).padStart(6, "0")}`,
    privilege: "NONE",
    confidentiality: n % 5 === 0 ? "CONFIDENTIAL" : "NONE",
    date: `2022-${String((n % 12) + 1).padStart(2, "0")}-${String((n % 27) + 1).padStart(2, "0")}`,
  };
}

function authoritySnapshot(n) {
  return {
    title: `Northern Bearing Co. v. Plaintiff Freight Lines ${n}, Inc.`,
    shortTitle: `Northern Bearing ${n}`,
    courtId: n % 10 === 0 ? "scotus" : "ca6",
    decidedAt: `${1990 + (n % 30)}-05-${String((n % 27) + 1).padStart(2, "0")}`,
    docketNumber: `No. ${18 + (n % 6)}-${3000 + n}`,
    precedential: true,
    courtCitation: n % 10 === 0 ? null : "6th Cir.",
    dateApproximate: false,
    citations: [
      { volume: String(100 + n), reporter: n % 10 === 0 ? "U.S." : "F.3d", page: String(200 + n * 3), type: 1 },
      { volume: String(50 + n), reporter: "WL", page: String(100000 + n), type: 8 },
    ],
    code: null,
  };
}

function evidenceCite(n) {
  return {
    type: "evidenceCite",
    attrs: { id: id("e", n), evidenceId: `ev_hfs_${String(n).padStart(3, "0")}`, page: (n % 9) + 1, pinCite: n % 3 === 0 ? `¶ ${n % 20}` : null, quote: n % 2 === 0 ? sentence(n, 30) : null, snapshot: evidenceSnapshot(n), origin: "HUMAN" },
  };
}

function authorityCite(n) {
  return {
    type: "authorityCite",
    attrs: {
      id: id("a", n),
      authorityId: `auth_${String(n % 60).padStart(3, "0")}`,
      opinionId: `op_${String(n % 60).padStart(3, "0")}`,
      paragraph: (n % 40) + 1,
      pin: String(200 + n * 3 + 2),
      quote: n % 4 === 0 ? "a seller who ships on a deviation does not deliver conforming goods" : null,
      parenthetical: n % 2 === 0 ? "holding that a certificate of conformance is an express warranty" : null,
      signal: n % 5 === 0 ? "see" : null,
      name: null,
      form: "auto",
      snapshot: authoritySnapshot(n % 60),
      origin: "HUMAN",
    },
  };
}

function footnote(n, evidence) {
  return {
    type: "footnote",
    attrs: evidence
      ? { id: id("f", n), text: "", evidenceId: `ev_hfs_${String(n).padStart(3, "0")}`, page: 2, pinCite: null, quote: null, snapshot: evidenceSnapshot(n), origin: null }
      : { id: id("f", n), text: sentence(n, 28), evidenceId: null, page: null, pinCite: null, quote: null, snapshot: null, origin: null },
  };
}

// Paragraph `p` (0-based) carries what falls to it of the citations and notes:
// every second paragraph cites the record once, every sixth a case, and the
// footnotes fall on 160 of the paragraphs.
function numberedParagraph(p, counters, counts) {
  const content = [text(sentence(p * 3, 80) + " ")];
  content.push(text(sentence(p * 5 + 1, 12), [{ type: "italic" }]));
  content.push(text(" " + sentence(p * 11 + 2, 90) + " "));
  content.push(text(sentence(p * 7 + 4, 10), [{ type: "insertion", attrs: p % 2 === 0 ? dana : lee }]), text(" "));
  content.push(text(sentence(p * 17 + 5, 70) + " "));
  content.push(text(sentence(p * 19 + 6, 8), [{ type: "bold" }, { type: "deletion", attrs: p % 2 === 0 ? lee : dana }]), text(" "));
  if (p % 2 === 0 && counters.evidence < counts.evidenceCites) content.push(evidenceCite(++counters.evidence), text(" "));
  if (p % 6 === 1 && counters.authority < counts.authorityCites) content.push(authorityCite(++counters.authority), text(" "));
  if (p % 15 === 4) content.push(text(sentence(p + 3, 9), [{ type: "insertion", attrs: p % 30 === 4 ? dana : lee }]), text(" "));
  if (p % 25 === 9) content.push(text(sentence(p + 5, 6), [{ type: "deletion", attrs: lee }]), text(" "));
  content.push(text(sentence(p * 13 + 3, 60)));
  if ((p * 4) % 15 < 4 && counters.footnotes < counts.footnotes) {
    counters.footnotes += 1;
    content.push(footnote(counters.footnotes, counters.footnotes % 4 === 0));
  }
  return { type: "paragraph", attrs: { blockId: id("p", p + 1), numbered: true, indent: 0, textAlign: "justify" }, content };
}

/** The long court paper as the editor's JSON (a fresh object on every call). */
export function composerFixture({ scale = 1 } = {}) {
  const counts = Object.fromEntries(Object.entries(composerFixtureCounts).map(([key, value]) => [key, value * scale]));
  const counters = { evidence: 0, authority: 0, footnotes: 0 };
  const content = [
    { type: "caption", attrs: { blockId: id("c", 1), overrides: {} } },
    { type: "heading", attrs: { blockId: id("h", 0), level: 1, textAlign: "center" }, content: [text("Plaintiff’s motion for summary judgment")] },
    { type: "tableOfContents", attrs: { blockId: id("t", 1) } },
    { type: "tableOfAuthorities", attrs: { blockId: id("t", 2) } },
    { type: "pageBreak", attrs: { blockId: id("k", 1) } },
  ];
  const perSection = counts.numberedParagraphs / counts.sections;
  for (let s = 0; s < counts.sections; s++) {
    content.push({ type: "heading", attrs: { blockId: id("h", s + 1), level: 2, textAlign: "left" }, content: [text(`${s + 1}. ${sentence(s * 17, 8)}`)] });
    for (let i = 0; i < perSection; i++) content.push(numberedParagraph(s * perSection + i, counters, counts));
  }
  content.push({ type: "signatureBlock", attrs: { blockId: id("s", 1), signerId: "usr_dana", overrides: {}, variant: "full", dated: true } });
  return { type: "doc", content };
}
