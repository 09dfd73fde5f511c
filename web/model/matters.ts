// Matters: the user's list and one matter's detail with the capabilities,
// standing and counters the case window runs on.

import { DesktopRole, PracticeArea } from "./common";
import { boolean, extend, integer, isoDateTime, list, nullable, object, text, withDefault, type Infer } from "./schema";

export const MatterSummary = object({
  id: text(),
  name: text(),
  caption: text(),
  court: nullable(text()),
  caseNumber: nullable(text()),
  practiceArea: PracticeArea,
  /** The signed-in user's role on this matter. */
  role: DesktopRole,
  closedAt: nullable(isoDateTime()),
  firm: object({ id: text(), name: text() }),
});
export type MatterSummary = Infer<typeof MatterSummary>;

export const MatterList = object({ matters: list(MatterSummary) });
export type MatterList = Infer<typeof MatterList>;

export const Badges = object({
  evidence: integer(),
  unresolved: integer(),
  gaps: integer(),
  affidavits: integer(),
  review: integer(),
  tasks: integer(),
  deadlines: integer(),
});
export type Badges = Infer<typeof Badges>;

/** A closed matter is read-only in every view, whatever the capabilities say. */
export const Standing = object({ closed: boolean() });
export type Standing = Infer<typeof Standing>;

export const Counsel = object({ name: text(), firm: nullable(text()), role: nullable(text()), party: nullable(text()) });
export type Counsel = Infer<typeof Counsel>;

export const MatterDetail = extend(MatterSummary, {
  description: nullable(text()),
  filedAt: nullable(isoDateTime()),
  judge: nullable(text()),
  /** Capability strings granted to the user on this matter. */
  capabilities: list(text()),
  standing: Standing,
  badges: Badges,
  // A detail without these reads as if they were null or empty.
  division: withDefault(nullable(text()), null),
  magistrate: withDefault(nullable(text()), null),
  counsel: withDefault(list(Counsel), []),
});
export type MatterDetail = Infer<typeof MatterDetail>;
