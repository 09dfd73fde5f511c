// Texts compared and sorted as the user's locale orders them, with numeric
// collation (so that "item 2" comes before "item 10"), asking the collator
// as seldom as exactness allows. In the web view one Intl.Collator.compare
// costs about a fifth of a microsecond, and a merge sort of 20,000 distinct
// titles or names makes some 260,000 of them. Sorting the texts by keys that
// plain string comparison orders as the collator's first level does, and
// asking the collator only between texts of equal keys, takes about half
// that time.

const isDigit = (code: number) => code >= 48 && code <= 57;

/** Whether the text has no character at `at` or an ASCII one. */
const asciiAt = (text: string, at: number) => at < 0 || at >= text.length || text.charCodeAt(at) < 0x80;

/**
 * The order of two different texts that first differ inside a run of ASCII
 * digits, or null for any other pair. Numeric collation weighs a run of
 * digits by its value in every locale: runs of the same length order as
 * their digits, runs of different lengths without leading zeros as their
 * lengths ("007" and "7" weigh the same). The text before is the same in
 * both; only runs between ASCII characters are taken, so that no digit of
 * another script and no contraction or combining mark can belong to them.
 * It spares the collator the long runs of codes and numbered titles that a
 * sorted list compares when it is checked for order.
 */
export function digitRunOrder(a: string, b: string): number | null {
  const length = Math.min(a.length, b.length);
  let at = 0;
  while (at < length && a.charCodeAt(at) === b.charCodeAt(at)) at++;
  const x = at < a.length ? a.charCodeAt(at) : -1;
  const y = at < b.length ? b.charCodeAt(at) : -1;
  let start = at;
  while (start > 0 && isDigit(a.charCodeAt(start - 1))) start--;
  if (!(start < at ? isDigit(x) || isDigit(y) : isDigit(x) && isDigit(y)) || !asciiAt(a, start - 1)) return null;
  let endA = at;
  while (endA < a.length && isDigit(a.charCodeAt(endA))) endA++;
  let endB = at;
  while (endB < b.length && isDigit(b.charCodeAt(endB))) endB++;
  if (!asciiAt(a, endA) || !asciiAt(b, endB)) return null;
  // Very long runs are weighed in pieces; leave them to the collator.
  if (endA - start > 64 || endB - start > 64) return null;
  if (endA === endB) return x - y;
  if (a.charCodeAt(start) === 48 || b.charCodeAt(start) === 48) return null;
  return endA - endB;
}

/**
 * Languages whose collation orders ASCII and the Latin-1 letters as the root
 * collation does: no contraction of ASCII letters (Czech and Slovak "ch",
 * Danish and Norwegian "aa", Hungarian "cs", Welsh "ll"), no letter moved
 * (Estonian "z", Hawaiian vowels) or weighed as another (Lithuanian "y",
 * Turkish dotless "ı" beside "I"), each checked in the tests against its
 * collator. Other languages are sorted by the collator alone.
 */
const plainLanguages = new Set(["ar", "de", "el", "en", "es", "fr", "he", "it", "ja", "ko", "nl", "pl", "pt", "ru", "uk", "zh"]);

// Bytes of a primary key: every one below 0x80, so that the keys of a list
// are decoded at once as one string and split.
const SEPARATOR = 1;
const FIRST_RANK = 2;
const LENGTH_BASE = 2;
const IGNORED = 0xff;
const MAX_RUN = 64;

interface Ranks {
  /** By code unit below 0x100: the first-level rank, IGNORED, or 0 for a character the keys do not cover. */
  table: Uint8Array;
  /** The rank of a run of digits under numeric collation; 0 without it. */
  run: number;
}

/**
 * The first-level (primary) weight of each character the keys cover, read
 * from a collator of the same locale at that strength: the ASCII characters
 * in the order in force (the POSIX variant's code order, punctuation
 * ignored or not), a run of digits where numeric collation puts it, and the
 * Latin-1 characters that weigh as an ASCII one ("é" as "e", a no-break
 * space as a space) or nothing. Null for a language outside the list above,
 * or a collation or keyword besides the POSIX variant.
 */
function readRanks(collator: Intl.Collator, primary: Intl.Collator): Ranks | null {
  const options = collator.resolvedOptions();
  const [tag, keywords = ""] = options.locale.split("-u-");
  if (!plainLanguages.has(tag.split("-")[0]) || tag.includes("-x-") || (keywords !== "" && keywords !== "va-posix")) return null;
  if (options.collation !== "default" || primary.resolvedOptions().locale !== options.locale) return null;
  const numeric = options.numeric === true;
  const table = new Uint8Array(0x100);
  const ranked: string[] = [];
  for (let code = 0; code < 0x80; code++) {
    const character = String.fromCharCode(code);
    if (primary.compare(character, "") === 0) table[code] = IGNORED;
    // Under numeric collation "0" stands for every run of digits.
    else if (!numeric || !isDigit(code) || code === 48) ranked.push(character);
  }
  ranked.sort(primary.compare);
  const ranks: number[] = [];
  ranked.forEach((character, index) => {
    const rank = index === 0 ? FIRST_RANK : ranks[index - 1] + (primary.compare(ranked[index - 1], character) === 0 ? 0 : 1);
    ranks.push(rank);
    table[character.charCodeAt(0)] = rank;
  });
  if (ranks[ranks.length - 1] >= 0x80) return null;
  const run = numeric ? table[48] : 0;
  for (let code = 0x80; code < 0x100; code++) {
    const character = String.fromCharCode(code);
    if (primary.compare(character, "") === 0) {
      table[code] = IGNORED;
      continue;
    }
    let low = 0;
    let high = ranked.length - 1;
    while (low <= high) {
      const middle = (low + high) >> 1;
      const order = primary.compare(ranked[middle], character);
      if (order === 0) {
        if (!(numeric && ranked[middle] === "0")) table[code] = ranks[middle];
        break;
      }
      if (order < 0) low = middle + 1;
      else high = middle - 1;
    }
  }
  return { table, run };
}

/**
 * Each text's primary key: a string whose plain (code unit) order is the
 * collator's order at the first level, a character per weighed character and
 * a run of digits as its rank, its length without leading zeros and those
 * digits. Null when a text holds a character the ranks do not cover.
 */
function primaryKeys(texts: readonly string[], ranks: Ranks): string[] | null {
  const { table, run } = ranks;
  let size = 0;
  // A run of one digit takes three bytes.
  for (let index = 0; index < texts.length; index++) size += texts[index].length * 3 + 1;
  const bytes = new Uint8Array(size);
  let end = 0;
  for (let index = 0; index < texts.length; index++) {
    const text = texts[index];
    const length = text.length;
    for (let at = 0; at < length; ) {
      const code = text.charCodeAt(at);
      if (run !== 0 && isDigit(code)) {
        while (at < length && text.charCodeAt(at) === 48) at++;
        const start = at;
        while (at < length && isDigit(text.charCodeAt(at))) at++;
        if (at - start > MAX_RUN) return null;
        bytes[end++] = run;
        bytes[end++] = LENGTH_BASE + at - start;
        for (let digit = start; digit < at; digit++) bytes[end++] = text.charCodeAt(digit);
        continue;
      }
      const rank = code < 0x100 ? table[code] : 0;
      if (rank === 0) return null;
      if (rank !== IGNORED) bytes[end++] = rank;
      at++;
    }
    bytes[end++] = SEPARATOR;
  }
  if (texts.length === 0) return [];
  return new TextDecoder().decode(bytes.subarray(0, end - 1)).split(String.fromCharCode(SEPARATOR));
}

const beyondLatin1 = /[^\u0000-\u00ff]/;

export interface TextCollation {
  /** The collator's order of two texts (in sign). */
  compare: (a: string, b: string) => number;
  /**
   * The indices of `texts` in ascending (1) or descending (-1) order, equal
   * texts in their given order, as a stable sort with `compare` gives them;
   * null when the keys do not cover the texts, for the caller to sort with
   * `compare`.
   */
  sortOrder: (texts: readonly string[], dir?: 1 | -1) => number[] | null;
}

/** The texts' collation in the given locale (the user's by default), numeric unless the options say otherwise. */
export function textCollation(locales?: string | string[], options: Intl.CollatorOptions = { numeric: true }): TextCollation {
  const collator = new Intl.Collator(locales, options);
  const numeric = collator.resolvedOptions().numeric === true;
  const compare = (a: string, b: string) => (a === b ? 0 : ((numeric ? digitRunOrder(a, b) : null) ?? collator.compare(a, b)));
  // Read on the first sort.
  let ranks: Ranks | null | undefined;
  const sortOrder = (texts: readonly string[], dir: 1 | -1 = 1) => {
    if (ranks === undefined) {
      // Texts beyond Latin-1 are never covered: not worth a second collator.
      if (texts.some((text) => beyondLatin1.test(text))) return null;
      ranks = readRanks(collator, new Intl.Collator(locales, { ...options, sensitivity: "base" }));
    }
    const keys = ranks && primaryKeys(texts, ranks);
    if (!keys) return null;
    const order = texts.map((_, index) => index);
    // Texts of equal keys differ only below the first level (accents, case, ignored
    // characters, leading zeros), which the collator weighs.
    order.sort((a, b) => (keys[a] !== keys[b] ? (keys[a] < keys[b] ? -1 : 1) : compare(texts[a], texts[b]) || a - b));
    if (dir === 1) return order;
    // Descending: the runs of equal texts from the last, each in its given order.
    const equal = (a: number, b: number) => keys[a] === keys[b] && compare(texts[a], texts[b]) === 0;
    const descending: number[] = [];
    for (let end = order.length; end > 0; ) {
      let start = end - 1;
      while (start > 0 && equal(order[start - 1], order[start])) start--;
      for (let index = start; index < end; index++) descending.push(order[index]);
      end = start;
    }
    return descending;
  };
  return { compare, sortOrder };
}
