// Every write of the time area as an action of the window's undo history:
// undoable through `performUndoable`, or once through `performOnce` (deletions
// of entries and expenses, the timer). Only changed fields are sent, and a
// change that changes nothing sends nothing. After every success, and after a
// write that failed part-way, every ["time", …] query is read again.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useMemo } from "react";
import { apiGet, apiSend } from "../../bridge";
import type * as model from "../../model/time";
import { meQuery } from "../../shell";
import { onceAtATime, performOnce, performUndoable, sendWithReadBack } from "../../shell/kit";
import { decodeTimeEntry, runningTimer, timeDecoders, timePaths, type Expense, type Rate, type TimeEntry } from "./data";
import { formatDayShort, formatDecimalHours } from "./rules";

/** The fields of an entry the dialogs and the grid change. */
export interface EntryFields {
  day: string;
  startedAt?: string;
  endedAt?: string | null;
  minutes: number;
  narrative: string;
  billable: boolean;
  taskCode: string | null;
  activityCode: string | null;
  /** Whose time, when a manager records it for someone else. */
  userId?: string;
}

export type EntryChanges = Partial<Omit<EntryFields, "userId">>;

export interface ExpenseFields {
  day: string;
  amountCents: number;
  description: string;
  code: string | null;
  billable: boolean;
}

export interface RateFields {
  userId: string | null;
  matterId: string | null;
  centsPerHour: number;
  effectiveFrom: string;
  note: string | null;
}

export type RateChanges = Pick<RateFields, "centsPerHour" | "effectiveFrom" | "note">;

const capturedFields = ["day", "startedAt", "endedAt", "minutes", "narrative", "billable", "taskCode", "activityCode"] as const;

/** The given fields whose JSON differs from the record's. */
function changedFields<T extends object>(record: T, changes: Partial<T>, same: (a: unknown, b: unknown) => boolean): Partial<T> {
  const changed: Partial<T> = {};
  for (const key of Object.keys(changes) as (keyof T)[]) {
    if (changes[key] !== undefined && !same(changes[key], record[key])) changed[key] = changes[key];
  }
  return changed;
}

const sameJson = (a: unknown, b: unknown) => JSON.stringify(a) === JSON.stringify(b);
const sameValue = (a: unknown, b: unknown) => a === b;

function pick<T extends object, K extends keyof T>(record: T, keys: readonly K[]): Pick<T, K> {
  const picked = {} as Pick<T, K>;
  for (const key of keys) picked[key] = record[key];
  return picked;
}

function entriesLabel(count: number): string {
  return count === 1 ? "1 entry" : `${count} entries`;
}

/** The entry fields as the service takes them; userId only when someone else's time is recorded. */
function createBody(fields: EntryFields, myUserId: string | null): model.TimeEntryCreate {
  const { userId, ...rest } = fields;
  return userId !== undefined && userId !== myUserId ? { ...rest, userId } : rest;
}

export interface TimeActionDeps {
  matterId: string;
  /** The signed-in user's id, or null while unknown. */
  myUserId: string | null;
  /** Reads every ["time", …] query again. */
  refresh: () => unknown;
}

/** The actions without React, for the hook and for tests. */
export function timeActions({ matterId, myUserId, refresh: refreshQueries }: TimeActionDeps) {
  const paths = timePaths;
  // The reading again that the last write started: a write holds its key until the list shows
  // its result, so a press on the list it leaves behind can't act on entries already saved.
  let refreshing: Promise<unknown> = Promise.resolve();
  const refresh = () => {
    refreshing = Promise.resolve(refreshQueries()).catch(() => undefined);
  };
  const send = (method: string, path: string, body: unknown) => apiSend(method, path, body);

  async function saveCapturedEntry(entry: TimeEntry, changes: EntryChanges = {}): Promise<TimeEntry> {
    const body = { ...pick(entry, capturedFields), ...changes, source: "AUTOMATIC" as const };
    return decodeTimeEntry(await send("POST", paths.entries(matterId), body));
  }

  const deleteEntryRequest = (id: string) => send("DELETE", paths.entry(matterId, id), {});

  function addEntry(fields: EntryFields): Promise<boolean> {
    let createdId: string | null = null;
    return performUndoable({
      label: `Added ${formatDecimalHours(fields.minutes)} h on ${formatDayShort(fields.day)}`,
      run: async () => {
        createdId = decodeTimeEntry(await send("POST", paths.entries(matterId), createBody(fields, myUserId))).id;
      },
      undo: () => deleteEntryRequest(createdId ?? ""),
      refresh,
    });
  }

  function updateEntry(entry: TimeEntry, changes: EntryChanges, label = "Edited time entry"): Promise<boolean> {
    const changed = changedFields<EntryChanges>(entry, changes, sameJson);
    if (Object.keys(changed).length === 0) return Promise.resolve(true);
    if (entry.unsaved) {
      let savedId: string | null = null;
      return performUndoable({
        label,
        run: async () => {
          savedId = (await saveCapturedEntry(entry, changed)).id;
        },
        undo: () => deleteEntryRequest(savedId ?? ""),
        refresh,
      });
    }
    const before = pick(entry, Object.keys(changed) as (keyof EntryChanges)[]);
    return performUndoable({
      label,
      run: () => send("PATCH", paths.entry(matterId, entry.id), changed),
      undo: () => send("PATCH", paths.entry(matterId, entry.id), before),
      refresh,
    });
  }

  function deleteEntry(entry: TimeEntry): Promise<boolean> {
    return performOnce(`Deleted ${formatDecimalHours(entry.minutes)} h on ${formatDayShort(entry.day)}`, () => deleteEntryRequest(entry.id), refresh);
  }

  function approve(day: string, entries: readonly TimeEntry[]): Promise<boolean> {
    // Captured entries saved by the first run, by their captured id: a redo approves them again as they are.
    const saved = new Map<string, string>();
    const ids = () => entries.map((entry) => saved.get(entry.id) ?? entry.id);
    return performUndoable({
      label: `Approved ${entriesLabel(entries.length)} for ${formatDayShort(day)}`,
      run: async () => {
        const unsaved = entries.filter((entry) => entry.unsaved && !saved.has(entry.id));
        try {
          await Promise.all(
            unsaved.map(async (entry) => {
              saved.set(entry.id, (await saveCapturedEntry(entry)).id);
            }),
          );
          // A lost reply is read back: the day counts as approved when the service holds every entry approved.
          await sendWithReadBack(
            () => send("POST", paths.approve(matterId, day), { entryIds: ids() }),
            async () => {
              const held = await Promise.all(ids().map(async (id) => decodeTimeEntry(await apiGet(paths.entry(matterId, id)))));
              return held.every((one) => one.status === "APPROVED" || one.status === "EXPORTED") ? { done: true, value: null } : { done: false };
            },
          );
        } catch (failure) {
          // Entries saved before the failure are stored now; show them so a retry does not save them twice.
          if (unsaved.length > 0) refresh();
          throw failure;
        }
      },
      undo: () => send("POST", paths.unapprove(matterId, day), { entryIds: ids() }),
      refresh,
    });
  }

  function unapprove(day: string, entries: readonly TimeEntry[]): Promise<boolean> {
    const entryIds = entries.map((entry) => entry.id);
    return performUndoable({
      label: `Unapproved ${entriesLabel(entries.length)}`,
      run: () => send("POST", paths.unapprove(matterId, day), { entryIds }),
      undo: () => send("POST", paths.approve(matterId, day), { entryIds }),
      refresh,
    });
  }

  function startTimer(narrative: string): Promise<boolean> {
    return performOnce(
      "Timer started",
      async () => {
        const started = decodeTimeEntry(await send("POST", paths.timerStart(matterId), { narrative: narrative.trim() || "Timer" }));
        runningTimer.set({ entryId: started.id, matterId, narrative: started.narrative, startedAt: started.startedAt });
      },
      refresh,
    );
  }

  function stopTimer(): Promise<boolean> {
    return performOnce(
      "Timer stopped",
      async () => {
        await send("POST", paths.timerStop(matterId), {});
        runningTimer.set(null);
      },
      refresh,
    );
  }

  function addExpense(fields: ExpenseFields): Promise<boolean> {
    let createdId: string | null = null;
    return performUndoable({
      label: `Added expense ${fields.description}`,
      run: async () => {
        createdId = timeDecoders.expense(await send("POST", paths.expenses(matterId), fields)).id;
      },
      undo: () => send("DELETE", paths.expense(matterId, createdId ?? ""), {}),
      refresh,
    });
  }

  function updateExpense(expense: Expense, changes: Partial<ExpenseFields>): Promise<boolean> {
    const changed = changedFields<Partial<ExpenseFields>>(expense, changes, sameValue);
    if (Object.keys(changed).length === 0) return Promise.resolve(true);
    const before = pick(expense, Object.keys(changed) as (keyof ExpenseFields)[]);
    return performUndoable({
      label: "Edited expense",
      run: () => send("PATCH", paths.expense(matterId, expense.id), changed),
      undo: () => send("PATCH", paths.expense(matterId, expense.id), before),
      refresh,
    });
  }

  function deleteExpense(expense: Expense): Promise<boolean> {
    return performOnce("Deleted expense", () => send("DELETE", paths.expense(matterId, expense.id), {}), refresh);
  }

  const rateBody = (fields: RateFields) => ({ ...fields, effectiveFrom: fields.effectiveFrom.slice(0, 10) });

  function addRate(fields: RateFields): Promise<boolean> {
    let createdId: string | null = null;
    return performUndoable({
      label: "Set rate",
      run: async () => {
        createdId = timeDecoders.rate(await send("POST", paths.rates(matterId), rateBody(fields))).id;
      },
      undo: () => send("DELETE", paths.rate(matterId, createdId ?? ""), {}),
      refresh,
    });
  }

  function updateRate(rate: Rate, fields: RateChanges): Promise<boolean> {
    const old: RateChanges = { centsPerHour: rate.centsPerHour, effectiveFrom: rate.effectiveFrom.slice(0, 10), note: rate.note };
    const changed = changedFields<RateChanges>(old, { ...fields, effectiveFrom: fields.effectiveFrom.slice(0, 10) }, sameValue);
    if (Object.keys(changed).length === 0) return Promise.resolve(true);
    const before = pick(old, Object.keys(changed) as (keyof RateChanges)[]);
    return performUndoable({
      label: "Changed rate",
      run: () => send("PATCH", paths.rate(matterId, rate.id), changed),
      undo: () => send("PATCH", paths.rate(matterId, rate.id), before),
      refresh,
    });
  }

  function deleteRate(rate: Rate): Promise<boolean> {
    // Undo sets the rate again under a new id, which a later redo removes.
    let currentId = rate.id;
    const fields: RateFields = {
      userId: rate.userId,
      matterId: rate.matterId,
      centsPerHour: rate.centsPerHour,
      effectiveFrom: rate.effectiveFrom,
      note: rate.note,
    };
    return performUndoable({
      label: "Removed rate",
      run: () => send("DELETE", paths.rate(matterId, currentId), {}),
      undo: async () => {
        currentId = timeDecoders.rate(await send("POST", paths.rates(matterId), rateBody(fields))).id;
      },
      refresh,
    });
  }

  // One write of the matter's time at a time: a second press while one runs is ignored, so a
  // captured entry is never saved twice by a double-click or by two controls at once.
  const key = timeWriteKey(matterId);
  const once = <A extends unknown[]>(write: (...args: A) => Promise<boolean>) =>
    onceAtATime(key, async (...args: A) => {
      const done = await write(...args);
      await refreshing;
      return done;
    });
  return {
    saveCapturedEntry,
    addEntry: once(addEntry),
    updateEntry: once(updateEntry),
    deleteEntry: once(deleteEntry),
    approve: once(approve),
    unapprove: once(unapprove),
    startTimer: once(startTimer),
    stopTimer: once(stopTimer),
    addExpense: once(addExpense),
    updateExpense: once(updateExpense),
    deleteExpense: once(deleteExpense),
    addRate: once(addRate),
    updateRate: once(updateRate),
    deleteRate: once(deleteRate),
  };
}

/** The key under which the matter's time writes run once at a time. */
export function timeWriteKey(matterId: string): string {
  return `time:${matterId}`;
}

export type TimeActions = ReturnType<typeof timeActions> & {
  /** The signed-in user; undefined until ["me"] has loaded, and writes wait for it. */
  me: { id: string; name: string } | undefined;
  ready: boolean;
};

export function useTimeActions(matterId: string): TimeActions {
  const client = useQueryClient();
  const me = useQuery(meQuery).data;
  const myUserId = me?.id ?? null;
  return useMemo(() => {
    const refresh = () => client.invalidateQueries({ queryKey: ["time"] });
    return { ...timeActions({ matterId, myUserId, refresh }), me, ready: me !== undefined };
  }, [client, matterId, myUserId, me]);
}
