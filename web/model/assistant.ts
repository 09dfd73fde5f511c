// The AI features of a matter: the question streamed to the assistant, agent
// runs and their jobs, and the suggestions agents leave in the review queue.

import { cursorMaxLength, cursorPage, SourceRef } from "./common";
import {
  anyJson,
  enumeration,
  integer,
  isoDateTime,
  list,
  nullable,
  object,
  optional,
  optionalNullable,
  queryInteger,
  strict,
  text,
  trimmed,
  withDefault,
  type Infer,
  type Input,
} from "./schema";

export const AskFocusKind = enumeration(["witness", "count", "evidence", "fact", "damage", "composer"]);
export type AskFocusKind = Infer<typeof AskFocusKind>;

export const AgentJobStatus = enumeration(["QUEUED", "RUNNING", "DONE", "FAILED"]);
export type AgentJobStatus = Infer<typeof AgentJobStatus>;

export const SuggestionStatus = enumeration(["PENDING", "ACCEPTED", "REJECTED", "SUPERSEDED"]);
export type SuggestionStatus = Infer<typeof SuggestionStatus>;

export const SuggestionTone = enumeration(["green", "amber", "red"], { fallback: "amber" });
export type SuggestionTone = Infer<typeof SuggestionTone>;

/** Text the desktop read from a firm-drive file, sent with one question only. */
export const LocalContextEntry = strict({
  evidenceId: text({ max: 40 }),
  sha256: text({ pattern: /^[0-9a-fA-F]{64}$/, message: "sha256 must be 64 hex characters" }),
  text: text({ max: 200000 }),
});
export type LocalContextEntry = Input<typeof LocalContextEntry>;

export const AskRequest = object({
  question: trimmed(3, 2000),
  /** Continues a conversation. */
  conversationId: optionalNullable(text({ max: 40 })),
  /** The item the question is about. */
  focus: optionalNullable(object({ kind: AskFocusKind, id: text({ max: 40 }) })),
  localContext: optional(list(LocalContextEntry, { max: 10 })),
});
export type AskRequest = Input<typeof AskRequest>;

/** The events of the assistant's stream, in the order a question meets them. */
export const assistantStreamEvents = ["status", "draft", "answer", "error", "end"] as const;

export const AgentRunRequest = object({
  /** The agent's name. */
  agent: text({ max: 40 }),
  task: trimmed(4, 4000),
  countId: optional(text({ max: 40 })),
  personId: optional(text({ max: 40 })),
  evidenceId: optional(text({ max: 40 })),
  factId: optional(text({ max: 40 })),
});
export type AgentRunRequest = Input<typeof AgentRunRequest>;

export const AgentJob = object({
  id: text(),
  agent: text(),
  status: AgentJobStatus,
  /** How many items the run found. */
  found: nullable(integer()),
  /** Shown when the run found nothing. */
  nothingFound: nullable(text()),
  error: nullable(text()),
  queuedAt: isoDateTime(),
  finishedAt: nullable(isoDateTime()),
});
export type AgentJob = Infer<typeof AgentJob>;

export const SuggestionQuery = object({
  status: withDefault(SuggestionStatus, "PENDING"),
  agent: optional(text({ max: 40 })),
  kind: optional(text({ max: 60 })),
  cursor: optional(text({ max: cursorMaxLength })),
  limit: withDefault(queryInteger({ min: 1, max: 200 }), 100),
});
export type SuggestionQuery = Input<typeof SuggestionQuery>;

export const Suggestion = object({
  id: text(),
  agent: text(),
  kind: text(),
  title: text(),
  rationale: nullable(text()),
  /** The suggestion's content; its form depends on `kind`. */
  payload: anyJson(),
  citations: list(SourceRef),
  status: SuggestionStatus,
  evidenceId: nullable(text()),
  tone: SuggestionTone,
  reasons: list(text()),
  /** The suggestion is on hold. */
  held: nullable(object({ at: isoDateTime(), note: nullable(text()) })),
  reviewedBy: nullable(text()),
  reviewedAt: nullable(isoDateTime()),
  reviewNote: nullable(text()),
  createdAt: isoDateTime(),
});
export type Suggestion = Infer<typeof Suggestion>;

export const SuggestionPage = cursorPage(Suggestion);
export type SuggestionPage = Infer<typeof SuggestionPage>;

/** The body of a hold. */
export const ReviewNote = object({ note: optionalNullable(text({ trim: true, max: 2000 })) });
export type ReviewNote = Input<typeof ReviewNote>;

export const SuggestionOutcome = object({
  suggestion: Suggestion,
  /** What the decision recorded. */
  outcome: nullable(text()),
});
export type SuggestionOutcome = Infer<typeof SuggestionOutcome>;
