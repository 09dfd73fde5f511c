// The pacing of a pleading's reading, apart from any timer or view: the
// server's events go in through `push`, the one 60 ms ticker calls `tick`
// with the time, and each tick takes at most one step or one move of the
// sweep through the paragraphs. Tests drive it on a virtual clock.

export interface ReadingParagraph {
  n: number;
  text: string;
}

export interface ReadingClaim {
  key: string;
  number: number;
  title: string;
  against: string[];
  elements: { title: string; paragraphs: number[] }[];
  pending: boolean;
  /** The count's index in the reading, or null for a claim from a heading. */
  ai: number | null;
}

export interface ReadingCastEntry {
  name: string;
  role: string;
  org: boolean;
  party: boolean;
}

export interface ReadingDate {
  title: string;
  iso: string | null;
  display: string;
  paragraph: number | null;
}

export interface ReadingMoney {
  amount: string;
  paragraph: number;
}

export interface ReadingView {
  paragraphs: ReadingParagraph[];
  focus: number | null;
  flash: number | null;
  claims: ReadingClaim[];
  cast: ReadingCastEntry[];
  dates: ReadingDate[];
  money: ReadingMoney[];
  allegations: number;
  status: string;
  progress: number;
  latest: string | null;
}

export const readingStart: Readonly<ReadingView> = Object.freeze({
  paragraphs: [],
  focus: null,
  flash: null,
  claims: [],
  cast: [],
  dates: [],
  money: [],
  allegations: 0,
  status: "Opening",
  progress: 0,
  latest: null,
});

export interface ReadingStep {
  wait: number;
  apply: (view: ReadingView) => ReadingView;
  then?: () => void;
}

export const readingPartyRoles: Readonly<Record<string, string>> = {
  PLAINTIFF: "Plaintiff",
  DEFENDANT: "Defendant",
  COUNTERCLAIMANT: "Counterclaimant",
  COUNTERDEFENDANT: "Counterdefendant",
  THIRD_PARTY_PLAINTIFF: "Third-party plaintiff",
  THIRD_PARTY_DEFENDANT: "Third-party defendant",
  NOMINAL: "Nominal party",
  NON_PARTY: "Named",
};

export const organizationPattern =
  /(?:^|[^\p{L}\p{N}.])(?:inc|llc|l\.l\.c|llp|lp|ltd|corp|corporation|company|co|partners|group|bank|trust|holdings|ventures|associates|plc|pc|pllc|n\.a|foundation|university|county|city|state|department)\.?(?![\p{L}\p{N}])/iu;

export function isOrganization(name: string): boolean {
  return organizationPattern.test(name);
}

export function normalizedName(name: string): string {
  return name.toLowerCase().replace(/[.,]/g, "").replace(/\s+/g, " ").trim();
}

const months = ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"];

export function readingDate(date: { iso: string | null; display: string }): string {
  const match = date.iso ? /^(\d{4})-(\d{2})-(\d{2})$/.exec(date.iso) : null;
  const month = match ? Number(match[2]) : 0;
  const day = match ? Number(match[3]) : 0;
  if (!match || month < 1 || month > 12 || day < 1) return date.display;
  return `${day} ${months[month - 1]} ${match[1]}`;
}

export function readingClock(ms: number): string {
  const seconds = Math.max(0, Math.floor(ms / 1000));
  return `${Math.floor(seconds / 60)}:${String(seconds % 60).padStart(2, "0")}`;
}

type Data = Record<string, unknown>;
const asData = (value: unknown): Data => (typeof value === "object" && value !== null && !Array.isArray(value) ? (value as Data) : {});
const asText = (value: unknown): string => (typeof value === "string" ? value : "");
const asNumber = (value: unknown): number | null => (typeof value === "number" && Number.isFinite(value) ? value : null);
const asNumbers = (value: unknown): number[] => (Array.isArray(value) ? value.filter((item): item is number => asNumber(item) !== null) : []);
const asTexts = (value: unknown): string[] => (Array.isArray(value) ? value.filter((item): item is string => typeof item === "string") : []);

function focusOn(view: ReadingView, paragraphs: number[]): ReadingView {
  return paragraphs.length > 0 ? { ...view, focus: paragraphs[0], flash: paragraphs[0] } : view;
}

function byIso(a: ReadingDate, b: ReadingDate): number {
  const left = a.iso ?? "9999";
  const right = b.iso ?? "9999";
  return left < right ? -1 : left > right ? 1 : 0;
}

/** The step that shows one finding; null for a finding of an unknown type. */
export function readingStep(part: unknown): ReadingStep | null {
  const data = asData(part);
  switch (data.type) {
    case "party": {
      const name = asText(data.name);
      const key = normalizedName(name);
      return {
        wait: 360,
        apply: (view) =>
          name === "" || view.cast.some((entry) => normalizedName(entry.name) === key)
            ? view
            : {
                ...view,
                status: "Parties",
                latest: `w:${key}`,
                cast: [...view.cast, { name, role: readingPartyRoles[asText(data.role)] ?? "Party", org: isOrganization(name), party: true }],
              },
      };
    }
    case "count": {
      const index = asNumber(data.index);
      const number = asNumber(data.number);
      const title = asText(data.title);
      return {
        wait: 520,
        apply: (view) => {
          const heading = number === null ? -1 : view.claims.findIndex((claim) => claim.ai === null && claim.number === number);
          if (heading >= 0) {
            const claim = { ...view.claims[heading], title, pending: false, ai: index };
            const claims = view.claims.map((existing, position) => (position === heading ? claim : existing));
            return { ...view, claims, status: "Claims and what each must prove", latest: `c:${claim.key}` };
          }
          const key = `a${index}`;
          const claim: ReadingClaim = { key, number: number ?? view.claims.length + 1, title, against: [], elements: [], pending: false, ai: index };
          return { ...view, claims: [...view.claims, claim], status: "Claims and what each must prove", latest: `c:${key}` };
        },
      };
    }
    case "against": {
      const index = asNumber(data.index);
      const against = asTexts(data.against);
      return { wait: 80, apply: (view) => ({ ...view, claims: view.claims.map((claim) => (claim.ai !== null && claim.ai === index ? { ...claim, against } : claim)) }) };
    }
    case "element": {
      const count = asNumber(data.count);
      const title = asText(data.title);
      const paragraphs = asNumbers(data.paragraphs);
      return {
        wait: 420,
        apply: (view) => {
          if (!view.claims.some((claim) => claim.ai !== null && claim.ai === count)) return view;
          const claims = view.claims.map((claim) => (claim.ai === count ? { ...claim, elements: [...claim.elements, { title, paragraphs }] } : claim));
          return { ...focusOn({ ...view, claims }, paragraphs), latest: `e:${count}:${title}` };
        },
      };
    }
    case "person": {
      const name = asText(data.fullName);
      const key = normalizedName(name);
      const role = typeof data.role === "string" && data.role !== "" ? data.role : "Named";
      return {
        wait: 340,
        apply: (view) =>
          name === "" || view.cast.some((entry) => normalizedName(entry.name) === key)
            ? view
            : { ...view, status: "People", latest: `w:${key}`, cast: [...view.cast, { name, role, org: false, party: false }] },
      };
    }
    case "fact": {
      const paragraphs = asNumbers(data.paragraphs);
      return { wait: 150, apply: (view) => ({ ...focusOn(view, paragraphs), status: "Allegations", allegations: view.allegations + 1 }) };
    }
    case "date": {
      const paragraphs = asNumbers(data.paragraphs);
      const date: ReadingDate = {
        title: asText(data.title),
        iso: typeof data.iso === "string" ? data.iso : null,
        display: asText(data.display),
        paragraph: paragraphs[0] ?? null,
      };
      return {
        wait: 330,
        apply: (view) => ({ ...focusOn(view, paragraphs), dates: [...view.dates, date].sort(byIso), status: "Dates", latest: `d:${date.title}` }),
      };
    }
    default:
      return null;
  }
}

export interface ProposalCount {
  number: number;
  title: string;
  against: string[];
  elements: { title: string; paragraphs: number[] }[];
}

export interface Proposal {
  parties: { name: string; role: string; kind: "ENTITY" | "INDIVIDUAL" }[];
  counts: ProposalCount[];
  people: { fullName: string; role: string | null }[];
  facts: { statement: string; paragraphs: number[] }[];
  dates: { title: string; iso: string | null; display: string; paragraphs: number[] }[];
}

/** The proposal the review offers when the service sent none, made from the findings in arrival order. */
export function proposalFromParts(parts: readonly unknown[]): Proposal {
  const proposal: Proposal = { parties: [], counts: [], people: [], facts: [], dates: [] };
  const byIndex = new Map<number, ProposalCount>();
  for (const part of parts) {
    const data = asData(part);
    switch (data.type) {
      case "party": {
        const name = asText(data.name);
        proposal.parties.push({ name, role: asText(data.role), kind: isOrganization(name) ? "ENTITY" : "INDIVIDUAL" });
        break;
      }
      case "count": {
        const count: ProposalCount = { number: asNumber(data.number) ?? proposal.counts.length + 1, title: asText(data.title), against: [], elements: [] };
        proposal.counts.push(count);
        const index = asNumber(data.index);
        if (index !== null) byIndex.set(index, count);
        break;
      }
      case "against": {
        const count = byIndex.get(asNumber(data.index) ?? NaN);
        if (count) count.against = asTexts(data.against);
        break;
      }
      case "element":
        byIndex.get(asNumber(data.count) ?? NaN)?.elements.push({ title: asText(data.title), paragraphs: asNumbers(data.paragraphs) });
        break;
      case "person":
        proposal.people.push({ fullName: asText(data.fullName), role: typeof data.role === "string" ? data.role : null });
        break;
      case "fact":
        proposal.facts.push({ statement: asText(data.statement), paragraphs: asNumbers(data.paragraphs) });
        break;
      case "date":
        proposal.dates.push({ title: asText(data.title), iso: typeof data.iso === "string" ? data.iso : null, display: asText(data.display), paragraphs: asNumbers(data.paragraphs) });
        break;
    }
  }
  return proposal;
}

export const readingStoppedPartWay = "The reading stopped part way. The pleading is saved in the case.";
export const readingStoppedDefault = "The reading stopped.";

/** The reading as its caller sees it, besides the view. */
export interface ReadingOutcome {
  view: ReadingView;
  payload: unknown;
  error: string | null;
  drained: boolean;
  took: number;
  elapsed: number;
  parts: unknown[];
}

/** One reading's pacing: feed it events and ticks; read `outcome` after each. */
export class ReadingMachine {
  outcome: ReadingOutcome;
  private queue: ReadingStep[] = [];
  private nextAt = 0;
  private sweep = { index: -1, nextAt: 0, laps: 0 };
  private held = new Map<number, ReadingStep[]>();
  private start: number;
  private streamEnded = false;
  private finished = false;
  private stopped = false;

  constructor(now: number, private readonly reducedMotion: () => boolean = () => false) {
    this.start = now;
    this.outcome = this.fresh();
  }

  private fresh(): ReadingOutcome {
    return { view: { ...readingStart }, payload: null, error: null, drained: false, took: 0, elapsed: 0, parts: [] };
  }

  reset(now: number): void {
    this.queue = [];
    this.nextAt = 0;
    this.sweep = { index: -1, nextAt: 0, laps: 0 };
    this.held = new Map();
    this.streamEnded = this.finished = this.stopped = false;
    this.start = now;
    this.outcome = this.fresh();
  }

  private hold(paragraph: number, step: ReadingStep) {
    const steps = this.held.get(paragraph);
    if (steps) steps.push(step);
    else this.held.set(paragraph, [step]);
  }

  push(event: string, data: unknown): void {
    if (this.stopped || this.finished) return;
    const value = asData(data);
    switch (event) {
      case "parsed": {
        for (const heading of Array.isArray(value.headings) ? value.headings : []) {
          const { number, title, first } = asData(heading);
          const n = asNumber(number);
          const at = asNumber(first);
          if (n === null || at === null) continue;
          this.hold(at, {
            wait: 0,
            apply: (view) =>
              view.claims.some((claim) => claim.number === n)
                ? view
                : {
                    ...view,
                    claims: [...view.claims, { key: `h${n}`, number: n, title: asText(title), against: [], elements: [], pending: true, ai: null }],
                    latest: `c:h${n}`,
                  },
          });
        }
        const sums = Array.isArray(value.money) ? value.money : [];
        sums.forEach((sum) => {
          const { amount, paragraph } = asData(sum);
          const at = asNumber(paragraph);
          if (at === null) return;
          this.hold(at, {
            wait: 0,
            apply: (view) => ({ ...view, money: [...view.money, { amount: asText(amount), paragraph: at }], latest: `m:${view.money.length}` }),
          });
        });
        const paragraphs = (Array.isArray(value.paragraphs) ? value.paragraphs : [])
          .map((paragraph) => asData(paragraph))
          .filter((paragraph) => asNumber(paragraph.n) !== null)
          .map((paragraph) => ({ n: paragraph.n as number, text: asText(paragraph.text) }));
        this.outcome = { ...this.outcome, view: { ...this.outcome.view, paragraphs, status: "Reading the pleading", progress: 0.06 } };
        break;
      }
      case "part": {
        this.outcome = { ...this.outcome, parts: [...this.outcome.parts, data] };
        const step = readingStep(data);
        if (step) this.queue.push(step);
        break;
      }
      case "stage": {
        const status = value.stage === "ocr" ? "Reading the scan" : "Saving to the case";
        this.queue.push({ wait: 0, apply: (view) => ({ ...view, status }) });
        break;
      }
      case "done": {
        for (const steps of this.held.values()) for (const step of steps) this.queue.push({ ...step, wait: 140 });
        this.held.clear();
        this.queue.push({
          wait: 0,
          apply: (view) => ({ ...view, status: "Read", progress: 1, focus: null, flash: null }),
          then: () => {
            this.finished = true;
            this.outcome = { ...this.outcome, payload: data ?? {}, took: this.clock - this.start };
          },
        });
        break;
      }
      case "error":
        this.fail(typeof value.error === "string" && value.error.trim() !== "" ? value.error : readingStoppedDefault);
        break;
    }
  }

  /** Stops the reading with this sentence; nothing further is shown. */
  fail(error: string): void {
    if (this.stopped || this.finished) return;
    this.stopped = true;
    this.outcome = { ...this.outcome, error };
  }

  /** Sets the status line (while the pleading is saved, before the stream starts). */
  status(text: string): void {
    this.outcome = { ...this.outcome, view: { ...this.outcome.view, status: text } };
  }

  ended(): void {
    this.streamEnded = true;
  }

  private clock = 0;

  /** One tick of the 60 ms ticker at `now`. */
  tick(now: number): void {
    this.clock = now;
    if (!this.finished && !this.stopped) this.outcome = { ...this.outcome, elapsed: now - this.start };
    if (this.stopped) return;
    if (this.queue.length > 0) {
      if (now < this.nextAt) return;
      const step = this.queue.shift() as ReadingStep;
      step.then?.();
      this.nextAt = now + (this.reducedMotion() ? 0 : Math.max(70, step.wait - 22 * this.queue.length));
      const found = this.outcome.parts.length;
      const floor = 0.35 + 0.6 * (1 - Math.exp(-found / 45));
      const view = step.apply(this.outcome.view);
      this.outcome = { ...this.outcome, view: { ...view, progress: this.finished ? 1 : Math.max(view.progress, floor) }, drained: false };
      return;
    }
    if (this.finished) {
      if (!this.outcome.drained) this.outcome = { ...this.outcome, drained: true };
      return;
    }
    if (this.streamEnded) {
      this.fail(readingStoppedPartWay);
      return;
    }
    const paragraphs = this.outcome.view.paragraphs;
    if (paragraphs.length === 0 || now < this.sweep.nextAt) return;
    let index = this.sweep.index + 1;
    if (index >= paragraphs.length) {
      index = 0;
      if (this.outcome.view.focus !== null) this.sweep.laps++;
    }
    this.sweep.index = index;
    const firstLap = this.sweep.laps === 0;
    this.sweep.nextAt = now + (firstLap ? Math.min(260, Math.max(70, 16_000 / paragraphs.length)) : 320);
    const paragraph = paragraphs[index];
    const steps = this.held.get(paragraph.n) ?? [];
    this.held.delete(paragraph.n);
    let view: ReadingView = { ...this.outcome.view, focus: paragraph.n };
    if (this.outcome.parts.length === 0) {
      view.status = firstLap ? `Reading ¶ ${paragraph.n} of ${paragraphs.length}` : "Finding the claims";
      if (firstLap) view.progress = Math.max(view.progress, 0.06 + (0.29 * (index + 1)) / paragraphs.length);
    }
    if (firstLap && steps.length > 0) {
      for (const step of steps) view = step.apply(view);
      this.sweep.nextAt = now + 380;
    }
    this.outcome = { ...this.outcome, view };
  }
}
