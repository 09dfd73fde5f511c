// The readers of the time resources, under the keys ["time", …], and the
// window's running timer. Ranged reads ask for every window of the range at
// once (entries 31 days, expenses 366) and fail whole when one window fails.

import { keepPreviousData, useQuery } from "@tanstack/react-query";
import { apiGet } from "../../bridge";
import { fillPath, read, routes, withQuery } from "../../model";
import * as model from "../../model/time";
import { createStore, readReply } from "../../shell";
import { dateWindows } from "./rules";

/** A time entry as the views hold it; a captured entry the service has not stored yet is `unsaved`. */
export interface TimeEntry extends Omit<model.TimeEntry, "id"> {
  id: string;
  unsaved: boolean;
}

export type Expense = model.Expense;
export type Rate = model.Rate;
export type TimePerson = model.TimePerson;

export interface Listed<T> {
  items: T[];
  total: number;
}

// A decoded record is a new object of the reader's own, so it takes the view's
// fields in place: a year's report holds ten thousand of them.
function asViewEntry(decoded: model.TimeEntry): TimeEntry {
  const entry = decoded as Omit<model.TimeEntry, "id"> as TimeEntry;
  if (decoded.id === null) {
    entry.id = `captured:${decoded.userId}:${decoded.startedAt}`;
    entry.unsaved = true;
  } else entry.unsaved = false;
  return entry;
}

export function decodeTimeEntry(value: unknown): TimeEntry {
  return asViewEntry(read(model.TimeEntry, value));
}

export const timeDecoders = {
  entry: decodeTimeEntry,
  // The list's reader has read each entry already.
  entries: (value: unknown): TimeEntry[] => readReply(model.TimeEntryList, value).items.map(asViewEntry),
  expense: (value: unknown): Expense => read(model.Expense, value),
  expenses: (value: unknown): Expense[] => readReply(model.ExpenseList, value).items,
  rate: (value: unknown): Rate => read(model.Rate, value),
  rates: (value: unknown): Rate[] => readReply(model.RateList, value).items,
  people: (value: unknown): TimePerson[] => readReply(model.TimePeopleList, value).items,
  timer: (value: unknown): model.TimerState => read(model.TimerState, value),
};

export const entryWindowDays = 31;
export const expenseWindowDays = 366;
export const timerRefetchMs = 60_000;

export const timePaths = {
  entries: (matterId: string) => fillPath(routes.timeEntries.path, { matterId }),
  entry: (matterId: string, entryId: string) => fillPath(routes.timeEntryGet.path, { matterId, entryId }),
  approve: (matterId: string, day: string) => fillPath(routes.timeDayApprove.path, { matterId, day }),
  unapprove: (matterId: string, day: string) => fillPath(routes.timeDayUnapprove.path, { matterId, day }),
  timer: (matterId: string) => fillPath(routes.timer.path, { matterId }),
  timerStart: (matterId: string) => fillPath(routes.timerStart.path, { matterId }),
  timerStop: (matterId: string) => fillPath(routes.timerStop.path, { matterId }),
  people: (matterId: string) => fillPath(routes.timePeople.path, { matterId }),
  expenses: (matterId: string) => fillPath(routes.expenses.path, { matterId }),
  expense: (matterId: string, expenseId: string) => fillPath(routes.expensePatch.path, { matterId, expenseId }),
  rates: (matterId: string) => fillPath(routes.rates.path, { matterId }),
  rate: (matterId: string, rateId: string) => fillPath(routes.ratePatch.path, { matterId, rateId }),
  ledes: (matterId: string, from: string, to: string) => withQuery(fillPath(routes.ledes.path, { matterId }), { from, to }),
  ping: (matterId: string) => fillPath(routes.timePing.path, { matterId }),
};

function instant(iso: string): number {
  const at = Date.parse(iso);
  return Number.isNaN(at) ? 0 : at;
}

/** Entries in order of their start as a moment (their offsets may differ); ties keep their order. */
export function sortByStart(entries: readonly TimeEntry[]): TimeEntry[] {
  return entries
    .map((entry, index) => ({ entry, index, at: instant(entry.startedAt) }))
    .sort((a, b) => a.at - b.at || a.index - b.index)
    .map(({ entry }) => entry);
}

/**
 * Windows each sorted by `sortByStart`, as one list in that order: when every
 * window starts no earlier than the one before it ends, the windows are simply
 * joined; otherwise (an entry whose start lies across a window's edge) the
 * joined list is sorted again, which keeps ties in window order all the same.
 */
function joinSortedWindows(windows: readonly TimeEntry[][]): TimeEntry[] {
  const joined = windows.flat();
  const filled = windows.filter((window) => window.length > 0);
  const inOrder = filled.every((window, i) => i === 0 || instant(filled[i - 1][filled[i - 1].length - 1].startedAt) <= instant(window[0].startedAt));
  return inOrder ? joined : sortByStart(joined);
}

/**
 * Every window of the range read at once, in window order. Each window is
 * decoded as soon as it comes, while the others are still on their way.
 */
function readWindows<T>(path: string, from: string, to: string, days: number, decode: (value: unknown) => T[]): Promise<T[][]> {
  return Promise.all(dateWindows(from, to, days).map(([a, b]) => apiGet(withQuery(path, { from: a, to: b })).then(decode)));
}

export function timeEntriesQuery(matterId: string, from: string, to: string) {
  return {
    queryKey: ["time", "entries", matterId, from, to] as const,
    queryFn: async (): Promise<Listed<TimeEntry>> => {
      const windows = await readWindows(timePaths.entries(matterId), from, to, entryWindowDays, (page) => sortByStart(timeDecoders.entries(page)));
      const items = joinSortedWindows(windows);
      return { items, total: items.length };
    },
  };
}

export function expensesQuery(matterId: string, from: string, to: string) {
  return {
    queryKey: ["time", "expenses", matterId, from, to] as const,
    queryFn: async (): Promise<Listed<Expense>> => {
      const items = (await readWindows(timePaths.expenses(matterId), from, to, expenseWindowDays, timeDecoders.expenses)).flat();
      return { items, total: items.length };
    },
  };
}

/** The entries of a range; the previous range's rows stay while the next one loads. */
export function useTimeEntries(matterId: string, from: string, to: string) {
  return useQuery({ ...timeEntriesQuery(matterId, from, to), placeholderData: keepPreviousData });
}

export function useExpenses(matterId: string, from: string, to: string) {
  return useQuery({ ...expensesQuery(matterId, from, to), placeholderData: keepPreviousData });
}

export function useTimeEntry(matterId: string, entryId: string | null) {
  return useQuery({
    queryKey: ["time", "entry", matterId, entryId],
    queryFn: async () => decodeTimeEntry(await apiGet(timePaths.entry(matterId, entryId ?? ""))),
    enabled: entryId !== null && entryId !== "",
  });
}

export function useTimePeople(matterId: string) {
  return useQuery({
    queryKey: ["time", "people", matterId],
    queryFn: async (): Promise<Listed<TimePerson>> => {
      const items = timeDecoders.people(await apiGet(timePaths.people(matterId)));
      return { items, total: items.length };
    },
  });
}

export function useTimeRates(matterId: string) {
  return useQuery({
    queryKey: ["time", "rates", matterId],
    queryFn: async (): Promise<Listed<Rate>> => {
      const items = timeDecoders.rates(await apiGet(timePaths.rates(matterId)));
      return { items, total: items.length };
    },
  });
}

// ---------------------------------------------------------------------------
// The running timer

export interface RunningTimer {
  entryId: string;
  matterId: string;
  narrative: string;
  startedAt: string;
}

/** The user's running timer as this window knows it, on whichever matter it runs. */
export const runningTimer = createStore<RunningTimer | null>(null);

/**
 * The running timer after a timer read of `matterId`: the read's entry when it
 * has one; none when it has none and the timer ran on this matter; a timer of
 * another matter is left alone.
 */
export function nextRunningTimer(current: RunningTimer | null, matterId: string, state: model.TimerState): RunningTimer | null {
  const entry = state.entry;
  if (entry) {
    return { entryId: entry.id ?? "", matterId: entry.matterId || matterId, narrative: entry.narrative, startedAt: entry.startedAt };
  }
  return current !== null && current.matterId === matterId ? null : current;
}

export interface TimerSync {
  entry: TimeEntry | null;
  /** The matter the running entry belongs to. */
  matterId: string | null;
  matterName: string | null;
}

export function timerQuery(matterId: string) {
  return {
    queryKey: ["time", "timer", matterId] as const,
    queryFn: async (): Promise<TimerSync> => {
      const state = timeDecoders.timer(await apiGet(timePaths.timer(matterId)));
      runningTimer.set((current) => nextRunningTimer(current, matterId, state));
      const entry = state.entry ? decodeTimeEntry(state.entry) : null;
      return { entry, matterId: entry ? entry.matterId || matterId : null, matterName: state.matterName };
    },
  };
}

/**
 * Reads the user's timer every minute and keeps `runningTimer` in step. The
 * window draws the timer from `runningTimer`, so a read itself redraws
 * nothing: the query's own changes (fetching, stale) are heard by no one.
 */
export function useTimerSync(matterId: string, enabled = true): void {
  useQuery({ ...timerQuery(matterId), refetchInterval: timerRefetchMs, enabled, notifyOnChangeProps: [] });
}
