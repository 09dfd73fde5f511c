// Disclosures: the service's one draft of the initial disclosures, shown as
// the disclosure "draft", its CSV file and its export. Money is held in
// whole cents.

import type { discovery } from "../../model";
import { isGroupedWhole, type Tone } from "../../shell";
import { toCsv } from "./shared";

export const draftDisclosureId = "draft";

export type InsuranceStatus = "LOCATED" | "NONE" | "NOT_LOCATED" | "ATTORNEY_REVIEWING";

export interface DisclosedPerson {
  id: string;
  name: string;
  role: string;
  contact: string | null;
  subjects: string;
  witnessId: string | null;
}

export interface DisclosedDocument {
  id: string;
  description: string;
  category: string;
  custodian: string | null;
  range: string | null;
  evidence: string[];
  count: number;
}

export interface DisclosedDamage {
  id: string;
  category: string;
  /** Whole cents, or null when the text is not a dollar amount. */
  amount: number | null;
  /** The amount as the service wrote it: shown and exported as it stands when it is not in dollars. */
  amountText: string;
  computation: string;
  evidence: string[];
}

export interface DisclosedInsurance {
  id: string;
  description: string;
  party: string;
  status: InsuranceStatus;
}

export interface DisclosureSummary {
  id: string;
  title: string;
  party: string | null;
  direction: "SERVED" | "RECEIVED";
  rule: string;
  servedAt: string | null;
  draft: boolean;
  supplement: number;
  people: number;
  documents: number;
  insurance: number;
  /** Whole cents; null with no damage or an amount that does not read. */
  damagesTotal: number | null;
}

export interface Disclosure extends DisclosureSummary {
  peopleList: DisclosedPerson[];
  documentList: DisclosedDocument[];
  damages: DisclosedDamage[];
  insuranceList: DisclosedInsurance[];
}

const dollarAmount = /^(-)?\$(\d[\d,]*)(?:\.(\d+))?$/;

/**
 * "$12,500.00" as 1250000 cents, "-$500.00" as -50000; null for words, another
 * currency, a range, or a comma anywhere but between thousands ("$12,50").
 */
export function parseDollars(text: string): number | null {
  const match = dollarAmount.exec(text.trim());
  if (!match || !isGroupedWhole(match[2])) return null;
  const whole = Number(match[2].replace(/,/g, ""));
  const fraction = match[3] ?? "";
  const cents = Number((fraction + "00").slice(0, 2)) + (fraction.length > 2 && Number(fraction[2]) >= 5 ? 1 : 0);
  const total = whole * 100 + cents;
  if (!Number.isSafeInteger(total)) return null;
  return match[1] === "-" && total !== 0 ? -total : total;
}

/** A damage's amount as shown and exported: dollars when it reads as dollars, else the service's own text. */
export function damageAmountText(damage: Pick<DisclosedDamage, "amount" | "amountText">): string {
  return damage.amount === null ? damage.amountText.trim() : formatUsd(damage.amount);
}

const insuranceStatuses: Readonly<Record<string, InsuranceStatus>> = {
  LOCATED: "LOCATED",
  NOT_LOCATED: "NOT_LOCATED",
  DOES_NOT_EXIST: "NONE",
  ATTORNEY_REVIEWING: "ATTORNEY_REVIEWING",
};

export const insuranceStatusTable: Readonly<Record<InsuranceStatus, { label: string; tone: Tone }>> = {
  LOCATED: { label: "Located", tone: "green" },
  NONE: { label: "None", tone: "slate" },
  NOT_LOCATED: { label: "Not located", tone: "amber" },
  ATTORNEY_REVIEWING: { label: "Attorney review", tone: "violet" },
};

export function draftDisclosure(reply: discovery.DisclosureDraft): Disclosure {
  const { draft } = reply;
  const damages: DisclosedDamage[] = draft.damages.map((damage, i) => ({
    id: `damage-${i}`,
    category: damage.category,
    amount: parseDollars(damage.amount),
    amountText: damage.amount,
    computation: damage.computation,
    evidence: [],
  }));
  const damagesTotal =
    damages.length > 0 && damages.every((damage) => damage.amount !== null) ? damages.reduce((sum, damage) => sum + (damage.amount ?? 0), 0) : null;
  return {
    id: draftDisclosureId,
    title: "Initial disclosures",
    party: null,
    direction: "SERVED",
    rule: reply.rule,
    servedAt: null,
    draft: true,
    supplement: 0,
    people: draft.people.length,
    documents: draft.documents.reduce((sum, category) => sum + category.count, 0),
    insurance: draft.insurance.length,
    damagesTotal,
    peopleList: draft.people.map((person, i) => ({
      id: `person-${i}`,
      name: person.name,
      role: "",
      contact: person.contact === "" ? null : person.contact,
      subjects: person.subjects,
      witnessId: null,
    })),
    documentList: draft.documents.map((category, i) => ({
      id: `docs-${i}`,
      description: category.category,
      category: "",
      custodian: null,
      range: category.bates,
      evidence: [],
      count: category.count,
    })),
    damages,
    insuranceList: draft.insurance.map((entry, i) => ({
      id: `insurance-${i}`,
      description: entry.description,
      party: entry.party ?? "",
      status: insuranceStatuses[entry.status] ?? "NOT_LOCATED",
    })),
  };
}

/** The list's one row: the disclosure without its lists. */
export function disclosureSummary(disclosure: Disclosure): DisclosureSummary {
  const { peopleList: _people, documentList: _documents, damages: _damages, insuranceList: _insurance, ...summary } = disclosure;
  return summary;
}

let usd: Intl.NumberFormat | undefined;

/** Cents as "$12,500.00"; "—" when absent. */
export function formatUsd(cents: number | null | undefined): string {
  if (cents === null || cents === undefined || !Number.isFinite(cents)) return "—";
  usd ??= new Intl.NumberFormat("en-US", { style: "currency", currency: "USD", minimumFractionDigits: 2, maximumFractionDigits: 2 });
  return usd.format(cents / 100);
}

export function disclosureKindText(disclosure: Pick<DisclosureSummary, "draft" | "supplement">): string {
  if (disclosure.draft) return "Draft";
  if (disclosure.supplement !== 0) return `Supplement ${disclosure.supplement}`;
  return "Initial";
}

/** The disclosure as a CSV file: title, rule line, then sections A to D, each after an empty row. */
export function disclosureCsv(disclosure: Disclosure): string {
  const rows: (string | null)[][] = [
    [disclosure.title],
    [disclosure.servedAt ? `${disclosure.rule} · served ${disclosure.servedAt.slice(0, 10)}` : `${disclosure.rule} · draft`],
    [""],
    ["A. Individuals likely to have discoverable information"],
    ["Name", "Role", "Contact", "Subjects of information"],
    ...disclosure.peopleList.map((person) => [person.name, person.role, person.contact, person.subjects]),
    [""],
    ["B. Documents"],
    ["Description", "Category", "Custodian", "Range", "Evidence"],
    ...disclosure.documentList.map((doc) => [doc.description, doc.category, doc.custodian, doc.range, doc.evidence.join(" ")]),
    [""],
    ["C. Damages computation"],
    ["Category", "Amount", "Computation", "Evidence"],
    ...disclosure.damages.map((damage) => [
      damage.category,
      damageAmountText(damage),
      damage.computation,
      damage.evidence.join(" "),
    ]),
    [""],
    ["D. Insurance agreements"],
    ["Agreement", "Party", "Status"],
    ...disclosure.insuranceList.map((entry) => [entry.description, entry.party, insuranceStatusTable[entry.status].label]),
  ];
  return toCsv(rows);
}
