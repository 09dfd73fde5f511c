// The colour of an authority's standing pill in the composer's panels.

import type { AuthorityWeight } from "../../../model/authority";

export type StandingTone = "green" | "amber" | "brand" | "slate";

export const composerWeightTones: Readonly<Record<AuthorityWeight, StandingTone>> = {
  controlling: "green",
  potentially: "amber",
  persuasive: "brand",
  outside: "slate",
  unknown: "slate",
};

/** The tone of a weight; one this client does not know is slate. */
export function standingTone(weight: string): StandingTone {
  return Object.hasOwn(composerWeightTones, weight) ? composerWeightTones[weight as AuthorityWeight] : "slate";
}
