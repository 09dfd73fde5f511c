// The authority area's label tables, in the order the views offer them, and
// the two text helpers every view shortens titles and citations with.

import type { AuthorityRelation, AuthorityWeight, FolderVisibility, FolderVisibilityChoice, PropositionStanding } from "../../model/authority";

export type Tone = "slate" | "brand" | "green" | "amber" | "red" | "violet";
export type BoardGroup = "Supporting" | "Contrary" | "Background";

export interface RelationLabel {
  value: AuthorityRelation;
  label: string;
  tone: Tone;
  group: BoardGroup;
}

export const authorityRelations: readonly RelationLabel[] = [
  { value: "SUPPORTS", label: "Supports", tone: "green", group: "Supporting" },
  { value: "PROVIDES_RULE", label: "Provides the rule", tone: "green", group: "Supporting" },
  { value: "DEFINES_STANDARD", label: "Defines the standard", tone: "green", group: "Supporting" },
  { value: "CONTRADICTS", label: "Cuts against", tone: "red", group: "Contrary" },
  { value: "DISTINGUISHES", label: "Distinguishable", tone: "amber", group: "Contrary" },
  { value: "BACKGROUND", label: "Background", tone: "slate", group: "Background" },
  { value: "OTHER", label: "Other", tone: "slate", group: "Background" },
];

/** The row of a relation; an unknown one reads as "Other". */
export function relationLabel(relation: string): RelationLabel {
  return authorityRelations.find((row) => row.value === relation) ?? authorityRelations[authorityRelations.length - 1];
}

export const propositionStandings: readonly { value: PropositionStanding; label: string; tone: Tone }[] = [
  { value: "NEEDS_AUTHORITY", label: "Needs authority", tone: "amber" },
  { value: "SUPPORTED", label: "Supported", tone: "green" },
  { value: "CONTESTED", label: "Contested", tone: "red" },
];

export function standingLabel(standing: string) {
  return propositionStandings.find((row) => row.value === standing) ?? propositionStandings[0];
}

export const authorityWeightTones: Readonly<Record<AuthorityWeight, Tone>> = {
  controlling: "green",
  potentially: "violet",
  persuasive: "slate",
  outside: "slate",
  unknown: "amber",
};

export function weightTone(weight: string): Tone {
  return Object.hasOwn(authorityWeightTones, weight) ? authorityWeightTones[weight as AuthorityWeight] : "amber";
}

export const opinionKindLabels: Readonly<Record<string, string>> = {
  "010combined": "Opinion",
  "020lead": "Majority opinion",
  "025plurality": "Plurality opinion",
  "030concurrence": "Concurrence",
  "040dissent": "Dissent",
};

export function opinionKindLabel(kind: string): string {
  return Object.hasOwn(opinionKindLabels, kind) ? opinionKindLabels[kind] : "Opinion";
}

/** An opinion's tab and heading: its kind, then "(per curiam)" or its author. */
export function opinionLabel(opinion: { kind: string; author: string | null; perCuriam: boolean }): string {
  const kind = opinionKindLabel(opinion.kind);
  if (opinion.perCuriam) return `${kind} (per curiam)`;
  return opinion.author ? `${kind} · ${opinion.author}` : kind;
}

export const folderVisibilities: readonly { value: FolderVisibility; label: string }[] = [
  { value: "PRIVATE", label: "Only me" },
  { value: "TEAM", label: "Case team" },
  { value: "ATTORNEYS", label: "Attorneys" },
  { value: "CLIENT_SHARED", label: "Shared with client" },
];

/** What a new or renamed folder may be made visible to, in the order offered; the first is the default. */
export const folderVisibilityChoices: readonly { value: FolderVisibilityChoice; label: string }[] = [
  { value: "TEAM", label: "Case team" },
  { value: "ATTORNEYS", label: "Attorneys" },
  { value: "PRIVATE", label: "Only me" },
];

export function visibilityLabel(visibility: string): string {
  return folderVisibilities.find((row) => row.value === visibility)?.label ?? visibility;
}

/** The citation without its closing "(court year)" and the blanks around it; "—" for none. */
export function shortCitation(citation: string | null | undefined): string {
  const text = (citation ?? "").replace(/\s*\([^()]*\)\s*$/, "").trim();
  return text === "" ? "—" : text;
}

/** Text longer than n characters as its first n − 1 and "…". */
export function shortText(text: string, n = 40): string {
  return text.length > n ? `${text.slice(0, n - 1)}…` : text;
}

/** A title or name as labels quote it. */
export function quoted(text: string, n = 40): string {
  return `“${shortText(text, n)}”`;
}

export const stateNames: Readonly<Record<string, string>> = { CO: "Colorado" };
