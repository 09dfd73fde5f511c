// Generated case data in bulk, for benchmarks and for trying the program on a large case: a
// matter's evidence grown to a given number of items with varied titles, custodians, types, dates
// and statuses. Generation is deterministic, so two runs with the same numbers give the same case.
// Other kinds of records (facts) join here as their areas need them.

import { createHash } from "node:crypto";
import { demoMatterId } from "./demo.ts";
import type { AuthorityRecord, EventRecord, ExpenseRecord, TimeEntryRecord } from "./records.ts";
import type { FactEvidenceRecord, FactRecord, FactWitnessRecord } from "./records.ts";
import type { EvidenceRecord, World } from "./state.ts";

export interface VolumeOptions {
  // The matter that grows; the demo case by default.
  matterId?: string;
  // How many generated evidence items to add.
  evidence?: number;
  // How many generated time entries and expenses to add, spread over the year up to today.
  timeEntries?: number;
  expenses?: number;
  // How many generated timeline events to add, one a day back from the end of 2023.
  timelineEvents?: number;
  // Add the authority benchmark's records: one long decision and a citation map of 400 decisions.
  authority?: boolean;
  // How many generated facts to add, each tied to elements, evidence and witnesses of the case.
  facts?: number;
}

export const maxVolumeEvidence = 100_000;
export const maxVolumeTime = 100_000;

const subjects = ["Purchase order", "Invoice", "Delivery note", "Inspection report", "Email thread", "Meeting notes", "Quality certificate", "Shipping manifest", "Credit memo", "Warranty claim", "Lab result", "Board minutes"];
const topics = ["BR-7 bearings", "lot 2209", "lot 2214", "line 3 outage", "Norvale cover purchase", "Dayton plant", "Schedule A", "hardness testing", "expedited freight", "warranty reserve"];
const custodians = ["Priya Raman", "Marcus Bell", "Tom Keefe", "Evelyn Shore", "Gina Ortiz", null];
const types = ["EMAIL", "INVOICE", "CORRESPONDENCE", "SPREADSHEET", "CONTRACT", "NOTE", "PHOTOGRAPH", "TRANSACTION_RECORD"] as const;
const statuses = ["COLLECTED", "INGESTED", "REVIEWED", "RELEVANT", "PRODUCED"] as const;
const privileges = ["NON_PRIVILEGED", "NON_PRIVILEGED", "NON_PRIVILEGED", "NON_PRIVILEGED", "POTENTIALLY_PRIVILEGED", "ATTORNEY_CLIENT"] as const;

// A small, fast, seeded generator (mulberry32), so the case is the same every run.
function random(seed: number): () => number {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

function pick<T>(next: () => number, values: readonly T[]): T {
  return values[Math.floor(next() * values.length)];
}

// The generated evidence of one matter: codes "<prefix>-G00001" on, after the case's own items.
export function volumeEvidence(world: World, matterId: string, count: number): EvidenceRecord[] {
  const matter = world.matter(matterId);
  if (!matter) throw new Error(`No matter ${matterId} in the demo case.`);
  const next = random(count);
  const day0 = Date.UTC(2021, 0, 1);
  const items: EvidenceRecord[] = [];
  for (let n = 1; n <= count; n += 1) {
    const number = String(n).padStart(5, "0");
    const type = pick(next, types);
    const title = `${pick(next, subjects)} - ${pick(next, topics)} #${n}`;
    const bytes = Buffer.from(`${matter.evidencePrefix}-G${number}\n${title}\n`);
    const created = next() < 0.1 ? null : new Date(day0 + Math.floor(next() * 900) * 86_400_000).toISOString().replace(/\.\d{3}Z$/, "Z");
    items.push({
      id: `ev_gen_${matterId}_${number}`,
      matterId,
      code: `${matter.evidencePrefix}-G${number}`,
      title,
      filename: `${title.replace(/[^A-Za-z0-9 .-]/g, "")}.txt`,
      evidenceType: type,
      custodian: pick(next, custodians),
      privilege: pick(next, privileges),
      confidentiality: "CONFIDENTIAL",
      productionStatus: pick(next, statuses),
      significance: null,
      dateCreated: created,
      uploadedAt: "2023-05-02T14:10:00Z",
      batesBegin: null,
      batesEnd: null,
      description: null,
      source: "Generated volume",
      mimeType: "text/plain",
      byteSize: bytes.length,
      sha256: createHash("sha256").update(bytes).digest("hex"),
      pageCount: null,
      location: "TAMBERON",
      path: null,
      uploadedBy: "Priya Raman",
      version: "1",
      dateReceived: null,
      dateNote: null,
      notes: null,
      significanceNote: null,
      flagged: null,
      authenticationNote: null,
      integrityOk: true,
      bytes,
    });
  }
  return items;
}

export const benchDecisionId = "auth_gen_long";
export const benchDecisionParagraphs = 3000;
export const benchDecisionStarPages = 600;
export const benchMapNodes = 400;
export const benchMapEdges = 1500;

const words = ["the", "court", "held", "that", "a", "seller", "warranty", "bearing", "notice", "reasonable", "buyer", "goods", "contract", "certificate", "conformance", "damages", "cover", "price", "delivery", "inspection", "breach", "remedy", "affirmation", "fact", "bargain", "tolerance", "lot", "record", "evidence", "trial"];
const mapCourts = ["Colo.", "Colo. App.", "10th Cir.", "D. Colo.", "Kan.", null];

// One long decision: paragraphs of about 500 characters, every fifth with a star page in its
// middle, and the word "estoppel" in every hundredth, so a find has a few dozen matches.
function longDecision(next: () => number): AuthorityRecord["opinions"] {
  const paragraphs = [];
  for (let n = 0; n < benchDecisionParagraphs; n += 1) {
    const parts: string[] = [];
    let length = 0;
    while (length < 500) {
      const word = n % 100 === 7 && parts.length === 3 ? "estoppel" : pick(next, words);
      parts.push(word);
      length += word.length + 1;
    }
    const t = `${parts.join(" ")}.`;
    const every = benchDecisionParagraphs / benchDecisionStarPages;
    paragraphs.push(n % every === 0 ? { t, p: [[Math.floor(t.length / 2), String(1000 + n / every)] as [number, string]] } : { t });
  }
  return [{ id: "op_gen_long", kind: "020lead", author: "Generated", perCuriam: false, paragraphs }];
}

// The benchmark's authorities: the long decision first, then decisions enough for a map of
// 400 nodes and 1,500 citations, each citing only decisions generated before it.
export function volumeAuthorities(): AuthorityRecord[] {
  const next = random(benchMapNodes);
  const records: AuthorityRecord[] = [];
  let edges = 0;
  for (let n = 0; n < benchMapNodes; n += 1) {
    const id = n === 0 ? benchDecisionId : `auth_gen_${String(n).padStart(3, "0")}`;
    const year = 1950 + Math.floor((n * 74) / benchMapNodes);
    const court = pick(next, mapCourts);
    const title = n === 0 ? "Generated Long Decision v. Benchmark Co." : `Generated ${n} v. Party ${Math.floor(next() * 1000)}`;
    const cites: string[] = [];
    for (const back of [1, 2, 3, 5]) {
      if (n - back >= 0 && edges < benchMapEdges) {
        cites.push(records[n - back].id);
        edges += 1;
      }
    }
    records.push({
      id,
      type: "CASE",
      title,
      shortTitle: null,
      courtId: court === null ? null : court.toLowerCase().replace(/[^a-z0-9]/g, ""),
      court,
      state: court === null ? null : "CO",
      decidedAt: `${year}-06-01T00:00:00Z`,
      citation: `${100 + n} P.3d ${n + 1} (${court ?? "Colo."} ${year})`,
      fullCitation: `${title}, ${100 + n} P.3d ${n + 1} (${court ?? "Colo."} ${year})`,
      precedential: "Published",
      weight: court === "Colo." ? "controlling" : "persuasive",
      citationCount: n,
      fullTitle: null,
      docketNumber: `G-${n}`,
      judges: null,
      disposition: null,
      syllabus: null,
      citations: [{ volume: String(100 + n), reporter: "P.3d", page: String(n + 1) }],
      opinions: n === 0 ? longDecision(next) : [],
      citesIds: cites,
      parentheticals: [],
      attached: true,
    });
  }
  return records;
}

const factOpenings = ["Calder shipped", "Harrow received", "Bell approved", "Raman ordered", "Keefe removed", "Ortiz wrote about", "Norvale quoted", "Lanz inspected", "Voss tested", "Shore signed for"];
const factStatuses = ["ALLEGED", "CORROBORATED", "DISPUTED", "ADMITTED", "UNRESOLVED"] as const;
const factRelations = ["SUPPORTS", "SUPPORTS", "CORROBORATES", "CONTRADICTS", "CONTEXT"] as const;
const factBases = ["DIRECT", "DOCUMENT_SUPPORTED", "SECONDHAND", "INFERENCE"] as const;

// The generated facts of one matter, codes "F-G00001" on, each on one or two of the case's
// elements, linked to one to three documents (generated ones when there are) and to a witness.
export function volumeFacts(
  world: World,
  matterId: string,
  count: number,
): { facts: FactRecord[]; evidence: FactEvidenceRecord[]; witnesses: FactWitnessRecord[] } {
  const data = world.caseData(matterId);
  const generated = world.evidence.filter((e) => e.matterId === matterId && e.id.startsWith(`ev_gen_${matterId}_`));
  const documents = (generated.length > 0 ? generated : world.evidence.filter((e) => e.matterId === matterId)).map((e) => e.id);
  const witnesses = data.people.filter((p) => p.witness !== null).map((p) => p.id);
  const next = random(count + 7);
  const day0 = Date.UTC(2021, 0, 1);
  const facts: FactRecord[] = [];
  const evidence: FactEvidenceRecord[] = [];
  const links: FactWitnessRecord[] = [];
  for (let n = 1; n <= count; n += 1) {
    const number = String(n).padStart(5, "0");
    const id = `fact_gen_${matterId}_${number}`;
    const elementIds = data.elements.length === 0 ? [] : [pick(next, data.elements).id];
    if (data.elements.length > 1 && next() < 0.3) elementIds.push(pick(next, data.elements).id);
    const money = next() < 0.1;
    facts.push({
      id,
      code: `F-G${number}`,
      statement: `${pick(next, factOpenings)} ${pick(next, topics)} (${n}).`,
      status: pick(next, factStatuses),
      occurredAt: next() < 0.15 ? null : new Date(day0 + Math.floor(next() * 900) * 86_400_000).toISOString().replace(/\.\d{3}Z$/, "Z"),
      dateNote: null,
      elementIds: [...new Set(elementIds)],
      countNumbers: [],
      amount: money ? `${Math.floor(next() * 2_000_000)}.${String(Math.floor(next() * 100)).padStart(2, "0")}` : null,
      currency: money ? (next() < 0.2 ? "EUR" : "USD") : null,
      attorneyNotes: null,
      entities: [],
      createdAt: "2023-05-02T14:10:00Z",
      version: "1",
    });
    for (let k = 1 + Math.floor(next() * 3); k > 0 && documents.length > 0; k -= 1)
      evidence.push({ linkId: `fev_gen_${matterId}_${evidence.length + 1}`, factId: id, evidenceId: pick(next, documents), relation: pick(next, factRelations), pinCite: null, note: null, confirmed: next() < 0.5, aiConfidence: null });
    if (witnesses.length > 0 && next() < 0.6)
      links.push({ linkId: `fwi_gen_${matterId}_${links.length + 1}`, factId: id, personId: pick(next, witnesses), relation: "SUPPORTS", basis: pick(next, factBases), note: null, confirmed: false });
  }
  return { facts, evidence, witnesses: links };
}


const narratives = ["Review and code documents", "Draft deposition outline", "Call with client", "Research damages law", "Revise brief", "Prepare exhibits", "Meet and confer with opposing counsel", "Review production", "Draft discovery responses", "Prepare witness for deposition"];
const taskCodes = ["L110", "L120", "L210", "L310", "L320", "L330", "L350", "L430", null];
const activityCodes = ["A101", "A102", "A103", "A104", "A106", "A110", null];
const expenseTexts = ["Courier", "Transcript", "Parking", "Filing fee", "Copies", "Travel"];
const expenseCodes = ["E101", "E107", "E110", "E112", "E115"];

// The generated time of one matter over the 366 days up to the world's today: entries by the
// matter's members at six-minute multiples, and expenses. Ids "te_gen_…" and "exp_gen_…".
export function volumeTime(world: World, matterId: string, entries: number, expenses: number): { entries: TimeEntryRecord[]; expenses: ExpenseRecord[] } {
  const matter = world.matter(matterId);
  if (!matter) throw new Error(`No matter ${matterId} in the demo case.`);
  const next = random(entries * 31 + expenses);
  const people = Object.keys(matter.members);
  const today = Math.floor(world.now() / 86_400_000) * 86_400_000;
  const iso = (ms: number) => new Date(ms).toISOString().replace(/\.\d{3}Z$/, "Z");
  // Days back 1 to 365, so nothing lands on today's day or after now.
  const dayBack = () => today - (1 + Math.floor(next() * 365)) * 86_400_000;
  const timeEntries: TimeEntryRecord[] = [];
  for (let n = 1; n <= entries; n += 1) {
    const day = dayBack();
    const start = day + (8 * 60 + Math.floor(next() * 10 * 60)) * 60_000;
    const minutes = 6 * (1 + Math.floor(next() * 40));
    const status = pick(next, ["DRAFT", "APPROVED", "APPROVED", "EXPORTED"] as const);
    timeEntries.push({
      id: `te_gen_${matterId}_${String(n).padStart(6, "0")}`,
      userId: pick(next, people),
      day: iso(day).slice(0, 10),
      startedAt: iso(start),
      endedAt: iso(start + minutes * 60_000),
      minutes,
      narrative: `${pick(next, narratives)} #${n}`,
      source: next() < 0.2 ? "AUTOMATIC" : "MANUAL",
      status,
      billable: next() < 0.9,
      taskCode: pick(next, taskCodes),
      activityCode: pick(next, activityCodes),
      approvedAt: status === "DRAFT" ? null : iso(start + 86_400_000),
      exportedAt: status === "EXPORTED" ? iso(start + 2 * 86_400_000) : null,
      updatedAt: iso(start),
    });
  }
  const expenseRows: ExpenseRecord[] = [];
  for (let n = 1; n <= expenses; n += 1) {
    const day = dayBack();
    expenseRows.push({
      id: `exp_gen_${matterId}_${String(n).padStart(6, "0")}`,
      userId: pick(next, people),
      day: iso(day).slice(0, 10),
      amountCents: 100 + Math.floor(next() * 200_000),
      description: `${pick(next, expenseTexts)} #${n}`,
      code: pick(next, expenseCodes),
      billable: next() < 0.8,
      status: next() < 0.3 ? "EXPORTED" : "APPROVED",
      receiptId: null,
      createdAt: iso(day + 17 * 3_600_000),
    });
  }
  return { entries: timeEntries, expenses: expenseRows };
}

const eventTitles = ["Shipment received", "Invoice issued", "Call between the parties", "Inspection", "Payment made", "Meeting", "Email exchanged", "Notice sent"];

// Generated timeline events, ids "tl_gen_…", mostly dated to the day, some to the month or year.
export function volumeTimeline(count: number): EventRecord[] {
  const next = random(count * 7 + 3);
  const end = Date.UTC(2023, 11, 31);
  const events: EventRecord[] = [];
  for (let n = 1; n <= count; n += 1) {
    const precision = pick(next, ["DAY", "DAY", "DAY", "DAY", "MONTH", "YEAR"] as const);
    const at = new Date(end - Math.floor(next() * 3650) * 86_400_000);
    const day = precision === "DAY" ? at.toISOString().slice(0, 10) : precision === "MONTH" ? `${at.toISOString().slice(0, 7)}-01` : `${at.getUTCFullYear()}-01-01`;
    events.push({
      id: `tl_gen_${String(n).padStart(6, "0")}`,
      occurredAt: `${day}T00:00:00Z`,
      endAt: null,
      precision,
      title: `${pick(next, eventTitles)} #${n}`,
      description: null,
      sourceNote: null,
      aiGenerated: false,
      confirmed: next() < 0.8,
      dateConflicts: [],
      countNumbers: [],
      factIds: [],
      peopleIds: [],
      evidenceIds: [],
      transactionIds: [],
    });
  }
  return events;
}

// Replaces the matter's generated records of each kind `options` names with that many of them
// (facts always: none unless asked for), and answers the numbers it now holds.
export function applyVolume(world: World, options: VolumeOptions): VolumeCounts {
  const matterId = options.matterId ?? demoMatterId;
  if (!world.matter(matterId)) throw new Error(`No matter ${matterId} in the demo case.`);
  const applied: VolumeCounts = {};
  if (options.evidence !== undefined) {
    const prefix = `ev_gen_${matterId}_`;
    world.evidence = world.evidence.filter((e) => !e.id.startsWith(prefix));
    world.evidence.push(...volumeEvidence(world, matterId, options.evidence));
    applied.evidence = options.evidence;
  }
  const data = world.caseData(matterId);
  const factPrefix = `fact_gen_${matterId}_`;
  data.facts = data.facts.filter((f) => !f.id.startsWith(factPrefix));
  data.factEvidence = data.factEvidence.filter((l) => !l.factId.startsWith(factPrefix));
  data.factWitnesses = data.factWitnesses.filter((l) => !l.factId.startsWith(factPrefix));
  if (options.facts) {
    const made = volumeFacts(world, matterId, options.facts);
    data.facts.push(...made.facts);
    data.factEvidence.push(...made.evidence);
    data.factWitnesses.push(...made.witnesses);
  }
  if (options.facts !== undefined) applied.facts = options.facts;
  if (options.authority) {
    data.authorities = [...data.authorities.filter((a) => !a.id.startsWith("auth_gen_")), ...volumeAuthorities()];
  }
  if (options.timeEntries !== undefined || options.expenses !== undefined) {
    const generated = volumeTime(world, matterId, options.timeEntries ?? 0, options.expenses ?? 0);
    if (options.timeEntries !== undefined) {
      data.timeEntries = data.timeEntries.filter((e) => !e.id.startsWith("te_gen_")).concat(generated.entries);
      applied.timeEntries = options.timeEntries;
    }
    if (options.expenses !== undefined) {
      data.expenses = data.expenses.filter((e) => !e.id.startsWith("exp_gen_")).concat(generated.expenses);
      applied.expenses = options.expenses;
    }
  }
  if (options.timelineEvents !== undefined) {
    data.timeline = data.timeline.filter((e) => !e.id.startsWith("tl_gen_")).concat(volumeTimeline(options.timelineEvents));
    applied.timelineEvents = options.timelineEvents;
  }
  return applied;
}

export type VolumeCounts = Partial<Record<"evidence" | "facts" | "timeEntries" | "expenses" | "timelineEvents", number>>;
