// A small reader of LEDES 1998B invoices, written from the format alone and apart from any writer
// of it, as an e-billing portal would read a file: it refuses a file whose lines, fields or figures
// break the format, and answers the lines as objects of named fields with their figures in cents.

const names = [
  "INVOICE_DATE", "INVOICE_NUMBER", "CLIENT_ID", "LAW_FIRM_MATTER_ID", "INVOICE_TOTAL", "BILLING_START_DATE", "BILLING_END_DATE",
  "INVOICE_DESCRIPTION", "LINE_ITEM_NUMBER", "EXP/FEE/INV_ADJ_TYPE", "LINE_ITEM_NUMBER_OF_UNITS", "LINE_ITEM_ADJUSTMENT_AMOUNT",
  "LINE_ITEM_TOTAL", "LINE_ITEM_DATE", "LINE_ITEM_TASK_CODE", "LINE_ITEM_EXPENSE_CODE", "LINE_ITEM_ACTIVITY_CODE", "TIMEKEEPER_ID",
  "LINE_ITEM_DESCRIPTION", "LAW_FIRM_ID", "LINE_ITEM_UNIT_COST", "TIMEKEEPER_NAME", "TIMEKEEPER_CLASSIFICATION", "CLIENT_MATTER_ID",
];
const classifications = new Set(["PT", "AS", "OC", "LA", "OT"]);
const lineTypes = new Set(["F", "E", "IF", "IE"]);

/** A decimal text as a BigInt of 10^-places units; throws for anything else. */
function units(text, places, what) {
  const match = /^(-?)(\d+)(?:\.(\d+))?$/.exec(text);
  if (!match || (match[3] ?? "").length > places) throw new Error(`${what} is not a decimal of at most ${places} places: ${JSON.stringify(text)}`);
  const value = BigInt(match[2] + (match[3] ?? "").padEnd(places, "0"));
  return match[1] === "-" ? -value : value;
}

/** a × b ÷ 10^places, rounded half away from zero. */
function roundedProduct(a, b, places) {
  const product = a * b;
  const divisor = 10n ** BigInt(places);
  const size = product < 0n ? -product : product;
  const rounded = (size + divisor / 2n) / divisor;
  return product < 0n ? -rounded : rounded;
}

/**
 * Reads the file's text: { lines: [{ fields: {NAME: text}, totalCents, unitCostCents, adjustmentCents }], invoiceTotals: Map }.
 * Throws on the first break of the format.
 */
export function readLedes1998B(text) {
  if (!text.endsWith("\r\n") && !text.endsWith("\n")) throw new Error("the file does not end with a line break");
  const rows = text.replace(/\r?\n$/, "").split(/\r?\n/);
  if (rows[0] !== "LEDES1998B[]") throw new Error(`the first line is ${JSON.stringify(rows[0])}`);
  if (rows[1] !== `${names.join("|")}[]`) throw new Error(`the field names are ${JSON.stringify(rows[1])}`);
  const lines = [];
  const invoiceSums = new Map();
  const invoiceTotals = new Map();
  for (const [index, row] of rows.slice(2).entries()) {
    const where = `line ${index + 1}`;
    if (!row.endsWith("[]")) throw new Error(`${where} does not end with []`);
    const values = row.slice(0, -2).split("|");
    if (values.length !== names.length) throw new Error(`${where} has ${values.length} fields`);
    for (const value of values) if (/[[\]\r\n]/.test(value)) throw new Error(`${where} holds a separator in ${JSON.stringify(value)}`);
    const fields = Object.fromEntries(names.map((name, i) => [name, values[i]]));
    for (const name of ["INVOICE_DATE", "BILLING_START_DATE", "BILLING_END_DATE", "LINE_ITEM_DATE"])
      if (!/^\d{8}$/.test(fields[name])) throw new Error(`${where}: ${name} is ${JSON.stringify(fields[name])}`);
    for (const name of ["INVOICE_NUMBER", "CLIENT_ID", "LAW_FIRM_MATTER_ID", "LAW_FIRM_ID"])
      if (fields[name].trim() === "") throw new Error(`${where}: ${name} is empty`);
    if (!lineTypes.has(fields["EXP/FEE/INV_ADJ_TYPE"])) throw new Error(`${where}: the type is ${JSON.stringify(fields["EXP/FEE/INV_ADJ_TYPE"])}`);
    if (fields.TIMEKEEPER_CLASSIFICATION !== "" && !classifications.has(fields.TIMEKEEPER_CLASSIFICATION))
      throw new Error(`${where}: the classification is ${JSON.stringify(fields.TIMEKEEPER_CLASSIFICATION)}`);
    const count = units(fields.LINE_ITEM_NUMBER_OF_UNITS, 4, `${where}: the units`);
    const unitCostCents = units(fields.LINE_ITEM_UNIT_COST, 2, `${where}: the unit cost`);
    const adjustmentCents = units(fields.LINE_ITEM_ADJUSTMENT_AMOUNT, 2, `${where}: the adjustment`);
    const totalCents = units(fields.LINE_ITEM_TOTAL, 2, `${where}: the total`);
    const priced = roundedProduct(count, unitCostCents, 4) + adjustmentCents;
    if (priced !== totalCents) throw new Error(`${where}: ${fields.LINE_ITEM_NUMBER_OF_UNITS} × ${fields.LINE_ITEM_UNIT_COST} + ${fields.LINE_ITEM_ADJUSTMENT_AMOUNT} is not ${fields.LINE_ITEM_TOTAL}`);
    const invoice = fields.INVOICE_NUMBER;
    const stated = units(fields.INVOICE_TOTAL, 2, `${where}: the invoice total`);
    if (invoiceTotals.has(invoice) && invoiceTotals.get(invoice) !== stated) throw new Error(`${where}: the invoice total changes`);
    invoiceTotals.set(invoice, stated);
    invoiceSums.set(invoice, (invoiceSums.get(invoice) ?? 0n) + totalCents);
    lines.push({ fields, totalCents, unitCostCents, adjustmentCents });
  }
  for (const [invoice, total] of invoiceTotals)
    if (invoiceSums.get(invoice) !== total) throw new Error(`invoice ${invoice}: the lines sum to ${invoiceSums.get(invoice)} cents, the total says ${total}`);
  return { lines, invoiceTotals };
}
