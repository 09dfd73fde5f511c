// CONTEXT: web/work/time is the time-and-billing area of the case window: the
// billing rules and formats on whole minutes and cents (rules.ts), labels
// and the UTBMS code tables (labels.ts), the readers of the time resources
// under ["time", …] with the window's running timer (data.ts), every write
// as an undoable action (actions.ts), who may do what (permissions.ts), the
// CSV and LEDES exports (exports.ts) and the activity ping (ping.ts); the
// views (the Time area's tabs, the entry item, the status bar's badge) sit
// beside them. Imports: web/bridge, web/model, web/shell and its kit. Other
// modules use only what this file exports. Tests: *.test.ts(x) beside each
// module, on the stand-in bridge of testing.ts.

export * from "./rules";
export * from "./labels";
export { decodeTimeEntry, runningTimer, timeDecoders, useExpenses, useTimeEntries, useTimeEntry, useTimePeople, useTimeRates, useTimerSync } from "./data";
export type { Expense, Rate, RunningTimer, TimeEntry, TimePerson } from "./data";
export { useTimeActions, type TimeActions } from "./actions";
export { timePermissions, type TimePermissions } from "./permissions";
export { exportLedes, exportTimeCsv, timeCsv, type ExportMatter } from "./exports";
export { ActivityPing, useActivityPing } from "./ping";
export { RunningTimerBadge } from "./RunningTimerBadge";
export { timeRegistry } from "./registry";
