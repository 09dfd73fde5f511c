// Reads the benchmarks' JSON lines on standard input and prints them as a
// table a person can read: each figure beside its reference, the ratio, the
// goal and whether it was met. Lines of other shapes are listed below it.
import { readFileSync } from "node:fs";

const lines = readFileSync(0, "utf8").split("\n").filter((line) => line.startsWith("{"));
const figures = [];
const others = [];
for (const line of lines) {
  try {
    const parsed = JSON.parse(line);
    ("ours" in parsed && "goal" in parsed ? figures : others).push(parsed);
  } catch {
    // not a figure
  }
}

const show = (value, unit) => (value === null || value === undefined ? "—" : `${value}${unit ? ` ${unit}` : ""}`);
const rows = [["figure", "ours", "reference", "ratio", "goal", "met"]];
for (const each of figures)
  rows.push([each.name, show(each.ours, each.unit), show(each.reference, each.unit), show(each.ratio), each.goal, each.met ? "yes" : "NO"]);
const widths = rows[0].map((_, column) => Math.max(...rows.map((row) => String(row[column]).length)));
const print = (row) => console.log(row.map((cell, column) => String(cell).padEnd(widths[column])).join("  ").trimEnd());
console.log("");
print(rows[0]);
print(widths.map((width) => "-".repeat(width)));
rows.slice(1).forEach(print);
const missed = figures.filter((each) => !each.met).length;
console.log(`\n${figures.length - missed} of ${figures.length} goals met`);
for (const each of others) {
  const { name, ...rest } = each;
  console.log(`${name}: ${Object.entries(rest).map(([key, value]) => `${key} ${JSON.stringify(value)}`).join(", ")}`);
}
