// The types of the LEDES reader, for the stand-in's tests in TypeScript.
export interface LedesLine {
  fields: Record<string, string>;
  totalCents: bigint;
  unitCostCents: bigint;
  adjustmentCents: bigint;
}
export function readLedes1998B(text: string): { lines: LedesLine[]; invoiceTotals: Map<string, bigint> };
