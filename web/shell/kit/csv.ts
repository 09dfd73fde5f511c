// The program's one CSV writer: every export (discovery, time, the audit log,
// the privilege log) writes through it, so one guard keeps them all safe.

export type CsvCell = string | number | boolean | null | undefined;

export interface CsvOptions {
  /** Between lines; a line end follows the last line too. "\n" unless given. */
  lineEnd?: "\n" | "\r\n";
}

const needsQuotes = /["\n\r,]/;
// A cell a spreadsheet would read as a formula. Names, subjects and
// narratives come from other people, so such text gets a leading "'".
const formulaLead = /^[=+\-@\t\r]/;
const plainNumber = /^[+-]?(\d+(\.\d*)?|\.\d+)([eE][+-]?\d+)?$/;
// A signed amount of money ("-$500.00", "-€1,000.00"): digits only, so no formula can hide in it,
// and a spreadsheet reads it as the amount it is.
const plainMoney = /^[+-][$€£¥]?(\d{1,3}(,\d{3})+|\d+)(\.\d+)?$/;

/** One cell as it goes into the file: empty for null, guarded, quoted when needed. */
export function csvCell(value: CsvCell): string {
  if (value == null) return "";
  let text = String(value);
  if (typeof value === "string" && formulaLead.test(text) && !plainNumber.test(text) && !plainMoney.test(text)) text = `'${text}`;
  return needsQuotes.test(text) ? `"${text.replace(/"/g, '""')}"` : text;
}

/** Rows joined by commas and line ends, ending with a line end; no byte-order mark. */
export function toCsv(rows: ReadonlyArray<ReadonlyArray<CsvCell>>, options: CsvOptions = {}): string {
  const lineEnd = options.lineEnd ?? "\n";
  let text = "";
  for (const row of rows) text += row.map(csvCell).join(",") + lineEnd;
  return text;
}
