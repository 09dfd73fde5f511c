// CONTEXT: web/workspace/chronology is the case window's proof module: the
// timeline of dated events, the transactions recorded to the cent, the
// damages claim with its formula over evidenced inputs, and the case graph of
// people, evidence, facts and counts. data.ts reads the service's chronology
// replies into the records the views draw and holds the queries under
// ["chronology", …] and the write helpers; money.ts keeps amounts in BigInt
// cents (never floats); formula.ts evaluates a damage line's formula in
// decimal arithmetic. Pure modules sit beside the views and are tested
// without rendering.
// Imports: web/bridge, web/model, web/shell and its kit, React, TanStack
// Query, lucide-react, decimal.js. Other areas use only this index.

export { centsToUnits, decimalToCents, formatCents, formatMoney, parseMoney } from "./money";
export { evaluateDamageFormula } from "./formula";

import type { AreaEntry } from "../../shell";
import { CaseGraphArea } from "./CaseGraph";
import { DamageItem, DamagesArea } from "./Damages";
import { TimelineArea } from "./Timeline";
import { TransactionItem, TransactionsArea } from "./Transactions";

/** The proof areas of the case window. */
export const proofRegistry: Readonly<Record<string, AreaEntry>> = {
  timeline: { List: TimelineArea },
  transactions: { List: TransactionsArea, items: { transaction: TransactionItem } },
  damages: { List: DamagesArea, items: { damage: DamageItem } },
  graph: { List: CaseGraphArea },
};
