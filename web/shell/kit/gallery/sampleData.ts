// Deterministic sample rows for the kit gallery: the same 20,000 rows on
// every load, so screenshots and timings compare run to run.

export interface SampleDoc {
  id: string;
  code: string;
  title: string;
  type: string;
  date: string | null;
  pages: number | null;
  status: { label: string; tone: "slate" | "brand" | "amber" | "green" | "red" };
  custodian: string;
  flagged: boolean;
  privileged: boolean;
}

const subjects = [
  "Board minutes",
  "Wire confirmation",
  "Email to counsel",
  "Loan agreement",
  "Bank statement",
  "Text thread",
  "Invoice",
  "Deposition exhibit",
  "Ledger extract",
  "Side letter",
];
const parties = [
  "Harrow Capital",
  "M. Okafor",
  "Lindqvist Trust",
  "Pellam & Co.",
  "R. Ashdown",
  "Quayside LLC",
  "the escrow agent",
  "J. Whitcombe",
];
const types = ["Email", "Letter", "Sheet", "Text", "Bank stmt.", "Accounting", "Corporate", "Photo"];
const statuses: SampleDoc["status"][] = [
  { label: "Collected", tone: "slate" },
  { label: "Reviewed", tone: "brand" },
  { label: "Responsive?", tone: "amber" },
  { label: "Produced", tone: "green" },
  { label: "Withheld", tone: "red" },
];
const custodians = ["A. Ferreira", "B. Nakamura", "C. Osei", "D. Lindgren", "E. Moreau", "F. Castellano"];

/** A small linear congruential generator; quality does not matter here, repeatability does. */
function generator(seed: number) {
  let state = seed >>> 0;
  return () => {
    state = (Math.imul(state, 1664525) + 1013904223) >>> 0;
    return state / 2 ** 32;
  };
}

export function sampleDocs(count: number): SampleDoc[] {
  const next = generator(7);
  const pick = <T>(list: readonly T[]) => list[Math.floor(next() * list.length)];
  const start = Date.UTC(2019, 0, 1);
  return Array.from({ length: count }, (_, index) => {
    const number = String(index + 1).padStart(5, "0");
    const day = new Date(start + Math.floor(next() * 2200) * 86_400_000).toISOString().slice(0, 10);
    return {
      id: `ev-${number}`,
      code: `EV-${number}`,
      title: `${pick(subjects)} — ${pick(parties)}`,
      type: pick(types),
      date: next() < 0.06 ? null : day,
      pages: next() < 0.1 ? null : 1 + Math.floor(next() * 240),
      status: pick(statuses),
      custodian: pick(custodians),
      flagged: next() < 0.08,
      privileged: next() < 0.05,
    };
  });
}
