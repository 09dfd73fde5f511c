// How the service reads a pleading, by rule: its numbered paragraphs, the count headings and the
// elements each count must prove, the parties and people, the allegations, the dates and sums,
// the documents it refers to, and the look at the case it gives once applied. The matter's own
// record of a pleading, when there is one, gives the paragraphs; everything else comes from the
// text.

import type { ReadingLook, ReadingProposal } from "../../../../web/model/newMatter";
import type { CaseData } from "../records.ts";

const romans: Record<string, number> = { I: 1, II: 2, III: 3, IV: 4, V: 5, VI: 6, VII: 7, VIII: 8, IX: 9, X: 10 };
const months = ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"];

// What each kind of claim must prove, and the words that plead each element.
const elementRules: { claim: RegExp; elements: [string, RegExp][] }[] = [
  {
    claim: /warrant/i,
    elements: [
      ["A warranty", /warrant/i],
      ["Goods that did not conform", /defect|seiz|fail|nonconform/i],
      ["Notice of the breach", /notice/i],
      ["Damages caused", /\$|damage|delay|lost/i],
    ],
  },
  {
    claim: /contract|agreement/i,
    elements: [
      ["A contract between the parties", /agree|contract/i],
      ["The plaintiff's performance", /ordered|paid|performed/i],
      ["Breach by the defendant", /did not|failed|refused|breach/i],
      ["Damages", /\$|damage|lost|cost/i],
    ],
  },
  {
    claim: /negligen/i,
    elements: [
      ["A duty of care", /duty/i],
      ["Breach of the duty", /fail|breach|careless/i],
      ["Causation", /caus|result/i],
      ["Damages", /\$|damage|injur/i],
    ],
  },
];
const otherClaim: [string, RegExp][] = [
  ["The defendant's conduct", /defendant|failed|refused/i],
  ["Harm to the plaintiff", /\$|damage|harm|loss/i],
];

export interface PleadingReading {
  paragraphs: { n: number; text: string }[];
  headings: { number: number; title: string; first: number | null }[];
  money: { amount: string; paragraph: number }[];
  /** The proposal, with each count's own index in the reading. */
  proposal: ReadingProposal & { counts: (ReadingProposal["counts"][number] & { index: number })[] };
  referenced: { title: string; paragraph: number }[];
  /** The findings in the order the reading sends them. */
  parts: Record<string, unknown>[];
}

const shortTitle = (text: string) => (text.length > 80 ? `${text.slice(0, 77)}...` : text);

function datesIn(paragraphs: PleadingReading["paragraphs"]): ReadingProposal["dates"] {
  return paragraphs.flatMap((p) => {
    const found: { at: number; date: ReadingProposal["dates"][number] }[] = [];
    for (const m of p.text.matchAll(/\b(\d{1,2}) (January|February|March|April|May|June|July|August|September|October|November|December) (\d{4})\b/g)) {
      const iso = `${m[3]}-${String(months.indexOf(m[2]) + 1).padStart(2, "0")}-${m[1].padStart(2, "0")}`;
      found.push({ at: m.index, date: { title: shortTitle(p.text), iso, display: m[0], paragraphs: [p.n] } });
    }
    for (const m of p.text.matchAll(/\b(January|February|March|April|May|June|July|August|September|October|November|December) (\d{1,2}), (\d{4})\b/g)) {
      const iso = `${m[3]}-${String(months.indexOf(m[1]) + 1).padStart(2, "0")}-${m[2].padStart(2, "0")}`;
      found.push({ at: m.index, date: { title: shortTitle(p.text), iso, display: m[0], paragraphs: [p.n] } });
    }
    // A time the pleading gives only roughly has no day to place it on.
    for (const m of p.text.matchAll(/\b(?:in or about|around) (?:the )?(?:spring|summer|autumn|fall|winter|early|late) (?:of )?\d{4}\b/gi)) {
      found.push({ at: m.index, date: { title: shortTitle(p.text), iso: null, display: m[0], paragraphs: [p.n] } });
    }
    return found.sort((a, b) => a.at - b.at).map((f) => f.date);
  });
}

function peopleIn(data: CaseData, text: string): ReadingProposal["people"] {
  const people: ReadingProposal["people"] = [];
  const add = (fullName: string, role: string | null) => {
    if (!people.some((p) => p.fullName === fullName)) people.push({ fullName, role });
  };
  for (const m of text.matchAll(/\b(?:Mr|Ms|Mrs|Dr)\.\s+([A-Z][a-z]+(?: [A-Z][a-z]+)+)(?:,\s+([^,.]{3,60}),)?/g)) add(m[1], m[2] ?? null);
  for (const person of data.people) if (person.fullName.length > 3 && text.includes(person.fullName)) add(person.fullName, person.role);
  return people;
}

function referencedIn(paragraphs: PleadingReading["paragraphs"]): PleadingReading["referenced"] {
  const found: PleadingReading["referenced"] = [];
  for (const p of paragraphs) {
    const titles = [
      ...[...p.text.matchAll(/\bExhibit [A-Z0-9]+\b/g)].map((m) => m[0]),
      ...[...p.text.matchAll(/\bthe ((?:[A-Z][\w-]* )+(?:Agreement|Contract|Invoice|Purchase Order|Letter|Report))\b/g)].map((m) => m[1]),
    ];
    for (const title of titles) if (!found.some((r) => r.title === title)) found.push({ title, paragraph: p.n });
  }
  return found;
}

export function readPleading(data: CaseData, evidenceId: string, text: string): PleadingReading {
  const known = data.pleadings.find((p) => p.evidenceId === evidenceId);
  const lines = text.split(/\r?\n/).map((l) => l.trim()).filter(Boolean);
  const numbered = (value: string) => (/^\d+$/.test(value) ? Number(value) : null);
  const paragraphs = known
    ? known.paragraphs.flatMap((p) => (p.defense || numbered(p.number) === null ? [] : [{ n: numbered(p.number)!, text: p.text }]))
    : lines.flatMap((l) => {
        const m = /^(\d+)\.\s+(.*)$/.exec(l);
        return m ? [{ n: Number(m[1]), text: m[2] }] : [];
      });
  // A heading stands before the first numbered paragraph that follows it.
  const headings = lines.flatMap((l, at) => {
    const m = /^Count\s+([IVX]+|\d+)\s*[-–—:]\s*(.+)$/i.exec(l);
    if (!m) return [];
    const number = romans[m[1].toUpperCase()] ?? Number(m[1]);
    const next = lines.slice(at + 1).map((line) => /^(\d+)\.\s/.exec(line)?.[1]).find((n) => n !== undefined);
    const first = next !== undefined && paragraphs.some((p) => p.n === Number(next)) ? Number(next) : (paragraphs[0]?.n ?? null);
    return [{ number, title: m[2].trim(), first }];
  });
  const money = paragraphs.flatMap((p) => [...p.text.matchAll(/\$[\d,]+(?:\.\d{2})?/g)].map((m) => ({ amount: m[0], paragraph: p.n })));
  const caption = lines.find((l) => /\bv\.\s/i.test(l)) ?? "";
  const sides = /^(.+?),?\s+Plaintiffs?,?\s+v\.?\s+(.+?),?\s+Defendants?\.?$/i.exec(caption);
  const parties = sides
    ? [
        { name: sides[1], role: "PLAINTIFF" },
        { name: sides[2], role: "DEFENDANT" },
      ]
    : data.parties.map((p) => ({ name: p.name, role: p.role as string }));
  const defendants = parties.filter((p) => p.role === "DEFENDANT").map((p) => p.name);
  const counts = headings.map((h, i) => {
    const rules = elementRules.find((rule) => rule.claim.test(h.title))?.elements ?? otherClaim;
    const elements = rules.map(([title, words]) => ({ title, paragraphs: paragraphs.filter((p) => words.test(p.text)).slice(0, 4).map((p) => p.n) }));
    return { index: i + 1, number: h.number, title: h.title, against: defendants, elements };
  });
  const proposal: PleadingReading["proposal"] = {
    parties: parties.map((p) => ({ ...p, kind: /\b(inc|llc|ltd|corp|company|co)\b\.?/i.test(p.name) ? "ENTITY" : "INDIVIDUAL" })),
    counts,
    people: peopleIn(data, paragraphs.map((p) => p.text).join("\n")),
    facts: paragraphs.filter((p) => !/jurisdiction|is an? .*(corporation|company)/i.test(p.text)).map((p) => ({ statement: p.text, paragraphs: [p.n] })),
    dates: datesIn(paragraphs),
  };
  const parts: Record<string, unknown>[] = [
    ...proposal.parties.map((p) => ({ type: "party", name: p.name, role: p.role })),
    ...counts.flatMap((c) => [
      { type: "count", index: c.index, number: c.number, title: c.title },
      { type: "against", index: c.index, against: c.against },
      ...c.elements.map((e) => ({ type: "element", count: c.index, title: e.title, paragraphs: e.paragraphs })),
    ]),
    ...proposal.people.map((p) => ({ type: "person", ...p })),
    ...proposal.facts.map((f) => ({ type: "fact", ...f })),
    ...proposal.dates.map((d) => ({ type: "date", ...d })),
  ];
  return { paragraphs, headings, money, proposal, referenced: referencedIn(paragraphs), parts };
}

// What "Your Case" shows of a reading applied to a new case: the figures, the sum sought, what
// each claim must prove, and the gaps found by rule.
export function caseLook(reading: PleadingReading): ReadingLook {
  const { proposal, paragraphs, money } = reading;
  const asked = paragraphs.find((p) => /seeks|demands|prays|judgment/i.test(p.text) && /\$[\d,]+/.test(p.text));
  const amountOf = (amount: string) => Number(amount.replace(/[$,]/g, ""));
  const largest = [...money].sort((a, b) => amountOf(b.amount) - amountOf(a.amount))[0];
  const sought = asked ? (money.find((m) => m.paragraph === asked.n) ?? null) : (largest ?? null);
  const gaps: ReadingLook["look"] = [
    ...proposal.counts.flatMap((c) =>
      c.elements
        .filter((e) => e.paragraphs.length === 0)
        .map((e) => ({ tone: "red", title: `${e.title}: not pleaded`, detail: "No paragraph of the pleading pleads this element.", where: `Count ${c.number}` })),
    ),
    ...paragraphs
      .filter((p) => /information and belief/i.test(p.text))
      .map((p) => ({ tone: "amber", title: "Alleged on information and belief", detail: shortTitle(p.text), where: `¶${p.n}` })),
    ...(money.length === 0 && proposal.counts.some((c) => c.elements.some((e) => /damage/i.test(e.title)))
      ? [{ tone: "amber", title: "Damages without a figure", detail: "The pleading claims damages but states no sum.", where: "Damages" }]
      : []),
  ];
  return {
    stats: {
      claims: proposal.counts.length,
      elements: proposal.counts.reduce((sum, c) => sum + c.elements.length, 0),
      people: proposal.parties.length + proposal.people.length,
      dates: proposal.dates.length,
      allegations: proposal.facts.length,
      paragraphs: paragraphs.length,
    },
    sought,
    claims: proposal.counts.map((c) => ({ number: c.number, title: c.title, elements: c.elements.map((e) => ({ paragraphs: e.paragraphs })), against: c.against })),
    look: gaps,
    money,
  };
}
