// The service's refusal of one field of a form, shown under that field. The
// web service words a broken rule with the field's name first, as the
// contract's schemas do ("statement must be at most 4,000 characters."); a
// form names the fields it shows, with the noun its user knows each by, and
// gets back the field and a sentence about it ("The statement can be at most
// 4,000 characters."). Any other failure is left to the usual toast.

import { characterCount } from "../../model";
import { countText } from "../format";

export interface FieldError<K extends string> {
  field: K;
  message: string;
}

// The contract's rule wording, said of a field the user can see.
const rulePhrases: readonly (readonly [RegExp, string])[] = [
  [/^must be at most /, "can be at most "],
  [/^must not be empty\.?$/, "can’t be empty."],
  [/^must be at least /, "needs at least "],
  [/^is not /, "isn’t "],
];

function isFailureRecord(value: unknown): value is { status?: unknown; message?: unknown } {
  return typeof value === "object" && value !== null;
}

/** The field a refusal (status 400 or 422) names among `nouns`' keys, with a sentence for the user; null for any other failure. */
export function serviceFieldError<K extends string>(failure: unknown, nouns: Readonly<Record<K, string>>): FieldError<K> | null {
  if (!isFailureRecord(failure) || (failure.status !== 400 && failure.status !== 422) || typeof failure.message !== "string") return null;
  const message = failure.message.trim();
  // The longest name first, so "name" does not take a refusal of "name.first".
  const fields = (Object.keys(nouns) as K[]).sort((a, b) => b.length - a.length);
  const field = fields.find((key) => message.startsWith(`${key} `));
  if (field === undefined) return null;
  let rule = message.slice(field.length + 1);
  const phrase = rulePhrases.find(([pattern]) => pattern.test(rule));
  if (phrase) rule = rule.replace(phrase[0], phrase[1]);
  if (!/[.!?]$/.test(rule)) rule += ".";
  return { field, message: `The ${nouns[field]} ${rule}` };
}

/**
 * What a field with a length limit says under itself: how many characters are
 * left, or, past the limit, a sentence saying so. Counted as the service
 * counts: code points of the trimmed text.
 */
export function lengthLimit(text: string, max: number, noun: string): { note?: string; error?: string } {
  const used = characterCount(text.trim());
  if (used > max) return { error: `The ${noun} can be at most ${countText(max, "character")}; this one has ${used.toLocaleString("en-US")}.` };
  return { note: `${countText(max - used, "character")} left` };
}
