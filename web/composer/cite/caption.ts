// The values that fill the court caption, the attorney block at its top left
// and the signature block: each field from the case data unless the node
// overrides it for this document, and the court heading drawn from the
// court's name or the court format's fixed lines.

import type { CaseData } from "./read";

export type CaptionKey = "court" | "division" | "caseNumber" | "judge" | "magistrate" | "plaintiffs" | "defendants" | "title" | "filer";
export type SignatureKey = "name" | "barNumber" | "firm" | "address" | "phone" | "email" | "representing";

export interface FieldSpec<K extends string> {
  key: K;
  label: string;
  /** Several lines: one name or line per row. */
  multiline: boolean;
}

export const captionFields: readonly FieldSpec<CaptionKey>[] = [
  { key: "court", label: "Court", multiline: false },
  { key: "division", label: "Division", multiline: false },
  { key: "caseNumber", label: "Case number", multiline: false },
  { key: "judge", label: "Judge", multiline: false },
  { key: "magistrate", label: "Magistrate judge", multiline: false },
  { key: "plaintiffs", label: "Plaintiffs", multiline: true },
  { key: "defendants", label: "Defendants", multiline: true },
  { key: "title", label: "Filing title", multiline: false },
  { key: "filer", label: "Attorney block (top left)", multiline: true },
];

export const signatureFields: readonly FieldSpec<SignatureKey>[] = [
  { key: "name", label: "Signing attorney", multiline: false },
  { key: "barNumber", label: "Bar number", multiline: false },
  { key: "firm", label: "Firm", multiline: false },
  { key: "address", label: "Address", multiline: true },
  { key: "phone", label: "Telephone", multiline: false },
  { key: "email", label: "Email", multiline: false },
  { key: "representing", label: "Attorneys for", multiline: false },
];

export interface FieldValue {
  value: string;
  /** The node holds an override for the key, possibly empty. */
  overridden: boolean;
  /** Empty after trimming. */
  missing: boolean;
}

/** A node's `overrides`: only text values count, anything else follows the matter. */
export type Overrides = Record<string, unknown>;

function fieldValue(base: string, overrides: unknown, key: string): FieldValue {
  const given = typeof overrides === "object" && overrides !== null ? (overrides as Overrides)[key] : undefined;
  const overridden = typeof given === "string";
  const value = overridden ? (given as string) : base;
  return { value, overridden, missing: value.trim() === "" };
}

/** The matter's own value of a caption field, before any override. */
export function captionBase(caseData: CaseData, title: string): Record<CaptionKey | "juryDemand", string> {
  return {
    court: caseData.court,
    division: caseData.division,
    caseNumber: caseData.caseNumber,
    judge: caseData.judge,
    magistrate: caseData.magistrate,
    plaintiffs: caseData.plaintiffs.join("\n"),
    defendants: caseData.defendants.join("\n"),
    title,
    filer: filerBlockLines(caseData).join("\n"),
    juryDemand: caseData.juryDemand ? "yes" : "no",
  };
}

export function captionValues(caseData: CaseData, overrides: unknown, title: string): Record<CaptionKey | "juryDemand", FieldValue> {
  const base = captionBase(caseData, title);
  const values = {} as Record<CaptionKey | "juryDemand", FieldValue>;
  for (const key of [...captionFields.map((field) => field.key), "juryDemand" as const]) values[key] = fieldValue(base[key], overrides, key);
  return values;
}

/** The attorney who signs: the chosen one, else the matter's default signer, else the first. */
function signerOf(caseData: CaseData, signerId: string | null) {
  const { attorneys } = caseData;
  return (
    attorneys.find((attorney) => signerId !== null && attorney.id === signerId) ??
    attorneys.find((attorney) => caseData.defaultSignerId !== null && attorney.id === caseData.defaultSignerId) ??
    attorneys[0] ??
    null
  );
}

/** The matter's own value of a signature field for a signer, before any override. */
export function signatureBase(caseData: CaseData, signerId: string | null): Record<SignatureKey, string> {
  const attorney = signerOf(caseData, signerId);
  return {
    name: attorney?.name ?? "",
    barNumber: attorney?.barNumber ?? "",
    firm: caseData.firm.name,
    address: caseData.firm.address,
    phone: attorney?.phone || caseData.firm.phone,
    email: attorney?.email ?? "",
    representing: caseData.representing,
  };
}

export function signatureValues(caseData: CaseData, signerId: string | null, overrides: unknown): Record<SignatureKey, FieldValue> {
  const base = signatureBase(caseData, signerId);
  const values = {} as Record<SignatureKey, FieldValue>;
  for (const { key } of signatureFields) values[key] = fieldValue(base[key], overrides, key);
  return values;
}

/** The attorney block of a caption: name, bar number, firm, address, telephone, email, party. */
export function filerBlockLines(caseData: CaseData): string[] {
  const values = signatureBase(caseData, null);
  const line = (value: string, prefix: string = ""): string[] => (value.trim() === "" ? [] : [prefix + value.trim()]);
  return [
    ...line(values.name),
    ...line(values.barNumber, "Bar No. "),
    ...line(values.firm),
    ...splitLines(values.address),
    ...line(values.phone, "Telephone: "),
    ...line(values.email, "Email: "),
    ...line(values.representing, "Attorneys for "),
  ];
}

/** The court's heading: the format's fixed lines, unless the document names its own court. */
export function courtHeadingLines(court: FieldValue, formatHeading: readonly string[] | null | undefined): string[] {
  if (formatHeading && formatHeading.length > 0 && !court.overridden) return [...formatHeading];
  return courtHeadingFromName(court.value);
}

/** "IN THE UNITED STATES DISTRICT COURT" / "FOR THE DISTRICT OF COLORADO" from the court's name. */
export function courtHeadingFromName(name: string): string[] {
  let heading = name.trim().toUpperCase();
  if (heading === "") return [];
  if (!heading.startsWith("IN THE ")) heading = "IN THE " + heading;
  const split = heading.indexOf(" FOR THE ", 1);
  if (split < 0) return [heading];
  return [heading.slice(0, split), heading.slice(split + 1)];
}

/** The non-empty lines of a text, trimmed. */
export function splitLines(text: string): string[] {
  return text
    .split(/\r\n|\r|\n/)
    .map((line) => line.trim())
    .filter((line) => line !== "");
}

/** "Plaintiff," for one name (or none), "Plaintiffs," for two or more. */
export function partyRoleLabel(names: readonly string[], role: string): string {
  return names.length >= 2 ? `${role}s,` : `${role},`;
}
