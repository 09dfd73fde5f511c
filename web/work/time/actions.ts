// Every write of the time area as an action of the window's undo history:
// undoable through `performUndoable`, or once through `performOnce` (deletions
// of entries and expenses, the timer). Only changed fields are sent, and a
// change that changes nothing sends nothing. After every success, and after a
// write that failed part-way, every ["time", …] query is read again.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useMemo } from "react";
import { apiGet, apiSend, isLostReply } from "../../bridge";
import { validate, withQuery } from "../../model";
import * as model from "../../model/time";
import { meQuery } from "../../shell";
import { createWithReadBack, onceAtATime, performOnce, performUndoable, sendWithReadBack } from "../../shell/kit";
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
  /** Ids of the entries or expenses the window holds for a day, or null when it holds none of that day. */
  heldIds?: (list: "entries" | "expenses", day: string) => string[] | null;
}

/** An approval whose reply was lost and whose outcome could not be read either: the next approval of the day checks first. */
export const approveUnknownSentence = "Couldn’t tell whether the day was approved. Try again to check first.";

// Days of a matter whose approval was sent but not seen carried out or refused;
// per window, for the window's life.
const lostApprovals = new Set<string>();

/** The actions without React, for the hook and for tests. */
export function timeActions({ matterId, myUserId, refresh: refreshQueries, heldIds = () => null }: TimeActionDeps) {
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
        const body = createBody(fields, myUserId);
        const kept = validate(model.TimeEntryCreate, body);
        const whose = body.userId ?? myUserId;
        const created = await createWithReadBack(async () => decodeTimeEntry(await send("POST", paths.entries(matterId), body)), {
          key: `time-entries:${matterId}`,
          sent: kept.ok
            ? {
                day: kept.value.day,
                minutes: kept.value.minutes,
                narrative: kept.value.narrative,
                billable: kept.value.billable,
                taskCode: kept.value.taskCode ?? null,
                activityCode: kept.value.activityCode ?? null,
                ...(whose === null ? {} : { userId: whose }),
              }
            : null,
          // Without the day in the window (it may show another week), its entries are read before the send.
          known: heldIds("entries", fields.day),
          list: async () => timeDecoders.entries(await apiGet(withQuery(paths.entries(matterId), { from: fields.day, to: fields.day }))),
          idOf: (entry) => entry.id,
          fieldsOf: (entry) => entry as unknown as Record<string, unknown>,
          found: (entry) => entry,
          what: "the time entry",
        });
        createdId = created.id;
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
    const lostKey = `${matterId}\n${day}`;
    const heldApproved = async () => {
      const held = await Promise.all(ids().map(async (id) => decodeTimeEntry(await apiGet(paths.entry(matterId, id)))));
      return held.every((one) => one.status === "APPROVED" || one.status === "EXPORTED");
    };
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
          // After an approval whose outcome could not be read, this one looks first.
          if (lostApprovals.has(lostKey) && (await heldApproved())) {
            lostApprovals.delete(lostKey);
            return;
          }
          // A lost reply is read back: the day counts as approved when the service holds every entry approved.
          let readBack = false;
          try {
            await sendWithReadBack(
              () => send("POST", paths.approve(matterId, day), { entryIds: ids() }),
              async () => {
                const approved = await heldApproved();
                readBack = true;
                return approved ? { done: true, value: null } : { done: false };
              },
              approveUnknownSentence,
            );
            lostApprovals.delete(lostKey);
          } catch (failure) {
            if (isLostReply(failure) && !readBack) lostApprovals.add(lostKey);
            else lostApprovals.delete(lostKey);
            throw failure;
          }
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
        const kept = validate(model.ExpenseCreate, fields);
        const created = await createWithReadBack(async () => timeDecoders.expense(await send("POST", paths.expenses(matterId), fields)), {
          key: `expenses:${matterId}`,
          sent: kept.ok
            ? { day: kept.value.day, amountCents: kept.value.amountCents, description: kept.value.description, code: kept.value.code ?? null, billable: kept.value.billable }
            : null,
          known: heldIds("expenses", fields.day),
          list: async () => timeDecoders.expenses(await apiGet(withQuery(paths.expenses(matterId), { from: fields.day, to: fields.day }))),
          idOf: (expense) => expense.id,
          fieldsOf: (expense) => expense as unknown as Record<string, unknown>,
          found: (expense) => expense,
          what: "the expense",
        });
        createdId = created.id;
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

  // Sets a rate; after a lost reply the matter's rates are read back for it.
  function createRate(fields: RateFields): Promise<Rate> {
    const body = rateBody(fields);
    const kept = validate(model.RateCreate, body);
    return createWithReadBack(async () => timeDecoders.rate(await send("POST", paths.rates(matterId), body)), {
      key: `rates:${matterId}`,
      sent: kept.ok
        ? {
            userId: kept.value.userId,
            matterId: kept.value.matterId,
            centsPerHour: kept.value.centsPerHour,
            effectiveFrom: kept.value.effectiveFrom,
            note: kept.value.note ?? null,
          }
        : null,
      // The window keeps no ids of its own for rates: the list is read before the send.
      known: null,
      list: async () => timeDecoders.rates(await apiGet(paths.rates(matterId))),
      idOf: (rate) => rate.id,
      fieldsOf: (rate) => ({ ...rate, effectiveFrom: rate.effectiveFrom.slice(0, 10) }),
      found: (rate) => rate,
      what: "the rate",
    });
  }

  function addRate(fields: RateFields): Promise<boolean> {
    let createdId: string | null = null;
    return performUndoable({
      label: "Set rate",
      run: async () => {
        createdId = (await createRate(fields)).id;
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
        currentId = (await createRate(fields)).id;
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
    // Every id of a range the window holds that takes in the day, read or being read again.
    const heldIds = (list: "entries" | "expenses", day: string) => {
      const ranges = client.getQueriesData<{ items: { id: string }[] }>({ queryKey: ["time", list, matterId] });
      const covering = ranges.filter(([key, data]) => data !== undefined && String(key[3]) <= day && day <= String(key[4]));
      return covering.length === 0 ? null : covering.flatMap(([, data]) => data!.items.map((row) => row.id));
    };
    return { ...timeActions({ matterId, myUserId, refresh, heldIds }), me, ready: me !== undefined };
  }, [client, matterId, myUserId, me]);
}
