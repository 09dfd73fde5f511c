// Count numbers as the sidebar and the count tabs show them.

const romanPairs: ReadonlyArray<readonly [number, string]> = [
  [10, "X"],
  [9, "IX"],
  [5, "V"],
  [4, "IV"],
  [1, "I"],
];

/** Greedy from X, IX, V, IV and I only: 14 is "XIV", 40 is "XXXX", 0 is "". */
export function romanNumeral(n: number): string {
  let rest = Math.max(0, Math.floor(n));
  let text = "";
  for (const [value, letters] of romanPairs) {
    while (rest >= value) {
      text += letters;
      rest -= value;
    }
  }
  return text;
}

/** "Count IV · Breach of warranty": the tab title and tooltip of a count. */
export function countTitle(number: number, title: string): string {
  return `Count ${romanNumeral(number)} · ${title}`;
}

/** I to X for 1 to 10, the number in digits otherwise: how item views name a count. */
export function romanCount(n: number): string {
  return Number.isInteger(n) && n >= 1 && n <= 10 ? romanNumeral(n) : String(n);
}

/** "Count III · Fraud" in item views' link rows (digits above 10). */
export function countLinkLabel(number: number, title: string): string {
  return `Count ${romanCount(number)} · ${title}`;
}
