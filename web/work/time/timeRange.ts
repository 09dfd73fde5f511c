// The start and end of an entry as clock times, leaving out the start's AM or
// PM when the end shares it ("9:00–10:30 AM").

import { emptyValue } from "../../shell";
import { formatClockTime } from "./rules";

function clockParts(iso: string): { text: string; bare: string; period: string | null } | null {
  const at = Date.parse(iso);
  if (Number.isNaN(at)) return null;
  const parts = new Intl.DateTimeFormat(undefined, { hour: "numeric", minute: "2-digit" }).formatToParts(new Date(at));
  const period = parts.find((part) => part.type === "dayPeriod")?.value ?? null;
  const bare = parts
    .filter((part) => part.type !== "dayPeriod")
    .map((part) => part.value)
    .join("")
    .trim();
  return { text: formatClockTime(iso), bare, period };
}

export function entryTimeRange(entry: { startedAt: string; endedAt: string | null; status: string }): string {
  const start = clockParts(entry.startedAt);
  if (!start) return emptyValue;
  if (entry.status === "RUNNING" || entry.endedAt === null) return entry.status === "RUNNING" ? `${start.text}–` : emptyValue;
  const end = clockParts(entry.endedAt);
  if (!end) return emptyValue;
  const first = start.period !== null && start.period === end.period ? start.bare : start.text;
  return `${first}–${end.text}`;
}
