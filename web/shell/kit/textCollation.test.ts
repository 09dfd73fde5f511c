import { describe, expect, it } from "vitest";
import { digitRunOrder, textCollation } from "./textCollation";

// Languages that contract, move or merge ASCII letters, scripts of their own,
// the POSIX variant (code order), collations of their own, and Thai, which
// ignores punctuation by default.
const locales = [
  undefined, "en", "en-US-u-va-posix", "de", "fr", "es", "it", "pt", "nl", "pl", "ru", "uk", "el", "ja", "zh", "ko", "he", "ar",
  "cs", "sk", "da", "nb", "hu", "sv", "fi", "tr", "lt", "et", "hr", "cy", "haw", "es-u-co-trad", "de-u-co-phonebk", "th",
];

describe("digitRunOrder", () => {
  it("orders texts differing in a run of digits as every locale's numeric collation does, and leaves the rest to it", () => {
    const texts = [
      "EV-00041", "EV-00042", "EV-00140", "EV-1", "EV-10", "EV-9", "ev-00042", "EV-00042a", "EV-00042b", "EV-00042 ",
      "ch10", "ch9", "ch19", "h10", "c10", "cs12", "cs21", "dz33", "dz34", "aa5", "aa6", "ll7", "ll8", "Ål1", "Ål2",
      "i 12", "ı 13", "x.12", "x.21", "x,99", "x-01", "x-02", "0012", "0021", "12", "21", "٣4", "٣5", "e\u03014", "e\u03015",
      "item 2", "item 10", "item 20", "ว12", "ว21", "9".repeat(70) + "1", "9".repeat(70) + "2",
      "a12٣", "a13", "a12３", "a12\u0301", "a012", "a12", "a7", "a007", "#1", "#12", "#123", "#12b", "é12", "é9",
    ];
    const pairs = texts.flatMap((a) => texts.map((b) => [a, b] as const)).filter(([a, b]) => a !== b);
    // The codes and numbered titles of a list take the quick way; what it cannot tell goes to the collator.
    expect(digitRunOrder("EV-00041", "EV-00042")).toBeLessThan(0);
    expect(digitRunOrder("EV-10", "EV-9")).toBeGreaterThan(0);
    expect(digitRunOrder("#12", "#123")).toBeLessThan(0);
    for (const [a, b] of [["a12٣", "a13"], ["a007", "a7"], ["ch10", "h10"], ["é12", "é9"], ["EV-1a", "EV-1b"]]) expect(digitRunOrder(a, b)).toBeNull();
    for (const locale of locales) {
      const collator = new Intl.Collator(locale, { numeric: true });
      for (const [a, b] of pairs) {
        const quick = digitRunOrder(a, b);
        if (quick !== null) expect([locale, a, b, Math.sign(quick)]).toEqual([locale, a, b, Math.sign(collator.compare(a, b))]);
      }
    }
  });
});

describe("textCollation", () => {
  // Texts that share long beginnings and then differ in every way a list's
  // texts do: case, accents, digit runs with and without leading zeros,
  // punctuation, spaces, soft hyphens and controls, the letters some
  // languages contract or move, one text the beginning of another, and
  // equal texts; the keys cover them in the languages of the list and the
  // POSIX variant.
  const pieces = [
    "a", "b", "c", "h", "l", "y", "z", "A", "B", "C", "H", "L", "Y", "Z", "ch", "Ch", "aa", "ll", "cs", "dz", "I", "i", "v", "w",
    "é", "É", "E", "e", "Å", "å", "ä", "Ä", "ü", "ÿ", "0", "00", "1", "7", "12", "007", "123",
    " ", "  ", "\u00ad", "\u0001", "\t", "-", ".", ",", "#", "_", "'", "(", "~", "Board minutes", "Invoice", "lot 2209", "Ada Abbott",
  ];
  // Characters that some or all languages leave to the collator.
  const uncovered = ["ñ", "ø", "æ", "ß", "ª", "\u00a0", "e\u0301", "😀", "—", "٣", "İ", "ı"];
  function generatedTexts(count: number, extra: readonly string[] = []): string[] {
    const all = [...pieces, ...extra];
    let state = 12345;
    const next = (below: number) => {
      state = (Math.imul(state, 1103515245) + 12345) >>> 0;
      return (state >>> 8) % below;
    };
    const texts: string[] = [];
    while (texts.length < count) {
      const base = Array.from({ length: 1 + next(6) }, () => all[next(all.length)]).join("");
      texts.push(base);
      // Variants that differ from it late: a piece changed, added, taken away, or the same text.
      for (let variant = 0; variant < 4; variant++) {
        const cut = next(base.length + 1);
        const kind = next(4);
        texts.push(kind === 0 ? base : kind === 1 ? base.slice(0, cut) : base.slice(0, cut) + all[next(all.length)] + (kind === 2 ? base.slice(cut) : ""));
      }
    }
    return texts;
  }

  const stableSort = (texts: readonly string[], compare: (a: string, b: string) => number, dir: 1 | -1) =>
    texts.map((_, index) => index).sort((a, b) => dir * compare(texts[a], texts[b]) || a - b);

  it.each([
    [{ numeric: true }, []],
    [{ numeric: true, ignorePunctuation: true }, []],
    [{ numeric: false }, []],
    [{ numeric: true }, uncovered],
  ])(
    "sorts generated texts exactly as the collator does in every locale (%j, with %j)",
    (options, extra) => {
      const texts = generatedTexts(4000, extra);
      // With every piece mixed in, lists of a few texts, which the keys may cover.
      const lists = extra.length === 0 ? [texts] : Array.from({ length: texts.length / 5 }, (_, index) => texts.slice(index * 5, index * 5 + 5));
      let keyed = 0;
      for (const locale of locales) {
        const collator = new Intl.Collator(locale, options);
        const collation = textCollation(locale, options);
        for (const list of lists) {
          for (const dir of [1, -1] as const) {
            const order = collation.sortOrder(list, dir);
            if (order === null) continue;
            keyed++;
            const expected = stableSort(list, collator.compare, dir);
            const first = order.findIndex((index, at) => index !== expected[at]);
            if (first >= 0) expect([locale, dir, list[order[first]]]).toEqual([locale, dir, list[expected[first]]]);
          }
        }
        for (let index = 1; index < texts.length; index++) {
          const [a, b] = [texts[index - 1], texts[index]];
          if (Math.sign(collation.compare(a, b)) !== Math.sign(collator.compare(a, b))) expect([locale, a, b]).toBe("ordered as the collator orders them");
        }
      }
      // The keys cover these texts in the languages of the list, in both directions.
      expect(keyed).toBeGreaterThanOrEqual(2 * 16);
    },
  );

  it.each([
    ["en", true],
    ["de", true],
    ["fr", true],
    ["ja", true],
    ["en-US-u-va-posix", true],
    ["cs", false],
    ["sk", false],
    ["da", false],
    ["hu", false],
    ["lt", false],
    ["tr", false],
    ["et", false],
    ["cy", false],
    ["es-u-co-trad", false],
  ])("in %s sorts by keys: %s", (locale, keyed) => {
    expect(textCollation(locale).sortOrder(["Ada Abbott 12", "ch 1", "cz", "Åsa"]) !== null).toBe(keyed);
  });

  it.each([
    ["a letter weighed as two", "Straße"],
    ["a combining accent", "Jose\u0301"],
    ["an emoji", "Plan 😀"],
    ["a dash of another block", "Board — Harrow"],
    ["a digit of another script", "item ٣"],
    ["a run of 70 digits", "9".repeat(70)],
  ])("leaves texts with %s to the collator", (_, text) => {
    expect(textCollation("en").sortOrder(["Ada", text, "Bruno"])).toBeNull();
  });
});
