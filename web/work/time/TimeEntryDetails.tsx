import { Clock } from "lucide-react";
import { InspectorHead, KeyValueList } from "../../shell/kit";
import { activityCodes, codeWithLabel, entrySourceLabel, taskCodes, timekeeperRoleLabel } from "./labels";
import type { TimeEntry } from "./data";
import { StatusPill } from "./parts";
import type { TimePermissions } from "./permissions";
import { entryAmountCents, formatClockTime, formatDayLong, formatDecimalHours, formatDollars, formatHoursMinutes } from "./rules";

export interface EntryCommands {
  onApprove?: () => void;
  onUnapprove?: () => void;
  onEdit?: () => void;
  onDelete?: () => void;
}

export function durationText(minutes: number): string {
  return `${formatHoursMinutes(minutes)} · ${formatDecimalHours(minutes)} h`;
}

export function rateText(entry: Pick<TimeEntry, "rateCents" | "status">): string {
  if (entry.rateCents === null) return "No rate";
  return `${formatDollars(entry.rateCents)}/h${entry.status === "DRAFT" ? " (current)" : ""}`;
}

export function TimeEntryDetails({ entry, permissions, commands }: { entry: TimeEntry; permissions: TimePermissions; commands: EntryCommands }) {
  const time =
    entry.status === "RUNNING" ? `Since ${formatClockTime(entry.startedAt)}` : entry.endedAt ? `${formatClockTime(entry.startedAt)}–${formatClockTime(entry.endedAt)}` : null;
  const buttons = [
    permissions.approve(entry) && commands.onApprove ? { label: "Approve", run: commands.onApprove } : null,
    permissions.unapprove(entry) && commands.onUnapprove ? { label: "Unapprove", run: commands.onUnapprove } : null,
    permissions.edit(entry) && commands.onEdit ? { label: "Edit", run: commands.onEdit } : null,
    permissions.remove(entry) && commands.onDelete ? { label: "Delete", run: commands.onDelete, danger: true } : null,
  ].filter((button) => button !== null);
  return (
    <>
      <InspectorHead icon={<Clock className="i" />} title={entry.narrative} sub={`${entry.userName} · ${formatDayLong(entry.day)}`} />
      <div className="time-pills">
        <StatusPill status={entry.status} />
        {!entry.billable ? <span className="pill slate">Not billable</span> : null}
      </div>
      {buttons.length > 0 ? (
        <div className="time-actions">
          {buttons.map((button) => (
            <button key={button.label} type="button" className={"danger" in button ? "btn danger" : "btn secondary"} onClick={button.run}>
              {button.label}
            </button>
          ))}
        </div>
      ) : null}
      <KeyValueList
        rows={[
          ["Time", time],
          ["Duration", durationText(entry.minutes)],
          ["Person", `${entry.userName} · ${timekeeperRoleLabel(entry.userRole)}`],
          ["Rate", rateText(entry)],
          ["Amount", entry.billable ? formatDollars(entryAmountCents(entry)) : "Not billable"],
          ["Task", codeWithLabel(taskCodes, entry.taskCode)],
          ["Activity code", codeWithLabel(activityCodes, entry.activityCode)],
          ["Source", entrySourceLabel(entry)],
          ["Approved", entry.approvedAt ? formatDayLong(entry.approvedAt.slice(0, 10)) : null],
          ["Billed", entry.exportedAt ? formatDayLong(entry.exportedAt.slice(0, 10)) : null],
        ]}
      />
    </>
  );
}
