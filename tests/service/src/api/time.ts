// Time and billing: entries (by hand, by the timer, or captured from activity), a day's
// approval, the running timer, expenses, rates and the LEDES export. Everyone records their own
// time; someone with time.manage sees and changes everyone's, approves days and sets rates.

import type { UserRole } from "../../../../web/model/common";
import type { Expense, Rate, TimeEntry } from "../../../../web/model/time";
import type { Handlers } from "../contract.ts";
import type { DemoMatter } from "../demo.ts";
import { ApiError, file, json } from "../http.ts";
import type { CapturedTimeRecord, CaseData, ExpenseRecord, RateRecord, TimeEntryRecord } from "../records.ts";
import type { Context } from "../route.ts";
import { byId, can, conflict, created, demand, evidenceLabels, find, itemList, noContent, notFound, ok, patch, readCase, remove, writeCase } from "./common.ts";

function roleOf(matter: DemoMatter, userId: string): UserRole {
  return (matter.members[userId] as UserRole | undefined) ?? "ATTORNEY";
}

function minutesBetween(from: string, to: number): number {
  return Math.max(0, Math.floor((to - Date.parse(from)) / 60_000));
}

// The rate an entry bills at: the person's rate for this matter, their rate for every matter,
// the matter's rate for anyone, then the firm's; the latest one in force on the entry's day.
function rateFor(data: CaseData, matterId: string, userId: string, day: string): number | null {
  const inForce = data.rates.filter((r) => r.effectiveFrom.slice(0, 10) <= day);
  const ranks: [string | null, string | null][] = [
    [userId, matterId],
    [userId, null],
    [null, matterId],
    [null, null],
  ];
  for (const [user, matter] of ranks) {
    const found = inForce.filter((r) => r.userId === user && r.matterId === matter).sort((a, b) => b.effectiveFrom.localeCompare(a.effectiveFrom))[0];
    if (found) return found.centsPerHour;
  }
  return null;
}

// An approved or billed entry keeps the rate it was approved at; others bill at today's rates.
// An entry as listed: captured time has no id until it is stored.
type ListedEntry = Omit<TimeEntryRecord, "id"> & { id: string | null };

function entryRate(data: CaseData, matterId: string, e: ListedEntry): number | null {
  const fixed = e.status === "APPROVED" || e.status === "EXPORTED" ? e.approvedRateCents : undefined;
  return fixed === undefined ? rateFor(data, matterId, e.userId, e.day) : fixed;
}

// Captured time the person has not stored yet, as the unsaved entries the day lists.
function capturedEntries(data: CaseData, userIds: (userId: string) => boolean): ListedEntry[] {
  const stored = (c: CapturedTimeRecord) =>
    data.timeEntries.some((e) => e.source === "AUTOMATIC" && e.userId === c.userId && Date.parse(e.startedAt) === Date.parse(c.startedAt));
  return data.capturedTime
    .filter((c) => userIds(c.userId) && !stored(c))
    .map((c): ListedEntry => ({
      id: null,
      userId: c.userId,
      day: c.day,
      startedAt: c.startedAt,
      endedAt: plusMinutes(c.startedAt, c.minutes),
      minutes: c.minutes,
      narrative: c.narrative,
      source: "AUTOMATIC",
      status: "DRAFT",
      billable: true,
      taskCode: null,
      activityCode: null,
      approvedAt: null,
      exportedAt: null,
      updatedAt: null,
    }));
}

function entryOf(ctx: Context, matter: DemoMatter, data: CaseData, e: ListedEntry): TimeEntry {
  return {
    id: e.id,
    matterId: matter.id,
    userId: e.userId,
    userName: ctx.world.userName(e.userId),
    userRole: roleOf(matter, e.userId),
    day: e.day,
    startedAt: e.startedAt,
    endedAt: e.endedAt,
    minutes: e.status === "RUNNING" ? minutesBetween(e.startedAt, ctx.world.now()) : e.minutes,
    narrative: e.narrative,
    source: e.source,
    status: e.status,
    billable: e.billable,
    // The rate in force shows on non-billable entries too: the CSV gives their value at it.
    rateCents: entryRate(data, matter.id, e),
    taskCode: e.taskCode,
    activityCode: e.activityCode,
    approvedAt: e.approvedAt,
    exportedAt: e.exportedAt,
    updatedAt: e.updatedAt,
  };
}

function expenseOf(ctx: Context, matter: DemoMatter, e: ExpenseRecord): Expense {
  const receipt = e.receiptId ? (evidenceLabels(ctx.world, matter.id, [e.receiptId])[0] ?? null) : null;
  return {
    id: e.id,
    userId: e.userId,
    userName: ctx.world.userName(e.userId),
    day: e.day,
    amountCents: e.amountCents,
    description: e.description,
    code: e.code,
    billable: e.billable,
    status: e.status,
    receipt,
    createdAt: e.createdAt,
  };
}

function rateOf(ctx: Context, r: RateRecord): Rate {
  return { ...r, userName: r.userId === null ? null : ctx.world.userName(r.userId) };
}

// Without time.manage a person sees and changes only their own entries and expenses.
function mine<T extends { userId: string }>(ctx: Context, matter: DemoMatter, rows: T[]): T[] {
  return can(ctx, matter, "time.manage") ? rows : rows.filter((r) => r.userId === ctx.session.userId);
}

function inRange(day: string, query: { from?: string; to?: string }): boolean {
  return (query.from === undefined || day >= query.from) && (query.to === undefined || day <= query.to);
}

function ownEntry(ctx: Context, matter: DemoMatter, data: CaseData): TimeEntryRecord {
  return find(mine(ctx, matter, data.timeEntries), (e) => e.id === ctx.params.entryId, "That time entry isn't in this case.");
}

function changeable(record: { status: string }, what: string): void {
  if (record.status === "EXPORTED") throw conflict(`This ${what} was exported for billing and can't be changed.`);
}

function running(data: CaseData, userId: string): TimeEntryRecord | undefined {
  return data.timeEntries.find((e) => e.userId === userId && e.status === "RUNNING");
}

function runningAnywhere(ctx: Context): { matter: DemoMatter; data: CaseData; entry: TimeEntryRecord } | null {
  for (const [matterId, data] of ctx.world.cases) {
    const entry = running(data, ctx.session.userId);
    const matter = ctx.world.matterFor(ctx.session.userId, matterId);
    if (entry && matter) return { matter, data, entry };
  }
  return null;
}

function stopTimer(ctx: Context, entry: TimeEntryRecord): void {
  const now = ctx.world.stamp();
  entry.endedAt = now;
  entry.minutes = Math.max(1, minutesBetween(entry.startedAt, ctx.world.now()));
  entry.status = "DRAFT";
  entry.updatedAt = now;
}

function plusMinutes(start: string, minutes: number): string {
  return new Date(Date.parse(start) + minutes * 60_000).toISOString().replace(/\.\d{3}Z$/, "Z");
}

// Everyone approves their own day with time.record; someone else's entries need time.manage.
function setDay(ctx: Context, approve: boolean) {
  const { matter, data } = writeCase(ctx, "time.record");
  const ids = new Set<string>(ctx.input.body.entryIds);
  if (data.timeEntries.some((e) => ids.has(e.id) && e.userId !== ctx.session.userId)) demand(ctx, matter, "time.manage");
  const from = approve ? "DRAFT" : "APPROVED";
  const changed = data.timeEntries.filter((e) => ids.has(e.id) && e.day === ctx.params.day && e.status === from);
  for (const e of changed) {
    e.approvedRateCents = approve ? rateFor(data, matter.id, e.userId, e.day) : undefined;
    e.status = approve ? "APPROVED" : "DRAFT";
    e.approvedAt = approve ? ctx.world.stamp() : null;
    e.updatedAt = ctx.world.stamp();
  }
  return json(200, changed.map((e) => entryOf(ctx, matter, data, e)));
}

// The 1998B timekeeper classification of a matter role: partner, associate, legal assistant, other.
const ledesClassification: Record<string, string> = { LEAD_ATTORNEY: "PT", ATTORNEY: "AS", PARALEGAL: "LA" };

// LEDES 1998B: one header line, the field names, then a line per billable entry, fields
// separated by "|" and lines ended by "[]". A fee's units are its hours to two decimals and its
// total is priced from the units written, so every line's total is units × unit cost to the
// cent and the invoice total is the sum of the lines.
function ledes(ctx: Context, matter: DemoMatter, data: CaseData, from: string, to: string): string {
  const fields = [
    "INVOICE_DATE", "INVOICE_NUMBER", "CLIENT_ID", "LAW_FIRM_MATTER_ID", "INVOICE_TOTAL", "BILLING_START_DATE", "BILLING_END_DATE",
    "INVOICE_DESCRIPTION", "LINE_ITEM_NUMBER", "EXP/FEE/INV_ADJ_TYPE", "LINE_ITEM_NUMBER_OF_UNITS", "LINE_ITEM_ADJUSTMENT_AMOUNT",
    "LINE_ITEM_TOTAL", "LINE_ITEM_DATE", "LINE_ITEM_TASK_CODE", "LINE_ITEM_EXPENSE_CODE", "LINE_ITEM_ACTIVITY_CODE", "TIMEKEEPER_ID",
    "LINE_ITEM_DESCRIPTION", "LAW_FIRM_ID", "LINE_ITEM_UNIT_COST", "TIMEKEEPER_NAME", "TIMEKEEPER_CLASSIFICATION", "CLIENT_MATTER_ID",
  ];
  const compact = (day: string) => day.replace(/-/g, "");
  const money = (cents: number) => `${cents < 0 ? "-" : ""}${Math.floor(Math.abs(cents) / 100)}.${String(Math.abs(cents) % 100).padStart(2, "0")}`;
  const halfUp = (numerator: number, divisor: number) => Math.floor((2 * numerator + divisor) / (2 * divisor));
  const entries = data.timeEntries
    .filter((e) => e.billable && e.status !== "RUNNING" && e.day >= from && e.day <= to)
    .sort((a, b) => a.startedAt.localeCompare(b.startedAt));
  const expenses = data.expenses.filter((e) => e.billable && e.day >= from && e.day <= to);
  const fee = entries.map((e) => {
    const rate = entryRate(data, matter.id, e) ?? 0;
    const hundredths = halfUp(e.minutes * 100, 60);
    return { e, rate, units: money(hundredths), total: halfUp(hundredths * rate, 100) };
  });
  const total = fee.reduce((sum, f) => sum + f.total, 0) + expenses.reduce((sum, e) => sum + e.amountCents, 0);
  const invoice = `${matter.evidencePrefix}-${compact(to)}`;
  const head = [compact(to), invoice, matter.clientId, matter.id, money(total), compact(from), compact(to), `Services in ${matter.name}`];
  const classification = (userId: string) => ledesClassification[roleOf(matter, userId)] ?? "OT";
  const lines = [
    ...fee.map(({ e, rate, units, total: line }, i) => [
      ...head, String(i + 1), "F", units, "0.00", money(line), compact(e.day), e.taskCode ?? "", "", e.activityCode ?? "",
      e.userId, e.narrative, matter.firmId, money(rate), ctx.world.userName(e.userId), classification(e.userId), matter.id,
    ]),
    ...expenses.map((e, i) => [
      ...head, String(fee.length + i + 1), "E", "1", "0.00", money(e.amountCents), compact(e.day), "", e.code ?? "", "",
      e.userId, e.description, matter.firmId, money(e.amountCents), ctx.world.userName(e.userId), classification(e.userId), matter.id,
    ]),
  ];
  // The separators of the format never stand inside a field.
  const clean = (text: string) => text.replace(/[|\r\n[\]]/g, " ");
  return ["LEDES1998B[]", `${fields.join("|")}[]`, ...lines.map((l) => `${l.map(clean).join("|")}[]`)].join("\r\n") + "\r\n";
}

export const timeHandlers: Handlers = {
  timeEntries: (ctx) => {
    const { matter, data } = readCase(ctx, "time.record");
    const manager = can(ctx, matter, "time.manage");
    const captured = capturedEntries(data, (userId) => manager || userId === ctx.session.userId);
    const rows = [...mine(ctx, matter, data.timeEntries), ...captured]
      .filter((e) => inRange(e.day, ctx.input.query))
      .sort((a, b) => a.startedAt.localeCompare(b.startedAt));
    return json(200, itemList(rows.map((e) => entryOf(ctx, matter, data, e))));
  },
  timeEntryGet: (ctx) => {
    const { matter, data } = readCase(ctx, "time.record");
    return json(200, entryOf(ctx, matter, data, ownEntry(ctx, matter, data)));
  },
  timeEntryCreate: (ctx) => {
    const { matter, data } = writeCase(ctx, "time.record");
    const body = ctx.input.body;
    const userId: string = body.userId ?? ctx.session.userId;
    if (userId !== ctx.session.userId) demand(ctx, matter, "time.manage");
    if (!Object.hasOwn(matter.members, userId)) throw notFound("That person isn't on this case.");
    const startedAt: string = body.startedAt ?? `${body.day}T09:00:00Z`;
    const entry: TimeEntryRecord = {
      id: ctx.world.nextId("te"),
      userId,
      day: body.day,
      startedAt,
      endedAt: body.endedAt === undefined ? plusMinutes(startedAt, body.minutes) : body.endedAt,
      minutes: body.minutes,
      narrative: body.narrative,
      source: body.source,
      status: "DRAFT",
      billable: body.billable,
      taskCode: body.taskCode ?? null,
      activityCode: body.activityCode ?? null,
      approvedAt: null,
      exportedAt: null,
      updatedAt: ctx.world.stamp(),
    };
    data.timeEntries.push(entry);
    return created(entryOf(ctx, matter, data, entry));
  },
  timeEntryPatch: (ctx) => {
    const { matter, data } = writeCase(ctx, "time.record");
    const entry = ownEntry(ctx, matter, data);
    changeable(entry, "time entry");
    patch(entry, ctx.input.body);
    entry.updatedAt = ctx.world.stamp();
    return json(200, entryOf(ctx, matter, data, entry));
  },
  timeEntryDelete: (ctx) => {
    const { matter, data } = writeCase(ctx, "time.record");
    const entry = ownEntry(ctx, matter, data);
    changeable(entry, "time entry");
    remove(data.timeEntries, (e) => e === entry);
    return ok();
  },
  timeDayApprove: (ctx) => setDay(ctx, true),
  timeDayUnapprove: (ctx) => setDay(ctx, false),
  // The user's one running timer, on whichever matter it runs.
  timer: (ctx) => {
    readCase(ctx, "time.record");
    const found = runningAnywhere(ctx);
    if (!found) return json(200, { entry: null, matterName: null });
    return json(200, { entry: entryOf(ctx, found.matter, found.data, found.entry), matterName: found.matter.name });
  },
  // Starting a timer stops the one already running.
  timerStart: (ctx) => {
    const { matter, data } = writeCase(ctx, "time.record");
    for (const other of ctx.world.cases.values()) {
      const open = running(other, ctx.session.userId);
      if (open) stopTimer(ctx, open);
    }
    const now = ctx.world.stamp();
    const entry: TimeEntryRecord = {
      id: ctx.world.nextId("te"),
      userId: ctx.session.userId,
      day: now.slice(0, 10),
      startedAt: now,
      endedAt: null,
      minutes: 0,
      narrative: ctx.input.body.narrative,
      source: "MANUAL",
      status: "RUNNING",
      billable: true,
      taskCode: null,
      activityCode: null,
      approvedAt: null,
      exportedAt: null,
      updatedAt: now,
    };
    data.timeEntries.push(entry);
    return created(entryOf(ctx, matter, data, entry));
  },
  // Stops the user's timer wherever it runs, so a case window can stop one started elsewhere.
  timerStop: (ctx) => {
    writeCase(ctx, "time.record");
    const found = runningAnywhere(ctx);
    if (!found) throw conflict("No timer is running.");
    stopTimer(ctx, found.entry);
    return json(200, entryOf(ctx, found.matter, found.data, found.entry));
  },
  timePeople: (ctx) => {
    const { matter } = readCase(ctx, "time.record");
    const people = Object.keys(matter.members).map((id) => ({ id, name: ctx.world.userName(id), role: roleOf(matter, id) }));
    return json(200, itemList(people));
  },
  expenses: (ctx) => {
    const { matter, data } = readCase(ctx, "time.record");
    const rows = mine(ctx, matter, data.expenses).filter((e) => inRange(e.day, ctx.input.query));
    return json(200, itemList(rows.sort((a, b) => a.day.localeCompare(b.day)).map((e) => expenseOf(ctx, matter, e))));
  },
  expenseCreate: (ctx) => {
    const { matter, data } = writeCase(ctx, "time.record");
    const body = ctx.input.body;
    if (typeof body.receiptId === "string" && evidenceLabels(ctx.world, matter.id, [body.receiptId]).length === 0) throw notFound("That receipt isn't in this case's evidence.");
    const expense: ExpenseRecord = {
      id: ctx.world.nextId("exp"),
      userId: ctx.session.userId,
      day: body.day,
      amountCents: body.amountCents,
      description: body.description,
      code: body.code ?? null,
      billable: body.billable,
      status: "APPROVED",
      receiptId: body.receiptId ?? null,
      createdAt: ctx.world.stamp(),
    };
    data.expenses.push(expense);
    return created(expenseOf(ctx, matter, expense));
  },
  expensePatch: (ctx) => {
    const { matter, data } = writeCase(ctx, "time.record");
    const expense = find(mine(ctx, matter, data.expenses), (e) => e.id === ctx.params.expenseId, "That expense isn't in this case.");
    changeable(expense, "expense");
    if (typeof ctx.input.body.receiptId === "string" && evidenceLabels(ctx.world, matter.id, [ctx.input.body.receiptId]).length === 0) {
      throw notFound("That receipt isn't in this case's evidence.");
    }
    patch(expense, ctx.input.body);
    return json(200, expenseOf(ctx, matter, expense));
  },
  expenseDelete: (ctx) => {
    const { matter, data } = writeCase(ctx, "time.record");
    const expense = find(mine(ctx, matter, data.expenses), (e) => e.id === ctx.params.expenseId, "That expense isn't in this case.");
    changeable(expense, "expense");
    remove(data.expenses, (e) => e === expense);
    return ok();
  },
  rates: (ctx) => {
    const { data } = readCase(ctx, "time.record");
    return json(200, itemList(data.rates.map((r) => rateOf(ctx, r))));
  },
  rateCreate: (ctx) => {
    const { matter, data } = writeCase(ctx, "time.manage");
    const body = ctx.input.body;
    if (body.userId !== null && !ctx.world.firmMembers.some((m) => m.id === body.userId && m.firmId === matter.firmId)) throw notFound("That person isn't in the firm.");
    if (body.matterId !== null && body.matterId !== matter.id) throw new ApiError(400, "bad_request", "A rate set here applies to this case or to every case.");
    const rate: RateRecord = {
      id: ctx.world.nextId("rate"),
      userId: body.userId,
      matterId: body.matterId,
      centsPerHour: body.centsPerHour,
      effectiveFrom: `${body.effectiveFrom ?? ctx.world.stamp().slice(0, 10)}T00:00:00Z`,
      note: body.note ?? null,
    };
    data.rates.push(rate);
    return created(rateOf(ctx, rate));
  },
  ratePatch: (ctx) => {
    const { data } = writeCase(ctx, "time.manage");
    const rate = byId(data.rates, ctx.params.rateId, "rate");
    patch(rate, ctx.input.body, { effectiveFrom: (day) => ["effectiveFrom", `${day}T00:00:00Z`] });
    return json(200, rateOf(ctx, rate));
  },
  rateDelete: (ctx) => {
    const { data } = writeCase(ctx, "time.manage");
    byId(data.rates, ctx.params.rateId, "rate");
    remove(data.rates, (r) => r.id === ctx.params.rateId);
    return ok();
  },
  ledes: (ctx) => {
    const { matter, data } = readCase(ctx, "time.manage");
    const { from, to } = ctx.input.query;
    if (from > to) throw new ApiError(400, "bad_request", "from must not come after to.");
    return file(Buffer.from(ledes(ctx, matter, data, from, to)), "text/plain; charset=utf-8", `${matter.evidencePrefix}-time-${from}-to-${to}.ledes`);
  },
  // What the user works on, for captured time; nothing to answer.
  timePing: (ctx) => {
    readCase(ctx, "time.record");
    return noContent();
  },
};
