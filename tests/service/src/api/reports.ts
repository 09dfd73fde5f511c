// The case reports (tables assembled from the case data, as JSON or as Word, Excel and CSV
// files), the case export of the evidence files in numbered ZIP parts, and the audit log.

import type { AuditEvent } from "../../../../web/model/reports";
import type { Handlers } from "../contract.ts";
import type { DemoMatter } from "../demo.ts";
import { ApiError, file, json } from "../http.ts";
import { csv, docx, officeTypes, xlsx, zip, type Table } from "../office.ts";
import type { CaseData } from "../records.ts";
import type { Context } from "../route.ts";
import type { EvidenceRecord, World } from "../state.ts";
import { band, elementsOf, factCounts } from "./claims.ts";
import { displayDate } from "./chronology.ts";
import { demand, evidenceOf, notFound, page, readCase, unique } from "./common.ts";
import { evidenceBytes, visibleEvidence } from "./matters.ts";

export function words(value: string): string {
  const text = value.toLowerCase().replace(/_/g, " ");
  return text.charAt(0).toUpperCase() + text.slice(1);
}

export function dollars(amount: string | null): string {
  if (amount === null) return "";
  const [whole, cents = ""] = amount.replace(/^-/, "").split(".");
  return `${amount.startsWith("-") ? "-" : ""}$${whole.replace(/\B(?=(\d{3})+(?!\d))/g, ",")}.${cents.padEnd(2, "0").slice(0, 2)}`;
}

const day = (when: string | null) => (when === null ? null : when.slice(0, 10));

// The bases a privilege log names, in the words of the log (the work-product value of the
// evidence list read as the log's own).
export const privilegeBasisLabels: Readonly<Record<string, string>> = {
  ATTORNEY_CLIENT: "Attorney–client",
  ATTORNEY_WORK_PRODUCT: "Work product",
  WORK_PRODUCT: "Work product",
  ATTORNEY_CLIENT_AND_WORK_PRODUCT: "Attorney–client; work product",
  COMMON_INTEREST: "Common interest",
  POTENTIALLY_PRIVILEGED: "Potentially privileged",
  ATTORNEY_REVIEW_REQUIRED: "Attorney review required",
  NON_PRIVILEGED: "Not privileged",
};
const codes = (world: World, matterId: string, ids: string[]) =>
  ids
    .map((id) => evidenceOf(world, matterId, id)?.code)
    .filter(Boolean)
    .join(", ");

interface Maker {
  title: string;
  blurb: string;
  capability: string;
  workProduct: boolean;
  litigationOnly: boolean;
  tables(world: World, matter: DemoMatter, data: CaseData): Table[];
}

function disclosed(data: CaseData) {
  return data.people.filter((p) => p.witness && ["DISCOVERABLE_INFORMATION_ONLY", "BOTH", "POTENTIAL_TRIAL_WITNESS"].includes(p.witness.disclosureStatus));
}

// What a person knows about: their knowledge, else what they are expected to testify to.
export function subjects(p: CaseData["people"][number]): string {
  const known = p.witness?.knowledge.map((k) => k.subject) ?? [];
  return (known.length > 0 ? known : (p.witness?.expectedTestimony.map((t) => t.subject) ?? [])).join("; ");
}

function contact(p: CaseData["people"][number]): string {
  return [p.address, p.email, p.phone].filter(Boolean).join("; ") || "Contact through counsel";
}

const reports: Record<string, Maker> = {
  "disclosure-people": {
    title: "Initial disclosure — people",
    blurb: "Individuals likely to have discoverable information, with the subjects of that information.",
    capability: "disclosure.export",
    workProduct: false,
    litigationOnly: true,
    tables: (_w, _m, data) => [
      {
        columns: ["Name", "Role", "Organization", "Contact", "Subjects"],
        rows: disclosed(data).map((p) => [p.fullName, p.role, p.organization, contact(p), subjects(p) || null]),
      },
    ],
  },
  "disclosure-documents": {
    title: "Initial disclosure — case-in-chief documents",
    blurb: "Documents the client may use to support its claims, by category.",
    capability: "disclosure.export",
    workProduct: false,
    litigationOnly: true,
    tables: (world, matter) => [{ columns: ["Category", "Documents", "Bates range"], rows: documentCategories(world, matter.id).map((c) => [c.category, c.count, c.bates]) }],
  },
  "damages-computation": {
    title: "Damages computation",
    blurb: "Each category of damages claimed, with its computation and the documents it rests on.",
    capability: "disclosure.export",
    workProduct: false,
    litigationOnly: true,
    tables: (world, matter, data) => [
      {
        columns: ["Code", "Category", "Theory", "Amount", "Computation", "Support"],
        rows: data.damages.map((d) => [d.code, words(d.category), d.theory, dollars(d.amountClaimed) || null, d.calculation ?? d.formula, codes(world, matter.id, d.evidenceIds) || null]),
        note: "Amounts in US dollars; computations continue as discovery proceeds.",
      },
    ],
  },
  "documents-referred-to": {
    title: "Documents referred to in the pleadings",
    blurb: "The documents the complaint relies on, paragraph by paragraph.",
    capability: "fact.edit",
    workProduct: false,
    litigationOnly: true,
    tables: (world, matter, data) => [
      {
        columns: ["Paragraph", "Allegation", "Documents"],
        rows: data.pleadings
          .filter((p) => p.kind === "COMPLAINT")
          .flatMap((p) => p.paragraphs)
          .filter((p) => p.factIds.length > 0)
          .map((p) => [p.number, p.text, codes(world, matter.id, unique(data.factEvidence.filter((l) => p.factIds.includes(l.factId) && l.relation !== "CONTRADICTS").map((l) => l.evidenceId))) || null]),
      },
    ],
  },
  "witness-directory": {
    title: "Witness directory",
    blurb: "Every witness with stance, designations, disclosure and contact.",
    capability: "fact.edit",
    workProduct: true,
    litigationOnly: true,
    tables: (_w, _m, data) => [
      {
        columns: ["Name", "Organization", "Stance", "Designations", "Disclosure", "Contact", "Facts"],
        rows: data.people
          .filter((p) => p.witness)
          .map((p) => [p.fullName, p.organization, words(p.witness!.stance), p.witness!.designations.join(", "), words(p.witness!.disclosureStatus), contact(p), data.factWitnesses.filter((l) => l.personId === p.id).length]),
      },
    ],
  },
  "expected-testimony": {
    title: "Expected testimony report",
    blurb: "What each witness is expected to say, and how far it is confirmed.",
    capability: "fact.edit",
    workProduct: true,
    litigationOnly: true,
    tables: (_w, _m, data) => [
      {
        columns: ["Witness", "Subject", "Summary", "Basis", "Status"],
        rows: data.people.flatMap((p) => (p.witness?.expectedTestimony ?? []).map((t) => [p.fullName, t.subject, t.summary, t.basis, words(t.status)])),
      },
    ],
  },
  "count-evidence": {
    title: "Count-by-count evidence report",
    blurb: "For each count, its elements and the facts and evidence that prove them.",
    capability: "fact.edit",
    workProduct: true,
    litigationOnly: true,
    tables: (world, matter, data) =>
      [...data.counts]
        .sort((a, b) => a.number - b.number)
        .map((count) => {
          const elements = elementsOf(data, count.number);
          return {
            caption: `Count ${count.number} — ${count.title}`,
            columns: ["Element", "Status", "Facts", "Evidence"],
            rows: elements.map((e) => {
              const facts = data.facts.filter((f) => f.elementIds.includes(e.id));
              const evidence = unique([...e.evidenceIds, ...data.factEvidence.filter((l) => facts.some((f) => f.id === l.factId) && l.relation !== "CONTRADICTS").map((l) => l.evidenceId)]);
              return [`${e.ordinal}. ${e.title}`, words(e.status), facts.map((f) => f.code).join(", ") || null, codes(world, matter.id, evidence) || null];
            }),
            note: `Support: ${band(elements)}.`,
          };
        }),
  },
  "pleading-to-proof": {
    title: "Pleading-to-proof matrix",
    blurb: "Each fact with the paragraphs that allege it and the proof behind it.",
    capability: "fact.edit",
    workProduct: true,
    litigationOnly: true,
    tables: (world, matter, data) => [
      {
        columns: ["Fact", "Statement", "Status", "Paragraphs", "Counts", "Evidence", "Witnesses", "Open gaps"],
        rows: data.facts.map((f) => [
          f.code,
          f.statement,
          words(f.status),
          data.pleadings.flatMap((p) => p.paragraphs.filter((x) => !x.defense && x.factIds.includes(f.id)).map((x) => x.number)).join(", ") || null,
          factCounts(data, f).join(", ") || null,
          codes(world, matter.id, data.factEvidence.filter((l) => l.factId === f.id).map((l) => l.evidenceId)) || null,
          data.factWitnesses.filter((l) => l.factId === f.id).flatMap((l) => data.people.filter((p) => p.id === l.personId).map((p) => p.fullName)).join(", ") || null,
          data.gaps.filter((g) => g.factId === f.id && (g.status === "OPEN" || g.status === "IN_PROGRESS")).length,
        ]),
      },
    ],
  },
  "missing-evidence": {
    title: "Missing evidence report",
    blurb: "What the record still lacks, most serious first.",
    capability: "fact.edit",
    workProduct: true,
    litigationOnly: false,
    tables: (_w, _m, data) => {
      const order = ["CRITICAL", "HIGH", "MEDIUM", "LOW"];
      const open = data.gaps.filter((g) => g.status === "OPEN" || g.status === "IN_PROGRESS").sort((a, b) => order.indexOf(a.severity) - order.indexOf(b.severity));
      return [{ columns: ["Gap", "Kind", "Severity", "Count", "Suggested action", "Assignee"], rows: open.map((g) => [g.title, words(g.kind), words(g.severity), g.countNumber, g.suggestedAction, g.assignee]) }];
    },
  },
  transactions: {
    title: "Transaction report",
    blurb: "Payments and transfers of the case with the documents behind them.",
    capability: "transaction.edit",
    workProduct: true,
    litigationOnly: true,
    tables: (world, matter, data) => [
      {
        columns: ["Code", "Date", "Kind", "Amount", "From", "To", "Status", "Evidence"],
        rows: data.transactions.map((t) => [t.code, day(t.occurredAt), words(t.kind), t.amount === null ? null : `${t.amount} ${t.currency ?? ""}`.trim(), t.senderText, t.receiverText, words(t.status), codes(world, matter.id, t.evidenceIds) || null]),
      },
    ],
  },
  "blockchain-transactions": {
    title: "Blockchain transaction report",
    blurb: "Transfers recorded on a blockchain, with wallets and hashes.",
    capability: "transaction.edit",
    workProduct: true,
    litigationOnly: true,
    tables: (_w, _m, data) => [
      {
        columns: ["Code", "Date", "Chain", "Transaction hash", "From wallet", "To wallet", "Amount"],
        rows: data.transactions
          .filter((t) => ["CRYPTO", "TOKEN_TRANSFER", "NODE_PURCHASE"].includes(t.kind))
          .map((t) => [t.code, day(t.occurredAt), t.chain, t.txHash, t.senderWallet, t.receiverWallet, t.amount]),
      },
    ],
  },
  "publication-matrix": {
    title: "Defamation publication matrix",
    blurb: "Each publication of a statement complained of, with its audience and proof.",
    capability: "fact.edit",
    workProduct: true,
    litigationOnly: true,
    tables: () => [{ columns: ["Statement", "Publisher", "Date", "Medium", "Audience", "Evidence"], rows: [], note: "This case pleads no defamation claim." }],
  },
  chronology: {
    title: "Master chronology",
    blurb: "Every dated fact of the case in order, with the evidence behind it.",
    capability: "fact.edit",
    workProduct: true,
    litigationOnly: false,
    tables: (world, matter, data) => [
      {
        columns: ["Date", "Fact", "Status", "Evidence"],
        rows: [...data.facts]
          .sort((a, b) => (a.occurredAt ?? "").localeCompare(b.occurredAt ?? ""))
          .map((f) => [day(f.occurredAt), f.statement, words(f.status), codes(world, matter.id, data.factEvidence.filter((l) => l.factId === f.id).map((l) => l.evidenceId))])
          .concat(generatedRows(world.reportRows)),
      },
      {
        caption: "Timeline events",
        columns: ["Date", "Event", "Confirmed"],
        rows: [...data.timeline].sort((a, b) => (a.occurredAt ?? "9999").localeCompare(b.occurredAt ?? "9999")).map((e) => [displayDate(e.occurredAt, e.precision), e.title, e.confirmed ? "Yes" : "No"]),
      },
    ],
  },
  "collection-status": {
    title: "Discovery collection status",
    blurb: "How far each custodian's documents have been collected, reviewed and produced.",
    capability: "fact.edit",
    workProduct: true,
    litigationOnly: false,
    tables: (world, matter) => {
      const items = visibleEvidence(world, matter.id);
      const custodians = unique(items.map((e) => e.custodian ?? "No custodian")).sort();
      const reviewed = new Set(["REVIEWED", "RELEVANT", "POTENTIALLY_RESPONSIVE", "PRIVILEGE_REVIEW", "ATTORNEY_APPROVED", "BATES_ASSIGNED", "PRODUCED", "WITHHELD", "LOGGED"]);
      return [
        {
          columns: ["Custodian", "Documents", "Reviewed", "Produced", "Withheld or logged"],
          rows: custodians.map((c) => {
            const mine = items.filter((e) => (e.custodian ?? "No custodian") === c);
            return [c, mine.length, mine.filter((e) => reviewed.has(e.productionStatus)).length, mine.filter((e) => e.productionStatus === "PRODUCED").length, mine.filter((e) => e.productionStatus === "WITHHELD" || e.productionStatus === "LOGGED").length];
          }),
        },
      ];
    },
  },
  "privilege-log": {
    title: "Privilege log",
    blurb: "Documents withheld or redacted for privilege, with the basis claimed.",
    capability: "evidence.edit",
    workProduct: true,
    litigationOnly: false,
    tables: (world, matter) => [
      {
        columns: ["Code", "Date", "Title", "Author", "Recipients", "Privilege", "Description"],
        rows: visibleEvidence(world, matter.id)
          .filter((e) => e.privilege !== "NON_PRIVILEGED")
          .map((e) => [e.code, day(e.dateCreated), e.title, e.author ?? e.custodian, e.recipients ?? null, privilegeBasisLabels[e.privilege] ?? words(e.privilege), e.description]),
        note: "Prepared under the parties' protective order.",
      },
    ],
  },
  "production-log": {
    title: "Production log",
    blurb: "Every production served, with its Bates range and what was withheld.",
    capability: "evidence.edit",
    workProduct: false,
    litigationOnly: true,
    tables: (_w, _m, data) => [
      {
        columns: ["Production", "Recipient", "Produced", "Bates range", "Documents", "Withheld"],
        rows: data.productions.map((p) => {
          const stamped = p.items.filter((i) => !i.withheld && i.batesBegin);
          const range = stamped.length > 0 ? `${stamped[0].batesBegin}–${stamped.at(-1)!.batesEnd}` : null;
          return [p.name, p.recipient, day(p.producedAt), range, p.items.filter((i) => !i.withheld).length, p.items.filter((i) => i.withheld).length];
        }),
      },
    ],
  },
};

export const reportSlugs = Object.keys(reports);

// Rows a test asked the chronology to carry on top of the case's own (a long report).
function generatedRows(count: number): (string | null)[][] {
  return Array.from({ length: count }, (_, i) => {
    const day = new Date(Date.UTC(2023, 0, 1) + i * 3600_000).toISOString().slice(0, 10);
    return [day, `Generated entry ${i + 1}: the line 3 log records a bearing check${i % 5 === 0 ? " with the temperature, the lubricant batch and the technician's initials" : ""}.`, "ALLEGED", i % 7 === 0 ? null : `HFS-${String((i % 37) + 1).padStart(4, "0")}`];
  });
}

// The client's own non-privileged documents by type (not what the other side produced), with the
// range of the client's Bates numbers on those stamped.
export function documentCategories(world: World, matterId: string) {
  const prefix = world.matter(matterId)?.evidencePrefix ?? "";
  const items = visibleEvidence(world, matterId).filter((e) => e.privilege === "NON_PRIVILEGED" && !(e.source ?? "").startsWith("Produced by"));
  return unique(items.map((e) => e.evidenceType)).map((type) => {
    const mine = items.filter((e) => e.evidenceType === type);
    const stamped = mine.filter((e) => e.batesBegin?.startsWith(prefix)).sort((a, b) => a.batesBegin!.localeCompare(b.batesBegin!));
    return { category: words(type), count: mine.length, bates: stamped.length > 0 ? `${stamped[0].batesBegin}–${stamped.at(-1)!.batesEnd}` : null };
  });
}

// A file name from a matter's name: runs of other characters become "_", cut to 80.
export function fileStem(name: string): string {
  return name.replace(/[^A-Za-z0-9_ .-]+/g, "_").slice(0, 80);
}

// The evidence the case export carries, in parts of at most this many documents.
const partSize = 12;

function exportParts(world: World, matterId: string): EvidenceRecord[][] {
  const items = visibleEvidence(world, matterId)
    .filter((e) => e.location === "TAMBERON")
    .sort((a, b) => a.code.localeCompare(b.code, "en", { numeric: true }));
  const parts: EvidenceRecord[][] = [];
  for (let i = 0; i < items.length; i += partSize) parts.push(items.slice(i, i + partSize));
  return parts;
}

export function zipName(item: EvidenceRecord): string {
  return `${item.code} ${item.filename.replace(/[\\/:*?"<>|]/g, "_")}`;
}

function auditEvent(record: CaseData["audit"][number]): AuditEvent {
  const { entityLabel: _label, ...event } = record;
  return event;
}

function report(ctx: Context) {
  const { matter, data } = readCase(ctx);
  const slug = ctx.params.slug;
  const maker = Object.hasOwn(reports, slug) ? reports[slug] : undefined;
  if (!maker || (maker.litigationOnly && matter.practiceArea !== "LITIGATION")) throw notFound("That report isn't available for this case.");
  demand(ctx, matter, maker.capability);
  const tables = maker.tables(ctx.world, matter, data);
  const format = ctx.input.query.format as "csv" | "docx" | "xlsx" | undefined;
  if (format === undefined) {
    return json(200, { slug, title: maker.title, blurb: maker.blurb, capability: maker.capability, workProduct: maker.workProduct, tables });
  }
  const name = `${slug}.${format}`;
  if (format === "csv") return file(csv(tables), officeTypes.csv, name);
  if (format === "xlsx") return file(xlsx(tables), officeTypes.xlsx, name);
  const legend = maker.workProduct ? ["Attorney work product — do not produce."] : [];
  return file(docx(maker.title, [matter.caption, ...legend, ...tables]), officeTypes.docx, name);
}

export const reportHandlers: Handlers = {
  report,
  exportPlan: (ctx) => {
    const { matter } = readCase(ctx);
    const parts = exportParts(ctx.world, matter.id);
    const firmDrive = visibleEvidence(ctx.world, matter.id).filter((e) => e.location === "FIRM_DRIVE").length;
    const sized = parts.map((items, i) => ({
      part: i + 1,
      first: items[0].code,
      last: items.at(-1)!.code,
      documents: items.length,
      bytes: items.reduce((sum, e) => sum + e.byteSize, 0),
    }));
    return json(200, {
      documents: sized.reduce((sum, p) => sum + p.documents, 0),
      bytes: sized.reduce((sum, p) => sum + p.bytes, 0),
      parts: sized,
      firmDrive: { count: firmDrive },
    });
  },
  exportPart: async (ctx) => {
    const { matter } = readCase(ctx, "evidence.download");
    const parts = exportParts(ctx.world, matter.id);
    const n = Number(ctx.params.part);
    const items = parts[n - 1];
    if (!items) throw notFound(`The export has ${parts.length} part${parts.length === 1 ? "" : "s"}.`);
    const entries = await Promise.all(items.map(async (e) => ({ name: zipName(e), data: await evidenceBytes(e) })));
    // Part 1 carries the index of the whole export: each original's code, part and fingerprint.
    if (n === 1) {
      const index = parts.flatMap((inPart, i) => inPart.map((e) => [e.code, i + 1, e.sha256]));
      entries.unshift({ name: "index.csv", data: Buffer.from(csv([{ columns: ["code", "part", "sha256"], rows: index }])) });
    }
    return file(zip(entries), officeTypes.zip, `${fileStem(matter.name)} - part ${n} of ${parts.length}.zip`);
  },
  audit: (ctx) => {
    const { data } = readCase(ctx, "audit.read");
    const query = ctx.input.query;
    if (query.from !== undefined && query.to !== undefined && query.from > query.to) throw new ApiError(400, "bad_request", "from must not come after to.");
    const rows = data.audit
      .filter(
        (a) =>
          (query.from === undefined || a.at.slice(0, 10) >= query.from) &&
          (query.to === undefined || a.at.slice(0, 10) <= query.to) &&
          (query.user === undefined || (query.user === "none" ? a.actorId === null : a.actorId === query.user)) &&
          // An action names itself and its dotted children: "fact" finds "fact.edit".
          (query.action === undefined || a.action === query.action || a.action.startsWith(`${query.action}.`)),
      )
      .sort((a, b) => b.at.localeCompare(a.at) || b.id.localeCompare(a.id));
    return json(200, page(rows, query, auditEvent));
  },
};
