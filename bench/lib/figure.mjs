// One figure of a benchmark against its reference, measured side by side in
// the same run: printed as one JSON line that bench/run gathers into its table.
//
//   printFigure({ name: "startup.first_paint", unit: "ms", ours: 412, reference: 350, goal: 1.3 });
//
// `ratio` is ours / reference; `atLeast` marks a figure where more is better
// (a speed), whose goal is a least ratio. A figure whose goal is a fixed
// limit in its own unit gives `limit` instead of `goal`; its reference, if
// any, is only shown beside it.
//
//   printFigure({ name: "kit_grid.mount_warm_script", unit: "ms", ours: 12, reference: 4, limit: 16 });
export function figure({ name, unit, ours, reference = null, goal, limit, atLeast = false, ...detail }) {
  const ratio = reference > 0 ? ours / reference : null;
  const met = limit !== undefined ? ours <= limit : ratio !== null && (atLeast ? ratio >= goal : ratio <= goal);
  return {
    name,
    unit,
    ours: round(ours),
    reference: round(reference),
    ratio: ratio === null ? null : round(ratio, 3),
    goal: limit !== undefined ? `<= ${limit} ${unit}` : `${atLeast ? ">=" : "<="} ${goal}`,
    met,
    ...detail,
  };
}

export function printFigure(fields) {
  console.log(JSON.stringify(figure(fields)));
}

// A figure with a fixed goal of its own and no reference program.
export function printLimit(fields) {
  printFigure(fields);
}

export function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

/** The value below which `share` (0 to 1) of the values fall, by the nearest rank. */
export function percentile(values, share) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.ceil(share * sorted.length) - 1)];
}

function round(value, digits = 2) {
  if (typeof value !== "number" || !Number.isFinite(value)) return value;
  const scale = 10 ** digits;
  return Math.round(value * scale) / scale;
}
