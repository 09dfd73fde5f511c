// The witnesses area's rules that need no rendering: designation choices,
// client-made ids, testimony phrases, question neighbours and the changed
// fields of an edit.

import type { QuestionRow, WitnessView } from "../mappers";

export const designationChoices = ["Party witness", "Fact witness", "Adverse", "Custodian", "Expert", "Possible impeachment"] as const;

/** The choices, then every designation the witness already has beyond them, in its order. */
export function designationOptions(held: readonly string[]): string[] {
  const extra = held.filter((designation) => !(designationChoices as readonly string[]).includes(designation));
  return [...designationChoices, ...extra];
}

export const trialDisclosureStatuses = ["POTENTIAL_TRIAL_WITNESS", "BOTH"] as const;

const disclosureOrder = ["NOT_EVALUATED", "DISCOVERABLE_INFORMATION_ONLY", "POTENTIAL_TRIAL_WITNESS", "BOTH", "EXCLUDED"] as const;

/** The disclosure statuses offered: the trial ones only with the capability, or the one the witness holds. */
export function disclosureOptions(current: string, mayDesignateTrial: boolean): string[] {
  return disclosureOrder.filter(
    (status) => mayDesignateTrial || !(trialDisclosureStatuses as readonly string[]).includes(status) || status === current,
  );
}

/** "<prefix>-<milliseconds in base 36><four random base-36 characters>". */
export function localId(prefix: string, now: number = Date.now(), random: () => number = Math.random): string {
  const tail = Math.floor(random() * 36 ** 4)
    .toString(36)
    .padStart(4, "0")
    .slice(-4);
  return `${prefix}-${now.toString(36)}${tail}`;
}

const testimonyPhrase = /\b(will testify|will state|testified that|will confirm)\b/i;

/** The first sentence that promises testimony ("will testify", …), trimmed; null when none does. */
export function findTestimonyPhrase(text: string): string | null {
  const sentences = text.split(/(?<=[.!?])[ \t]+|[\r\n]+/);
  const found = sentences.find((sentence) => testimonyPhrase.test(sentence));
  return found === undefined ? null : found.trim();
}

/** Questions in question order: their place in the list the service sent. */
export function questionOrder(questions: readonly QuestionRow[]): QuestionRow[] {
  return [...questions].sort((a, b) => a.ordinal - b.ordinal);
}

export function neighbourQuestion(witness: Pick<WitnessView, "questions">, question: QuestionRow, step: -1 | 1): QuestionRow | null {
  const ordered = questionOrder(witness.questions);
  const index = ordered.findIndex((entry) => entry.id === question.id);
  if (index < 0) return null;
  return ordered[index + step] ?? null;
}

/** Questions move only within a run of one category. */
export function canMoveQuestion(witness: Pick<WitnessView, "questions">, question: QuestionRow, step: -1 | 1): boolean {
  const neighbour = neighbourQuestion(witness, question, step);
  return neighbour !== null && neighbour.category === question.category;
}

/** One more than the highest position (1 when there is no question). */
export function nextQuestionPosition(questions: readonly QuestionRow[]): number {
  return questions.length === 0 ? 1 : Math.max(...questions.map((question) => question.position)) + 1;
}

/** A dialog's text: trimmed, empty as null. */
export function cleanText(value: string | null | undefined): string | null {
  const text = (value ?? "").trim();
  return text === "" ? null : text;
}

/**
 * The fields whose new value differs from the record's, and the record's
 * former values of exactly those fields.
 */
export function changedFields<K extends string>(
  current: Readonly<Record<K, unknown>>,
  next: Partial<Readonly<Record<K, unknown>>>,
  same: (a: unknown, b: unknown) => boolean = (a, b) => a === b,
): { changed: Partial<Record<K, unknown>>; former: Partial<Record<K, unknown>> } {
  const changed: Partial<Record<K, unknown>> = {};
  const former: Partial<Record<K, unknown>> = {};
  for (const key of Object.keys(next) as K[]) {
    if (!same(current[key] ?? null, next[key] ?? null)) {
      changed[key] = next[key];
      former[key] = current[key] ?? null;
    }
  }
  return { changed, former };
}
