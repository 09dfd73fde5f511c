// The case overview's one summary of the matter. The litigation parts are
// null for matters whose practice area does not use them.

import { ReadinessBand } from "./claims";
import { ElementStatus, ItemLink, PracticeArea, Severity } from "./common";
import {
  boolean,
  day,
  enumeration,
  integer,
  isoDateTime,
  list,
  map,
  nullable,
  number,
  object,
  text,
  type Infer,
} from "./schema";

export { ReadinessBand };

export const ReadinessMetricKey = enumeration(["evidence", "witnesses", "disclosure", "damages", "referenced", "authentication"]);
export type ReadinessMetricKey = Infer<typeof ReadinessMetricKey>;

export const ReadinessMetric = object({
  key: ReadinessMetricKey,
  label: text(),
  /** Null: shown without a percentage. */
  ratio: nullable(number()),
  numerator: integer(),
  denominator: integer(),
});
export type ReadinessMetric = Infer<typeof ReadinessMetric>;

export const DashboardCount = object({
  id: text(),
  number: integer(),
  title: text(),
  elementCount: integer(),
  elementsSupported: integer(),
  statuses: map(ElementStatus, integer()),
  band: ReadinessBand,
  factCount: integer(),
  evidenceCount: integer(),
  witnessCount: integer(),
  missingEvidence: integer(),
  unconfirmedTestimony: integer(),
});
export type DashboardCount = Infer<typeof DashboardCount>;

export const DashboardDeadline = object({
  id: text(),
  title: text(),
  dueAt: day(),
  confirmed: boolean(),
  overdue: boolean(),
  about: nullable(ItemLink),
});
export type DashboardDeadline = Infer<typeof DashboardDeadline>;

export const DashboardTask = object({
  id: text(),
  title: text(),
  assignee: nullable(text()),
  dueAt: nullable(day()),
  deadline: nullable(text()),
  about: nullable(ItemLink),
});
export type DashboardTask = Infer<typeof DashboardTask>;

export const DashboardSuggestion = object({ id: text(), agent: text(), kind: text(), title: text(), createdAt: isoDateTime() });
export type DashboardSuggestion = Infer<typeof DashboardSuggestion>;

export const DashboardDraft = object({ id: text(), title: text(), status: text(), updatedAt: isoDateTime() });
export type DashboardDraft = Infer<typeof DashboardDraft>;

export const DashboardActivity = object({
  id: text(),
  at: isoDateTime(),
  actorLabel: text(),
  action: text(),
  entityLabel: nullable(text()),
  link: nullable(ItemLink),
});
export type DashboardActivity = Infer<typeof DashboardActivity>;

export const Dashboard = object({
  matterId: text(),
  practiceArea: PracticeArea,
  /** The service's current day for the matter. */
  today: day(),
  client: nullable(text()),
  lead: nullable(text()),
  juryDemand: nullable(boolean()),
  readiness: nullable(
    object({
      ratio: nullable(number()),
      band: ReadinessBand,
      elements: object({ supported: integer(), contradicted: integer(), total: integer() }),
      facts: object({ supported: integer(), total: integer() }),
      metrics: list(ReadinessMetric),
    }),
  ),
  counts: nullable(list(DashboardCount)),
  gaps: nullable(
    object({
      open: integer(),
      bySeverity: map(Severity, integer()),
      top: list(
        object({ id: text(), title: text(), severity: Severity, countNumber: nullable(integer()), aiGenerated: boolean() }),
      ),
    }),
  ),
  money: nullable(
    object({
      currency: text(),
      /** Exact decimal text. */
      claimed: text(),
      documented: text(),
      items: integer(),
      documentedItems: integer(),
    }),
  ),
  deadlines: object({
    open: integer(),
    overdue: integer(),
    thisWeek: integer(),
    next: nullable(DashboardDeadline),
    upcoming: list(DashboardDeadline),
  }),
  tasks: object({ open: integer(), done: integer(), next: list(DashboardTask) }),
  /** What waits for counsel. */
  waiting: object({ total: integer(), flags: integer(), privilege: integer(), testimony: integer(), suggestions: integer() }),
  review: object({ pending: integer(), oldest: list(DashboardSuggestion) }),
  evidence: integer(),
  people: integer(),
  /** Composer documents in progress. */
  drafting: nullable(list(DashboardDraft)),
  activity: object({
    /** Actions per day, oldest first. */
    days: list(integer()),
    total: integer(),
    recent: list(DashboardActivity),
  }),
});
export type Dashboard = Infer<typeof Dashboard>;
