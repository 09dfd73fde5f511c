// Time and billing: entries (by hand, by the timer, or captured from
// activity), expenses, rates, a day's approval, the LEDES export. Time is
// counted in whole minutes and money in cents; days are `Day` values.

import { itemList, LabelRef, UserRole } from "./common";
import {
  boolean,
  day,
  enumeration,
  integer,
  isoDateTime,
  list,
  nullable,
  object,
  optional,
  optionalNullable,
  partial,
  pick,
  strict,
  text,
  trimmed,
  withDefault,
  type Infer,
  type Input,
} from "./schema";

export const TimeEntryStatus = enumeration(["RUNNING", "DRAFT", "APPROVED", "EXPORTED"], { fallback: "DRAFT" });
export type TimeEntryStatus = Infer<typeof TimeEntryStatus>;

export const TimeEntrySource = enumeration(["AUTOMATIC", "MANUAL"], { fallback: "MANUAL" });
export type TimeEntrySource = Infer<typeof TimeEntrySource>;

export const ExpenseStatus = enumeration(["APPROVED", "EXPORTED"]);
export type ExpenseStatus = Infer<typeof ExpenseStatus>;

export const TimeEntry = object({
  /** Null for time the service captured from activity and has not stored as an entry yet. */
  id: nullable(text()),
  matterId: text(),
  userId: text(),
  userName: text(),
  userRole: UserRole,
  /** The day the time counts for. */
  day: day(),
  startedAt: isoDateTime(),
  /** Null while RUNNING. */
  endedAt: nullable(isoDateTime()),
  minutes: integer(),
  narrative: text(),
  source: TimeEntrySource,
  status: TimeEntryStatus,
  billable: boolean(),
  /** Cents per hour. */
  rateCents: nullable(integer()),
  taskCode: nullable(text()),
  activityCode: nullable(text()),
  approvedAt: nullable(isoDateTime()),
  exportedAt: nullable(isoDateTime()),
  updatedAt: nullable(isoDateTime()),
});
export type TimeEntry = Infer<typeof TimeEntry>;

export const TimeEntryList = itemList(TimeEntry);
export type TimeEntryList = Infer<typeof TimeEntryList>;

/** The entries a day's approval or unapproval changed. */
export const ChangedEntries = list(TimeEntry);
export type ChangedEntries = Infer<typeof ChangedEntries>;

export const TimerState = object({ entry: nullable(TimeEntry), matterName: nullable(text()) });
export type TimerState = Infer<typeof TimerState>;

export const TimePerson = object({ id: text(), name: text(), role: UserRole });
export type TimePerson = Infer<typeof TimePerson>;

export const TimePeopleList = itemList(TimePerson);
export type TimePeopleList = Infer<typeof TimePeopleList>;

export const Expense = object({
  id: text(),
  userId: text(),
  userName: text(),
  day: day(),
  amountCents: integer(),
  description: text(),
  code: nullable(text()),
  billable: boolean(),
  status: ExpenseStatus,
  receipt: nullable(LabelRef),
  createdAt: isoDateTime(),
});
export type Expense = Infer<typeof Expense>;

export const ExpenseList = itemList(Expense);
export type ExpenseList = Infer<typeof ExpenseList>;

export const Rate = object({
  id: text(),
  userId: nullable(text()),
  userName: nullable(text()),
  /** Null: a rate for every matter. */
  matterId: nullable(text()),
  centsPerHour: integer(),
  effectiveFrom: isoDateTime(),
  note: nullable(text()),
});
export type Rate = Infer<typeof Rate>;

export const RateList = itemList(Rate);
export type RateList = Infer<typeof RateList>;

export const DayRangeQuery = object({ from: optional(day()), to: optional(day()) });
export type DayRangeQuery = Input<typeof DayRangeQuery>;

export const LedesQuery = object({ from: day(), to: day() });
export type LedesQuery = Input<typeof LedesQuery>;

const timeEntryFields = {
  day: day(),
  startedAt: optional(isoDateTime()),
  endedAt: optionalNullable(isoDateTime()),
  /** 1 to 960 (16 hours). */
  minutes: integer({ min: 1, max: 960 }),
  narrative: trimmed(1, 600),
  billable: optional(boolean()),
  taskCode: optionalNullable(text({ max: 10 })),
  activityCode: optionalNullable(text({ max: 10 })),
};

export const TimeEntryCreate = strict({
  ...timeEntryFields,
  billable: withDefault(boolean(), true),
  /** Whose time; the caller's by default. */
  userId: optional(text({ max: 40 })),
  source: withDefault(TimeEntrySource, "MANUAL"),
});
export type TimeEntryCreate = Input<typeof TimeEntryCreate>;

export const TimeEntryPatch = partial(strict(timeEntryFields));
export type TimeEntryPatch = Input<typeof TimeEntryPatch>;

export const TimeEntryApproval = strict({ entryIds: list(text({ max: 40 }), { min: 1, max: 500 }) });
export type TimeEntryApproval = Input<typeof TimeEntryApproval>;

export const TimerStart = strict({ narrative: withDefault(text({ max: 600 }), "") });
export type TimerStart = Input<typeof TimerStart>;

const expenseFields = {
  day: day(),
  amountCents: integer({ min: 1, max: 1_000_000_000 }),
  description: trimmed(1, 300),
  code: optionalNullable(text({ max: 10 })),
  billable: boolean(),
  receiptId: optionalNullable(text({ max: 40 })),
};

export const ExpenseCreate = strict({ ...expenseFields, billable: withDefault(boolean(), true) });
export type ExpenseCreate = Input<typeof ExpenseCreate>;

export const ExpensePatch = partial(strict(expenseFields));
export type ExpensePatch = Input<typeof ExpensePatch>;

export const RateCreate = strict({
  userId: withDefault(nullable(text({ max: 40 })), null),
  matterId: withDefault(nullable(text({ max: 40 })), null),
  centsPerHour: integer({ min: 1, max: 500_000 }),
  effectiveFrom: optional(day()),
  note: optionalNullable(text({ max: 200 })),
});
export type RateCreate = Input<typeof RateCreate>;

export const RatePatch = partial(pick(RateCreate, ["centsPerHour", "effectiveFrom", "note"]));
export type RatePatch = Input<typeof RatePatch>;

export const TimePing = strict({
  /** What the user is working on. */
  screen: text({ min: 1, max: 120 }),
  /** The time-zone name. */
  zone: optional(text({ max: 64 })),
});
export type TimePing = Input<typeof TimePing>;
